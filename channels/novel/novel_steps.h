#pragma once
// The steps of the novel channel's sites, each defined in the file of its site, that the
// channel's dispatch table names, and the frame pieces that every site's steps share.
#include <array>
#include <span>
#include <string>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"

class ChannelStep;

// The [hosts] keys of the sites' addresses (scheme and host, no trailing "/").
namespace novel_host {
inline constexpr std::string_view suimeng = "novel_suimeng";  // 随梦小说网, site 1
}  // namespace novel_host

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
inline constexpr std::array<MenuCaption, 1> work_caption{{{copy_title, "复制作品名称"}}};
inline constexpr std::array<MenuCaption, 1> chapter_caption{{{copy_title, "复制章节名称"}}};
}  // namespace novel_menu

// The one column of a chapter list, and its ending: the row last read, from the recent list
// and then the favourites, is marked "上次读到：" and selected, else row 0.
inline constexpr std::array<Column, 1> chapter_column{{{"", 200}}};
void select_last_read_chapter(ListModel& model);

// The fetch of a list whose rows carry the site's paths: the host setting goes before a
// path that begins with "/".
Fetch site_fetch(const StepInput& in);

// The category menu of a site: the search kinds offered (none: the search-kind combo and
// its label are disabled), every item hidden, then the site's categories of Item.dat.
struct SearchKind {
  std::string_view name;
  int value;
};
void novel_category_menu(ChannelStep& step, const StepInput& in, std::span<const SearchKind> kinds);

// The home-page step: the site address + "/" in the browser.
void novel_home_page(ChannelStep& step, const StepInput& in);
// The introduction handed to the text item action (1 the reader, 2 read aloud).
void novel_introduction_action(ChannelStep& step, int mode, std::string& text);

// 随梦小说网 (site 1).
void suimeng_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep suimeng_works_list;
extern const ListStep suimeng_chapter_list;
extern const ListStep suimeng_search_results;
void suimeng_introduction(ChannelStep& step, const StepInput& in);
void suimeng_chapter(ChannelStep& step, const StepInput& in);
// The entry of a search: kind 2 by author, any other by title.
std::string suimeng_search_entry(std::string_view site_address, std::string_view word, int kind);
// The cutting rules, for tests.
Rows suimeng_works_rows(std::string_view page, const StepInput& in);
Rows suimeng_chapter_rows(std::string_view page, const StepInput& in);
Rows suimeng_search_rows(std::string_view page, const StepInput& in);
Article suimeng_introduction_text(std::string_view page);
Article suimeng_chapter_text(std::string_view page);
