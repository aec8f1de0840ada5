/*
 * Passes the list model's calls on to the list control attached to MainListView, and sets up the
 * VLC player among the program-wide objects.
 */
#include "mainwindow/program_globals.h"

int MainListView::row_count() const {
  return control_.row_count();
}
int MainListView::selected_row() const {
  return control_.selected();
}
void MainListView::select_row(int row) {
  control_.set_selected(row);
}
void MainListView::delete_all_rows() {
  control_.clear();
}
void MainListView::delete_all_columns() {
  // Goes from the last column to the first, so that no deletion shifts the index of a column still
  // to go: three columns are deleted as 2, 1, 0.
  for (int n = control_.column_count(); n > 0; --n) control_.delete_column(n - 1);
}
void MainListView::insert_column(std::string_view title, int width) {
  // The current column count is the insert position, so each new column goes to the right end, the
  // first at 0.
  control_.insert_column(control_.column_count(), title, width);
}
// The list always shows its header; the steps' column titles are mostly empty anyway.
void MainListView::set_header_visible(bool) {}
void MainListView::set_hot_tracking(bool on) {
  control_.set_one_click_activation(on);
}
int MainListView::append_row(std::string_view text) {
  return control_.append_row(text);
}
void MainListView::set_cell(int row, int column, std::string_view text) {
  control_.set_cell(row, column, text);
}
void MainListView::insert_row(int row, std::string_view text) {
  control_.insert_row(row, text);
}
void MainListView::delete_row(int row) {
  control_.delete_row(row);
}
bool MainListView::has_focus() const {
  return control_.has_focus();
}
void MainListView::append_rows(std::span<const std::string_view> cells,
                               std::span<const size_t> row_ends) {
  control_.append_rows(cells, row_ends);
}

void init_program_globals(ProgramGlobals& globals) {
  globals.vlc_player.init();
}
