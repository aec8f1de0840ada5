/*
 * Plays one resolved song address, hands it on or downloads it, then brings the saved lists up to
 * date. Host texts are set inside change_list, and a false result from it or from
 * send_feedback_event ends the action, so a song is recorded here only after its playing or opened
 * line is set. The recording copies the item state out, updates both lists and then stores the
 * access time back. Browser and download modes record nothing.
 */
#include "channels/music/music_item_action.h"

#include <string>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "userlists/recent_lists.h"

namespace {

// The favourites and recent views are the site values from 100 on.
constexpr int first_view = 100;

// "刚刚(" + time + ")" in the last column of the item's row, while a view is on show.
void mark_row_played(ChannelHost& host, ListModel& model, const std::string& time) {
  if (host.value(HostControl::检索框) < first_view) return;
  const std::string& index = host.host_text(HostText::item_index);
  // An empty index has to become -1 here, because atoi would turn it into 0 and the time would
  // land in the first row. Rows count from 0, so "3" marks the fourth one.
  const int row = index.empty() ? -1 : std::atoi(index.c_str());
  if (row < 0 || row >= model.row_count() || model.view().column_count() < 1) return;
  model.view().set_cell(row, model.view().column_count() - 1, "刚刚(" + time + ")");
}

// The writers run off the user-interface thread, on a copy of the item lines; the recent
// list sets the access time that the favourites line then gets.
void record(ChannelStep& step, ChannelHost& host, int kind, bool recent_first, bool mark_row) {
  ItemState items;
  std::string current_entry;
  // When this returns false, neither list has been touched yet.
  if (!step.change_list([&](ListModel& model) {
        items = host.item_state();
        current_entry = model.current_entry;
      }))
    return;
  if (recent_first) {
    record_recent_item(items, kind, current_entry);
    touch_favourite_item(items, kind, current_entry);
  } else {
    // The favourites go first on this path, so the time is set here; otherwise their line would
    // get the older time that came with the copied state.
    items.access_time_text = access_time_now();
    touch_favourite_item(items, kind, current_entry);
    record_recent_item(items, kind, current_entry);
  }
  // Only the time goes back, not the whole copy, so other item fields that changed meanwhile keep
  // their new values.
  step.change_list([&](ListModel& model) {
    host.item_state().access_time_text = items.access_time_text;
    host.host_text(HostText::access_time) = items.access_time_text;
    if (mark_row) mark_row_played(host, model, items.access_time_text);
  });
}

// The address for "标签3", with what it is: only a file the user chose is opened from the
// disk.
void hand_to_player(ChannelHost& host, const std::string& media, SongSource source) {
  host.host_text(HostText::media_url) = media;
  // Emptied for a network address, so that a file chosen earlier does not stay beside the new
  // address.
  host.host_text(HostText::media_file) = source == SongSource::chosen_file ? media : "";
}

std::string item_line(ChannelHost& host) {
  return host.host_text(HostText::item_title) + "，" + host.host_text(HostText::item_entry);
}

}  // namespace

// Leaves the list row unmarked, and does nothing when the step has no host.
void record_music_item(ChannelStep& step, int kind) {
  if (ChannelHost* host = step.host()) record(step, *host, kind, true, false);
}

void music_item_action(ChannelStep& step, int mode, std::string_view address, SongSource source) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string media(address);
  switch (mode) {
    case channel_mode::open:
      // A single song is not a queue: a play-all run in progress ends here.
      if (!step.change_list([&](ListModel&) {
            if (PlayQueue* queue = host->play_queue()) {
              queue->lines.clear();
              queue->current_index = 0;
            }
            hand_to_player(*host, media, source);
          }))
        return;
      // The address is already handed over at this point; if the event fails, the playing line and
      // the saved lists keep their earlier content.
      if (!step.send_feedback_event(feedback_label::play, 1)) return;
      if (!step.change_list([&](ListModel&) {
            host->host_text(HostText::playing_item_line) = item_line(*host);
            host->host_text(HostText::playing_item_title) = host->host_text(HostText::item_title);
          }))
        return;
      record(step, *host, item_kind::playing, true, true);
      break;
    case channel_mode::back:
      if (source == SongSource::chosen_file)
        host->play_file_in_external_player(media);
      else
        host->play_in_external_player(media);
      if (!step.change_list(
              [&](ListModel&) { host->host_text(HostText::opened_item_line) = item_line(*host); }))
        return;
      record(step, *host, item_kind::opened, true, true);
      break;
    case channel_mode::continuous_reading:
      host->open_address_in_browser(media);
      break;
    case channel_mode::download:
      step.change_list([&](ListModel&) {
        host->host_text(HostText::download_url) = media;
        host->download_queue_start_item(media);
      });
      break;
    case channel_mode::play_queue_item:
      if (!step.change_list([&](ListModel&) { hand_to_player(*host, media, source); })) return;
      if (!step.send_feedback_event(feedback_label::play, 1)) return;
      if (!step.change_list([&](ListModel&) {
            std::string line;
            // current_index counts from 1: with three lines, 1 takes lines[0] and 3 takes
            // lines[2]. At 0, which open mode leaves behind, or at 4, the line stays empty and so
            // do both playing texts.
            if (PlayQueue* queue = host->play_queue())
              if (queue->current_index >= 1 &&
                  queue->current_index <= static_cast<int>(queue->lines.size()))
                line = queue->lines[static_cast<size_t>(queue->current_index - 1)];
            // The last separator counts, so a title that itself holds "，‘" stays whole: "A，‘B，‘5’"
            // gives "A，‘B". Without a separator the whole line is the title.
            const int cut = text_find_last(line, "，‘");
            host->host_text(HostText::playing_item_title) =
                cut > 0 ? text_left(line, cut - 1) : line;
            host->host_text(HostText::playing_item_line) = line;
          }))
        return;
      record(step, *host, item_kind::playing, false, false);
      break;
    default:
      break;
  }
}
