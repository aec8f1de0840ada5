#pragma once
// A channel step run without a window: the step, its list view and its host keep
// everything in memory, every hand-over runs at once on the calling thread, and message
// boxes are answered with their default button. tessarin-list runs channel steps on
// these; tests of the frame count their hand-overs.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "core/item_state.h"
#include "core/list_model.h"

class HeadlessListView : public ListView {
 public:
  int row_count() const override { return static_cast<int>(rows.size()); }
  int selected_row() const override { return selected; }
  void select_row(int row) override;
  void delete_all_rows() override;
  void delete_all_columns() override { columns.clear(); }
  void insert_column(std::string_view title, int width) override;
  int column_count() const override { return static_cast<int>(columns.size()); }
  void set_header_visible(bool visible) override { header_visible = visible; }
  void set_hot_tracking(bool on) override { hot_tracking = on; }
  int append_row(std::string_view text) override;
  void set_cell(int row, int column, std::string_view text) override;
  void insert_row(int row, std::string_view text) override;
  void delete_row(int row) override;
  bool has_focus() const override { return focused; }
  void append_rows(std::span<const std::string_view> cells,
                   std::span<const size_t> row_ends) override {
    ++pages_appended;
    ListView::append_rows(cells, row_ends);
  }

  // Each row's column texts, column 0 first.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, int>> columns;  // title, width
  int selected = -1;
  bool header_visible = true, hot_tracking = false, focused = true;
  int pages_appended = 0;           // calls of append_rows
  std::function<void()> on_select;  // the list's current-row-changed event
};

class HeadlessHost : public ChannelHost {
 public:
  struct ControlState {
    bool enabled = true;
    std::string text;
    std::vector<std::pair<std::string, int>> items;  // text, value
    int current = -1;
  };
  struct MenuState {
    bool shown = true;
    std::string caption;
  };
  struct Box {
    std::string title, text;
    HostBox::Icon icon;
    HostBox::Buttons buttons;
    int answer;
    bool owned = true;
  };

  bool enabled(HostControl control) const override { return state(control).enabled; }
  void set_enabled(HostControl control, bool on) override { controls[control].enabled = on; }
  std::string text(HostControl control) const override;
  void set_text(HostControl control, std::string_view text) override;
  int value(HostControl control) const override;
  void clear_items(HostControl control) override;
  void add_item(HostControl control, std::string_view text, int value) override;
  void set_current(HostControl control, int index) override;
  void set_focus(HostControl control) override { focus = control; }
  void show_menu_item(ListMenuItem item, bool shown) override;
  void set_menu_caption(ListMenuItem item, std::string_view caption) override;
  std::string menu_caption(ListMenuItem item) const override;
  // Answers from box_answers, first to last, then with the default button (OK, or Yes or No
  // as the default says), and records it.
  int message_box(const HostBox& box) override;
  // Answers from input_answers, first to last; cancelled once they have run out.
  std::optional<std::string> input_text(std::string_view prompt, std::string_view title,
                                        std::string_view initial) override;
  std::string clipboard_text() const override { return clipboard; }
  // The item title and the item lines are those of items.
  void load_search_history(std::string_view kind) override { search_kind = kind; }
  std::string& host_text(HostText which) override;
  std::vector<std::string>& row_array(RowArray which) override;
  ItemState& item_state() override { return items; }
  std::vector<std::string>& reader_links() override { return links; }
  // Counted, and left to the test: the favourites commands and the browser need a window.
  void delete_saved_entry() override { ++deleted_entries; }
  void open_in_browser_selected() override { ++browser_opened; }

  void add_to_favourites_selected() override { ++favourites_added; }
  void speak_notice(std::string_view text) override { spoken_notices.emplace_back(text); }

  // The media hand-overs: the queue and controls a test gives, the rest recorded.
  PlayQueue* play_queue() override { return queue; }
  PlayControls* play_controls() override { return player; }
  bool external_player_on() const override { return external_player; }
  void choose_player_program() override { ++player_choices; }
  void set_clipboard_text(std::string_view text) override { clipboard = text; }
  void save_or_download_current_item(int kind) override { save_or_download_kinds.push_back(kind); }
  void download_queue_start_item(std::string_view address) override {
    download_starts.emplace_back(address);
  }
  void download_queue_skip_item() override { ++download_skips; }
  // Answered from picked_files and picked_folders, first to last; cancelled once they have
  // run out.
  std::vector<std::string> pick_files(std::string_view title, std::string_view filter,
                                      std::string_view folder) override;
  std::string pick_folder(std::string_view title, std::string_view folder) override;

  std::map<HostControl, ControlState> controls;
  std::array<MenuState, list_menu_item_count> menu;
  std::vector<Box> boxes;
  std::vector<int> box_answers;
  std::function<void(const Box&)> on_box;  // told of each box as it is answered
  std::optional<HostControl> focus;
  std::array<std::string, host_text_count> texts;
  struct Input {
    std::string prompt, title, initial;
  };
  std::vector<Input> inputs;
  std::vector<std::string> input_answers;
  std::string clipboard;
  ItemState items;
  std::vector<std::string> links;
  int deleted_entries = 0, browser_opened = 0, favourites_added = 0;
  std::vector<std::string> browser_addresses;
  std::vector<std::string> spoken_notices;
  std::array<std::vector<std::string>, row_array_count> arrays;
  std::string search_kind;
  PlayQueue* queue = nullptr;
  PlayControls* player = nullptr;
  bool external_player = false;
  int player_choices = 0, download_skips = 0;
  std::vector<int> save_or_download_kinds;
  std::vector<std::string> download_starts;
  std::vector<std::vector<std::string>> picked_files;
  std::vector<std::string> picked_folders;
  // Each dialog shown: its title, filter (folder pickers: empty) and initial folder.
  std::vector<Input> pickers;

 private:
  const ControlState& state(HostControl control) const;
  size_t files_asked_ = 0, folders_asked_ = 0;

 protected:
  // Recorded in browser_addresses: the browser needs a window.
  void hand_address_to_browser(std::string_view address) override {
    browser_addresses.emplace_back(address);
  }
};

class HeadlessStep : public ChannelStep {
 public:
  HeadlessStep(Start start, ListModel& model) : ChannelStep(std::move(start)), model_(model) {}

  // May come from any thread, as a new step ends the one in flight.
  void end() { ended_ = true; }
  bool ended() const override { return ended_.load(); }
  // Records the event; "标签4" decodes work_text as the window's handler does.
  bool send_feedback_event(int label, int value) override;
  // Runs follow_up, when set, in this step's place.
  bool start_follow_up(int category, int mode) override;

  std::vector<std::pair<int, int>> events;  // label, value
  // Runs after an event is recorded, in the place of the window's handler.
  std::function<void(int label, int value)> on_feedback;
  std::function<bool(int category, int mode)> follow_up;
  int hand_overs = 0;  // changes handed to the "user-interface thread"

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override;

 private:
  ListModel& model_;
  std::atomic<bool> ended_{false};
};
