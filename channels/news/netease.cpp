// The portal 网易网: the rolling list from its news data script, and its articles.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/text.h"

namespace {

constexpr Column list_columns[] = {{"标题", 360}, {"时间", 200}};

// The elements from "<i title=" through their "</i>", each removed wherever it stands; an
// element left open ends the removal.
std::string without_marks(std::string_view body) {
  return replace_spans(body, "<i title=", "</i>", "", 10000);
}

}  // namespace

constinit const ArticleStep netease_article = article_rule(netease_article_text);

constinit const ListStep netease_list = portal_list({
    .columns = list_columns,
    .parse = netease_rows,
    .marker = "t\":",
    .message = "获取“网易网”滚动新闻数据失败。",
});

Rows netease_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "t\":\"")) {
    // A record without its time or its link cuts nothing there, so that the frame leaves a
    // record without a link out.
    const int time = past_marker(text_find(piece, "p\":\""), "p\":\"");
    const int url = past_marker(text_find(piece, "l\":\""), "l\":\"");
    rows.push_back(news_article_row("网易网", cut_span(piece, 1, text_find(piece, "\"")),
                                    cut_span(piece, time, text_find(piece, "\"", time)),
                                    cut_span(piece, url, text_find(piece, "\"", url))));
  }
  return rows;
}

std::string netease_article_marker(const StepInput&) {
  return dotted_host_marker(site_setting::news_163_domain);
}

Article netease_article_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "_");
  const int first = text_find(page, "<div id=\"endText\"", 1, true);
  if (first < 0) return article;
  int end = text_find(page, "</a> 本文来源：", first);
  if (end < 0) end = text_find(page, "<!-- 分页 -->");
  const std::string body = without_line_breaks(cut_span(page, first, end));
  article.body = without_marks(text_replace(text_replace(body, "<p>", "\r\n  "), "<br>", "\r\n"));
  return article;
}
