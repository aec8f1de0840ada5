// What the portals' steps share.
#include "channels/frame/cut.h"
#include "channels/news/news_steps.h"
#include "core/settings.h"
#include "core/text.h"

// Builds the pieces that the portal parsers and fetch rules have in common: article rows, page
// titles, address markers and body cuts. The marker helpers build on each other and pass an empty
// setting through as an empty string. A row carries its time twice, inside the entry text and as a
// column.
Row news_article_row(std::string_view portal, std::string title, std::string_view time,
                     std::string_view url) {
  return {std::move(title),
          "‘4’!@@!【" + std::string(portal) + "】<" + std::string(time) + ">{2}[step8]()" +
              std::string(url),
          {},
          {std::string(time)}};
}

std::string page_title(std::string_view page, std::string_view end) {
  // The 7 is the length of "<title>"; the end text is then searched from there, so an earlier
  // occurrence does not count.
  const int first = text_find(page, "<title>") + 7;
  return cut_span(page, first, text_find(page, end, first));
}

std::string host_marker(const SiteSetting& key, std::string_view tail) {
  const std::string domain = site_host(key).name();
  return domain.empty() ? std::string() : domain + std::string(tail);
}

std::string dotted_host_marker(const SiteSetting& key, std::string_view tail) {
  const std::string marker = host_marker(key, tail);
  return marker.empty() ? marker : "." + marker;
}

std::string without_line_breaks(std::string_view text) {
  return text_replace(text_replace(text, "\r", ""), "\n", "");
}

Fetch portal_path_fetch(const StepInput& in, const SiteSetting& host_key) {
  Fetch fetch = entry_fetch(in);
  if (fetch.url.starts_with("/")) fetch.url = site_host(host_key) + fetch.url;
  return fetch;
}

// No value means that the opening marker is absent, which callers can tell apart from an empty
// body.
std::optional<std::string> body_between(std::string_view page, std::string_view open,
                                        std::string_view close) {
  const int first = text_find(page, open);
  if (first < 0) return std::nullopt;
  const int from = first + static_cast<int>(open.size());
  return cut_span(page, from, text_find(page, close, from));
}

void news_category_menu(ChannelStep& step, const StepInput& in, std::string_view key) {
  show_menu_items(step, news_item_commands_hidden);
  show_static_menu_page(step, in, key);
}
