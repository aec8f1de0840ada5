#pragma once
// The steps of the forum channel that its dispatch table names, and the pieces that every
// forum list shares: the base address, the thread row, the login test, the thread-list menu
// set and the forum's paging rows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"

class ChannelStep;

inline constexpr std::string_view forum_site_name = "晴砚论坛";

// The per-row arrays of the window that the forum fills: the author entries (its side
// entries, kept apart from the side list's), the author-only views and the thread page's
// pieces (element r + 2 belongs to row r).
inline constexpr RowArray forum_author_entries = RowArray::aux_texts;
inline constexpr RowArray forum_author_views = RowArray::links;
inline constexpr RowArray forum_pieces = RowArray::forum_floors;

// The base address with its closing "/"; empty when the setting is.
std::string forum_base(const StepInput& in);
// The fetch of a forum page: an address without a scheme lies under the base address.
Fetch forum_fetch(const StepInput& in);

// Page text on its way into a ListEntry (an author's name, a post time, an id) loses the
// characters with which the entry marks its fields, so that a page cannot change the site,
// the step or the argument that the entry runs.
std::string entry_field(std::string_view page_text);

// "‘11’【晴砚论坛】<" author ">!@@!#%" time "%#{1}[tiezi](-1)" base path "&page=1".
std::string thread_entry(std::string_view author, std::string_view post_time,
                         std::string_view address);

// The fields of a thread list's piece that the section list, the latest and "我的" lists
// share; the abstract as the page has it.
struct ThreadFields {
  std::string post_time, title, author_id, author, path, views, replies, abstract;
};
ThreadFields thread_fields(std::string_view piece);

// The login test: the last "formhash=" wholly before the first `">退出</a>`, up to that
// quotation mark; empty when the page is logged out.
std::string login_form_hash(std::string_view page);

// The forum's paging rows after the rows of a list: "下一页" when the page shows a next link,
// "上一页" from page 2 on (the page number after the last "=" of the link), and the page-jump
// row with the given text when the last row is then a page row. A list that takes its next
// page from the page itself gives that row's entry (empty: no next page).
void append_forum_paging(Rows& rows, std::string_view page, std::string_view link,
                         std::string_view jump_text = "输入页数跳转",
                         const std::string* next_entry = nullptr);

// The author entry of a row: the list menu's "当前作者的全部帖子(&T)" runs it.
std::string author_entry(std::string_view user_id);

// A forum list whose rows go with one author entry each (the empty text for a row without
// one), kept in the window's per-row array for the author item.
struct ForumListPage {
  Rows rows;  // with their author entries
};
inline constexpr RowArray author_entries[] = {forum_author_entries};
using ForumListCut = ForumListPage (*)(std::string_view page, const StepInput& in);
// The list step with the author entries: begun, cut by the step's marker and cut, shown,
// and the author entries stored (none when the page held nothing).
void run_forum_list(ChannelStep& step, const ListStep& def, const StepInput& in, ForumListCut cut);

// Runs the forum's routine within the step, with another mode, entry, display name and page
// text: the login and the posts rebuild a list in their own run. False once the step has
// been ended.
bool run_forum_within(ChannelStep& step, int mode, std::string entry, std::string display_name,
                      std::string page_text);

namespace forum_menu {
using enum ListMenuItem;
// Every thread list: its captions, and what it shows and hides after its columns.
inline constexpr std::array<MenuCaption, 2> thread_list_captions{
    {{open_with, "查看方式(&H)"}, {open_alternate, "Internet Explorer\tCtrl+2"}}};
inline constexpr std::array<MenuShown, 12> thread_list_items{{{open_with, true},
                                                              {copy_title, true},
                                                              {copy_url, true},
                                                              {add_to_favourites, true},
                                                              {singer, true},
                                                              {open_in_browser, false},
                                                              {play_all, false},
                                                              {details, false},
                                                              {ctrl_enter, false},
                                                              {ctrl_shift_enter, false},
                                                              {batch, false},
                                                              {album, false}}};
// The menus: the main menu hides all of these; the sections and latest menus all but the
// two delete items, which keep their state.
inline constexpr std::array<MenuShown, 11> menu_hidden{{{open_with, false},
                                                        {play_all, false},
                                                        {details, false},
                                                        {copy_title, false},
                                                        {copy_url, false},
                                                        {ctrl_enter, false},
                                                        {ctrl_shift_enter, false},
                                                        {batch, false},
                                                        {add_to_favourites, false},
                                                        {singer, false},
                                                        {album, false}}};
inline constexpr std::array<MenuShown, 2> delete_hidden{{{delete_row, false}, {delete_all, false}}};
}  // namespace forum_menu

// A thread list's step: its columns with their header, the thread-list menu set, the forum's
// fetch, the author entries beside its rows, and the marker whose absence shows the message.
constexpr ListStep forum_thread_list(std::span<const Column> columns, std::string_view marker,
                                     std::string_view message,
                                     Rows (*parse)(std::string_view, const StepInput&) = nullptr,
                                     Focus found_focus = Focus::none) {
  return {.columns = columns,
          .header = Header::shown,
          .verb = "查看",
          .captions = forum_menu::thread_list_captions,
          .menu_before = forum_menu::thread_list_items,
          .address = forum_fetch,
          .parse = parse,
          .beside = author_entries,
          .marker = marker,
          .message = message,
          .found_focus = found_focus};
}

// Main menu, sections menu, a section's thread list, the page jump and the home page.
void forum_main_menu(ChannelStep& step, const StepInput& in);
void forum_sections_menu(ChannelStep& step, const StepInput& in);
void forum_section_list(ChannelStep& step, const StepInput& in);
void forum_page_jump(ChannelStep& step, const StepInput& in);
void forum_home_page(ChannelStep& step, const StepInput& in);
// The thread page and its three text steps.
void forum_thread_page(ChannelStep& step, const StepInput& in);
void forum_floor_text(ChannelStep& step, const StepInput& in);
void forum_all_floors_text(ChannelStep& step, const StepInput& in);
void forum_profile_text(ChannelStep& step, const StepInput& in);
// The latest menu and lists, "我的", an author's menu and threads, the search results.
void forum_latest_menu(ChannelStep& step, const StepInput& in);
void forum_latest_list(ChannelStep& step, const StepInput& in);
void forum_my_menu(ChannelStep& step, const StepInput& in);
void forum_author_menu(ChannelStep& step, const StepInput& in);
void forum_author_threads(ChannelStep& step, const StepInput& in);
void forum_search(ChannelStep& step, const StepInput& in);
// The login form (mode 1) and the login request (any other mode).
void forum_login(ChannelStep& step, const StepInput& in);
// A new thread, a reply to a thread, a reply to a floor: the editor (mode 1) and the send.
void forum_new_thread(ChannelStep& step, const StepInput& in);
void forum_reply(ChannelStep& step, const StepInput& in);
void forum_floor_reply(ChannelStep& step, const StepInput& in);
// One item of a post's background music.
void forum_background_music(ChannelStep& step, const StepInput& in);

// The cutting rules, for tests.
ForumListPage section_rows(std::string_view page, const StepInput& in);
struct ThreadPage {
  std::vector<std::string> pieces;  // the page at every "<h2>\r\n", with a leading empty element
  Rows rows;  // floors (with their author entries and views), all floors, paging and reply
};
ThreadPage thread_page_rows(std::string_view page, std::string_view link,
                            std::string_view thread_title, int history_depth);
