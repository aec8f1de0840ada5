#pragma once
// The model of the main list: the two row arrays beside the rows of "超级列表框1", the
// current entry and page, the page protocol that every list step follows, and the
// navigation history with which Back and Home rebuild earlier pages without fetching them.
//
// The model is changed on the user-interface thread only; a step on the list worker hands
// each change over (the main window does that). It holds no lock of its own.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_entry.h"

// The main list view as the model drives it. The main window implements it over the real
// list control; tests record what the model did. Rows are 0-based; -1 means no row.
class ListView {
 public:
  virtual ~ListView() = default;
  virtual int row_count() const = 0;
  virtual int selected_row() const = 0;
  // -1 clears the selection. Selecting a row is what fires the list's current-row-changed
  // event, which the main window routes to ListModel::main_list_item_changed.
  virtual void select_row(int row) = 0;
  virtual void delete_all_rows() = 0;
  virtual void delete_all_columns() = 0;
  virtual void insert_column(std::string_view title, int width) = 0;
  virtual int column_count() const = 0;
  virtual void set_header_visible(bool visible) = 0;
  // Track-select with one-click activation.
  virtual void set_hot_tracking(bool on) = 0;
  // Appends a row whose first column shows the text; returns its index.
  virtual int append_row(std::string_view text) = 0;
  // The text of a column of a row (0 the first); a column the list lacks is ignored.
  virtual void set_cell(int row, int column, std::string_view text) = 0;
  virtual void insert_row(int row, std::string_view text) = 0;
  virtual void delete_row(int row) = 0;
  virtual bool has_focus() const = 0;
  // Appends rows at once: row r shows cells[row_ends[r - 1] .. row_ends[r]) (from 0 for the
  // first row), column 0 first; columns the list lacks are ignored. A list control
  // overrides it to grow by the whole page in one step; this one appends row by row.
  virtual void append_rows(std::span<const std::string_view> cells,
                           std::span<const size_t> row_ends);
};

// Four parallel stacks, element k (1-based) describing the k-th list of the path from the
// site's first list to the list now shown.
class NavigationHistory {
 public:
  struct Element {
    std::string entry;
    std::string page_text;
    int selection = -1;
    std::string display_name;
  };

  int depth() const { return static_cast<int>(elements_.size()); }
  bool empty() const { return elements_.empty(); }
  void clear() { elements_.clear(); }
  void push(Element element) { elements_.push_back(std::move(element)); }
  void pop() {
    if (!elements_.empty()) elements_.pop_back();
  }
  // 1-based; k must lie within 1..depth().
  Element& at(int k) { return elements_.at(static_cast<size_t>(k - 1)); }
  const Element& at(int k) const { return elements_.at(static_cast<size_t>(k - 1)); }
  Element& top() { return elements_.back(); }

 private:
  std::vector<Element> elements_;
};

class ListModel {
 public:
  explicit ListModel(ListView& view) : view_(view) {}

  ListView& view() { return view_; }

  // Row r of the list (0-based) is element r + 1 of the row arrays, which the channels
  // count from 1.
  const std::vector<std::string>& row_names() const { return row_names_; }
  const std::vector<std::string>& row_entries() const { return row_entries_; }
  int row_count() const { return static_cast<int>(row_entries_.size()); }

  std::string current_entry;
  std::string current_display_name;
  std::string last_list_link;
  std::string page_text;
  std::string open_caption;
  NavigationHistory history;

  // Plays a sound cue such as "\sound\finish.wav" (a path under the program folder). The
  // main window sets it; unset, cues are silent.
  std::function<void(std::string_view)> play_sound;
  void play_cue(std::string_view windows_path) const {
    if (play_sound) play_sound(windows_path);
  }

  // Starts a new page for a step run with the given mode: pushes the history when going
  // forward (mode 1) unless the current row is a page row, and empties the rows.
  void begin_list_page(int mode);
  void delete_list_columns();
  void append_list_row(std::string_view display_name, std::string_view entry,
                       std::string_view visible_text);
  // A page of rows to append in one call, as views of texts that outlive it.
  class NewRows {
   public:
    void reserve(size_t rows, size_t cells);
    void add(std::string_view display_name, std::string_view entry, std::string_view visible_text);
    // A further column of the row added last.
    void add_cell(std::string_view text);

   private:
    friend class ListModel;
    std::vector<std::string_view> names_, entries_, cells_;
    std::vector<size_t> ends_;
  };
  void append_list_rows(const NewRows& rows);
  // A row inserted at the same index in the list and both arrays (beyond the end: appended).
  void insert_list_row(int row, std::string_view display_name, std::string_view entry,
                       std::string_view visible_text);
  // Removes row r from the list and both arrays.
  void remove_list_row(int row);
  // Empties both arrays and the list in one call.
  void remove_all_list_rows();
  // page_text := page, and a copy into the history's top (when there is one).
  void store_page(std::string_view page);
  // Mode 1 selects row 0; any other mode restores the top's saved selection and pops.
  void finish_list_page(int mode);
  // Copies the selected row's entry and display name into the current state.
  void main_list_item_changed();
  // Site selection: history emptied, current entry the site's first step.
  void clear_history(int site);

 private:
  // Selects a row, or none when it lies beyond the rows.
  void select_within(int row);

  ListView& view_;
  std::vector<std::string> row_names_;
  std::vector<std::string> row_entries_;
};
