// The site 书哈哈小说网 (site 11): categories, works lists and search results cut by plain
// text, introductions, chapter lists whose row 0 leads to the book's TXT downloads, and
// chapter texts. Its pages are GBK; its TXT rows are 16K小说网's download step.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/novel/novel_steps.h"
#include "core/http_fetch.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// After 书名 the columns follow the order of the cells that works_rows pushes: author, update,
// status. search_columns pairs with search_rows in the same way, with the introduction last.
constexpr Column works_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 88}};
constexpr Column search_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"简介", 2000}};

// Works lists and search results build their entries here, so a book has the same form from
// either. The empty "#$$#" is the bookmark that the bookshelf's cells function looks for, followed
// by the source in "【】" and the author in "<>".
std::string work_entry(std::string_view author, const StepInput& in, std::string_view path) {
  return "‘8’#$$#【书哈哈小说网】!@@!<" + std::string(author) + ">{11}[step3](-1)" + in.host +
         std::string(path);
}

Rows works_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  // Each piece begins right after the opening quote of a title attribute, so the title is the
  // piece's first text and the later searches stay within one work.
  for (std::string_view piece : pieces_after(page, "] <a title=\"")) {
    // The author is the first title attribute after the "ynl6" cell. Without that cell the work is
    // still listed, with an empty author, and the negative position is never used as a starting
    // point.
    const int cell = text_find(piece, "ynl6");
    const std::string author =
        cell < 0 ? std::string() : text_between(piece, "title=\"", "\"", cell);
    constexpr std::string_view status_marker = "class=\"ynl5\">";
    const int status_at = text_find(piece, status_marker);
    const std::string status = text_between(piece, status_marker, "</li>");
    // The date is looked for only after the status marker; a row without that marker keeps an
    // empty date.
    const std::string updated =
        status_at < 0 ? std::string()
                      : text_between(piece, "ynl7\">", "</li>",
                                     status_at + static_cast<int>(status_marker.size()));
    // The title ends at a space followed by a quote, so "Name \" href=" gives "Name" without the
    // trailing space.
    rows.push_back({text_before(piece, " \""),
                    work_entry(author, in, text_between(piece, "href=\"", "\"")),
                    {},
                    {author, updated, status}});
  }
  return rows;
}

// A next page is assumed unless the page shows the disabled 下一页 link, so a page with no such link
// at all also counts as having one.
PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals,
                    !text_contains(page, "disabled=\"true\">下一页</a>"));
}

// The chapter list's address, from the book's id between "/book/" and "/Index.shtml".
std::string chapter_list_address(const StepInput& in) {
  // "/book/" is six bytes long, so book + 6 is the id's first byte: "/book/123/Index.shtml" gives
  // "123". An entry without "/book/" gives an empty id.
  const int book = text_find(in.entry, "/book/", 1, true);
  const int index = text_find(in.entry, "/Index.shtml", 1, true);
  const std::string id = book < 0 ? std::string() : cut_span(in.entry, book + 6, index);
  return id_folder(in.host, "/Html/Book/", id) + "Index.html";
}

// The chapter list stands at another address than the one in the entry, so the address is worked
// out from the id and site_fetch is not used.
Fetch chapter_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = chapter_list_address(in);
  return fetch;
}

// Row 0 opens the TXT downloads, so chapter j stands in row j.
Rows chapter_rows(std::string_view page, const StepInput& in) {
  // Everything up to and including the last "/" is kept: in "h/Index.html" the slash is at
  // position 2 and the folder is "h/". Chapter links are appended to it directly.
  const std::string address = chapter_list_address(in);
  const std::string folder = text_left(address, text_find_last(address, "/"));
  // The download row keeps the work's entry and changes only its step, so download_fetch still
  // finds the book's address in it.
  Rows rows{{std::string(special_row_name), text_replace(in.entry, "[step3]", "[step4]"),
             "进入下载列表"}};
  // A piece such as "12.html\">第一章</a>" gives the name 第一章 and the address folder + "12.html". The
  // entry is passed in two halves, split inside the parentheses after [step8].
  for (std::string_view piece : pieces_after(page, "<li><strong ><a href=\""))
    rows.push_back(placed_row(
        cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>")),
        "‘8’{11}[step8](", ")" + folder + text_before(piece, "\"")));
  return rows;
}

// Only the file name changes, as from "/index.shtml" to "/txt.shtml"; the rest of the request
// stays as site_fetch made it.
Fetch download_fetch(const StepInput& in) {
  Fetch fetch = site_fetch(in);
  fetch.url = text_replace(fetch.url, "/index.", "/txt.", true);
  return fetch;
}

// The download list's marker and the search in download_rows share this text, so they change
// together.
constexpr std::string_view txt_link = "<a href=\"/Down/Txt/";

// The whole book's TXT is the page's first TXT link, the chapter's its last one.
Rows download_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  const std::string name(special_row_name);
  // The shorter "<a href=\"" matches at the position found, so the cut keeps "/Down/Txt/" in the
  // path. A page with a single TXT link gives two rows with the same address.
  for (const auto& [at, shown] : {std::pair{text_find(page, txt_link), "下载全本TXT到电脑"},
                                  {text_find_last(page, txt_link), "下载单章TXT到电脑"}})
    rows.push_back(
        {name, "{6}[step6]()" + in.host + text_between(page, "<a href=\"", "\"", at), shown});
  return rows;
}

Rows search_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "CListTitle\"><a href=\"")) {
    // "><b>" is four bytes long, so the author search starts inside the title and cannot stop at
    // the "\">" of the title's own link.
    const int title_at = text_find(piece, "><b>");
    const std::string title = text_between(piece, "><b>", "</b></a>");
    const std::string author =
        title_at < 0 ? std::string() : text_between(piece, "\">", "</", title_at + 4);
    // The last bar is used because the same separator may follow earlier links in the piece; the
    // date is the text between it and " 更新 ]".
    const int last_bar = text_find_last(piece, "</a> | ");
    const std::string updated =
        last_bar < 0 ? std::string() : text_between(piece, "</a> | ", " 更新 ]</div>", last_bar);
    rows.push_back({title,
                    work_entry(author, in, text_before(piece, "\"")),
                    {},
                    {author, updated, text_between(piece, "CListText\">", "</div>", 1, true)}});
  }
  return rows;
}

// A page without the introduction's marker has none (the cut would begin anywhere).
Article introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "<h3><p>", 1, true);
  if (at < 0) return article;
  // Seven bytes is the length of "<h3><p>", so the text starts right after the marker.
  const int first = at + 7;
  article.body =
      text_replace(cut_span(page, first, text_find(page, "</p></h3>", first)), "\n", "\r\n");
  return article;
}

Article chapter_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "<div id=\"BookText\" class=\"contentbox\">");
  if (at < 0) return article;
  // The character references are removed in their written form, because tidy_chapter compares
  // plain characters and would not match them.
  const std::string cut = text_replace(cut_span(page, at, text_find(page, "</div>", at)),
                                       "&#20070;&#21704;&#21704;&#23567;&#35828;&#32593;", "");
  article.body = text_replace(cut, "<br><br>", "\r\n");
  return article;
}

// The site's name and host are taken out of the text, not out of its links.
void tidy_chapter(std::string& text, const StepInput& in) {
  // The host is removed only when one was found, so an empty search word never reaches
  // text_replace.
  const std::string host = url_host(in.host.address());
  if (!host.empty()) text = text_replace(text, host, "");
  text = text_replace(text, "书哈哈小说网", "");
}

}  // namespace

constinit const ListStep shuhaha_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .parse = works_rows,
    .paging = works_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "ynl3\">[<a href=\"",
    .message = "获取“书哈哈小说网”作品数据失败。",
});

// The marker is the text at which chapter_rows cuts its pieces; if the site changes its markup,
// both need the new text.
constinit const ListStep shuhaha_chapter_list = novel_chapter_list({
    .address = chapter_fetch,
    .parse = chapter_rows,
    .marker = "<li><strong ><a href=\"",
    .message = "获取“书哈哈小说网”章节数据失败。",
});

// This step is built without one of the novel_ helpers, so it names its own columns, verb and
// menu.
constinit const ListStep shuhaha_download_list{
    .columns = chapter_column,
    .verb = "下载",
    .menu_before = novel_menu::download_hidden,
    .address = download_fetch,
    .parse = download_rows,
    .marker = txt_link,
    .message = "获取下载地址失败。",
};

constinit const ListStep shuhaha_search_results = novel_search_results({
    .columns = search_columns,
    .address = site_fetch,
    .parse = search_rows,
});

void shuhaha_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_author_or_hero);
}

void shuhaha_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(introduction_text, site_fetch, true);
  run_article_step(step, introduction, in);
}

// The cut and the tidying are handed over as a pair: chapter_text takes the text from the page,
// tidy_chapter edits a text in place.
void shuhaha_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(chapter_text, tidy_chapter);
  run_article_step(step, chapter, in);
}
