#pragma once
// What every section of the music channel shares: the source names, the page
// presentations, the site home and static menu steps, the song and text leaves, the page
// jumps, the quality list and the site home page in the browser. The site files state
// their steps in these terms.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"
#include "channels/frame/menu_items.h"
#include "channels/frame/quality_list.h"

class ChannelStep;

namespace music_site {
inline constexpr int local = 0;
inline constexpr int favourites = 100, recent = 101;
}  // namespace music_site

// "本地音乐", "百度音乐" ... by site number; "" for the views and unknown numbers.
std::string_view music_source_name(int site);

// The presentations of the music pages: the item commands each shows (all others hidden)
// and the captions it sets.
namespace music_menu {
using enum ListMenuItem;
inline constexpr auto menu_page = no_item_commands;
inline constexpr auto site_home_page = only_shown(std::array{open_in_browser});
inline constexpr auto song_page = only_shown(
    std::array{open_with, open_in_program, open_alternate, open_in_browser, play_all, details,
               copy_title, copy_url, batch, ctrl_enter, ctrl_shift_enter, add_to_favourites});
inline constexpr auto song_page_with_singer_and_album = only_shown(std::array{
    open_with, open_in_program, open_alternate, open_in_browser, play_all, details, copy_title,
    copy_url, batch, ctrl_enter, ctrl_shift_enter, add_to_favourites, singer, album});
inline constexpr auto album_page = only_shown(std::array{details, copy_title});
inline constexpr auto album_page_with_singer = only_shown(std::array{details, copy_title, singer});
inline constexpr auto quality_page = no_item_commands;
inline constexpr std::array<MenuCaption, 4> song_captions{{
    {details, "歌词\tShift+Enter"},
    {copy_title, "复制歌曲名称"},
    {copy_url, "复制歌曲地址"},
    {ctrl_enter, "下载\tCtrl+Enter"},
}};
inline constexpr std::array<MenuCaption, 2> album_captions{{
    {details, "专辑简介\tShift+Enter"},
    {copy_title, "复制专辑名称"},
}};
}  // namespace music_menu

// A search kind of "搜索站点": its text and item value.
struct SearchKind {
  std::string_view name;
  int value;
};
// The search kinds of a site in list order; none for sites without a search.
std::span<const SearchKind> music_search_kinds(int site);

// The search box "用户名", its label "标签2" and the button "搜索" enabled or disabled.
void set_search_box(ChannelStep& step, bool on);

// The site home: the page begun, one column of that width (header hidden), the search
// controls enabled and "搜索站点" filled with the site's kinds (none: it and "标签5"
// disabled), "打开", the site home presentation, the rows of the fixed lines (name, "，",
// entry), the cue; only mode 2 finishes the page. A site may set captions of its own.
void music_site_home(ChannelStep& step, const StepInput& in, int column_width,
                     std::span<const std::string_view> fixed_lines,
                     std::span<const MenuCaption> captions = {});
// A static menu of "\appdata\Item.dat" under key, in the menu presentation.
void music_static_menu(ChannelStep& step, const StepInput& in, std::string_view key);

// The singer and album elements of the rows of a page of songs or albums: "{" + S +
// "}[" + singer step + "]()" + singer page (ending in "()" without one), "{" + S +
// "}[zhuanjiqumu]()" + album page (or without one). A page that owns both lists names
// them in its step, and the hand-over writes both from the rows it shows.
std::string singer_element(int site, std::string_view step_label, std::string_view address);
std::string album_element(int site, std::string_view address);
inline constexpr RowArray singer_and_album[] = {RowArray::singer_entries, RowArray::album_entries};
// Both lists and the singer names, for a page whose rows carry all three.
inline constexpr RowArray singer_album_and_names[] = {
    RowArray::singer_entries, RowArray::album_entries, RowArray::singer_names};
// The row's singer and album elements.
void add_singer_and_album(Row& row, std::string singer, std::string album);
// The singer a song row names beside it: the column after its name, "" without one.
void add_singer_name(Row& row);
// The singer names of a page whose column after the names is "歌手": those of the rows with
// columns (its page rows have none).
void add_singer_names(Rows& rows);
// Both lists emptied; false when the step has been ended.
bool clear_row_lists(ChannelStep& step);

// The item handed to an item action: item title := the display name, item entry := the
// entry, item row := the selected row (-1 when none); then the current entry and display
// name read again from the selected row. False when the step has been ended.
bool take_music_item(ChannelStep& step, const StepInput& in);

// A song leaf: the item taken, the address resolved (nothing: not found) and handed to
// music_item_action with the mode. Not found: modes above 4 tell the queue ("标签7"); in
// modes 1 to 4 the browser question of the site sections that ask it, else the message.
struct SongLeaf {
  std::optional<std::string> (*resolve)(ChannelStep& step, const StepInput& in) = nullptr;
  bool browser_question = true;
  std::string_view failure_message = {};
  bool message_owned = true;  // false: the message is owned by no window
};
void run_song_leaf(ChannelStep& step, const SongLeaf& def, const StepInput& in);

// A text leaf (lyrics, album introduction): the text page of the entry cut by the site,
// made plain and handed to text_item_action with the mode (1 the reader, 2 speech, 4
// continuous reading, 7 saved); a missing text shows the message in every mode.
void music_text_action(ChannelStep& step, int mode, std::string& text);
constexpr ArticleStep music_text_leaf(Article (*cut)(std::string_view page),
                                      std::string_view message) {
  return {.hand_over = ItemHandOver::none,
          .cut = cut,
          .failure_notice = message,
          .action = music_text_action};
}

// The page jumps of site {1}'s lists: by 20 and by 10 items ("&start=").
void music_page_jump_by_20(ChannelStep& step, const StepInput& in);
void music_page_jump_by_10(ChannelStep& step, const StepInput& in);

// The quality list of a site: its rows run the file actions of section {4}.
QualityList music_quality_list(int site,
                               std::vector<FileOffer> (*offers)(ChannelStep&, const StepInput&));
// The quality presentation of the sites whose other lists leave open in browser, delete and
// delete all to their site home: every item command hidden but those three, which keep
// their states (so Ctrl+3 still opens the song's page where the list before offered it).
inline constexpr auto quality_menu_keeping_site_items = hidden_except(
    std::array{ListMenuItem::open_in_browser, ListMenuItem::delete_row, ListMenuItem::delete_all});

// "[step206]": the site's home page in the browser, its site address + "/"; nothing without
// one.
void music_home_page(ChannelStep& step, const StepInput& in);
