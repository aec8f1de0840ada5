// The portal 新浪网: its category menu, the rolling list of a category, the news search's
// results and the four kinds of its articles (slide shows, videos, blog posts and the rest).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/news/news_item_action.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/escapes.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// A rolling page holds up to 80 articles.
constexpr double rolling_page_size = 80;

// Starts from portal_path_fetch, so an entry that holds just a path gets the rolling host. The
// backslash is set as the text to remove, and sina_rolling_rows then cuts at plain quotes.
Fetch rolling_fetch(const StepInput& in) {
  Fetch fetch = portal_path_fetch(in, site_setting::news_sina_roll);
  fetch.remove = "\\";
  return fetch;
}

// Unix seconds in China time, without leading zeros and with the seconds always 00.
std::string china_time(std::string_view seconds) {
  // Taken as China time, 1372522559 gives "2013-6-30 0:15:00". Text without leading digits is read
  // as 0 by strtoll, so it yields the start of Unix time instead of an error.
  const DateParts t = datetime_parts(
      unix_time_to_datetime(std::strtoll(std::string(seconds).c_str(), nullptr, 10)));
  // Five ints take at most 11 characters each; with the seven fixed characters and the terminator
  // that makes 63, so the buffer holds any result.
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:00", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// The item commands shown with search results: all but the batch command, whose place in
// the list hides the details command instead.
constexpr std::array<MenuShown, 10> search_commands() {
  // The entry is overwritten in place, so the array keeps its ten items and their order.
  std::array<MenuShown, 10> items = news_item_commands(true);
  for (MenuShown& m : items)
    if (m.item == ListMenuItem::batch) m = {ListMenuItem::details, false};
  return items;
}
// Needs static storage, because search_list stores a reference to these items in the step's
// menu_after.
constexpr std::array<MenuShown, 10> search_menu = search_commands();

constexpr Column full_text_columns[] = {{"标题", 350}, {"时间", 200}, {"摘要", 3000}};
constexpr Column title_columns[] = {{"标题", 350}, {"时间", 200}};

// The results are not counted here: a next page exists when the page itself shows a "下页" link. The
// rolling list works out its last page from a total instead.
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, text_contains(page, ">下页</a>"));
}

// Builds both search rules from one description, so they differ only in columns and parser. The
// notice title, the message flag and the menu are set on what portal_list returns, and so replace
// whatever it filled in there.
constexpr ListStep search_list(std::span<const Column> columns,
                               Rows (*parse)(std::string_view, const StepInput&)) {
  ListStep step = portal_list({
      .columns = columns,
      .address = utf8_entry_fetch,
      .parse = parse,
      .paging = search_pages,
      .jump_label = "step31",
      .marker = ".<a href=\"",
      .message = no_search_result,
      .found_focus = Focus::main_list,
      .empty_focus = Focus::search_box,
  });
  step.message_title = notice_title;
  step.message_owned = true;
  step.menu_after = search_menu;
  return step;
}
constexpr ListStep full_text_search = search_list(full_text_columns, sina_search_rows);
constexpr ListStep title_search = search_list(title_columns, sina_title_search_rows);

// Reads two layouts. With a summary, the first line after the title is the summary and the second
// holds the time; without one, the first line is already the time. The columns given to
// search_list must fit the same choice.
Rows search_rows(std::string_view page, bool summary) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, ".<a href=\"")) {
    // The character after the title's line break is skipped.
    const int a = past_marker_and_character(piece, text_find(piece, "</a><br/>"), "</a><br/>");
    const int line_end = text_find(piece, "<br/> ", a);
    // The 6 is the length of "<br/> " with its trailing space, so b is where the second line
    // starts.
    const int b = line_end + 6;
    const int url = past_marker(text_find(piece, "url="), "url=");
    std::string title =
        cut_span(piece, past_marker(text_find(piece, ">"), ">"), text_find(piece, "</a>"));
    // The result's link carries the article's address as an encoded "url=" value, which ends at
    // "&amp;" and has to be decoded before it can serve as the row's address.
    std::string address = url_decode(cut_span(piece, url, text_find(piece, "&amp;", url)));
    Row row = news_article_row(
        "新浪网", std::move(title),
        summary ? cut_span(piece, b, text_find(piece, "<br/>", b)) : cut_span(piece, a, line_end),
        address);
    // Added after the row is built, so that the summary follows the time, as in full_text_columns.
    if (summary) row.columns.push_back(cut_span(piece, a, line_end));
    rows.push_back(std::move(row));
  }
  return rows;
}

// A general article page in UTF-8 says so in its charset.
std::optional<std::string> article_fetch(ChannelStep& step, const StepInput&, const Fetch& fetch) {
  // A failed fetch has no page and is returned as it is, before anything reads the text. The first
  // test works on a lower-case copy, so "charset=UTF-8" counts too; the quoted form is matched
  // exactly. Other pages pass unconverted.
  std::optional<std::string> page = fetch_page(step, fetch);
  if (page && (ascii_lower(*page).find("charset=utf-8") != std::string::npos ||
               page->find("charset=\"utf-8\"/>") != std::string::npos))
    *page = utf8_to_ansi(*page);
  return page;
}

// Each occurrence of the text from the first open marker through the close marker after it.
std::string without_block(std::string_view body, std::string_view open, std::string_view close) {
  const int first = text_find(body, open);
  if (first < 0) return std::string(body);
  const int end = text_find(body, close, first);
  if (end < 0) return std::string(body);
  // The block is removed by its exact text, so a later block with other content stays. If either
  // marker is absent, the body comes back unchanged.
  const std::string block = text_mid(body, first, end + static_cast<int>(close.size()) - first);
  return text_replace(body, block, "");
}

// The opening markers of an article's text, its first paragraph, and the closing markers.
const Pattern& article_pattern() {
  static const Pattern pattern(
      "(<!-- 正文内容 begin -->|<!-- publish_helper name='|articleContent|\"artibody|quotation)"
      ".+?(<p.+?)(<!-- 正文内容 end -->|<!-- publish_helper_end -->|<!-- news_keyword_pub|"
      "<span class=\"art_keywords|<div class=\"news_weixin_ercode|<!--标签&相关专题-->)",
      true);
  return pattern;
}

// The text after the marker and the quote it ends with, up to the end.
std::string quoted_after(std::string_view page, std::string_view marker, std::string_view end) {
  // The extra 1 steps over the opening quote: after the marker "description\" content=", the text
  // "\"abc\"" with a quote as the end gives "abc".
  const int first = text_find(page, marker) + static_cast<int>(marker.size()) + 1;
  return cut_span(page, first, text_find(page, end, first));
}

// The setting up to its first dot, or without its last label; empty while it is.
std::string first_label(const SiteSetting& key) {
  const std::string host = site_host(key).name();
  const int dot = text_find(host, ".");
  // Positions count from 1, so a dot at 2 leaves one character: "a.b.c" gives "a". A name without
  // a dot, or with one at the very start, gives an empty string.
  return dot > 1 ? text_left(host, dot - 1) : std::string();
}
std::string without_last_label(const SiteSetting& key) {
  const std::string host = site_host(key).name();
  const int dot = text_find_last(host, ".");
  // The last dot decides here, so "a.b.c" gives "a.b".
  return dot > 1 ? text_left(host, dot - 1) : std::string();
}

}  // namespace

constinit const ArticleStep sina_slide_article = article_rule(sina_slide_text);
constinit const ArticleStep sina_video_article{
    .address = utf8_entry_fetch,
    .cut = sina_video_text,
    .as_cut = true,
    .colon_to_full_width = true,
    .action = news_item_action,
};
constinit const ArticleStep sina_blog_article{
    .address = utf8_entry_fetch,
    .cut = sina_blog_text,
    .colon_to_full_width = true,
    .action = news_item_action,
};
constinit const ArticleStep sina_article{
    .fetch_with = article_fetch,
    .cut = sina_article_text,
    .empty_fails = true,
    .action = news_item_action,
};

constinit const ListStep sina_rolling_list = portal_list({
    .address = rolling_fetch,
    .parse = sina_rolling_rows,
    .paging = sina_rolling_pages,
    .jump_label = "step31",
    .marker = "title : \"",
    .message = "获取“新浪网”滚动新闻数据失败。",
});

void sina_category_menu(ChannelStep& step, const StepInput& in) {
  news_category_menu(step, in, "‘4’{2}[xinlangxiangmu]()");
}

// Cuts one row per ",title : \"" marker. The time is a bare number that runs up to the closing
// brace, while title and address end at their quotes.
Rows sina_rolling_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, ",title : \"")) {
    const int time = past_marker(text_find(piece, "time : "), "time : ");
    const int url = past_marker(text_find(piece, "url : \""), "url : \"");
    rows.push_back(news_article_row("新浪网", cut_span(piece, 1, text_find(piece, "\"")),
                                    china_time(cut_span(piece, time, text_find(piece, "}", time))),
                                    cut_span(piece, url, text_find(piece, "\"", url))));
  }
  return rows;
}

PageLinks sina_rolling_pages(std::string_view page, const StepInput& in) {
  const int count = text_find(page, "count : ") + 8;
  // Rounds up to whole pages: 161 articles make 161 / 80 = 2.01, so 3 pages. The 8 added above is
  // the length of "count : ".
  const double total =
      std::ceil(std::floor(number_of(cut_span(page, count, text_find(page, ",", count)))) /
                rolling_page_size);
  const double n = page_number_in(in.entry, page_rule::equals);
  return page_links(in.entry, page_rule::equals, total - n > 0.0000001);
}

// Chooses the list rule from the search kind, then runs it like any other list.
void sina_search(ChannelStep& step, const StepInput& in) {
  // The summary column goes with the full-text search, the combo's first kind.
  bool full_text = false;
  // change_list is used here to read the combo, not to alter the model. If it refuses, the search
  // ends before any fetch; without a host the title search is used.
  if (!step.change_list([&](ListModel&) {
        if (ChannelHost* host = step.host()) full_text = host->value(HostControl::搜索站点) == 1;
      }))
    return;
  run_list_step(step, full_text ? full_text_search : title_search, in);
}

Rows sina_search_rows(std::string_view page, const StepInput&) {
  return search_rows(page, true);
}

Rows sina_title_search_rows(std::string_view page, const StepInput&) {
  return search_rows(page, false);
}

std::string sina_slide_marker(const StepInput&) {
  const std::string label = first_label(site_setting::news_sina_slide);
  return label.empty() ? label : "http://" + label + ".";
}

Article sina_slide_text(std::string_view page) {
  Article article;
  article.title = page_title(page, "_");
  // The inner search finds the "<dd>" whose text begins with "20"; adding 4 moves past that tag,
  // so the outer search finds the next one, where the text starts.
  const int first = text_find(page, "<dd>", text_find(page, "<dd>20", 1, true) + 4);
  if (first < 0) return article;
  const std::string body =
      without_line_breaks(cut_span(page, first + 4, text_find(page, "<dd><a href=", 1, true)));
  // Line breaks from the page are gone by now, so the ones added here are the only ones left. Just
  // "<dd" is replaced, which turns "<dd>" into a line break and "<>".
  article.body = text_replace(body, "<dd", "\r\n<", true);
  return article;
}

std::string sina_video_host_marker(const StepInput&) {
  return site_host(site_setting::news_sina_video).name();
}

std::string sina_video_path_marker(const StepInput&) {
  return host_marker(site_setting::news_sina_domain, "/video");
}

// The title is set before the paragraph is looked for, so a page without "<p>" still returns its
// title. The body is the first paragraph alone, closed by a line break.
Article sina_video_text(std::string_view page) {
  Article article;
  article.title = quoted_after(page, "description\" content=", "\"");
  const int first = text_find(page, "<p>");
  if (first < 0) return article;
  article.body = cut_span(page, first + 3, text_find(page, "</p>", first + 3)) + "\r\n";
  return article;
}

std::string sina_blog_marker(const StepInput&) {
  return without_last_label(site_setting::news_sina_blog);
}

Article sina_blog_text(std::string_view page) {
  Article article;
  constexpr std::string_view open = "<!-- 正文开始 -->";
  std::optional<std::string> body = body_between(page, open, "<!-- 正文结束 -->");
  // Cut after the body's marker: a page without it leaves the reader title as it was.
  if (!body) return article;
  article.title = page_title(page, "_");
  // Newlines must go before the tags become "\r\n"; in the other order this step would strip half
  // of each new break.
  std::string text = half_width(text_replace(*body, "\n", ""));
  text = text_replace(text, "<br />", "\r\n");
  text = text_replace(text, "<p", "\r\n<");
  article.body = text_replace(text, "<div STYLE=\"TexT-inDenT: 2em\">", "\r\n");
  return article;
}

// With a domain "a.b" the marker is ".a.b/", so it needs a host below the domain and a path after
// it.
std::string sina_article_marker(const StepInput&) {
  return dotted_host_marker(site_setting::news_sina_domain, "/");
}

Article sina_article_text(std::string_view page) {
  Article article;
  article.title = quoted_after(page, "title\" content=", "\" />");
  const std::optional<Pattern::Groups> match = article_pattern().first(page);
  // Without a match the body is empty, and the steps below leave it so.
  std::string body = match ? (*match)[2] : std::string();
  body = without_block(body, "<span class=\"blk_video_news", "</span></span>");
  body = without_block(body, "<!-- 微博列表 -->", "<!-- /微博列表 -->");
  // The two blocks are cut out first, then the page's own line breaks go, and only then are new
  // ones added. A single "<br />" is left in place; a pair becomes one line break.
  body = text_replace(without_line_breaks(body), "<br /><br />", "\r\n", true);
  article.body = text_replace(body, "<p", "\r\n<", true);
  return article;
}

// Walks the text as one-byte and two-byte characters, so that a trail byte is not mistaken for a
// character of its own. The pair A3 C1 becomes C1 - A1 + 21 = 41 in hexadecimal, the letter "A".
// Pairs without a half-width form are copied whole.
std::string half_width(std::string_view text) {
  std::string narrow;
  // The result cannot outgrow the input, since each step writes at most as many bytes as it reads.
  narrow.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner and is copied alone, which keeps the read of the
    // trail byte within the text.
    if (!is_lead_byte(text[i]) || i + 1 >= text.size()) {
      narrow += text[i];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[++i]);
    // Row A3 holds the full-width forms of "!" to "}" in order, but for its yen sign and
    // overline; the dollar sign, the tilde and the ideographic space stand in row A1.
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFD && trail != 0xA4)
      narrow += static_cast<char>(trail - 0xA1 + '!');
    else if (lead == 0xA1 && trail == 0xE7)
      narrow += '$';
    else if (lead == 0xA1 && trail == 0xAB)
      narrow += '~';
    else if (lead == 0xA1 && trail == 0xA1)
      narrow += ' ';
    else
      narrow.append({static_cast<char>(lead), static_cast<char>(trail)});
  }
  return narrow;
}
