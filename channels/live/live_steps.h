#pragma once
// The steps of the radio and television channel that its dispatch table names, each
// defined in the file of its branch, and the pieces that the branches share: the station
// files, the page of a step and the leaf that records what was watched or heard.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/channel_views.h"
#include "channels/frame/data_file.h"
#include "channels/frame/list_step.h"
#include "core/site_settings.h"

class ChannelStep;

// The items that the group lists hide: the open-with submenu with its three items, details,
// the Ctrl+Enter and Ctrl+Shift+Enter items, copy URL, favourites, delete and delete all.
namespace live_menu {
using enum ListMenuItem;
inline constexpr std::array<MenuShown, 11> group_hidden{{{open_with, false},
                                                         {open_in_program, false},
                                                         {open_alternate, false},
                                                         {open_in_browser, false},
                                                         {details, false},
                                                         {ctrl_enter, false},
                                                         {ctrl_shift_enter, false},
                                                         {copy_url, false},
                                                         {add_to_favourites, false},
                                                         {delete_row, false},
                                                         {delete_all, false}}};
}  // namespace live_menu

// The station rows of a group piece: every line after its header line.
Rows station_rows(std::string_view piece, std::string_view entry_head);
// The station rows of the file's lines (the first dropped) that hold the word and are no
// group header.
Rows station_search_rows(std::string_view file_text, std::string_view word,
                         std::string_view entry_head);
// The page of a step: in mode 1 fetched (empty when the host setting is) and kept as keep
// makes it; in other modes the page text on show. Nothing when the step has been ended.
struct LivePage {
  std::string text;
  bool fetched = false;
};
std::optional<LivePage> live_page(ChannelStep& step, const StepInput& in, const Fetch& fetch,
                                  std::string (*keep)(std::string page) = nullptr);
// Cuts the page by the step's rules and shows it; in mode 1 the page is stored.
void show_live_page(ChannelStep& step, const ListStep& def, const StepInput& in,
                    const LivePage& page);
// The step's input with a host key of its own.
StepInput with_host(StepInput in, const SiteSetting& host_key);
// The text of the GET of path under a host setting, UTF-8 converted; empty when the fetch
// fails, nothing when the step has been ended or has named the setting as unset.
std::optional<std::string> fetch_service(ChannelStep& step, const SiteSetting& service,
                                         std::string_view path);

// Television (site 1): groups, channels, search, watching.
void tv_group_list(ChannelStep& step, const StepInput& in);
void tv_channel_list(ChannelStep& step, const StepInput& in);
extern const ListStep tv_channel_search;
void tv_watch(ChannelStep& step, const StepInput& in);

// The programme guide.
void guide_menu(ChannelStep& step, const StepInput& in);
void guide_groups(ChannelStep& step, const StepInput& in);
void guide_channels(ChannelStep& step, const StepInput& in);
void guide_days(ChannelStep& step, const StepInput& in);
void guide_programmes(ChannelStep& step, const StepInput& in);
void guide_day_page(ChannelStep& step, const StepInput& in);
// The second guide site's host name, the label of its day page; empty while unset.
std::string guide2_label(const StepInput& in);
// The cutting rules, for tests.
Rows guide_group_rows(std::string_view page, const StepInput& in);
Rows guide_channel_rows(std::string_view page, const StepInput& in);
Rows guide_day_rows(std::string_view page, const StepInput& in);
Rows guide_programme_rows(std::string_view page, const StepInput& in);
std::string guide_day_text(std::string_view page);

// The sports live schedule.
extern const ListStep sports_menu;
void sports_days(ChannelStep& step, const StepInput& in);
void sports_events(ChannelStep& step, const StepInput& in);
void sports_links(ChannelStep& step, const StepInput& in);
void sports_open_link(ChannelStep& step, const StepInput& in);
Rows sports_link_rows(std::string_view page, const StepInput& in);

// Live radio (site 2).
void radio_group_list(ChannelStep& step, const StepInput& in);
void radio_station_list(ChannelStep& step, const StepInput& in);
void radio_station_search(ChannelStep& step, const StepInput& in);
void radio_listen(ChannelStep& step, const StepInput& in);
// Column 1 of the station rows: the programme on the air now, by one request for all
// station ids of the list. Nothing when the step has been ended.
bool fill_radio_now_playing(ChannelStep& step, Rows& rows);
// The programmes of a now-playing answer with their station ids, as
// `name":"(.+?)".+?id":(\d+?)\}` pairs them in order, no marker matched inside a character.
struct NowPlaying {
  std::string name, id;
};
std::vector<NowPlaying> radio_now_playing(std::string_view answer);
// The Unix time now: seconds, then three digits of milliseconds; only the ten digits of
// the seconds with seconds_only.
std::string unix_time_now_text(bool seconds_only);
std::string unix_time_text(long long ms_since_epoch, bool seconds_only);
// The live id of a station-lives answer: after its last `{"id":`, up to the next "}" (never
// the second byte of a character); nothing without them.
std::optional<std::string> radio_live_id(std::string_view answer);
// The station id of a station entry: the text after its first "channels/"; empty for none.
std::string station_id(std::string_view entry);
