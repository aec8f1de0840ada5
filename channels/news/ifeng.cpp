// The portal 凤凰网: the rolling list of one day (page p at "/" + p + "/rtlist.shtml"), the
// page jump and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

// Turns fetched pages into list rows, page links and article text, and changes page purely by
// rewriting the link. Text positions count from 1, and a failed search gives a negative one.
// ifeng_list hands a page to ifeng_rows and ifeng_pages, while a typed page number goes through
// ifeng_page_jump, which replaces the current entry and then starts a new open.
constexpr std::string_view list_end = "/rtlist.shtml";

// The link up to and including the "/" before its page segment.
std::string link_head(std::string_view link, std::string_view end) {
  // The backward search starts one character before end, so it stops at the slash in front of the
  // page number: ".../20240101/3/rtlist.shtml" gives ".../20240101/".
  const int segment = text_find_last(link, "/", text_find_last(link, end) - 1);
  return text_left(link, segment);
}

std::string page_link(std::string_view link, std::string_view number) {
  return link_head(link, list_end) + std::string(number) + std::string(list_end);
}

}  // namespace

constinit const ArticleStep ifeng_article{
    .address = utf8_entry_fetch,
    .cut = ifeng_article_text,
    .empty_fails = true,
    .colon_to_full_width = true,
    .action = news_item_action,
};

// The jump label must match the "[step34]" step in news_channel.cpp, and the marker is the string
// ifeng_rows splits on.
constinit const ListStep ifeng_list = portal_list({
    .header = Header::keep,
    .address = utf8_entry_fetch,
    .parse = ifeng_rows,
    .paging = ifeng_pages,
    .jump_label = "step34",
    .marker = "<li><h4>",
    .message = "获取“凤凰网”新闻数据失败。",
});

Rows ifeng_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<li><h4>")) {
    const int a = past_marker(text_find(piece, "<a href=\""), "<a href=\"");
    // A piece without a link has no article to open, so it yields no row.
    if (a < 0) continue;
    std::string title =
        cut_span(piece, past_marker(text_find(piece, "\">", a), "\">"), text_find(piece, "</a>"));
    const std::string url = cut_span(piece, a, text_find(piece, "\"", a));
    // The piece starts right behind "<li><h4>", so the time is what stands before "</h4>".
    rows.push_back(news_article_row("凤凰网", std::move(title),
                                    cut_span(piece, 1, text_find(piece, "</h4>")), url));
  }
  return rows;
}

PageLinks ifeng_pages(std::string_view page, const StepInput& in) {
  const std::string head = link_head(in.entry, list_end);
  // head ends with the slash, so its size plus 1 is the place of the first digit. For
  // "/3/rtlist.shtml" n is 3, giving links to pages 4 and 2; page 1 gets no previous link.
  const double n = number_of(
      cut_span(in.entry, static_cast<int>(head.size()) + 1, text_find_last(in.entry, list_end)));
  PageLinks links;
  if (text_contains(page, ">下一页 <img")) links.next = page_link(in.entry, number_text(n + 1));
  if (number_at_least(n, 2)) links.previous = page_link(in.entry, number_text(n - 1));
  return links;
}

void ifeng_page_jump(ChannelStep& step, const StepInput& in) {
  const bool changed = step.change_list([&](ListModel& model) {
    model.current_entry =
        link_head(model.last_list_link, "/rtlist") + in.page_number + std::string(list_end);
  });
  // The open reads the entry set above, so it starts only when that change went through.
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}

std::string ifeng_article_marker(const StepInput&) {
  return host_marker(site_setting::news_ifeng_domain, "/");
}

Article ifeng_article_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "_");
  const int a = text_find(page, "<!--mainContent begin-->", 1, true);
  // 24 is the length of the begin marker, so the search starts right behind it.
  const int b = text_find(page, "<p", a + 24);
  // Line breaks are removed before the paragraphs are marked; the other order would strip the
  // breaks put in for "<p>".
  const std::string body =
      without_line_breaks(cut_span(page, b, text_find(page, "<!--mainContent end-->", b)));
  article.body = text_replace(body, "<p>", "\r\n  ");
  return article;
}
