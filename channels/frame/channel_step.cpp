/*
 * Collects page set-up changes and runs them together with the step's next immediate change. The
 * set-up methods go through keep, which queues a closure in kept_ without touching the model. The
 * others go through change_list, which passes the queue and then the new change to one hand_over
 * call.
 */
#include "channels/frame/channel_step.h"

#include "core/list_model.h"

bool ChannelStep::change_list(const std::function<void(ListModel&)>& change) {
  std::vector<std::function<void(ListModel&)>> kept;
  // Emptying kept_ first means no change can run twice: a change that calls change_list itself
  // finds the queue empty, and an ended step drops what it had kept.
  kept.swap(kept_);
  return hand_over([&](ListModel& model) {
    for (const auto& k : kept) k(model);
    change(model);
  });
}

bool ChannelStep::flush() {
  if (kept_.empty()) return !ended();
  return change_list([](ListModel&) {});
}

bool ChannelStep::keep(std::function<void(ListModel&)> change) {
  if (ended()) return false;
  kept_.push_back(std::move(change));
  return true;
}

bool ChannelStep::begin_list_page() {
  return keep([start = start_](ListModel& model) {
    // The step pushes what it was started with, not what the list shows by now: the user
    // may have moved on in the list while the page was being fetched.
    model.current_entry = start.entry;
    model.current_display_name = start.display_name;
    const int depth = model.history.depth();
    model.begin_list_page(start.mode);
    // The selection is written only if the depth grew, say from 3 to 4; otherwise top is not a new
    // record and must keep its own.
    if (model.history.depth() > depth) model.history.top().selection = start.selection;
  });
}

bool ChannelStep::delete_list_columns() {
  return keep([](ListModel& model) { model.delete_list_columns(); });
}

bool ChannelStep::insert_column(std::string_view title, int width) {
  // The title is copied because the closure runs after this call has returned, when the caller's
  // text may be gone.
  return keep([title = std::string(title), width](ListModel& model) {
    model.view().insert_column(title, width);
  });
}

bool ChannelStep::set_hot_tracking(bool on) {
  return keep([on](ListModel& model) { model.view().set_hot_tracking(on); });
}

bool ChannelStep::set_open_caption(std::string_view caption) {
  return keep([caption = std::string(caption)](ListModel& model) { model.open_caption = caption; });
}

bool ChannelStep::append_list_row(std::string_view display_name, std::string_view entry,
                                  std::string_view visible_text) {
  return change_list(
      [&](ListModel& model) { model.append_list_row(display_name, entry, visible_text); });
}

bool ChannelStep::store_page(std::string_view page) {
  if (!change_list([&](ListModel& model) { model.store_page(page); })) return false;
  start_.page_text = page;
  return true;
}

bool ChannelStep::finish_list_page() {
  return change_list([this](ListModel& model) { model.finish_list_page(start_.mode); });
}

bool ChannelStep::play_cue(std::string_view windows_path) {
  return change_list([&](ListModel& model) { model.play_cue(windows_path); });
}
