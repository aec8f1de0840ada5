// The agency 中新网: its rolling list of ten pages and the page jump; then the last article
// rules of the rolling news, which every news list reaches: the agency's picture and video
// pages, the history-of-the-day site, the 晴砚 site and the agency's other pages.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// An address carries its page number between these two parts: "/scroll-news/news3.html" reads as
// page 3. chinanews_page_jump writes the same form by hand, so the two have to change together.
constexpr PageRule news_rule{"/news", ".html"};

constexpr Column list_columns[] = {{"", 360}, {"时间", 150}};

// Every "<p>" becomes a line break.
std::string paragraphs(std::string_view body) {
  return text_replace(body, "<p>", "\r\n");
}

// The history site's notes of its own name in an article.
std::string without_notes(std::string body) {
  const std::string host = site_host(site_setting::news_history_watermark).name();
  // With an empty host the two patterns below would be bare brackets, and empty brackets anywhere
  // in an article would be cut.
  if (!host.empty()) {
    body = text_replace(body, "（" + host + "）", "", true);
    body = text_replace(body, "(" + host + ")", "", true);
  }
  // This takes only the note whose bracket closes right after the words. The form with a domain
  // behind them is left for the last replacement.
  body = text_replace(body, "（历史上的今天）", "");
  const int dot = text_find(host, ".");
  // Tries the host without its first label: for a host "a.b.c" the dot is at 1 and the note
  // removed is the one ending in "b.c". An empty host has no dot and skips this.
  if (dot > 0)
    body = text_replace(body, "（历史上的今天" + text_mid(host, dot + 1) + "）", "", true);
  return body;
}

}  // namespace

constinit const ArticleStep chinanews_picture_article = article_rule(chinanews_picture_text);
constinit const ArticleStep chinanews_video_article = article_rule(chinanews_video_text);
// Written out field by field because article_rule takes just the cutting function, while these
// pages also need the UTF-8 fetch, the colon change and an action.
constinit const ArticleStep history_article{
    .address = utf8_entry_fetch,
    .cut = history_article_text,
    .colon_to_full_width = true,
    .action = news_item_action,
};
constinit const ArticleStep qingyan_article = article_rule(qingyan_article_text);
constinit const ArticleStep chinanews_article = article_rule(chinanews_article_text);

// The marker names the same "dd_bt" class that chinanews_rows cuts at, so a change of the site's
// markup has to be followed in both places.
constinit const ListStep chinanews_list = portal_list({
    .columns = list_columns,
    .header = Header::keep,
    .parse = chinanews_rows,
    .paging = chinanews_pages,
    .jump_label = "step35",
    .marker = "class=\"dd_bt",
    .message = "获取“中新网”滚动新闻数据失败。",
});

// Each piece runs from just after one headline's link start to the next one. The title lies
// between the first "\">" and "</a>", and the 2 added to url_end is the length of "\">". The end
// of the time is searched from the time itself, because a "</div>" that closes the headline may
// come earlier in the piece.
Rows chinanews_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "dd_bt\"><a href=\"")) {
    const int time = past_marker(text_find(piece, "dd_time\">"), "dd_time\">");
    const int url_end = text_find(piece, "\">");
    rows.push_back(news_article_row(
        "中新网", cut_span(piece, url_end + 2, text_find(piece, "</a>")),
        cut_span(piece, time, text_find(piece, "</div>", time)), cut_span(piece, 1, url_end)));
  }
  return rows;
}

PageLinks chinanews_pages(std::string_view, const StepInput& in) {
  const double n = page_number_in(in.entry, news_rule);
  // True while the page is below 10, with a small tolerance because the number is a double: page 9
  // gives -1 and has a next page, page 10 gives 0 and has none.
  return page_links(in.entry, news_rule, n - 10 < -0.0000001);
}

// Builds the entry afresh from the site setting and the typed number, not from the current entry.
// The list is opened only if the change of the model was accepted.
void chinanews_page_jump(ChannelStep& step, const StepInput& in) {
  const std::string entry = "{2}[step14]()" + site_host(site_setting::news_chinanews) +
                            "/scroll-news/news" + in.page_number + ".html";
  if (step.change_list([&](ListModel& model) { model.current_entry = entry; }))
    step.start_follow_up(in.category, channel_mode::open);
}

// A narrower rule than chinanews_marker, whose path is a bare "/" and so also covers these
// addresses. The picture and video markers have to be tried before it.
std::string chinanews_picture_marker(const StepInput&) {
  return host_marker(site_setting::news_chinanews_domain, "/tp/");
}

Article chinanews_picture_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "-");
  // The body comes from a quoted script value, not from the page's markup. If the value is not
  // there, the article keeps its title and gets no body.
  if (auto body = body_between(page, "'articleTitle':'", "','")) article.body = paragraphs(*body);
  return article;
}

std::string chinanews_video_marker(const StepInput&) {
  return host_marker(site_setting::news_chinanews_domain, "/shipin");
}

Article chinanews_video_text(std::string_view page) {
  Article article;
  constexpr std::string_view head = "<title>中新网-视频-";
  const int title = text_find(page, head) + static_cast<int>(head.size());
  article.title = cut_span(page, title, text_find(page, "</title", title));
  const int first = text_find(page, "id=d1d>") + 7;
  // A search that misses gives -1, and -1 + 7 is 6, so 6 means that there is no body. The 7 is the
  // length of the marker; change both numbers with it.
  if (first == 6) return article;
  article.body =
      text_replace(cut_span(page, first, text_find(page, "<p align=right>")), "\n<p>", "");
  return article;
}

std::string history_marker(const StepInput&) {
  return host_marker(site_setting::news_history_domain);
}

Article history_article_text(std::string_view page) {
  Article article;
  // The marker has 11 characters; the other 2 step over the "\">" that closes the tag. A miss
  // therefore shows as -1 + 13 = 12. The body ends at the first "</div>" after this point, so a
  // nested block would end it early.
  const int first = text_find(page, "class=\"body") + 13;
  if (first == 12) return article;
  article.body =
      without_notes(paragraphs(cut_span(page, first, text_find(page, "</div>", first, true))));
  // Cut after the body: a page without it leaves the reader title as it was.
  article.title = page_title(page, "</title>");
  return article;
}

std::string qingyan_marker(const StepInput&) {
  return host_marker(site_setting::news_qingyan_domain);
}

Article qingyan_article_text(std::string_view page) {
  Article article;
  // Set before the body is looked for, unlike in history_article_text, so a page without a body
  // still gives its title.
  article.title = page_title(page, " 盲人资讯 盲人之家");
  // Twelve characters of marker and two for the "\">" behind it, which makes 13 the sign of a
  // miss. The body runs to the last "</span></font>" of the page, so earlier ones inside the text
  // do not end it.
  const int first = text_find(page, "id=\"read_tpc") + 14;
  if (first == 13) return article;
  article.body =
      text_replace(cut_span(page, first, text_find_last(page, "</span></font>")), "\t", "");
  return article;
}

std::string chinanews_marker(const StepInput&) {
  return host_marker(site_setting::news_chinanews_domain, "/");
}

Article chinanews_article_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "-");
  std::optional<std::string> body =
      body_between(page, "<!--正文start-->", "<div id=\"function_code_page");
  if (!body) return article;
  // The page's own line breaks and full-width spaces go first. Done after the next replacement,
  // this would also remove the breaks which that one puts in.
  for (std::string_view gone : {"\r", "　", "\n"}) *body = text_replace(*body, gone, "");
  // Only the "p" of the tag is dropped and its bracket stays: "<p>text" becomes a line break
  // followed by "<>text".
  article.body = text_replace(*body, "<p", "\r\n<");
  return article;
}
