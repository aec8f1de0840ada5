// The site 16K小说网 (site 6): categories, works lists, search by name, author or
// protagonist, introductions, chapter lists whose row 0 leads to the book's TXT downloads,
// chapter texts, and the TXT download step that 书哈哈小说网's rows use as well. Its pages
// are GBK; a book's chapters are filed by its id.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr Column works_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 90}};
constexpr Column search_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}};

std::string work_entry(std::string_view author, const StepInput& in, std::string_view path) {
  return "‘8’#$$#【16K小说网】!@@!<" + std::string(author) + ">{6}[step3]()" + in.host +
         std::string(path);
}

Rows works_rows(std::string_view page, const StepInput& in) {
  static const Pattern work(
      "<li class=\"li3\"><a href=\"(.+?)\".+?\">(.+?)</.+?li4\">(.+?)</li>.+?li5\">.+?>(.+?)</"
      ".+?li6\">(.+?)</");
  Rows rows;
  for (const Pattern::Groups& m : work.all(page))
    rows.push_back({m[2], work_entry(m[3], in, m[1]), {}, {m[3], m[5], m[4]}});
  return rows;
}

// The next page until the page links to no last page.
PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, !text_contains(page, "true\">末页</a>"));
}

// The chapter list: the book's folder, from its id between "/book/" and "/index.".
std::string chapter_folder(const StepInput& in) {
  const int book = text_find(in.entry, "/book/", 1, true);
  const int index = text_find(in.entry, "/index.", 1, true);
  const std::string id = book < 0 ? std::string() : cut_span(in.entry, book + 6, index);
  return id_folder(in.host, "/Html/Book/", id);
}

Fetch chapter_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = chapter_folder(in);
  return fetch;
}

// Row 0 opens the TXT downloads, so chapter j stands in row j; a chapter entry begins with
// "，".
Rows chapter_rows(std::string_view page, const StepInput& in) {
  std::vector<std::string_view> pieces = pieces_after(page, "<dd><a href=\"");
  if (pieces.empty()) pieces = pieces_after(page, "<li><a href=\"");
  if (pieces.empty()) return {};
  const std::string folder = chapter_folder(in);
  Rows rows{{std::string(special_row_name), text_replace(in.entry, "[step3]", "[step5]"),
             "进入下载列表"}};
  for (std::string_view piece : pieces)
    rows.push_back(placed_row(
        cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>")),
        "，‘8’{6}[step8](", ")" + folder + text_before(piece, "\"")));
  return rows;
}

Fetch download_fetch(const StepInput& in) {
  Fetch fetch = site_fetch(in);
  fetch.url = text_replace(fetch.url, "/index.", "/txt.", true);
  return fetch;
}

// The whole book's link is the page's first, the chapter's its last.
Rows download_rows(std::string_view page, const StepInput&) {
  constexpr std::string_view opening = "<a href='";
  const int first = text_find(page, opening);
  const int last = text_find_last(page, opening);
  Rows rows;
  const std::string name(special_row_name);
  for (const auto& [at, shown] :
       {std::pair{first, "下载全本TXT到电脑"}, {last, "下载单章TXT到电脑"}}) {
    const std::string link = text_between(page, opening, "'", at);
    rows.push_back({name, "{6}[step6]()" + link, shown});
  }
  return rows;
}

Rows search_rows(std::string_view page, const StepInput& in) {
  static const Pattern work(
      "overflow:hidden;\">&nbsp;<a href=\"(.+?)\".+?title=\"(.+?)\".+?<a title=\"(.+?)\".+?"
      "color=\"blue\">(.+?)</");
  Rows rows;
  for (const Pattern::Groups& m : work.all(page))
    rows.push_back({m[2], work_entry(m[3], in, m[1]), {}, {m[3], m[4]}});
  return rows;
}

// A page without the introduction's marker has none (the cut would begin anywhere).
Article introduction_text(std::string_view page) {
  Article article;
  constexpr std::string_view marker = "内容简介：</b>";
  const int at = text_find(page, marker);
  if (at < 0) return article;
  const int first = at + static_cast<int>(marker.size());
  std::string text = cut_span(page, first, text_find(page, "</div>", first));
  text = text_replace(text_replace(text, "\n", "\r\n"), "<br />", "\r\n");
  article.body = text_replace(text, "。", "。\r\n");
  return article;
}

// The text runs from either opening to the page's end mark, or else to the next "</div>".
Article chapter_text(std::string_view page) {
  Article article;
  int first = -1;
  for (std::string_view opening : {"yd_text2\">", "booktext\">"}) {
    const int at = text_find(page, opening, 1, true);
    if (at < 0) continue;
    first = at + static_cast<int>(opening.size());
    break;
  }
  if (first < 0) return article;
  int end = text_find(page, "<!--E1ND-->");
  if (end < 0) end = text_find(page, "</div>", first);
  const std::string cut = text_replace(cut_span(page, first, end), "<br><br>", "\r\n");
  article.body = text_replace(cut, "<br>", "\r\n");
  return article;
}

void tidy_chapter(std::string& text, const StepInput&) {
  text = text_replace(text, "16kbook小说网更新", "");
}

}  // namespace

constinit const ListStep sixteen_k_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .parse = works_rows,
    .paging = works_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .message = "获取“16K小说网”作品数据失败。",
});

constinit const ListStep sixteen_k_chapter_list = novel_chapter_list({
    .address = chapter_fetch,
    .parse = chapter_rows,
    .message = "获取“16K小说网”章节数据失败。",
});

constinit const ListStep sixteen_k_download_list{
    .columns = chapter_column,
    .verb = "下载",
    .menu_before = novel_menu::download_hidden,
    .address = download_fetch,
    .parse = download_rows,
    .marker = "<a href='",
    .message = "获取下载地址失败。",
};

constinit const ListStep sixteen_k_search_results = novel_search_results({
    .columns = search_columns,
    .address = site_fetch,
    .parse = search_rows,
});

void sixteen_k_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_author_or_hero);
}

void sixteen_k_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(introduction_text, site_fetch, true);
  run_article_step(step, introduction, in);
}

void sixteen_k_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(chapter_text, tidy_chapter);
  run_article_step(step, chapter, in);
}
