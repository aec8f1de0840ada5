// The portal 东方网: its rolling list of numbered pages, the page jump and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// Page k + 1 is "index" + k + ".html"; the first page is "index.html", page number 0.
constexpr PageRule index_rule{"/index", ".html"};

// The first page has no number in its name, so link_for_page cannot make it from index_rule. Both
// the paging and the page jump take it from here.
std::string first_page() {
  return "{2}[step5]()" + site_host(site_setting::news_eastday) + "/gd2008/news/index.html";
}

Fetch list_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.remove = "\\";
  return fetch;
}

}  // namespace

constinit const ArticleStep eastday_article = article_rule(eastday_article_text);

// The marker is the very string that eastday_rows splits the page at, so the two must be changed
// together. The address is given here to bring in list_fetch's removal of backslashes.
constinit const ListStep eastday_list = portal_list({
    .address = list_fetch,
    .parse = eastday_rows,
    .paging = eastday_pages,
    .jump_label = "step32",
    .marker = "</a><a href=",
    .message = "获取“东方网”滚动新闻数据失败。",
});

// A piece starts right after "href=", and the address is taken from its second character up to "
// target". The title starts at the first "'>" of the piece. The time's marker ends in the same two
// characters, so this relies on the link standing before the time.
Rows eastday_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "</a><a href=")) {
    const int time = past_marker(text_find(piece, "'hui12'>"), "'hui12'>");
    const int title = past_marker(text_find(piece, "'>"), "'>");
    rows.push_back(news_article_row("东方网", cut_span(piece, title, text_find(piece, "</a>")),
                                    cut_span(piece, time, text_find(piece, "</span>")),
                                    cut_span(piece, 1, text_find(piece, " target"))));
  }
  return rows;
}

// Whether there is a next page is read from the page's own link, since the number of pages is not
// fixed here. From "index2.html" the previous page is "index1.html", from "index1.html" it is
// "index.html", and "index.html", which counts as 0, has none.
PageLinks eastday_pages(std::string_view page, const StepInput& in) {
  const double k = page_number_in(in.entry, index_rule);
  PageLinks links;
  if (text_contains(page, "> 下页 </A>", true))
    links.next = link_for_page(in.entry, index_rule, k + 1);
  if (number_at_least(k, 2))
    links.previous = link_for_page(in.entry, index_rule, k - 1);
  else if (number_at_least(k, 1))
    links.previous = first_page();
  return links;
}

void eastday_page_jump(ChannelStep& step, const StepInput& in) {
  const bool changed = step.change_list([&](ListModel& model) {
    // Readers count pages from 1 and the file names from 0 with the first number left out: typing
    // 5 leads to "index4.html", typing 1 to the unnumbered page. Other pages are derived from the
    // last list link, so that link has to be one that index_rule fits.
    model.current_entry = in.page_number == "1" ? first_page()
                                                : link_for_page(model.last_list_link, index_rule,
                                                                number_of(in.page_number) - 1);
  });
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}

std::string eastday_article_marker(const StepInput&) {
  return dotted_host_marker(site_setting::news_eastday_domain);
}

Article eastday_article_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "</title");
  if (auto body = body_between(page, "<!--enpcontent-->", "<!--/enpcontent-->"))
    article.body = text_replace(*body, "<p", "\r\n<p", true);
  return article;
}
