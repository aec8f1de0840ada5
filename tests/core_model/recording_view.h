/*
 * Stands in for the list control by keeping rows, columns, cells and flags in public members that
 * a test can set and read. Selection, deletion, column, header, tracking and batch-append calls
 * also leave a line in the log, while adding or inserting a single row and writing a cell do not.
 * A selection made through select_row is stored first and then reported through on_select, which a
 * test may connect to the model.
 */
#pragma once
// A list view that keeps rows and columns and records every call, for driving the list
// model without a window.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/list_model.h"

class RecordingView : public ListView {
 public:
  struct Column {
    std::string title;
    int width;
  };

  int row_count() const override { return static_cast<int>(rows.size()); }
  int selected_row() const override { return selected; }
  void select_row(int row) override {
    log.push_back("select " + std::to_string(row));
    // A row outside the list means no selection: with three rows, 3 and -1 both store -1.
    selected = row >= 0 && row < row_count() ? row : -1;
    // Runs even if the selection did not change or was cleared, so the listener must cope with no
    // selected row.
    if (on_select) on_select();
  }
  void delete_all_rows() override {
    log.push_back("delete rows");
    rows.clear();
    cells.clear();
    // Set directly, without on_select, so emptying the list does not report a selection change.
    selected = -1;
  }
  void delete_all_columns() override {
    log.push_back("delete columns");
    columns.clear();
  }
  void insert_column(std::string_view title, int width) override {
    log.push_back("column " + std::string(title) + " " + std::to_string(width));
    columns.push_back({std::string(title), width});
  }
  int column_count() const override { return static_cast<int>(columns.size()); }
  void set_header_visible(bool visible) override {
    header_visible = visible;
    log.push_back(visible ? "header on" : "header off");
  }
  void set_hot_tracking(bool on) override {
    hot_tracking = on;
    log.push_back(on ? "tracking on" : "tracking off");
  }
  int append_row(std::string_view text) override {
    rows.emplace_back(text);
    return row_count() - 1;
  }
  void set_cell(int row, int column, std::string_view text) override {
    if (column < static_cast<int>(columns.size())) cells[{row, column}] = std::string(text);
  }
  void insert_row(int row, std::string_view text) override {
    rows.insert(rows.begin() + row, std::string(text));
  }
  void delete_row(int row) override {
    log.push_back("delete row " + std::to_string(row));
    rows.erase(rows.begin() + row);
  }
  void append_rows(std::span<const std::string_view> texts,
                   std::span<const size_t> row_ends) override {
    log.push_back("append " + std::to_string(row_ends.size()) + " rows");
    // The base version hands the batch on to append_row and set_cell, which do the storing here.
    // The qualified name keeps this override from calling itself.
    ListView::append_rows(texts, row_ends);
  }
  bool has_focus() const override { return focused; }

  std::vector<std::string> rows;
  std::vector<Column> columns;
  std::map<std::pair<int, int>, std::string> cells;  // (row, column) of further columns
  std::vector<std::string> log;
  int selected = -1;
  bool header_visible = true;
  bool hot_tracking = false;
  bool focused = true;
  std::function<void()> on_select;  // the list's current-row-changed event
};
