/*
 * Keeps the two row arrays, the view and the navigation history in step while lists are opened,
 * filled and left. A step calls begin_list_page, adds its rows, stores the page text and ends with
 * finish_list_page, passing the same mode to both ends. Selecting a row comes back through
 * main_list_item_changed, which sets the current entry that the next page start saves. Row changes
 * go to the arrays before the view, so an event raised by the view finds the arrays already
 * updated.
 */
#include "core/list_model.h"

void ListView::append_rows(std::span<const std::string_view> cells,
                           std::span<const size_t> row_ends) {
  size_t first = 0;
  for (const size_t end : row_ends) {
    // Ends 2 and 3 over the cells a, b, c give the rows (a, b) and (c). A row without cells is
    // still added, with an empty text, to keep later rows at their index.
    const int r = append_row(end > first ? cells[first] : std::string_view());
    for (size_t c = first + 1; c < end; ++c) set_cell(r, static_cast<int>(c - first), cells[c]);
    first = end;
  }
}

void ListModel::begin_list_page(int mode) {
  // A page row continues the same list and adds no level. The comparison is exact, so
  // special_row_name, which leads to a further list, does push.
  if (mode == 1 && current_display_name != page_row_name) {
    // The selection must be read before the rows are deleted below. The page text stays empty
    // until store_page fills it.
    history.push({current_entry, std::string(), view_.selected_row(), current_display_name});
    // The list being left is stored with the entry that paging last gave it, so that its
    // entry and its page text belong together.
    if (history.depth() >= 2) history.at(history.depth() - 1).entry = last_list_link;
  }
  // Must follow the push, which still needs the link of the list being left.
  last_list_link = current_entry;
  row_names_.clear();
  row_entries_.clear();
  view_.delete_all_rows();
}

void ListModel::delete_list_columns() {
  view_.delete_all_columns();
}

void ListModel::append_list_row(std::string_view display_name, std::string_view entry,
                                std::string_view visible_text) {
  row_names_.emplace_back(display_name);
  row_entries_.emplace_back(entry);
  view_.append_row(visible_text);
}

void ListModel::insert_list_row(int row, std::string_view display_name, std::string_view entry,
                                std::string_view visible_text) {
  // A negative row is appended too, and the corrected index serves both arrays and the view.
  if (row < 0 || row > row_count()) row = row_count();
  row_names_.insert(row_names_.begin() + row, std::string(display_name));
  row_entries_.insert(row_entries_.begin() + row, std::string(entry));
  view_.insert_row(row, visible_text);
}

void ListModel::NewRows::reserve(size_t rows, size_t cells) {
  names_.reserve(rows);
  entries_.reserve(rows);
  ends_.reserve(rows);
  cells_.reserve(cells);
}

void ListModel::NewRows::add(std::string_view display_name, std::string_view entry,
                             std::string_view visible_text) {
  names_.push_back(display_name);
  entries_.push_back(entry);
  cells_.push_back(visible_text);
  ends_.push_back(cells_.size());
}

void ListModel::NewRows::add_cell(std::string_view text) {
  if (ends_.empty()) return;
  cells_.push_back(text);
  // Moves the row's end past the new cell: add, add_cell, add leaves the ends 2 and 3.
  ends_.back() = cells_.size();
}

void ListModel::append_list_rows(const NewRows& rows) {
  row_names_.insert(row_names_.end(), rows.names_.begin(), rows.names_.end());
  row_entries_.insert(row_entries_.end(), rows.entries_.begin(), rows.entries_.end());
  view_.append_rows(rows.cells_, rows.ends_);
}

void ListModel::remove_all_list_rows() {
  row_names_.clear();
  row_entries_.clear();
  view_.delete_all_rows();
}

void ListModel::remove_list_row(int row) {
  if (row < 0 || row >= row_count()) return;
  row_names_.erase(row_names_.begin() + row);
  row_entries_.erase(row_entries_.begin() + row);
  view_.delete_row(row);
}

void ListModel::store_page(std::string_view page) {
  page_text = page;
  // The top is the element begin_list_page pushed for this list, so the page must be stored after
  // that call; turning a page overwrites the text.
  if (!history.empty()) history.top().page_text = page_text;
}

void ListModel::select_within(int row) {
  // On an empty list even row 0 becomes -1, which clears the selection.
  view_.select_row(row >= 0 && row < view_.row_count() ? row : -1);
}

void ListModel::finish_list_page(int mode) {
  if (mode == 1) {
    select_within(0);
    return;
  }
  const int d = history.depth();
  if (d == 0) {
    // Nothing to restore: land on the first row, as a fresh list does.
    select_within(0);
    return;
  }
  // The rows must be back in place by now, or the saved row lies beyond them and nothing is
  // selected. The element is read before the pop removes it.
  select_within(history.at(d).selection);
  history.pop();
}

void ListModel::main_list_item_changed() {
  const int r = view_.selected_row();
  // A cleared selection leaves the current entry and name as they were, so emptying the list does
  // not lose them.
  if (r < 0 || r >= row_count()) return;
  current_entry = row_entries_[static_cast<size_t>(r)];
  current_display_name = row_names_[static_cast<size_t>(r)];
}

void ListModel::clear_history(int site) {
  history.clear();
  current_display_name.clear();
  // For site 3 this is "{3}[step1]()", which entry_site and entry_step read as 3 and "step1", with
  // an empty argument.
  current_entry = "{" + std::to_string(site) + "}[step1]()";
}
