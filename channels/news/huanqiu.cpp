// The portal 环球网: its category menu, the rolling list of a category (page n at "_" + n +
// ".html", page 1 without it), the page jump and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

Fetch list_fetch(const StepInput& in) {
  Fetch fetch = portal_path_fetch(in, site_setting::news_huanqiu);
  fetch.charset = Charset::utf8;
  return fetch;
}

constexpr ListStep list_step = portal_list({
    .header = Header::keep,
    .address = list_fetch,
    .parse = huanqiu_rows,
    .paging = huanqiu_pages,
    .jump_label = "step33",
    .marker = "部分 begin",
    .message = "获取“环球网”滚动新闻数据失败。",
});

// The list's part of the page: from its last "部分 begin" on.
std::string list_part(std::string_view page) {
  const int first = text_find_last(page, "部分 begin");
  return first < 0 ? std::string(page) : text_mid(page, first);
}

// The link of a page: the first without "_", the others with "_" + n before ".html".
std::string page_link(std::string_view base, double n) {
  return std::string(base) + (n >= 2 ? "_" + number_text(n) : std::string()) + ".html";
}

void tidy(std::string& text, const StepInput&) {
  text = text_replace(text, "&lsquo;", "·");
}

}  // namespace

constinit const ArticleStep huanqiu_article{
    .address = utf8_entry_fetch,
    .cut = huanqiu_article_text,
    .tidy = tidy,
    .colon_to_full_width = true,
    .action = news_item_action,
};

void huanqiu_category_menu(ChannelStep& step, const StepInput& in) {
  news_category_menu(step, in, "‘4’{2}[huanqiuxiangmu]()");
}

void huanqiu_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, list_step, in);
  // The list's page text is its part of the page; the history keeps the whole page.
  step.change_list([](ListModel& model) { model.page_text = list_part(model.page_text); });
}

Rows huanqiu_rows(std::string_view page, const StepInput&) {
  Rows rows;
  const std::string part = list_part(page);
  for (std::string_view piece : pieces_after(part, "target=\"_blank\" href=\"")) {
    const int url_end = text_find(piece, "\">");
    int time = text_find(piece, "</a><em>") + 8;
    int time_end = text_find(piece, "</em>", time);
    if (time == 7) {
      time = text_find(piece, "<h6><span></span>") + 17;
      time_end = text_find(piece, "</h6>", time);
    }
    rows.push_back(news_article_row("环球网",
                                    cut_span(piece, url_end + 2, text_find(piece, "</a>")),
                                    cut_span(piece, time, time_end), cut_span(piece, 1, url_end)));
  }
  return rows;
}

PageLinks huanqiu_pages(std::string_view page, const StepInput& in) {
  const std::string_view link = in.entry;
  const int u = text_find_last(link, "_");
  const double n = u < 0 ? 0 : number_of(cut_span(link, u + 1, text_find_last(link, ".html")));
  PageLinks links;
  // Only a next link of the list counts, not one of the page's navigation before it.
  if (text_contains(list_part(page), ">下一页</a>", true))
    links.next = u < 0 ? text_left(link, static_cast<int>(link.size()) - 5) + "_2.html"
                       : link_for_page(link, page_rule::underscore, n + 1);
  if (number_at_least(n, 1)) links.previous = page_link(text_left(link, u - 1), n - 1);
  return links;
}

void huanqiu_page_jump(ChannelStep& step, const StepInput& in) {
  const bool changed = step.change_list([&](ListModel& model) {
    const std::string& link = model.last_list_link;
    const int u = text_find_last(link, "_");
    const int base = u > 0 ? u : text_find_last(link, ".");
    const bool numbered = number_of(in.page_number) >= 2;
    model.current_entry =
        text_left(link, base - 1) + (numbered ? "_" + in.page_number : std::string()) + ".html";
  });
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}

std::string huanqiu_article_marker(const StepInput&) {
  return host_marker(site_setting::news_huanqiu_domain, "/");
}

Article huanqiu_article_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "_");
  constexpr std::string_view open = "class=\"text\" id=\"text\">";
  const int found = text_find(page, open);
  if (found < 0) return article;
  const int first = found + static_cast<int>(open.size());
  int end = text_find(page, "<p class=\"mzNotice", first);
  if (end < 0) end = text_find(page, "<!-- ", first);
  std::string body = text_replace(without_line_breaks(cut_span(page, first, end)), "<p", "\r\n  <");
  const int ad = text_find(body, "<div class=\"ad250x250 fLeft marRig10");
  if (ad > 0) body = text_replace(body, cut_span(body, ad, text_find(body, "</div>", ad)), "");
  article.body = std::move(body);
  return article;
}
