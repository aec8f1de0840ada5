// The site 大家读书 (site 5): categories, works lists, search by name or author (which the
// site may answer with one book's page), introductions, chapter lists and chapter texts.
// Its pages are GBK; a book's chapters live in a folder named after its page.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Works lists end in the page number and ".htm".
constexpr PageRule works_rule{"/", ".htm"};

constexpr Column works_columns[] = {
    {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}, {"状态", 88}};
constexpr Column search_columns[] = {
    {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}};

using enum ListMenuItem;
constexpr MenuShown chapter_commands[] = {{open_with, true},        {open_in_program, true},
                                          {open_alternate, true},   {open_in_browser, true},
                                          {play_all, true},         {ctrl_enter, true},
                                          {ctrl_shift_enter, true}, {copy_title, true},
                                          {copy_url, true},         {batch, true}};

std::string work_entry(std::string_view author, std::string_view address) {
  return "‘8’#$$#【大家读书】!@@!<" + std::string(author) + ">{5}[step3](-1)" +
         std::string(address);
}

Rows work_rows(std::string_view page, std::string_view separator) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, separator)) {
    const WorkCells w = work_cells(piece, "\"", "odd\">", "even\">");
    rows.push_back(
        {w.name, work_entry(w.author, w.link), {}, {w.author, w.updated, w.size, w.status}});
  }
  return rows;
}

constexpr std::string_view search_separator = "<tr> <td class=\"odd\"><a href=\"";

PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, works_rule, text_contains(page, ">&gt;</a>"));
}

// A page answered with one book has no page rows.
PageLinks search_pages(std::string_view page, const StepInput& in) {
  if (!text_contains(page, search_separator)) return {};
  return page_links(in.entry, page_rule::equals, text_contains(page, ">&gt;</a>"));
}

// The book's chapter folder holds the chapter list as "index.html".
Fetch index_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = dajia_chapter_folder(site_url(in, entry_url(in.entry))) + "index.html";
  return fetch;
}

}  // namespace

constinit const ListStep dajia_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .parse = dajia_works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .marker = "href=",
    .message = "获取“大家读书”作品数据失败。",
});

constinit const ListStep dajia_chapter_list = novel_chapter_list({
    .menu_after = chapter_commands,
    .address = index_fetch,
    .parse = dajia_chapter_rows,
    .message = "获取“大家读书”章节数据失败。",
});

// The search pages by the equals rule, served by site 1's page jump.
constinit const ListStep dajia_search_results = novel_search_results({
    .columns = search_columns,
    .address = site_fetch,
    .parse = dajia_search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .jump_site = 1,
});

void dajia_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_or_author);
}

// The jump keeps the site mark of the list it came from, so it serves other sites' works
// lists that page the same way.
void dajia_works_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, works_rule);
}

Rows dajia_works_rows(std::string_view page, const StepInput&) {
  return work_rows(page, "odd\"><a href=\"");
}

// A result table, or the page of the one book found.
Rows dajia_search_rows(std::string_view page, const StepInput& in) {
  if (text_contains(page, search_separator)) return work_rows(page, search_separator);
  const int heading = text_find(page, "><h1>");
  if (heading < 0) return {};
  const std::string author = text_between(page, " 者：", "</td>");
  const std::string name = cut_span(page, heading + 5, text_find(page, "</h1>", heading + 5, true));
  const int link = text_find(page, "</div> <a href=\"", 1, true);
  const std::string path =
      link < 0 ? std::string()
               : cut_span(page, link + 16, text_find(page, "?charset=", link, true));
  // A book page without its link mark gives no address: a row without one is left out.
  return {{name,
           work_entry(author, path.empty() ? std::string() : in.host + path + ".html"),
           {},
           {author, text_between(page, "最后更新：", "</td>"),
            text_between(page, "全文长度：", "</td>"), text_between(page, "文章状态：", "</td>")}}};
}

std::string dajia_chapter_folder(std::string_view book_address) {
  const int htm = text_find(book_address, ".htm");
  const std::string base = htm < 0 ? std::string(book_address) : text_left(book_address, htm - 1);
  // "info" becomes "html" in the path alone: the host's name may hold "info" too.
  const int scheme = text_find(base, "://");
  const int path = text_find(base, "/", scheme < 0 ? 1 : scheme + 3);
  if (path < 0) return base + "/";
  return text_left(base, path - 1) + text_replace(text_mid(base, path), "info", "html") + "/";
}

Rows dajia_chapter_rows(std::string_view page, const StepInput& in) {
  static const Pattern chapter("<li>.+?href=\"(\\d+?.+?)\".+?>(.+?)</a>");
  const std::string folder = dajia_chapter_folder(site_url(in, entry_url(in.entry)));
  Rows rows;
  for (const Pattern::Groups& m : chapter.all(page))
    rows.push_back(placed_row(m[2], "‘8’{5}[step8](", ")" + folder + m[1]));
  return rows;
}

Article dajia_introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, ">内容简介：</span>");
  if (at < 0) return article;
  const int first = at + 18;
  article.body = text_replace(cut_span(page, first, text_find(page, "</td>", first)), "<br />", "");
  return article;
}

// The chapter runs to the line that begins with "<br>"; its own line breaks are markup.
Article dajia_chapter_text(std::string_view page) {
  Article article;
  constexpr std::string_view mark = "<div id='content'>";
  const int at = text_find(page, mark);
  if (at < 0) return article;
  const std::string cut = cut_past_marker_and_character(page, at, mark, "\n<br>");
  article.body =
      text_replace(text_replace(text_replace(cut, "\n", ""), "\r", ""), "<br/><br/>", "\r\n");
  return article;
}

void dajia_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(dajia_introduction_text, site_fetch);
  run_article_step(step, introduction, in);
}

void dajia_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(dajia_chapter_text);
  run_article_step(step, chapter, in);
}
