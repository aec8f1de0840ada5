// The site 知轩藏书 (site 12): an e-book site of UTF-8 pages. Works lists and search results
// lead to a work's introduction and to its download links, which open in the browser; it
// has no chapters.
#include <cmath>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr std::string_view work_marker = "<dt><a href=";

constexpr Column work_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}};

using enum ListMenuItem;
constexpr MenuShown download_hidden[] = {
    {details, false}, {copy_title, false}, {add_to_favourites, false}};

PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::slash, text_contains(page, ">&raquo;</a>"));
}

// The work's download page: its page with "/index." made "/txt.".
Fetch download_fetch(const StepInput& in) {
  Fetch fetch = site_fetch_utf8(in);
  fetch.url = text_replace(fetch.url, "/index.", "/txt.");
  return fetch;
}

Fetch introduction_fetch(const StepInput& in) {
  Fetch fetch = site_fetch_utf8(in);
  fetch.remove = "\n";
  return fetch;
}

}  // namespace

constinit const ListStep zhixuan_works_list{
    .columns = work_columns,
    .verb = "下载",
    .menu_after = novel_menu::work_commands,
    .address = site_fetch_utf8,
    .parse = zhixuan_works_rows,
    .paging = works_pages,
    .jump_label = "step6",
    .marker = work_marker,
    .message = "获取“知轩藏书”作品数据失败。",
};

// The search pages by the equals rule, served by site 1's page jump.
constinit const ListStep zhixuan_search_results{
    .columns = work_columns,
    .verb = "下载",
    .menu_after = novel_menu::work_commands,
    .address = site_fetch_utf8,
    .parse = zhixuan_works_rows,
    .paging = zhixuan_search_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = work_marker,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

constinit const ListStep zhixuan_download_list{
    .columns = chapter_column,
    .verb = "下载",
    .menu_before = download_hidden,
    .address = download_fetch,
    .parse = zhixuan_download_rows,
    .marker = "<a title=",
    .message = "获取下载地址失败。",
};

void zhixuan_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, {}, novel_menu::work_caption);
}

void zhixuan_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::slash);
}

void zhixuan_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(zhixuan_introduction_text, introduction_fetch);
  run_article_step(step, introduction, in);
}

Rows zhixuan_works_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<dt><a href=\"")) {
    const std::string author = text_between(piece, "作者：", "</a>");
    rows.push_back(
        {text_between(piece, ">《", "》"),
         "‘8’#$$#【知轩藏书】!@@!<" + author + ">{12}[step3]()" + text_before(piece, "\""),
         {},
         {author, text_between(piece, "&nbsp;时间：", "<a"),
          text_between(piece, "大小】：", "\n")}});
  }
  return rows;
}

// Download rows carry an empty auxiliary field: nothing reads it, and text left there by an
// earlier step (a rewritten entry holding "zuopinjianjie") would send the row elsewhere.
Rows zhixuan_download_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a title=\"")) {
    const std::string address =
        cut_past_marker_and_character(piece, text_find(piece, "href="), "href=", "\"");
    rows.push_back(
        {text_before(piece, "\""), "‘8’#$$#【知轩藏书】!@@!<>{12}[step5](-1)" + address});
  }
  return rows;
}

// The next page while the highest page that the page links to lies beyond the one on show
// (a page without "&page=" is the only one).
PageLinks zhixuan_search_pages(std::string_view page, const StepInput& in) {
  const int last = text_find_last(page, "&page=");
  const double highest =
      last < 0 ? 1 : std::floor(number_of(text_between(page, "&page=", "\">", last)));
  const double n = page_number_in(in.entry, page_rule::equals);
  PageLinks links;
  if (highest - n > 0.0000001) links.next = link_for_page(in.entry, page_rule::equals, n + 1);
  if (number_at_least(n, 2)) links.previous = link_for_page(in.entry, page_rule::equals, n - 1);
  return links;
}

Article zhixuan_introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "【内容简介】：");
  if (at < 0) return article;
  const int first = at + 14;
  const int end = text_find(page, "</p>", first);
  if (end < 0) return article;
  article.body = text_replace(cut_span(page, first, end), "<br>", "\r\n");
  return article;
}
