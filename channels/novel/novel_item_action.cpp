#include "channels/novel/novel_item_action.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/text_item_action.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/text.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

constexpr int recent_view = 101;

// The line of the work on the history's top: its title, "，" and its entry.
std::string work_line(ListModel& model) {
  if (model.history.empty()) return {};
  const NavigationHistory::Element& top = model.history.top();
  return top.display_name + "，" + top.entry;
}

// Back into the recent view selects its first row, where the work is about to move.
void first_row_on_back(ChannelHost& host, ListModel& model) {
  if (host.value(HostControl::检索框) == recent_view && !model.history.empty())
    model.history.top().selection = 0;
}

// The recent list first, so that the favourites get the access time it set.
void record_position(ItemState& items, int kind) {
  record_recent_episode_item(items, kind);
  NoRows rows;
  std::string entry, link;
  ListPlace place{entry, link, rows};
  novel_bookmark(items, place, kind == item_kind::opened ? 2 : 3);
}

}  // namespace

void novel_item_action(ChannelStep& step, int mode, std::string& text) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  ItemState items;
  int kind = 0;
  switch (mode) {
    case channel_mode::open:
      kind = item_kind::opened;
      if (!step.change_list([&](ListModel& model) {
            const std::string line = work_line(model);
            const std::string work = model.history.empty() ? "" : model.history.top().display_name;
            host->host_text(HostText::reader_title) = host->item_state().item_title + "_" + work;
            first_row_on_back(*host, model);
            host->item_state().opened_item_line = line;
          }))
        return;
      text_item_action(step, mode, text);
      break;
    case channel_mode::back: {
      std::string line, title;
      if (!step.change_list([&](ListModel& model) {
            line = work_line(model);
            host->item_state().reading_item_line = line;
            const int cut = text_find_last(line, "，‘");
            title =
                host->item_state().item_title + "_" + (cut > 0 ? text_left(line, cut - 1) : line);
            first_row_on_back(*host, model);
          }))
        return;
      text_item_action(step, mode, text);
      set_reading_item(step, line, title);
      kind = item_kind::reading;
      break;
    }
    case channel_mode::continuous_reading:
      text_item_action(step, mode, text);
      kind = item_kind::reading;
      break;
    case channel_mode::save_own_file:
    case channel_mode::append_to_file:
      text_item_action(step, mode, text);
      return;
    default:
      return;
  }
  // The writers run here, off the user-interface thread, on a copy of the item lines.
  if (!step.change_list([&](ListModel&) { items = host->item_state(); })) return;
  record_position(items, kind);
  step.change_list(
      [&](ListModel&) { host->item_state().access_time_text = items.access_time_text; });
}
