/*
 * Carries out the chosen mode on a media address that has already been resolved: playing it,
 * passing it to another program or queueing its download. For an album's episode that is played,
 * the album's line and the window title are stored in the host's item state first, and
 * record_heard then writes the recent list and the listening position from a copy of that state.
 * Single sounds take a shorter path that stores no album line and records nothing. Host state is
 * changed inside change_list, and where a refusal matters the function returns at once, so later
 * stages do not run on a half-made change.
 */
#include "channels/audiobook/audio_book_item_action.h"

#include <string>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/item_line.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

// The line up to its last separator; the whole line without one.
std::string line_head(const std::string& line, std::string_view separator) {
  // Positions count from 1, so cut - 1 is the length before the separator: in "Tale，‘7’" it is
  // found at 5 and four characters, "Tale", remain. Taking the last separator keeps a title that
  // contains one itself.
  const int cut = text_find_last(line, separator);
  return cut > 0 ? text_left(line, cut - 1) : line;
}

// The album first in the recent list, then its favourites line stamped with the episode and
// the time: the writers run here, off the user-interface thread, on a copy of the item lines.
void record_heard(ChannelStep& step, ChannelHost& host, int kind) {
  // The copy is taken inside change_list so that it is consistent; if that is refused, nothing is
  // recorded.
  ItemState items;
  if (!step.change_list([&](ListModel&) { items = host.item_state(); })) return;
  const std::string& line = items.item_line(kind);
  if (text_contains(line, "，‘7’") || text_contains(line, "，‘8’"))
    record_recent_audio_or_forum(items, kind);
  else
    record_recent_episode_item(items, kind);
  // An empty place without rows: the position is stored, but no list on show is marked or moved.
  NoRows rows;
  std::string entry, link;
  ListPlace place{entry, link, rows};
  // The operation follows the line that was recorded: 3 for the built-in player's item, 4 for the
  // one opened externally.
  audio_bookmark(items, place, kind == item_kind::playing ? 3 : 4);
  // Only the time goes back to the host. Returning the whole copy would overwrite whatever changed
  // in the item state while the writers ran.
  step.change_list(
      [&](ListModel&) { host.item_state().access_time_text = items.access_time_text; });
}

// The address to the player ("标签3"); the queue stays unless a single item is played.
bool start_playback(ChannelStep& step, ChannelHost& host, std::string_view item, bool single_item) {
  if (!step.change_list([&](ListModel&) {
        // A single item played from a list ends the queue, so that playback stops after it.
        if (PlayQueue* queue = host.play_queue(); single_item && queue) {
          queue->lines.clear();
          queue->current_index = 0;
        }
        host.host_text(HostText::media_url) = item;
      }))
    return false;
  // The event carries no address, so media_url must be set before it is sent. A false result tells
  // the caller not to record the episode as heard.
  return step.send_feedback_event(feedback_label::play, 0);
}

}  // namespace

void audio_book_item_action(ChannelStep& step, int mode, std::string_view item) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  switch (mode) {
    case channel_mode::open:
      if (!start_playback(step, *host, item, true)) return;
      if (!step.change_list([&](ListModel& model) {
            select_first_row_on_back(*host, model);
            ItemState& items = host->item_state();
            // The album's line must be stored before record_heard, which copies the item state and
            // reads the line from there.
            items.playing_item_line = history_top_line(model);
            // Episode first, then album: the title "Part 2" with the line "Tale，‘7’" gives "Part
            // 2_Tale".
            host->host_text(HostText::playing_item_title) =
                items.item_title + "_" + line_head(items.playing_item_line, "，‘");
          }))
        return;
      record_heard(step, *host, item_kind::playing);
      break;
    // The external player leaves the play queue alone, and the album goes into opened_item_line,
    // so the line and title of what the built-in player is playing stay as they are.
    case channel_mode::back:
      host->play_in_external_player(item);
      if (!step.change_list([&](ListModel& model) {
            select_first_row_on_back(*host, model);
            host->item_state().opened_item_line = history_top_line(model);
          }))
        return;
      record_heard(step, *host, item_kind::opened);
      break;
    case channel_mode::continuous_reading:
      step.change_list([&](ListModel&) { host->open_address_in_browser(item); });
      break;
    case channel_mode::download:
      step.change_list([&](ListModel&) {
        // The address is set before the queue is started on it; a download does not count as
        // heard, so nothing is recorded.
        host->host_text(HostText::download_url) = item;
        host->download_queue_start_item(item);
      });
      break;
    case channel_mode::play_queue_item:
      // The current item line is the album's, set by whoever filled the play queue.
      if (!start_playback(step, *host, item, false)) return;
      // The history's top is not read here, as the list on show may by now belong to another
      // album. The cut is at the last "，" whatever follows it: "Tale，7" gives "Tale", where the
      // separator of mode 1 would keep the whole line.
      if (!step.change_list([&](ListModel&) {
            const ItemState& items = host->item_state();
            host->host_text(HostText::playing_item_title) =
                items.item_title + "_" + line_head(items.playing_item_line, "，");
          }))
        return;
      record_heard(step, *host, item_kind::playing);
      break;
    default:
      break;
  }
}

// The name comes as an argument, so the item state's title and album lines are neither read nor
// changed.
void act_on_single_sound(ChannelStep& step, int mode, const std::string& address,
                         const std::string& name) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  switch (mode) {
    case channel_mode::open:
    case channel_mode::play_queue_item:
      if (!step.change_list([&](ListModel&) {
            // Only a sound opened by itself ends the queue. In play_queue_item mode the queue is
            // what started this sound, and clearing it would stop playback after this one.
            if (PlayQueue* queue = host->play_queue(); queue && mode == channel_mode::open) {
              queue->lines.clear();
              queue->current_index = 0;
            }
            host->host_text(HostText::media_url) = address;
          }))
        return;
      if (!step.send_feedback_event(feedback_label::play, 0)) return;
      // The title is changed only once the play event has been accepted; otherwise the previous
      // one stays.
      step.change_list([&](ListModel&) { host->host_text(HostText::playing_item_title) = name; });
      break;
    case channel_mode::back:
      host->play_in_external_player(address);
      break;
    case channel_mode::continuous_reading:
      step.change_list([&](ListModel&) { host->open_address_in_browser(address); });
      break;
    case channel_mode::download:
      step.change_list([&](ListModel&) {
        host->host_text(HostText::download_url) = address;
        host->download_queue_start_item(address);
      });
      break;
    default:
      break;
  }
}
