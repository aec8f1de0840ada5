// The radio branch (site 2): the groups and stations of "\appdata\radio.dat" with the
// programme each station has on the air, the station search and listening, a station of
// the live-radio service as an HLS stream and any other address in the media player.
#include <chrono>
#include <cstdio>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/live/live_steps.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/play_controls.h"

namespace {

// Both heads contain "{2}[step4]", which sends a chosen station to radio_listen whether it came
// from a group or from the search.
constexpr std::string_view group_entry = "‘3’$111$【广播频率】!@@!{2}[step4]()";
constexpr std::string_view search_entry = "‘3’【广播频率】$111$!@@!{2}[step4]()";
constexpr std::string_view station_mark = "channels/";

std::string radio_file(ChannelStep& step) {
  return read_data_file(step, data_file::radio);
}

using enum ListMenuItem;
constexpr Column station_columns[] = {{"电台", 100}, {"正在直播", 130}};
constexpr Column search_columns[] = {{"电台", 100}, {"当前节目", 130}};
constexpr MenuCaption station_captions[] = {{ctrl_enter, "定时开启当前频率(&T)"},
                                            {ctrl_shift_enter, "将当前频率设为一键登录(&K)"}};
// The group list hides these two items through live_menu::group_hidden, so a station list has to
// switch them on again.
constexpr MenuShown station_shown[] = {{ctrl_enter, true}, {ctrl_shift_enter, true}};
constexpr MenuShown search_shown[] = {
    {details, true}, {ctrl_enter, true}, {ctrl_shift_enter, true}};

constexpr ListStep station_list{
    .columns = station_columns,
    .header = Header::shown,
    .verb = "收听",
    .captions = station_captions,
    .menu_after = station_shown,
    .rows = RowCheck::none,
};

constexpr ListStep station_search{
    .columns = search_columns,
    .header = Header::shown,
    .verb = "收听",
    .captions = station_captions,
    .menu_after = search_shown,
    .rows = RowCheck::none,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
    .ending = Ending::mode2_only,
};

}  // namespace

std::optional<std::string> radio_live_id(std::string_view answer) {
  constexpr std::string_view mark = "{\"id\":";
  const int at = text_find_last(answer, mark);
  if (at < 0) return std::nullopt;
  // Positions count from 1. For {"id":42} the mark is at 1 and six bytes long, so first is 7, end
  // is 9 and "42" is cut. The id must be the last field of its object, since everything before "}"
  // is taken; {"id":} gives an empty text, which radio_listen tests for.
  const int first = at + static_cast<int>(mark.size());
  const int end = text_find(answer, "}", first);
  if (end < 0) return std::nullopt;
  return cut_span(answer, first, end);
}

std::string station_id(std::string_view entry) {
  const int at = text_find(entry, station_mark);
  if (at < 0) return {};
  // text_find counts from 1 and substr from 0, hence the minus one: in "ab/channels/12" the mark
  // is at 4, 3 + 9 is 12, and "12" remains. A mark at the very end gives the same empty result as
  // no mark.
  return std::string(entry.substr(static_cast<size_t>(at - 1) + station_mark.size()));
}

std::string unix_time_text(long long ms_since_epoch, bool seconds_only) {
  const std::string seconds = std::to_string(ms_since_epoch / 1000);
  if (seconds_only) return seconds;
  char millis[8];
  // Padding to three digits keeps the place value: 1700000000007 ms becomes "1700000000" and
  // "007", where an unpadded 7 would shorten the number.
  std::snprintf(millis, sizeof millis, "%03d", static_cast<int>(ms_since_epoch % 1000));
  return seconds + millis;
}

std::string unix_time_now_text(bool seconds_only) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return unix_time_text(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
                        seconds_only);
}

std::vector<NowPlaying> radio_now_playing(std::string_view answer) {
  std::vector<NowPlaying> found;
  PageCursor cursor(answer);
  while (cursor.skip("name\":\"")) {
    std::optional<std::string> name = cursor.take_until("\"");
    // An unfinished name ends the scan, but the pairs already found are still returned.
    if (!name) break;
    // The first id mark after the name that digits and "}" follow.
    std::optional<std::string> id;
    // An id mark is passed over unless digits and "}" follow directly. In
    // name":"News","x_id":5,"id":12} the 5 is refused because a comma follows it, and 12 is taken.
    while (!id && cursor.skip("id\":")) {
      const std::string_view rest = cursor.rest();
      size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      // The size is tested before the character after the digits is read, as an answer cut short
      // may end in a digit.
      if (digits > 0 && digits < rest.size() && rest[digits] == '}') {
        id = std::string(rest.substr(0, digits));
        cursor.skip("}");
      }
    }
    if (!id) break;
    found.push_back({std::move(*name), std::move(*id)});
  }
  return found;
}

bool fill_radio_now_playing(ChannelStep& step, Rows& rows) {
  std::vector<std::string> ids;
  std::string joined;
  for (const Row& row : rows) {
    // An id is stored for each row, empty ones included, so that ids[r] belongs to rows[r] in the
    // loop below; only the request text leaves the empty ones out.
    ids.push_back(station_id(row.entry));
    if (ids.back().empty()) continue;
    if (!joined.empty()) joined += ",";
    joined += ids.back();
  }
  // A list without a station of the service has nothing to ask.
  if (joined.empty()) return !step.ended();
  const std::optional<std::string> answer = fetch_service(
      step, site_setting::live_radio_api,
      "/v6/media/livechannelplaying?ids=" + joined + "&current_time=" + unix_time_now_text(true));
  // Only a missing answer stops the caller. A failed fetch gives an empty text, which yields no
  // pairs, so the list still appears, without programmes.
  if (!answer) return false;
  const std::vector<NowPlaying> playing = radio_now_playing(*answer);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (ids[r].empty()) continue;
    // Matching goes by id and not by position, so the answer may come in another order or lack
    // stations, and a station listed twice gets its programme in both rows.
    for (const NowPlaying& p : playing) {
      if (p.id != ids[r]) continue;
      rows[r].columns = {p.name};
      break;
    }
  }
  return true;
}

void radio_group_list(ChannelStep& step, const StepInput&) {
  // The entry given here leads a chosen group to radio_station_list, which takes the group's piece
  // from the side entries.
  show_group_list(step, 70, radio_file(step), "$111${2}[step2]()", {}, live_menu::group_hidden);
}

void radio_station_list(ChannelStep& step, const StepInput& in) {
  // Group k is row k - 1 and side entry k + 1.
  const std::optional<std::string> piece = chosen_side_entry(step, in.mode, 2);
  if (!piece) return;
  CutPage page;
  page.rows = station_rows(*piece, group_entry);
  // The programmes are filled in before the list is shown; when this fails, the list on show is
  // left as it is.
  if (!fill_radio_now_playing(step, page.rows)) return;
  show_page(step, station_list, page);
}

void radio_station_search(ChannelStep& step, const StepInput& in) {
  CutPage page;
  // The search word travels in the entry's address part.
  page.rows = station_search_rows(radio_file(step), entry_url(in.entry), search_entry);
  // Without a hit no request is made, yet show_page still runs so that the step's no-result
  // message and search box focus apply.
  page.found = !page.rows.empty();
  if (page.found && !fill_radio_now_playing(step, page.rows)) return;
  show_page(step, station_search, page);
}

void radio_listen(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // Without a host this is an empty set, which is why each player is tested before use.
  const HostPlayers players = host ? host->players() : HostPlayers{};
  // Listening ends the play queue: the station is what plays now.
  if (!step.change_list([&](ListModel&) {
        if (host == nullptr) return;
        host->host_text(HostText::playing_item_title) = in.display_name;
        if (PlayQueue* queue = host->play_queue()) *queue = PlayQueue{};
        host->host_text(HostText::playing_item_line) = "‘3’";
      }))
    return;
  const std::string id = station_id(in.entry);
  if (!id.empty()) {
    const std::optional<std::string> lives =
        fetch_service(step, site_setting::live_radio_api, "/v6/media/channellives/" + id);
    if (!lives) return;
    if (!step.change_list([&](ListModel&) {
          // The media player is emptied before the stream opens, and the other branch stops the
          // stream first, so two stations do not sound together.
          if (players.media) players.media->url("", true);
        }))
      return;
    const std::optional<std::string> live = radio_live_id(*lives);
    if (players.stream) {
      // Without a live id there is nothing to open, and without a stream host the setting
      // is named: nothing plays.
      std::optional<std::string> stream;
      // The stream address is asked for only with a usable id: "42" gives
      // "/live/42.m3u8?bitrate=64". Otherwise stream stays empty and the player is stopped below.
      if (live && !live->empty())
        stream = step_site_address(step, site_setting::live_radio_stream,
                                   "/live/" + *live + ".m3u8?bitrate=64");
      if (stream) {
        players.stream->open_location(*stream);
        players.stream->play();
      } else {
        players.stream->stop();
      }
    }
  } else {
    if (players.stream) players.stream->stop();
    const std::string url = entry_url(in.entry);
    if (!step.change_list([&](ListModel&) {
          if (players.media) players.media->url(url, true);
        }))
      return;
  }
  // Reached even when no stream address was found; only the early returns above leave the item
  // unrecorded.
  record_opened_item(step, in);
}
