#pragma once
// The lists that the position marks work on: the main list of the model, whose row texts
// are the display names, and no list at all, for a resume or a store, which read no rows.
#include <string>
#include <string_view>

#include "core/list_model.h"
#include "userlists/positions.h"

class ModelRows : public MarkableList {
 public:
  explicit ModelRows(ListModel& model) : model_(model) {}
  int row_count() const override { return model_.row_count(); }
  std::string row_text(int row) const override {
    return model_.row_names()[static_cast<size_t>(row)];
  }
  void set_row_text(int row, std::string_view text) override {
    model_.view().set_cell(row, 0, text);
  }
  void select_row(int row) override { model_.view().select_row(row); }

 private:
  ListModel& model_;
};

class NoRows : public MarkableList {
 public:
  int row_count() const override { return 0; }
  std::string row_text(int) const override { return {}; }
  void set_row_text(int, std::string_view) override {}
  void select_row(int) override {}
};
