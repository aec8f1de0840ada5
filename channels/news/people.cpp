// The portal 人民网: its menu, the instant news and the 24-hour list (both on the
// user-interface thread, as their rows carry "$111$"), and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

constexpr Column menu_column[] = {{"", 160}};
constexpr ListStep menu_page{
    .columns = menu_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = news_item_commands_hidden,
};

// Addresses of the site's own pages ("/n1/...") are written after its address.
std::string article_url(std::string_view url) {
  if (text_contains(url, "://")) return std::string(url);
  return site_host(site_setting::news_people) + url;
}

constexpr ListStep day_list = portal_list({
    .parse = people_day_rows,
    .marker = "Searchresult",
    .message = "获取“人民网”24小时滚动新闻数据失败。",
});

// The part of the 24-hour page that holds the list: from the last "Searchresult" up to the
// last "clear:both;".
std::string day_list_part(std::string_view page) {
  const int first = text_find_last(page, "Searchresult");
  if (first < 0) return std::string(page);
  return cut_span(page, first, text_find_last(page, "clear:both;"));
}

}  // namespace

constinit const ArticleStep people_article = article_rule(people_article_text);

constinit const ListStep people_instant_list = portal_list({
    .address = utf8_entry_fetch,
    .parse = people_instant_rows,
    .marker = "title\"",
    .message = "获取“人民网”即时新闻数据失败。",
});

void people_menu(ChannelStep& step, const StepInput&) {
  const SiteHost site = site_host(site_setting::news_people);
  const SiteHost news = site_host(site_setting::news_people_news);
  CutPage page;
  page.rows = {
      {"即时新闻", "$111${2}[step9]()" + news + "/210801/211150/index.js?_=1372522559", {}, {}},
      {"24小时滚动", "$111${2}[step7]()" + site + "/GB/24hour/", {}, {}},
  };
  show_page(step, menu_page, page);
}

Rows people_instant_rows(std::string_view page, const StepInput&) {
  Rows rows;
  const std::string text = text_replace(page, "&nbsp;", " ");
  for (std::string_view piece : pieces_after(text, "title\":\"")) {
    const int date = past_marker(text_find(piece, "date\":\""), "date\":\"");
    const int url = past_marker(text_find(piece, "url\":\""), "url\":\"");
    rows.push_back(news_article_row(
        "人民网", text_replace(cut_span(piece, 1, text_find(piece, "\"")), "&quot;", "\""),
        cut_span(piece, date, text_find(piece, "\"", date)),
        article_url(cut_span(piece, url, text_find(piece, "\"", url)))));
  }
  return rows;
}

void people_day_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, day_list, in);
  // The list's page text is the part its rows come from; the history keeps the whole page.
  step.change_list([](ListModel& model) { model.page_text = day_list_part(model.page_text); });
}

Rows people_day_rows(std::string_view page, const StepInput&) {
  Rows rows;
  const std::string part = day_list_part(page);
  for (std::string_view piece : pieces_after(part, "href=\"")) {
    const int title = past_marker(text_find(piece, ">"), ">");
    rows.push_back(news_article_row(
        "人民网", text_replace(cut_span(piece, title, text_find(piece, "</a>")), "&nbsp;", " "),
        cut_span(piece, past_marker(text_find(piece, "</a>["), "</a>["),
                 text_find_last(piece, "]<")),
        article_url(cut_span(piece, 1, text_find(piece, "\"")))));
  }
  return rows;
}

std::string people_article_marker(const StepInput&) {
  return host_marker(site_setting::news_people_domain);
}

Article people_article_text(std::string_view page) {
  Article article;
  article.title = text_replace(page_title(page, "--"), "&nbsp;", " ");
  const int first = text_find(page, "<div id=\"p_content", 1, true);
  if (first < 0) return article;
  // The body is the page text from here on.
  article.page =
      text_replace(cut_span(page, first, text_find(page, "<!--report-->", first, true)), "\n", "");
  article.body = text_replace(*article.page, "<p", "\r\n<", true);
  return article;
}
