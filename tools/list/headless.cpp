/*
 * Keeps in plain members what a window's list and controls would hold, so that a channel step can
 * run without one. The step hands its changes straight to the list model on the calling thread,
 * and the host records each dialog asked for and replies from answers queued beforehand. Events
 * and follow-ups go through the step's callbacks, after a flush that must succeed. Callbacks and
 * queued answers therefore have to be set before the step runs.
 */
#include "tools/list/headless.h"

#include "core/escapes.h"

// A row out of range clears the selection to -1, and on_select runs either way, even when the
// selection stays the same.
void HeadlessListView::select_row(int row) {
  selected = row >= 0 && row < row_count() ? row : -1;
  if (on_select) on_select();
}

void HeadlessListView::delete_all_rows() {
  rows.clear();
  selected = -1;
}

void HeadlessListView::insert_column(std::string_view title, int width) {
  columns.emplace_back(std::string(title), width);
}

int HeadlessListView::append_row(std::string_view text) {
  rows.push_back({std::string(text)});
  return row_count() - 1;
}

void HeadlessListView::set_cell(int row, int column, std::string_view text) {
  if (row < 0 || row >= row_count() || column < 0 || column >= static_cast<int>(columns.size()))
    return;
  auto& cells = rows[static_cast<size_t>(row)];
  // Rows start with one cell and grow on demand: setting column 2 of a new row makes three cells,
  // with column 1 empty.
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = std::string(text);
}

void HeadlessListView::insert_row(int row, std::string_view text) {
  if (row < 0 || row > row_count()) row = row_count();
  rows.insert(rows.begin() + row, {std::string(text)});
}

void HeadlessListView::delete_row(int row) {
  if (row >= 0 && row < row_count()) rows.erase(rows.begin() + row);
}

const HeadlessHost::ControlState& HeadlessHost::state(HostControl control) const {
  // A control not written to yet reads as the defaults, without being added to controls.
  static const ControlState fresh;
  auto it = controls.find(control);
  return it == controls.end() ? fresh : it->second;
}

std::string HeadlessHost::text(HostControl control) const {
  const ControlState& s = state(control);
  // A text set directly wins over the current item's; with neither, the result is empty.
  if (!s.text.empty() || s.current < 0) return s.text;
  return s.items[static_cast<size_t>(s.current)].first;
}

void HeadlessHost::set_text(HostControl control, std::string_view text) {
  controls[control].text = text;
}

int HeadlessHost::value(HostControl control) const {
  const ControlState& s = state(control);
  return s.current < 0 ? -1 : s.items[static_cast<size_t>(s.current)].second;
}

void HeadlessHost::clear_items(HostControl control) {
  ControlState& s = controls[control];
  s.items.clear();
  // The index has to go with the items, because text and value use it without a range check.
  s.current = -1;
}

void HeadlessHost::add_item(HostControl control, std::string_view text, int value) {
  controls[control].items.emplace_back(std::string(text), value);
}

void HeadlessHost::set_current(HostControl control, int index) {
  ControlState& s = controls[control];
  s.current = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
}

void HeadlessHost::show_menu_item(ListMenuItem item, bool shown) {
  menu[static_cast<size_t>(item)].shown = shown;
}

void HeadlessHost::set_menu_caption(ListMenuItem item, std::string_view caption) {
  menu[static_cast<size_t>(item)].caption = caption;
}

std::string HeadlessHost::menu_caption(ListMenuItem item) const {
  return menu[static_cast<size_t>(item)].caption;
}

int HeadlessHost::message_box(const HostBox& box) {
  int answer = box_ok;
  if (box.buttons == HostBox::Buttons::yes_no) answer = box.default_button == 2 ? box_no : box_yes;
  // The number of boxes recorded so far picks the scripted answer: with one entry in box_answers,
  // the first box takes it and the second gets its default.
  if (boxes.size() < box_answers.size()) answer = box_answers[boxes.size()];
  boxes.push_back(
      {std::string(box.title), std::string(box.text), box.icon, box.buttons, answer, box.owned});
  if (on_box) on_box(boxes.back());
  return answer;
}

std::optional<std::string> HeadlessHost::input_text(std::string_view prompt, std::string_view title,
                                                    std::string_view initial) {
  inputs.push_back({std::string(prompt), std::string(title), std::string(initial)});
  // This request is already counted, so the first one needs at least one answer and takes index 0.
  if (inputs.size() > input_answers.size()) return std::nullopt;
  return input_answers[inputs.size() - 1];
}

std::vector<std::string> HeadlessHost::pick_files(std::string_view title, std::string_view filter,
                                                  std::string_view folder) {
  pickers.push_back({std::string(filter), std::string(title), std::string(folder)});
  // A counter of its own is needed, since pickers also holds the folder dialogs and its size would
  // skip answers.
  if (files_asked_ >= picked_files.size()) return {};
  return picked_files[files_asked_++];
}

std::string HeadlessHost::pick_folder(std::string_view title, std::string_view folder) {
  pickers.push_back({"", std::string(title), std::string(folder)});
  if (folders_asked_ >= picked_folders.size()) return {};
  return picked_folders[folders_asked_++];
}

std::string& HeadlessHost::host_text(HostText which) {
  switch (which) {
    case HostText::item_title:
      return items.item_title;
    case HostText::item_index:
      return items.item_row_text;
    case HostText::opened_item_line:
      return items.opened_item_line;
    case HostText::reading_item_line:
      return items.reading_item_line;
    case HostText::playing_item_line:
      return items.playing_item_line;
    case HostText::access_time:
      return items.access_time_text;
    default:
      return texts[static_cast<size_t>(which)];
  }
}

std::vector<std::string>& HeadlessHost::row_array(RowArray which) {
  return arrays[static_cast<size_t>(which)];
}

bool HeadlessStep::send_feedback_event(int label, int value) {
  if (!flush()) return false;
  events.emplace_back(label, value);
  // Decoding comes before on_feedback, so the callback finds work_text already decoded.
  if (label == feedback_label::unescape) label4_feedback(value, work_text);
  if (on_feedback) on_feedback(label, value);
  return true;
}

bool HeadlessStep::start_follow_up(int category, int mode) {
  if (!flush()) return false;
  return follow_up && follow_up(category, mode);
}

bool HeadlessStep::hand_over(const std::function<void(ListModel&)>& change) {
  // After end() the change is dropped, neither run nor counted, and false tells the caller.
  if (ended_) return false;
  ++hand_overs;
  change(model_);
  return true;
}
