/*
 * Decides what opening a row, Back and Home do, and on which thread the category's channel routine
 * then runs: the list worker, the user-interface thread or a detached thread. Each start takes a
 * snapshot of the model, so the current entry, page text and page number have to be set
 * beforehand. Opening ends the running worker, gets a plan for the entry and follows it; Back
 * loads a history element into the model and runs the channel in back mode. Detached steps change
 * a model of their own instead of the main one.
 */
#include "mainwindow/list_commands.h"

#include <thread>

#include "channels/table/channel_table.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "mainwindow/opening.h"
#include "output/play_controls.h"

// The worker's callbacks hold this, so the object must stay at its address while the worker lives.
// worker_ is declared after the model, window and page number they read, and is therefore
// destroyed before them.
ListCommands::ListCommands(ListModel& model, ListWindow& window, UiThread ui)
    : model_(model),
      window_(window),
      ui_(ui),
      worker_(
          ui, model,
          [this](int label, int value, ChannelStep& step) { window_.feedback(label, value, step); },
          [this](int mode) { return snapshot(mode); }) {}

// Reads the view and the window, so it belongs on the user-interface thread.
ChannelStep::Start ListCommands::snapshot(int mode) const {
  return {mode,         model_.current_entry,         model_.current_display_name, model_.page_text,
          page_number_, model_.view().selected_row(), window_.channel_host()};
}

void ListCommands::start_list_worker(int category, int mode) {
  // A category without a channel gives an empty routine, and the call then does nothing.
  ChannelRoutine routine = channel_for_category(category);
  if (routine) worker_.start(std::move(routine), snapshot(mode));
}

void ListCommands::run_channel_on_ui(int category, int mode) {
  ChannelRoutine routine = channel_for_category(category);
  if (!routine) return;
  DirectStep step(
      snapshot(mode), ui_, model_,
      [this](int label, int value, ChannelStep& s) { window_.feedback(label, value, s); },
      [this](int follow_category, int follow_mode) {
        start_list_worker(follow_category, follow_mode);
        return true;
      });
  // The flush is part of the same run, so that changes the step still holds are applied before the
  // function returns.
  auto run = [&] {
    routine(step);
    step.flush();
  };
  // run_without_input may be unset; the routine then runs directly.
  if (ui_.run_without_input)
    ui_.run_without_input(run);
  else
    run();
}

namespace {

// A list of no rows, behind the model of a step that must not change the main list.
class DetachedListView : public ListView {
 public:
  // Reports an empty list without a selection and ignores every change, so a ListModel can work on
  // it without a window.
  int row_count() const override { return 0; }
  int selected_row() const override { return -1; }
  void select_row(int) override {}
  void delete_all_rows() override {}
  void delete_all_columns() override {}
  void insert_column(std::string_view, int) override {}
  int column_count() const override { return 0; }
  void set_header_visible(bool) override {}
  void set_hot_tracking(bool) override {}
  int append_row(std::string_view) override { return -1; }
  void set_cell(int, int, std::string_view) override {}
  void insert_row(int, std::string_view) override {}
  void delete_row(int) override {}
  bool has_focus() const override { return false; }
};

// A step on a thread of its own (the save queue's items): its changes run on the
// user-interface thread, where they may set the item texts, but against a model of its own,
// so that the main list is left as it is; it starts no follow-up; its feedback events reach
// the window until it is ended.
class OwnThreadStep : public ChannelStep {
 public:
  OwnThreadStep(Start start, UiThread ui, ListWorker::FeedbackHandler feedback,
                std::shared_ptr<std::atomic<bool>> ended)
      : ChannelStep(start),
        ui_(std::move(ui)),
        feedback_(std::move(feedback)),
        ended_(std::move(ended)) {
    model_.current_entry = start.entry;
    model_.current_display_name = start.display_name;
    model_.page_text = start.page_text;
  }
  bool ended() const override { return *ended_; }
  bool send_feedback_event(int label, int value) override {
    bool sent = false;
    // The lambda writes to a local by reference, so this relies on call returning only after it
    // has run. ended() is tested inside, on the user-interface thread, because the step may be
    // ended while the call is waiting.
    ui_.call([&] {
      if (ended()) return;
      feedback_(label, value, *this);
      sent = true;
    });
    return sent;
  }
  bool start_follow_up(int, int) override { return false; }

 protected:
  // The change gets this step's own model, and false tells the caller that it was dropped because
  // the step had ended.
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    bool ran = false;
    ui_.call([&] {
      if (ended()) return;
      change(model_);
      ran = true;
    });
    return ran;
  }

 private:
  // Must stay before model_, whose initializer binds to it.
  DetachedListView view_;
  ListModel model_{view_};  // used on the user-interface thread only
  UiThread ui_;
  ListWorker::FeedbackHandler feedback_;
  std::shared_ptr<std::atomic<bool>> ended_;
};

}  // namespace

void ListCommands::start_own_thread(int category, int mode, const std::string& entry) {
  ChannelRoutine routine = channel_for_category(category);
  if (!routine) return;
  ChannelStep::Start start = snapshot(mode);
  // The snapshot holds the entry of the main list's current row; a queued item brings its own.
  start.entry = entry;
  auto step = std::make_shared<OwnThreadStep>(
      std::move(start), ui_,
      [this](int label, int value, ChannelStep& s) { window_.feedback(label, value, s); },
      own_threads_ended_);
  // The thread shares ownership of the step, which so lives until the routine returns. The
  // feedback handler holds this, so end_own_threads has to come before the object goes away.
  std::thread([routine = std::move(routine), step] { routine(*step); }).detach();
}

void ListCommands::end_own_threads() {
  *own_threads_ended_ = true;
  // Running steps keep the old flag, which stays true; steps started later get a new one. Setting
  // the old flag back to false would revive the ended steps.
  own_threads_ended_ = std::make_shared<std::atomic<bool>>();
}

void ListCommands::send_feedback_event(int label, int value) {
  ui_.call([&] {
    // The step only serves as the handler's argument, with mode 0 and no feedback or follow-up
    // functions of its own. The snapshot is taken inside the call because it reads the window.
    DirectStep step(snapshot(0), ui_, model_, {}, {});
    window_.feedback(label, value, step);
  });
}

bool ListCommands::ask_page_number() {
  std::optional<std::string> typed = window_.input_number("页数", "页数跳转", "1");
  // A cancel keeps the page number typed earlier.
  if (!typed) return false;
  page_number_ = page_number_from_input(*typed);
  return true;
}

// Without a player the item is not started: the user gets a warning and the player choice, and has
// to open the row again afterwards.
void ListCommands::player_check(int category) {
  if (external_player_set()) {
    start_list_worker(category, channel_mode::back);
    return;
  }
  window_.warning(category == category::audio_book
                      ? "您设置了默认使用外部播放器播放项目，请先设置要使用的播放器。"
                      : "请先设置要使用的播放器。",
                  notice_title);
  window_.choose_player_program();
}

void ListCommands::list_menu_open_selected() {
  const std::string entry = model_.current_entry;
  // Checked before the worker is ended, so a missing user name leaves a running step alone.
  if (entry_needs_user_name(entry) && window_.user_name_text().empty()) {
    window_.warning("请先输入用户名", notice_title);
    window_.focus(ListWindow::Focus::user_name);
    return;
  }
  window_.play_cue("\\sound\\click.wav");
  end_list_worker();

  const int category = window_.category();
  const OpenPlan plan =
      plan_open(category, entry, window_.voice_output_on(), window_.external_player_on());
  // Has to come before the start, since the snapshot carries the page number. A cancel here leaves
  // the worker already ended.
  if (plan.page_input && !ask_page_number()) return;
  switch (plan.run) {
    case OpenPlan::Run::nothing:
      break;
    case OpenPlan::Run::ui:
      run_channel_on_ui(category, plan.mode);
      break;
    case OpenPlan::Run::worker:
      start_list_worker(category, plan.mode);
      break;
    case OpenPlan::Run::player_check:
      player_check(category);
      break;
    case OpenPlan::Run::news_video:
      window_.show_video_window(model_.current_display_name + " - Tessarin", entry_url(entry));
      break;
  }
}

void ListCommands::list_menu_back_selected() {
  end_list_worker();
  // The position of the previous list, counted from 1: depth 3 goes back to element 2, while depth
  // 1 gives 0, so there is nothing to go back to and the focus moves to the site combo.
  const int i = model_.history.depth() - 1;
  if (i < 1) {
    window_.focus(ListWindow::Focus::site_combo);
    return;
  }
  window_.play_cue("\\sound\\click.wav");
  // A reference into the history, so its texts are copied into the model before the channel runs
  // and can alter the history.
  const NavigationHistory::Element& element = model_.history.at(i);
  model_.current_entry = element.entry;
  model_.page_text = element.page_text;
  model_.current_display_name = element.display_name;
  run_channel_on_ui(window_.category(), channel_mode::back);
  ListView& view = model_.view();
  // Only steps in when the channel left rows but no selection.
  if (view.selected_row() < 0 && view.row_count() > 0) view.select_row(0);
}

void ListCommands::list_menu_home_selected() {
  // Read before select_site, which empties the history. With fewer than two elements the first row
  // is used.
  const int row = model_.history.depth() >= 2 ? model_.history.at(2).selection : 0;
  window_.select_site();
  if (!window_.main_list_enabled()) {
    window_.focus(ListWindow::Focus::user_name);
    return;
  }
  ListView& view = model_.view();
  // The fresh list may be shorter than the old one; a row beyond its end is not selected.
  if (row < view.row_count()) view.select_row(row);
}
