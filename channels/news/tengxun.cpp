// The portal 腾讯网: its category menu, the rolling list of one category and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// The category lines of the static menu carry the interface's path.
Fetch list_address(const StepInput& in) {
  // Backslashes go because tengxun_rows and list_pages cut at markers with plain quotes and
  // slashes: "<\/a>" would never match "</a>".
  Fetch fetch = portal_path_fetch(in, site_setting::news_qq);
  fetch.remove = "\\";
  return fetch;
}

// A next page exists while the page number in the entry is below the count: with a count of 5,
// page 4 has one and page 5 has none.
PageLinks list_pages(std::string_view page, const StepInput& in) {
  const double total =
      number_of(cut_span(page, text_find(page, "count") + 7, text_find(page, ",\"page")));
  const double n = page_number_in(in.entry, page_rule::equals);
  return page_links(in.entry, page_rule::equals, total - n > 0.0000001);
}

}  // namespace

constinit const ArticleStep tengxun_article{
    .remove = "\r\n",
    .cut = tengxun_article_text,
    .action = news_item_action,
};

constinit const ListStep tengxun_rolling_list = portal_list({
    .address = list_address,
    .parse = tengxun_rows,
    .paging = list_pages,
    .jump_label = "step31",
    .marker = "t-time",
    .message = "获取“腾讯网”滚动新闻数据失败。",
});

// Cuts by the first and last "\">" of a piece, so the title link must be its last tag ending that
// way. From <span class="t-time">12:05</span><a href="X">T</a> come the time 12:05, the address X
// and the title T.
Rows tengxun_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<li>")) {
    const int last_quote = text_find_last(piece, "\">");
    const std::string time =
        cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</span>"));
    const std::string title = text_replace(
        cut_span(piece, past_marker(last_quote, "\">"), text_find(piece, "</a>")), "&quot;", "\"");
    const std::string url =
        cut_span(piece, past_marker(text_find(piece, "href="), "href=\""), last_quote);
    rows.push_back(news_article_row("腾讯网", title, time, url));
  }
  return rows;
}

void tengxun_category_menu(ChannelStep& step, const StepInput& in) {
  show_menu_items(step, news_item_commands_hidden);
  show_static_menu_page(step, in, "‘4’{2}[tengxunxiangmu]()");
}

// An unset domain gives an empty marker and not a bare "/a/", which addresses of other sites could
// hold too.
std::string tengxun_article_marker(const StepInput&) {
  const std::string domain = site_host(site_setting::news_qq_domain).name();
  return domain.empty() ? std::string() : domain + "/a/";
}

Article tengxun_article_text(std::string_view page) {
  Article article;
  // The marker has 17 characters, so 19 also passes the two that follow it. A failed search gives
  // -1, hence the test for 18.
  const int first = text_find(page, "bossZone=\"content", 1, true) + 19;
  if (first == 18) return article;
  // The related-articles block ends the text; only without it does the closing sentence serve.
  int end = text_find(page, "<div class=\"correlation-Article-QQ", first, true);
  if (end < 0) end = text_find(page, "正文已结束，您可以");
  std::string body = cut_span(page, first, end);
  // Script blocks for other browsers, up to the last one's end.
  const int open = text_find(body, "<!--[if !IE]>");
  // Both marks must be found, in this order, or the body stays uncut.
  const int close = text_find_last(body, "<![endif]-->");
  if (open > 0 && close > open) body = text_replace(body, text_mid(body, open, close - open), "");
  article.body = text_replace(body, "<p", "\r\n<", true);
  // The title stops before the first "_", so "A_B" gives "A".
  const int title = text_find(page, "<title>") + 7;
  article.title = cut_span(page, title, text_find(page, "_", title));
  return article;
}
