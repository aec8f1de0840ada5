// The site 快眼看书 (site 10): categories, works lists, search by name or author (which the
// site may answer with the work's own page), introductions, chapter lists and chapter texts.
// Its pages are GBK and cut by plain text. A works list, chapter list or introduction that
// lacks its content is fetched once more after the site's warm-up request.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Works pages are named by their number and ".html" after the last "/".
constexpr PageRule works_rule{"/", ".html"};
constexpr std::string_view works_marker = "<h3><a href=";
constexpr std::string_view chapters_marker = "<dd><a href=";
constexpr std::string_view introduction_marker = "简介]</span>";
constexpr std::string_view search_separator = "《<a class=\"name\" target=\"_blank\" href=\"";

constexpr Column works_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 88}};
constexpr Column search_columns[] = {
    {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}};

std::string work_entry(std::string_view author, std::string_view address) {
  return "‘8’#$$#【快眼看书】!@@!<" + std::string(author) + ">{10}[step3](-1)" +
         std::string(address);
}

// The text that ends before the first "</a>" and begins after the first "\">".
std::string link_text(std::string_view piece) {
  return cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>"));
}

std::optional<std::string> fetch_warmed(ChannelStep& step, const StepInput& in, const Fetch& fetch,
                                        std::string_view marker, bool ignore_case = false) {
  return fetch_after_warm_up(step, fetch,
                             in.host + "/modules/article/authorarticle.php?author=" +
                                 url_encode_keep_marks("我们") + "&page=1",
                             marker, ignore_case);
}
std::optional<std::string> works_page(ChannelStep& step, const StepInput& in, const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, works_marker);
}
std::optional<std::string> chapters_page(ChannelStep& step, const StepInput& in,
                                         const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, chapters_marker);
}
std::optional<std::string> book_page(ChannelStep& step, const StepInput& in, const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, introduction_marker, true);
}

Rows works_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<h3><a href=\"")) {
    const std::string author = text_between(piece, "作者：", "</a>");
    rows.push_back({link_text(piece),
                    work_entry(author, text_before(piece, "\"")),
                    {},
                    {author, text_between(piece, "更新时间：", "</cite>"),
                     text_between(piece, "状态：", "<br />")}});
  }
  return rows;
}

PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, works_rule, text_contains(page, ">&gt;</a>"));
}

std::string works_jump_link(std::string_view link, std::string_view number) {
  return link_for_page(link, works_rule, number);
}

// The result list, or the one row of the work's own page.
Rows search_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, search_separator)) {
    const std::string author = text_between(piece, "authorarticle.php?author=", "\"");
    Row row{link_text(piece), work_entry(author, text_before(piece, "\">")), {}, {author}};
    PageCursor cells(piece);
    for (std::string_view marker : {"class=\"time\">", "class=\"size\">", "class=\"fettle\">"})
      row.columns.push_back(cells.skip(marker) ? cells.take_until("</div>").value_or("") : "");
    rows.push_back(std::move(row));
  }
  if (!rows.empty()) return rows;
  const int heading = text_find(page, "><h1>");
  if (heading < 0) return {};
  const int first = heading + 5;
  const std::string name = cut_span(page, first, text_find(page, "下载", first, true));
  constexpr std::string_view read_link = "book_read\" href=\"";
  const int link = text_find(page, read_link, first, true);
  const std::string address =
      link < 0 ? std::string()
               : text_before(text_mid(page, link + static_cast<int>(read_link.size())), "\"");
  const std::string author = text_between(page, "<address>作者：", "</address>");
  return {{name,
           work_entry(author, address),
           {},
           {author, text_between(page, "<span>更新时间：", "</span>"),
            text_between(page, "<span>全文字数：", "</span>"),
            text_between(page, "<span>小说状态：", "</span>")}}};
}

// A result list pages by the equals rule; the work's own page has no page rows.
PageLinks search_pages(std::string_view page, const StepInput& in) {
  if (!text_contains(page, search_separator)) return {};
  return page_links(in.entry, page_rule::equals, text_contains(page, ">&gt;</a>"));
}

// The book's folder: the entry's address from just after its last ")" up to "index.htm";
// empty without it.
std::string book_folder(std::string_view entry) {
  const int first = text_find_last(entry, ")") + 1;
  return cut_span(entry, first, text_find(entry, "index.htm", first < 1 ? 1 : first));
}

// A title holding a carriage return after its first byte ends before it; one that starts
// with it loses every carriage return.
std::string chapter_title(std::string title) {
  const int cr = text_find(title, "\r");
  if (cr >= 2) return text_left(title, cr - 1);
  return text_replace(title, "\r", "");
}

Rows chapter_rows(std::string_view page, const StepInput& in) {
  const std::string folder = book_folder(in.entry);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<dd><a href=\"")) {
    rows.push_back(placed_row(chapter_title(link_text(piece)), "‘8’{10}[step8](",
                              ")" + folder + text_before(piece, "\">")));
  }
  return rows;
}

Article introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, introduction_marker, 1, true);
  if (at < 0) return article;
  const int first = at + 14;
  article.body = cut_span(page, first, text_find(page, "</p></div>", first));
  return article;
}

// The chapter between its two comments, its paragraphs made lines and the site's sign-off
// taken out before the text is made plain.
Article chapter_text(std::string_view page) {
  Article article;
  constexpr std::string_view open = "<!--小说章节内容开始-->";
  const int at = text_find(page, open);
  if (at < 0) return article;
  const int first = at + static_cast<int>(open.size());
  std::string text = cut_span(page, first, text_find(page, "<!--小说章节内容结束-->", first));
  text = text_replace(text, "<br /><br />", "\r\n");
  text = text_replace(text, "<br />\r\n<br />\r\n", "\r\n", true);
  const std::string watermark = read_site_text(site_setting::novel_kuaiyan_watermark);
  if (!watermark.empty()) text = text_replace(text, watermark, "");
  article.body = std::move(text);
  return article;
}

}  // namespace

constinit const ListStep kuaiyan_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .fetch_with = works_page,
    .parse = works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .marker = works_marker,
    .message = "获取“快眼看书”作品数据失败。",
});

// The result pages by the equals rule, served by site 1's page jump.
constinit const ListStep kuaiyan_search_results = novel_search_results({
    .columns = search_columns,
    .address = site_fetch,
    .parse = search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .jump_site = 1,
});

constinit const ListStep kuaiyan_chapter_list = novel_chapter_list({
    .address = site_fetch,
    .fetch_with = chapters_page,
    .parse = chapter_rows,
    .marker = chapters_marker,
    .message = "获取“快眼看书”章节数据失败。",
});

void kuaiyan_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_or_author);
}

void kuaiyan_works_jump(ChannelStep& step, const StepInput& in) {
  novel_page_jump(step, in, works_jump_link);
}

void kuaiyan_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(introduction_text, site_fetch, true, book_page);
  run_article_step(step, introduction, in);
}

void kuaiyan_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = [] {
    ArticleStep s = novel_chapter_step(chapter_text);
    s.address = site_fetch;
    return s;
  }();
  run_article_step(step, chapter, in);
}
