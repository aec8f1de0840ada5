#pragma once
// The steps of the audio-book channel's sites, each defined in the file of its site, that
// the channel's dispatch table names, and the frame pieces that every site's steps share.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"
#include "core/site_settings.h"

class ChannelStep;
class ListModel;

// The items of the list menu that the channel's steps show and hide, by the two menu sets:
// the album-list set (categories, albums, works, search results) and the episode-list set.
namespace audio_book_menu {
using enum ListMenuItem;
// A site's first step: everything but the open-with submenu's own entries.
inline constexpr std::array<MenuShown, 10> all_hidden{{{open_with, false},
                                                       {play_all, false},
                                                       {details, false},
                                                       {ctrl_enter, false},
                                                       {copy_title, false},
                                                       {copy_url, false},
                                                       {batch, false},
                                                       {add_to_favourites, false},
                                                       {delete_row, false},
                                                       {delete_all, false}}};
// What a works list or search result shows at its end.
inline constexpr std::array<MenuShown, 3> work_commands{
    {{details, true}, {copy_title, true}, {add_to_favourites, true}}};
// The episode list: shown and hidden at its start, shown at its end.
inline constexpr std::array<MenuShown, 5> episode_before{{{open_in_browser, true},
                                                          {details, false},
                                                          {add_to_favourites, false},
                                                          {delete_row, false},
                                                          {delete_all, false}}};
inline constexpr std::array<MenuShown, 6> episode_commands{{{open_with, true},
                                                            {play_all, true},
                                                            {ctrl_enter, true},
                                                            {copy_title, true},
                                                            {copy_url, true},
                                                            {batch, true}}};
inline constexpr std::array<MenuCaption, 1> work_caption{{{copy_title, "复制作品名称"}}};
inline constexpr std::array<MenuCaption, 1> episode_caption{{{copy_title, "复制章节名称"}}};
}  // namespace audio_book_menu

// The ending of an episode list in mode 1: the row of the episode heard last, from the
// recent list and then the favourites, is marked "上次听到：" and selected, else row 0.
void select_last_heard_episode(ListModel& model);

// A site's first step: the five search controls disabled, the list menu's items hidden, and
// the site's built-in menu "‘7’{site}[step2]()" of Item.dat.
void audio_book_site_menu(ChannelStep& step, const StepInput& in);
// The home-page step: the site address + "/" in the browser.
void audio_book_home_page(ChannelStep& step, const StepInput& in);
// The introduction handed to the text item action (1 the reader, 2 read aloud).
void audio_book_introduction_action(ChannelStep& step, int mode, std::string& text);

// What a leaf step's resolver found: nothing when the step was ended meanwhile; else the
// media address (empty: none found) and the page text the step leaves.
struct Resolved {
  std::string address;
  std::string page_text;
};
using Resolver = std::optional<Resolved> (*)(ChannelStep& step, const StepInput& in);
// The leaf step: the episode's display name as item title, the row read again, the media
// address resolved and handed to audio_book_item_action; a failure reports to the queue in
// modes 5 and 6, and otherwise offers the page in the browser, or shows failure_notice in
// a warning box where the site gives one.
void run_play_step(ChannelStep& step, const StepInput& in, Resolver resolve,
                   std::string_view failure_notice = {});

// A search page's text without the highlight marks "<em>" and "</em>".
std::string without_highlight(std::string_view page);

// [settings] AP: "1" on a telecom line, "0" otherwise; an absent key is neither.
bool telecom_line_off();

// 我听评书 (site 1).
extern const ListStep woting_works_list;
extern const ListStep woting_episode_list;
extern const ListStep woting_search_results;
void woting_page_jump_by_underscore(ChannelStep& step, const StepInput& in);
void woting_introduction(ChannelStep& step, const StepInput& in);
void woting_play(ChannelStep& step, const StepInput& in);
// The cutting rules, for tests.
Rows woting_works_rows(std::string_view page, const StepInput& in);
Rows woting_episode_rows(std::string_view page, const StepInput& in);
Rows woting_search_rows(std::string_view page, const StepInput& in);
Article woting_introduction_text(std::string_view page);
// The address of the download page of a play page: "play" made "down" in its path.
std::string woting_download_page(std::string_view play_page);
// The query of the stream page that the download page links.
std::optional<std::string> woting_stream_query(std::string_view download_page);
// The media address assembled from the stream page's script variables; empty when the
// page lacks its url[0] marker.
std::string woting_stream_address(std::string_view stream_page, bool telecom_off);

// 爱听网 (site 3).
extern const ListStep aiting_works_list;
extern const ListStep aiting_episode_list;
extern const ListStep aiting_search_results;
void aiting_introduction(ChannelStep& step, const StepInput& in);
void aiting_play(ChannelStep& step, const StepInput& in);
// The cutting rules, for tests.
Rows aiting_works_rows(std::string_view page, const StepInput& in);
Rows aiting_episode_rows(std::string_view page, const StepInput& in);
Article aiting_introduction_text(std::string_view page);
std::string aiting_media_address(std::string_view play_page);

// 百度乐播 (site 7).
extern const ListStep lebo_charts;
extern const ListStep lebo_categories;
extern const ListStep lebo_subcategories;
extern const ListStep lebo_chart_albums;
extern const ListStep lebo_category_albums;
extern const ListStep lebo_album_search;
extern const ListStep lebo_sound_search;
void lebo_site_home(ChannelStep& step, const StepInput& in);
void lebo_episodes(ChannelStep& step, const StepInput& in);
// The page jumps of the album lists, the searches and the episode lists.
void lebo_album_page_jump(ChannelStep& step, const StepInput& in);
void lebo_search_page_jump(ChannelStep& step, const StepInput& in);
void lebo_episode_page_jump(ChannelStep& step, const StepInput& in);
void lebo_introduction(ChannelStep& step, const StepInput& in);
// An episode, handed to audio_book_item_action; a sound of the sound search, acted on
// without being recorded.
void lebo_play(ChannelStep& step, const StepInput& in);
void lebo_play_sound(ChannelStep& step, const StepInput& in);
// The cutting rules, for tests.
Rows lebo_chart_album_rows(std::string_view page, const StepInput& in);
Rows lebo_category_album_rows(std::string_view page, const StepInput& in);
Rows lebo_search_album_rows(std::string_view page, const StepInput& in);
Rows lebo_sound_rows(std::string_view page, const StepInput& in);
Rows lebo_episode_rows(std::string_view page, const StepInput& in);
Article lebo_introduction_text(std::string_view page);
// The media address of the link service's answer ("\/" made "/"); empty without one.
std::string lebo_file_link(std::string_view answer);

// The favourites (site 100) and recent (site 101) views.
void audio_book_saved_list(ChannelStep& step, const StepInput& in);
void audio_book_saved_search(ChannelStep& step, const StepInput& in);
// A row of a site's built-in home list: its display name, and its entry made of the head,
// the site address and the path.
struct BuiltInRow {
  std::string_view name;
  std::string_view head;
  std::string_view path;
};
// A site's first step from its built-in rows, without the network: one column of the width
// without its header row, the controls set, the list menu's items hidden; finished only in
// mode 2.
void audio_book_built_in_home(ChannelStep& step, const StepInput& in, int width,
                              std::span<const BuiltInRow> rows, const Controls& controls);

// 有声下吧 (site 6).
extern const ListStep xiaba_works_list;
extern const ListStep xiaba_search_results;
extern const ListStep xiaba_episode_list;
extern const ListStep xiaba_bundle_list;
void xiaba_home(ChannelStep& step, const StepInput& in);
void xiaba_introduction(ChannelStep& step, const StepInput& in);
void xiaba_play(ChannelStep& step, const StepInput& in);
void xiaba_open_download(ChannelStep& step, const StepInput& in);
// The media address that the address page's servers and stream key spell out; empty when
// the page lacks a marker that its rule needs.
std::string xiaba_stream_address(std::string_view address_page, bool telecom_off);

// 听中国 (site 5).
extern const ListStep tingchina_subcategory_list;
extern const ListStep tingchina_artist_list;
extern const ListStep tingchina_small_section_list;
extern const ListStep tingchina_artist_works_list;
extern const ListStep tingchina_works_list;
extern const ListStep tingchina_episode_list;
void tingchina_home(ChannelStep& step, const StepInput& in);
void tingchina_page_jump(ChannelStep& step, const StepInput& in);
void tingchina_search(ChannelStep& step, const StepInput& in);
void tingchina_introduction(ChannelStep& step, const StepInput& in);
void tingchina_play(ChannelStep& step, const StepInput& in);
// The folder of a work's episodes: the scheme and host of the work's address and the first
// segment of its path, with a closing "/".
std::string tingchina_work_folder(std::string_view work_entry);
// The player frame's address in an episode page; empty when the page has none.
std::string tingchina_frame_address(std::string_view episode_page);
// The media address: a server of the player page's script values, the head of its path,
// the file's key from the frame's query and the access key; empty when a part is missing.
std::string tingchina_stream_address(std::string_view frame, std::string_view player_page,
                                     bool telecom_off);
// 喜马拉雅 (site 8).
void ximalaya_menu(ChannelStep& step, const StepInput& in);
void ximalaya_categories(ChannelStep& step, const StepInput& in);
void ximalaya_album_tags(ChannelStep& step, const StepInput& in);
void ximalaya_sound_tags(ChannelStep& step, const StepInput& in);
extern const ListStep ximalaya_preset_anchors;
void ximalaya_album_list(ChannelStep& step, const StepInput& in);
void ximalaya_sound_list(ChannelStep& step, const StepInput& in);
void ximalaya_episode_list(ChannelStep& step, const StepInput& in);
void ximalaya_play_sound(ChannelStep& step, const StepInput& in);
void ximalaya_play_episode(ChannelStep& step, const StepInput& in);
void ximalaya_introduction(ChannelStep& step, const StepInput& in);
extern const ListStep ximalaya_album_search;
extern const ListStep ximalaya_anchor_orderings;
extern const ListStep ximalaya_anchor_list;
extern const ListStep ximalaya_sound_search;
extern const ListStep ximalaya_user_search;
extern const ListStep ximalaya_anchor_home;
extern const ListStep ximalaya_anchor_albums;
extern const ListStep ximalaya_anchor_sounds;
void ximalaya_page_jump(ChannelStep& step, const StepInput& in);
