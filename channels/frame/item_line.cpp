/*
 * Reads the top of the navigation history as one line and resets its recorded selection for the
 * recent view.
 */
#include "channels/frame/item_line.h"

#include "channels/frame/channel_host.h"
#include "core/list_model.h"

namespace {
constexpr int recent_view = 101;
}  // namespace

std::string history_top_line(ListModel& model) {
  // The top is read after this check, since an empty history has none.
  if (model.history.empty()) return {};
  const NavigationHistory::Element& top = model.history.top();
  return top.display_name + "，" + top.entry;
}

void select_first_row_on_back(ChannelHost& host, ListModel& model) {
  if (host.value(HostControl::检索框) == recent_view && !model.history.empty())
    model.history.top().selection = 0;
}
