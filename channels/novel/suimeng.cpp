// The site 随梦小说网 (site 1): categories, works lists, search, chapters, chapter texts and
// introductions. Its pages are GBK; its category lines in Item.dat carry paths.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// The address is used exactly as the page gives it, with no host put in front, unlike the entries
// of the chapter rows, which get the work's folder.
std::string work_entry(std::string_view author, std::string_view address) {
  return "‘8’#$$#【随梦小说网】!@@!<" + std::string(author) + ">{1}[step3](-1)" +
         std::string(address);
}

// Next and previous pages: the next-page link shown, the number after the last "-" or "=".
PageLinks pages_by(std::string_view page, const StepInput& in, PageRule rule) {
  // With the dash rule an address ending in "-3" leads on to "-4", provided the page shows the
  // ">>" link, and back to "-2".
  return page_links(in.entry, rule, text_contains(page, ">&gt;</a>"));
}
// The paging field takes a function of page and input only, so this function and search_pages each
// fix one rule for pages_by.
PageLinks works_pages(std::string_view page, const StepInput& in) {
  return pages_by(page, in, page_rule::dash);
}
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return pages_by(page, in, page_rule::equals);
}

// The page names the status before the author; suimeng_works_rows swaps them to fit this order.
constexpr Column works_columns[] = {{"书名", 270}, {"作者", 200}, {"状态", 90}};
constexpr Column search_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 90}};

using enum ListMenuItem;
constexpr MenuShown search_hidden[] = {{open_with, false},      {open_in_program, false},
                                       {open_alternate, false}, {open_in_browser, false},
                                       {ctrl_enter, false},     {copy_url, false},
                                       {batch, false}};

}  // namespace

constinit const ListStep suimeng_works_list = novel_works_list({
    .columns = works_columns,
    .address = site_fetch,
    .parse = suimeng_works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .marker = "<span",
    .message = "获取“随梦小说网”作品数据失败。",
});

// The chapters are read from the work's own address, so site_fetch serves unchanged, and
// suimeng_chapter_rows takes its base folder from that same entry.
constinit const ListStep suimeng_chapter_list = novel_chapter_list({
    .address = site_fetch,
    .parse = suimeng_chapter_rows,
    .message = "获取“随梦”小说网章节数据失败。",
});

constinit const ListStep suimeng_search_results = novel_search_results({
    .columns = search_columns,
    .menu_before = search_hidden,
    .address = site_fetch,
    .parse = suimeng_search_rows,
    .paging = search_pages,
    .jump_label = "step6",
});

void suimeng_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, name_or_author);
}

Rows suimeng_works_rows(std::string_view page, const StepInput&) {
  // The groups are 1 address, 2 title, 3 status and 4 author. Being static, the pattern is built
  // once, on the first call, and reused for later pages.
  static const Pattern work(
      "aname.+?href=\"(.+?)\".+?\">(.+?)</a>.+?\">(.+?)</span>.+?作者：(.+?) &nbsp;", true);
  Rows rows;
  for (const Pattern::Groups& m : work.all(page))
    rows.push_back({m[2], work_entry(m[4], m[1]), {}, {m[4], m[3]}});
  return rows;
}

Rows suimeng_chapter_rows(std::string_view page, const StepInput& in) {
  static const Pattern chapter("ccss\">.+?href=\"(.+?)\">(.+?)</a>");
  const std::string work = entry_url(in.entry);
  // The last "/" stays in the base, so a work at "/9/index.html" and a link "12.html" give
  // "/9/12.html".
  const std::string base = text_left(work, text_find_last(work, "/"));
  Rows rows;
  for (const Pattern::Groups& m : chapter.all(page))
    rows.push_back(placed_row(m[2], "‘8’{1}[step8](", ")" + base + m[1]));
  return rows;
}

Rows suimeng_search_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "odd\"><a href=\"")) {
    // In "/b/7.html\">Name</a>" the quote is at position 10, so the address is bytes 1 to 9 and
    // the title starts at 12, two bytes past the quote.
    const int quote = text_find(piece, "\">");
    const std::string address = cut_span(piece, 1, quote);
    const std::string title = cut_span(piece, quote + 2, text_find(piece, "</a>"));
    // The marker that began the piece has used up the title cell's "odd\">", so the first one
    // found here belongs to the author's cell.
    const int author_at = past_marker(text_find(piece, "odd\">"), "odd\">");
    const int author_end = text_find(piece, "</td>", author_at);
    const std::string author = cut_span(piece, author_at, author_end);
    // Found positions count from 1 and substr from 0, hence the minus 1. Without an author end the
    // cursor gets an empty rest, as substr accepts a start equal to the size.
    PageCursor cells(piece.substr(author_end < 1 ? piece.size() : author_end - 1));
    std::string updated, status;
    // The cursor moves forward with each call, so the order matters: first past the "even" cell,
    // then the date, then the status. Without that cell both stay empty.
    if (cells.skip("even\">")) {
      updated = cells.between("align=\"center\">", "</td>").value_or("");
      status = cells.between("align=\"center\">", "</td>").value_or("");
    }
    rows.push_back({title, work_entry(author, address), {}, {author, updated, status}});
  }
  return rows;
}

Article suimeng_introduction_text(std::string_view page) {
  Article article;
  // The search runs backwards from the end, because the introduction is in the page's last "gray"
  // element.
  const int at = text_find_last(page, "class=\"gray", -1, true);
  if (at < 0) return article;
  // "class=\"gray" is 11 bytes long and the closing "\">" adds 2, so a marker at 101 puts the
  // text's start at 114.
  const int first = at + 13;
  const int end = text_find(page, "</div>", first, true);
  // Without a closing tag there is no known end, so the introduction stays empty.
  if (end < 0) return article;
  article.body = text_replace(cut_span(page, first, end), "\n", "\r\n");
  return article;
}

Article suimeng_chapter_text(std::string_view page) {
  Article article;
  const int first = text_find(page, "<div class=\"ccontent");
  if (first < 0) return article;
  const int end = text_find(page, "</div>", first);
  if (end < 0) return article;
  // Only a pair of breaks becomes a new line here; a single "<br />" passes through. The cut
  // starts at the opening tag itself, so that tag is still in the body.
  article.body = text_replace(cut_span(page, first, end), "<br /><br />", "\r\n");
  return article;
}

void suimeng_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction = novel_introduction_step(suimeng_introduction_text);
  run_article_step(step, introduction, in);
}

// No tidying function is given, unlike for 书哈哈小说网; suimeng_chapter_text does all of this site's
// own text changes.
void suimeng_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(suimeng_chapter_text);
  run_article_step(step, chapter, in);
}
