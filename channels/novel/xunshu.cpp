// The site 寻书网 (site 9): categories, works lists, search by name or author (which the site
// may answer with one book's page), introductions, chapter lists, chapter texts and download
// lists. Its pages are GBK. A page that lacks its content is fetched once more after the
// warm-up request, a search the site expects before it serves its pages.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// The two marks tell page_links where the page number stands in a works list's entry: between a
// "/" and ".htm".
constexpr PageRule works_rule{"/", ".htm"};
// Stops before the opening quote of the link, while works_rows cuts at the same text with the
// quote. It decides both the second fetch in works_page and the failure message of
// xunshu_works_list.
constexpr std::string_view works_marker = "odd\"><a href=";

// The first column shows the row's name; the other four take the cells in the order that work_row
// lists them, so the two must change together. The search table depends on the same order.
constexpr Column works_columns[] = {
    {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}, {"状态", 88}};
constexpr Column search_columns[] = {
    {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}};

std::string work_entry(std::string_view author, std::string_view address) {
  return "‘8’#$$#【寻书网】!@@!<" + std::string(author) + ">{9}[step3](-1)" + std::string(address);
}

Row work_row(const WorkCells& w) {
  return {w.name, work_entry(w.author, w.link), {}, {w.author, w.updated, w.size, w.status}};
}

// The page, and once more after the warm-up request when it lacks its marker.
std::optional<std::string> fetch_warmed(ChannelStep& step, const StepInput& in, const Fetch& fetch,
                                        std::string_view marker, bool ignore_case = false) {
  return fetch_after_warm_up(step, fetch,
                             in.host + "/modules/article/search.php?searchkey=" +
                                 url_encode_keep_marks("我们") + "&searchtype=articlename&page=1",
                             marker, ignore_case);
}
std::optional<std::string> works_page(ChannelStep& step, const StepInput& in, const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, works_marker);
}
// The marker is the one chapter_rows starts from, so a page without it could give no chapters.
std::optional<std::string> index_page(ChannelStep& step, const StepInput& in, const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, "</ul>");
}
// Case is ignored here because introduction_text also looks for this marker without regard to
// case.
std::optional<std::string> book_page(ChannelStep& step, const StepInput& in, const Fetch& fetch) {
  return fetch_warmed(step, in, fetch, "<!--11-->", true);
}

Rows works_rows(std::string_view page, const StepInput&) {
  Rows rows;
  // The separator ends with the link's opening quote, so each piece begins with the address itself
  // and work_cells can end it at the closing quote.
  for (std::string_view piece : pieces_after(page, "odd\"><a href=\""))
    rows.push_back(work_row(work_cells(piece, "\">", "odd\"", "even\"")));
  return rows;
}

PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, works_rule, text_contains(page, ">&gt;</a>"));
}

// Holds the scheme, so the pieces begin at the host. search_rows and search_pages both test for it
// and so agree on whether the page is a table.
constexpr std::string_view search_separator = "odd\"><a href=\"http://";

// A result table (its links without the scheme), or the page of the one book found.
Rows search_rows(std::string_view page, const StepInput& in) {
  if (text_contains(page, search_separator)) {
    Rows rows;
    for (std::string_view piece : pieces_after(page, search_separator))
      rows.push_back(work_row(work_cells(piece, "\"", "odd\"", "even\"")));
    return rows;
  }
  // Without a result table, a heading marks a single book's page; with neither, the search found
  // nothing and no rows are returned.
  const int heading = text_find(page, "><h1>");
  if (heading < 0) return {};
  // The author is the text of the link after this label, so the search first passes the end of the
  // opening tag and then stops at "</a>". A missing label or tag end leaves the author empty.
  const int author_link = text_find(page, "者：<a href=");
  const int author_at = author_link < 0 ? -1 : text_find(page, "\">", author_link);
  const std::string author =
      author_at < 0 ? std::string()
                    : cut_span(page, author_at + 2, text_find(page, "</a>", author_at + 2));
  // The heading carries a fixed tail after the name: "><h1>甲txt全集下载</h1>" gives "甲". The 5 is the
  // length of "><h1>".
  const std::string name =
      cut_span(page, heading + 5, text_find(page, "txt全集下载</h1>", heading + 5, true));
  // The book's id is read from its button's link to the chapter index. The cut ends before
  // "/index.html", and what follows its last "/" is the id: a cut ending in "/12/12345" gives
  // "12345".
  const int button = text_find(page, "btnlink\">", 1, true);
  const std::string to_index =
      button < 0 ? std::string()
                 : cut_span(page, button, text_find(page, "/index.html", button, true));
  const std::string id = text_mid(to_index, text_find_last(to_index, "/") + 1);
  // The address is rebuilt in the "/shu/12345.htm" form that works lists use, because
  // xunshu_chapter_folder finds the id between "/shu/" and ".htm".
  return {{name,
           work_entry(author, in.host + "/shu/" + id + ".htm"),
           {},
           {author, text_between(page, "<td>最后更新：", "</td>"),
            text_between(page, ">全文长度：", "</td>"),
            text_between(page, "<td>文章状态：", "</td>")}}};
}

// Every result table gets the next page; a book's page gets no page rows.
PageLinks search_pages(std::string_view page, const StepInput& in) {
  if (!text_contains(page, search_separator)) return {};
  return page_links(in.entry, page_rule::equals, true);
}

Fetch index_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = xunshu_chapter_folder(in) + "index.html";
  return fetch;
}

// Row 0 opens the download list, so chapter k stands in row k.
Rows chapter_rows(std::string_view page, const StepInput& in) {
  // The row keeps the work's whole entry and changes just its step label, so the download step
  // receives the same address. It is present even when no chapter link is found.
  Rows rows{{std::string(special_row_name), text_replace(in.entry, "[step3]", "[step5]"),
             "进入下载列表"}};
  // Chapter links are taken between the last "</ul>" and the last "info\">", which leaves out the
  // links that stand before that list end.
  const int first = text_find_last(page, "</ul>");
  const std::string block = cut_span(page, first, text_find_last(page, "info\">"));
  const std::string folder = xunshu_chapter_folder(in);
  for (std::string_view piece : pieces_after(block, "<a href=\"")) {
    const std::string name =
        cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>"));
    // The entry is passed in two halves, split inside the parentheses, where the row's place
    // belongs. The page's links are relative to the index, so the folder goes in front.
    rows.push_back(placed_row(name, "‘8’{9}[step8](", ")" + folder + text_before(piece, "\"")));
  }
  return rows;
}

Rows download_rows(std::string_view page, const StepInput&) {
  constexpr std::string_view marker = ">推荐本书</span></a></li>";
  const int at = text_find(page, marker);
  // The list's end is searched from the marker onwards, since an earlier "</ul>" would close some
  // other list.
  const std::string block = cut_span(page, at, text_find(page, "</ul>", at < 0 ? 1 : at));
  Rows rows;
  for (std::string_view piece : pieces_after(block, "><a href=\"")) {
    const std::string name =
        cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>"));
    rows.push_back({name, "‘8’{9}[step6]()" + text_before(piece, "\">")});
  }
  return rows;
}

Article introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "<!--11-->", 1, true);
  if (at < 0) return article;
  const int first = at + 9;
  // The two spellings of the break differ in meaning: "<br>" ends the introduction, "<br />" is a
  // line break within it. So "一<br />二<br>三" gives 一 and 二 on two lines, without 三.
  const std::string cut = cut_span(page, first, text_find(page, "<br>", first));
  article.body = text_replace(text_replace(cut, "\n", ""), "<br />", "\r\n");
  return article;
}

Article chapter_text(std::string_view page) {
  Article article;
  const int at = text_find(page, ")<br>");
  if (at < 0) return article;
  const int first = at + 5;
  // A pair of breaks becomes one line break, in either case of letters; the text runs from the
  // first ")<br>" to the next "</div".
  article.body = text_replace(cut_span(page, first, text_find(page, "</div", first)),
                              "<br /><br />", "\r\n", true);
  return article;
}

}  // namespace

constinit const ListStep xunshu_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .fetch_with = works_page,
    .parse = works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .jump_site = 5,
    .marker = works_marker,
    .message = "获取“寻书网”作品数据失败。",
});

// The search pages by the equals rule, served by site 1's page jump.
constinit const ListStep xunshu_search_results = novel_search_results({
    .columns = search_columns,
    .address = site_fetch,
    .parse = search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .jump_site = 1,
});

constinit const ListStep xunshu_chapter_list = novel_chapter_list({
    .address = index_fetch,
    .fetch_with = index_page,
    .parse = chapter_rows,
    .marker = "</ul>",
    .message = "获取“寻书网”章节数据失败。",
});

// The marker repeats the text that download_rows searches for; keep the two alike. No warm-up
// fetch is set for this list.
constinit const ListStep xunshu_download_list{
    .columns = chapter_column,
    .verb = "下载",
    .menu_before = novel_menu::download_hidden,
    .address = site_fetch,
    .parse = download_rows,
    .marker = ">推荐本书</span></a></li>",
    .message = "获取下载地址失败。",
};

void xunshu_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_or_author);
}

// Takes the id from the work's entry: one ending in "/shu/12345.htm" gives 12345, and an entry
// without "/shu/" an empty id. index_fetch and chapter_rows append a file name directly to the
// result, so both work in the same folder.
std::string xunshu_chapter_folder(const StepInput& in) {
  const std::string& entry = in.entry;
  const int shu = text_find(entry, "/shu/", 1, true);
  const int htm = text_find(entry, ".htm", 1, true);
  const std::string id = shu < 0 ? std::string() : cut_span(entry, shu + 5, htm);
  return id_folder(in.host, "/xunshu/", id);
}

void xunshu_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(introduction_text, site_fetch, true, book_page);
  run_article_step(step, introduction, in);
}

void xunshu_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(chapter_text);
  run_article_step(step, chapter, in);
}
