#include "channels/news/news_item_action.h"

#include <cstdlib>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/text_item_action.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "userlists/recent_lists.h"

namespace {

// "刚刚(" + time + ")" in the last column of the row the article was opened from, when a
// saved or recent view is on show.
void mark_view_row(ChannelHost& host, ListModel& model) {
  if (host.value(HostControl::检索框) < 100) return;
  const std::string& index = host.host_text(HostText::item_index);
  const int row = index.empty() ? -1 : std::atoi(index.c_str());
  if (row < 0 || row >= model.view().row_count()) return;
  model.view().set_cell(row, model.view().column_count() - 1,
                        "刚刚(" + host.item_state().access_time_text + ")");
}

}  // namespace

void news_item_action(ChannelStep& step, int mode, std::string& text) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  int kind = 0;
  switch (mode) {
    case channel_mode::open:
      kind = item_kind::opened;
      text_item_action(step, mode, text);
      break;
    case channel_mode::back:
      kind = item_kind::reading;
      text_item_action(step, mode, text);
      break;
    case channel_mode::continuous_reading: {
      kind = item_kind::reading;
      // The queue item is spoken, and named as what is being read, by its article's title
      // alone: an article names itself, where a chapter is named with its book.
      std::string title;
      if (!step.change_list([&](ListModel&) { title = host->host_text(HostText::reader_title); }))
        return;
      speak_titled_reading_item(step, title, text);
      break;
    }
    case channel_mode::save_own_file:
      text_item_action(step, mode, text);
      return;
    default:
      return;
  }

  // The writers run here, off the user-interface thread, on a copy of the item lines.
  ItemState items;
  std::string current_entry;
  if (!step.change_list([&](ListModel& model) {
        ItemState& state = host->item_state();
        const std::string line =
            host->host_text(HostText::reader_title) + "，" + host->host_text(HostText::item_entry);
        (kind == item_kind::opened ? state.opened_item_line : state.reading_item_line) = line;
        items = state;
        current_entry = model.current_entry;
      }))
    return;
  record_recent_item(items, kind, current_entry);
  touch_favourite_item(items, kind, current_entry);
  step.change_list([&](ListModel& model) {
    host->item_state().access_time_text = items.access_time_text;
    if (mode != channel_mode::continuous_reading) mark_view_row(*host, model);
  });
}
