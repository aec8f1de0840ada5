/*
 * Copies the outer step's state into an inner step, runs the routine on it and returns what the
 * final flush reports.
 */
#include "channels/frame/inner_step.h"

#include "core/list_model.h"

bool run_inside(ChannelStep& step, int mode, const ChannelRoutine& routine) {
  ChannelStep::Start start;
  // One change_list call reads these, so they belong to the same state of the model.
  if (!step.change_list([&](ListModel& model) {
        start.mode = mode;
        start.entry = model.current_entry;
        start.page_text = model.page_text;
        start.selection = model.view().selected_row();
      }))
    return false;
  start.display_name = step.display_name();
  start.page_number = step.page_number();
  start.host = step.host();
  InnerStep inner(step, std::move(start));
  routine(inner);
  return inner.flush();
}
