#pragma once
// The steps of the novel channel's sites, each defined in the file of its site, that the
// channel's dispatch table names, and the frame pieces that every site's steps share.
#include <array>
#include <span>
#include <string>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"
#include "channels/novel/novel_item_action.h"
#include "core/site_settings.h"

class ChannelStep;

// The ten items of the list menu that the novel steps show and hide (the open-with submenu
// goes with its three items).
namespace novel_menu {
using enum ListMenuItem;
inline constexpr std::array<MenuShown, 13> all_hidden{{{open_with, false},
                                                       {open_in_program, false},
                                                       {open_alternate, false},
                                                       {open_in_browser, false},
                                                       {play_all, false},
                                                       {details, false},
                                                       {ctrl_enter, false},
                                                       {batch, false},
                                                       {copy_title, false},
                                                       {copy_url, false},
                                                       {add_to_favourites, false},
                                                       {delete_row, false},
                                                       {delete_all, false}}};
// What a works list hides at its start.
inline constexpr std::array<MenuShown, 8> work_hidden{{{open_with, false},
                                                       {open_in_program, false},
                                                       {open_alternate, false},
                                                       {open_in_browser, false},
                                                       {play_all, false},
                                                       {copy_url, false},
                                                       {batch, false},
                                                       {ctrl_enter, false}}};
// What a works list or search result shows at its end.
inline constexpr std::array<MenuShown, 3> work_commands{
    {{details, true}, {copy_title, true}, {add_to_favourites, true}}};
// The chapter list: hidden at its start, shown at its end.
inline constexpr std::array<MenuShown, 4> chapter_hidden{
    {{details, false}, {add_to_favourites, false}, {delete_row, false}, {delete_all, false}}};
inline constexpr std::array<MenuShown, 9> chapter_commands{{{open_with, true},
                                                            {open_in_program, true},
                                                            {open_alternate, true},
                                                            {open_in_browser, true},
                                                            {play_all, true},
                                                            {ctrl_enter, true},
                                                            {copy_title, true},
                                                            {copy_url, true},
                                                            {batch, true}}};
// A download list hides all but the delete items.
inline constexpr std::array<MenuShown, 11> download_hidden{{{open_with, false},
                                                            {open_in_program, false},
                                                            {open_alternate, false},
                                                            {open_in_browser, false},
                                                            {play_all, false},
                                                            {details, false},
                                                            {copy_title, false},
                                                            {copy_url, false},
                                                            {ctrl_enter, false},
                                                            {add_to_favourites, false},
                                                            {batch, false}}};
inline constexpr std::array<MenuCaption, 1> work_caption{{{copy_title, "复制作品名称"}}};
inline constexpr std::array<MenuCaption, 1> chapter_caption{{{copy_title, "复制章节名称"}}};
}  // namespace novel_menu

// The one column of a chapter list, and its ending: the row last read, from the recent list
// and then the favourites, is marked "上次读到：" and selected, else row 0.
inline constexpr std::array<Column, 1> chapter_column{{{"", 200}}};
void select_last_read_chapter(ListModel& model);
// A works list of a site: "打开" and "复制作品名称", the works' items hidden at its start and
// shown at its end unless the step names its own.
constexpr ListStep novel_works_list(ListStep step) {
  step.verb = "打开";
  step.captions = novel_menu::work_caption;
  if (step.menu_before.empty()) step.menu_before = novel_menu::work_hidden;
  if (step.menu_after.empty()) step.menu_after = novel_menu::work_commands;
  return step;
}
// A search result: as a works list, with the no-result message and the focus on the list
// or, when nothing was found, on the search box.
constexpr ListStep novel_search_results(ListStep step) {
  step = novel_works_list(step);
  step.message = no_search_result;
  step.found_focus = Focus::main_list;
  step.empty_focus = Focus::search_box;
  return step;
}
// A chapter list: one column, "阅读" and "复制章节名称", the chapter items hidden at its start
// and shown at its end (unless the step names its own), and the row last read selected.
constexpr ListStep novel_chapter_list(ListStep step) {
  step.columns = chapter_column;
  step.verb = "阅读";
  step.captions = novel_menu::chapter_caption;
  if (step.menu_before.empty()) step.menu_before = novel_menu::chapter_hidden;
  if (step.menu_after.empty()) step.menu_after = novel_menu::chapter_commands;
  step.ending = Ending::bookmark;
  step.bookmark = select_last_read_chapter;
  return step;
}

// An address of the site's pages: the host setting goes before a path that begins with "/".
std::string site_url(const StepInput& in, std::string_view address);
// The fetch of a list whose rows carry the site's paths: the site_url of entry_url.
Fetch site_fetch(const StepInput& in);
// The same fetch of a site whose pages are UTF-8.
Fetch site_fetch_utf8(const StepInput& in);

// The cells of a work in a works table, cut from the piece that follows the opening of its
// link: the link up to link_end, the name, the author 5 bytes after author_marker, then
// the size 6 bytes after size_marker and the update and status after "center\">".
struct WorkCells {
  std::string link, name, author, size, updated, status;
};
WorkCells work_cells(std::string_view piece, std::string_view link_end,
                     std::string_view author_marker, std::string_view size_marker);

// The folder of a book's chapters on sites that file them by id: the site address, the
// path, the id without its last three characters ("0" for an id of three or fewer), "/",
// the id and "/".
std::string id_folder(const SiteHost& site, std::string_view path, std::string_view id);

// The category menu of a site: the search kinds offered (none: the search-kind combo and
// its label are disabled), every item hidden, then the site's categories of Item.dat.
struct SearchKind {
  std::string_view name;
  int value;
};
inline constexpr std::array<SearchKind, 2> name_or_author{{{"按名称", 1}, {"按作者", 2}}};
inline constexpr std::array<SearchKind, 3> name_author_or_hero{
    {{"按名称", 1}, {"按作者", 2}, {"按主角", 3}}};
// Sites without search kinds set the copy-title caption here (captions).
void novel_category_menu(ChannelStep& step, const StepInput& in, std::span<const SearchKind> kinds,
                         std::span<const MenuCaption> captions = {});

// The home-page step: the site address + "/" in the browser.
void novel_home_page(ChannelStep& step, const StepInput& in);
// The introduction handed to the text item action (1 the reader, 2 read aloud).
void novel_introduction_action(ChannelStep& step, int mode, std::string& text);
// The introduction step of a site, by its cut (and its fetch; null: entry_url as GBK): a
// page without the introduction (with empty_fails: or one of no text) says so in every mode.
constexpr ArticleStep novel_introduction_step(
    Article (*cut)(std::string_view), Fetch (*address)(const StepInput&) = nullptr,
    bool empty_fails = false,
    std::optional<std::string> (*fetch_with)(ChannelStep&, const StepInput&,
                                             const Fetch&) = nullptr) {
  return {.hand_over = ItemHandOver::none,
          .address = address,
          .fetch_with = fetch_with,
          .cut = cut,
          .empty_fails = empty_fails,
          .failure_notice = "获取当前作品简介内容失败。",
          .action = novel_introduction_action};
}
// The chapter-text step of a site, by its cut (and the tidying of its text): the chapter
// to the novel item action; a page without it offers the browser, or fails the queue's item.
constexpr ArticleStep novel_chapter_step(Article (*cut)(std::string_view),
                                         void (*tidy)(std::string&, const StepInput&) = nullptr) {
  return {.hand_over = ItemHandOver::title_and_argument,
          .cut = cut,
          .tidy = tidy,
          .failure_question = "获取章节正文失败。\r\n是否需要使用浏览器查看？",
          .action = novel_item_action};
}
// The page of the fetch; when it lacks the marker, the warm-up address is fetched (its
// answer dropped) and the page fetched once more, whatever it then holds. Nothing when the
// step has been ended.
std::optional<std::string> fetch_after_warm_up(ChannelStep& step, const Fetch& fetch,
                                               const std::string& warm_up_url,
                                               std::string_view marker, bool ignore_case = false);
// A download link in the browser, in every mode: the site_url of the entry's URL.
void novel_download_link(ChannelStep& step, const StepInput& in);
// A page jump by a rule of the site's own: current_entry := rebuild(the list link of the
// list on show, the typed page number), then the channel runs again with mode 1.
void novel_page_jump(ChannelStep& step, const StepInput& in,
                     std::string (*rebuild)(std::string_view link, std::string_view number));

// 随梦小说网 (site 1).
void suimeng_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep suimeng_works_list;
extern const ListStep suimeng_chapter_list;
extern const ListStep suimeng_search_results;
void suimeng_introduction(ChannelStep& step, const StepInput& in);
void suimeng_chapter(ChannelStep& step, const StepInput& in);
// The cutting rules, for tests.
Rows suimeng_works_rows(std::string_view page, const StepInput& in);
Rows suimeng_chapter_rows(std::string_view page, const StepInput& in);
Rows suimeng_search_rows(std::string_view page, const StepInput& in);
Article suimeng_introduction_text(std::string_view page);
Article suimeng_chapter_text(std::string_view page);

// 知轩藏书 (site 12): UTF-8 pages, works lists and search with introductions and download
// lists; no chapters.
void zhixuan_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep zhixuan_works_list;
extern const ListStep zhixuan_search_results;
extern const ListStep zhixuan_download_list;
void zhixuan_page_jump(ChannelStep& step, const StepInput& in);
void zhixuan_introduction(ChannelStep& step, const StepInput& in);
Rows zhixuan_works_rows(std::string_view page, const StepInput& in);
Rows zhixuan_download_rows(std::string_view page, const StepInput& in);
PageLinks zhixuan_search_pages(std::string_view page, const StepInput& in);
Article zhixuan_introduction_text(std::string_view page);

// 奇书网 (site 3): UTF-8 works lists and search results through a site-search service,
// introductions and one e-book download per work; no chapters.
void qishu_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep qishu_works_list;
extern const ListStep qishu_search_results;
void qishu_works_jump(ChannelStep& step, const StepInput& in);
void qishu_search_jump(ChannelStep& step, const StepInput& in);
void qishu_introduction(ChannelStep& step, const StepInput& in);
void qishu_download(ChannelStep& step, const StepInput& in);
Rows qishu_works_rows(std::string_view page, const StepInput& in);
Rows qishu_search_rows(std::string_view page, const StepInput& in);
PageLinks qishu_works_pages(std::string_view page, const StepInput& in);
std::string qishu_works_jump_link(std::string_view link, std::string_view number);
// A result link of the search service on the site's own host.
std::string qishu_result_link(std::string_view link, std::string_view site_label,
                              std::string_view mirror_label);
Article qishu_introduction_text(std::string_view page);

// 大家读书 (site 5): GBK works lists, search by name or author, introductions, chapters
// and chapter texts.
void dajia_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep dajia_works_list;
extern const ListStep dajia_chapter_list;
extern const ListStep dajia_search_results;
void dajia_works_jump(ChannelStep& step, const StepInput& in);
void dajia_introduction(ChannelStep& step, const StepInput& in);
void dajia_chapter(ChannelStep& step, const StepInput& in);
// The folder of a book's chapters: its page's address up to ".htm", "info" made "html" in
// the path, and "/".
std::string dajia_chapter_folder(std::string_view book_address);
Rows dajia_works_rows(std::string_view page, const StepInput& in);
Rows dajia_chapter_rows(std::string_view page, const StepInput& in);
Rows dajia_search_rows(std::string_view page, const StepInput& in);
Article dajia_introduction_text(std::string_view page);
Article dajia_chapter_text(std::string_view page);

// 寻书网 (site 9): GBK works lists (paged by 大家读书's jump), search by name or author,
// introductions, chapters and download lists; a page that lacks its content is fetched once
// more after the site's warm-up request.
void xunshu_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep xunshu_works_list;
extern const ListStep xunshu_search_results;
extern const ListStep xunshu_chapter_list;
extern const ListStep xunshu_download_list;
void xunshu_introduction(ChannelStep& step, const StepInput& in);
void xunshu_chapter(ChannelStep& step, const StepInput& in);
// The folder of a book's chapters, from the book id in its entry.
std::string xunshu_chapter_folder(const StepInput& in);

// 16K小说网 (site 6): GBK works lists, search by name, author or protagonist, introductions,
// chapters with the download row, and TXT download pages whose links open in the browser
// (also those of 书哈哈小说网).
void sixteen_k_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep sixteen_k_works_list;
extern const ListStep sixteen_k_chapter_list;
extern const ListStep sixteen_k_download_list;
extern const ListStep sixteen_k_search_results;
void sixteen_k_introduction(ChannelStep& step, const StepInput& in);
void sixteen_k_chapter(ChannelStep& step, const StepInput& in);

// 书哈哈小说网 (site 11): GBK works lists and search results cut by plain text, introductions,
// chapters with the download row, and TXT download pages whose rows site 6 opens.
void shuhaha_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep shuhaha_works_list;
extern const ListStep shuhaha_chapter_list;
extern const ListStep shuhaha_download_list;
extern const ListStep shuhaha_search_results;
void shuhaha_introduction(ChannelStep& step, const StepInput& in);
void shuhaha_chapter(ChannelStep& step, const StepInput& in);

// 快眼看书 (site 10): GBK works lists, search by name or author (which the site may answer
// with the work's own page), introductions, chapters and chapter texts; works lists,
// chapter lists and introductions that lack their content are fetched once more after the
// site's warm-up request.
void kuaiyan_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep kuaiyan_works_list;
extern const ListStep kuaiyan_chapter_list;
extern const ListStep kuaiyan_search_results;
void kuaiyan_works_jump(ChannelStep& step, const StepInput& in);
void kuaiyan_introduction(ChannelStep& step, const StepInput& in);
void kuaiyan_chapter(ChannelStep& step, const StepInput& in);

// 迅读网 (site 13): GBK works lists with single-quoted markup, a posted search, chapters and
// chapter texts; no introductions.
void xundu_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep xundu_works_list;
extern const ListStep xundu_chapter_list;
extern const ListStep xundu_search_results;
void xundu_works_jump(ChannelStep& step, const StepInput& in);
void xundu_chapter(ChannelStep& step, const StepInput& in);

// The bookshelf (site 100) and recent (site 101) views: the file listed, and searched.
void novel_saved_list(ChannelStep& step, const StepInput& in);
void novel_saved_search(ChannelStep& step, const StepInput& in);
