#pragma once
// Opening a row, Back and Home, and every start of a channel step: the list worker's slot,
// the steps on the user-interface thread, the page number and the FeedbackEvent hand-over.
// It reaches the window only through ListWindow, which the main window implements.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/channel_step.h"
#include "mainwindow/list_worker.h"

class ChannelHost;
class ListModel;

// What opening, Back and Home need of the main window. Called on the user-interface thread.
class ListWindow {
 public:
  enum class Focus { main_list, user_name, site_combo };

  virtual ~ListWindow() = default;
  // The item value of the selected item of "总分类"; -1 when none is selected.
  virtual int category() const = 0;
  // "默认使用音库输出正文(&B)" and "默认调用外部播放器播放项目(&M)" carry their check marks.
  virtual bool voice_output_on() const = 0;
  virtual bool external_player_on() const = 0;
  virtual std::string user_name_text() const = 0;
  virtual bool main_list_enabled() const = 0;
  virtual void focus(Focus target) = 0;
  // An asynchronous cue such as "\sound\click.wav".
  virtual void play_cue(std::string_view windows_path) = 0;
  // A warning box with an OK button, owned by the main window.
  virtual void warning(std::string_view text, std::string_view title) = 0;
  // A modal input box for a whole number; nothing when cancelled.
  virtual std::optional<std::string> input_number(std::string_view prompt, std::string_view title,
                                                  std::string_view initial) = 0;
  // The video window, loaded without being modal, navigating to url.
  virtual void show_video_window(std::string_view caption, std::string_view url) = 0;
  // settings_menu_player_program_selected: lets the user pick the player program.
  virtual void choose_player_program() = 0;
  // subsite_combo_item_selected: ends the workers, empties the history and runs the site's
  // first step on the user-interface thread.
  virtual void select_site() = 0;
  // Runs the handler of a label's FeedbackEvent.
  virtual void feedback(int label, int value, ChannelStep& step) = 0;
  // The main window as channel steps are given it; null without one.
  virtual ChannelHost* channel_host() { return nullptr; }
};

class ListCommands {
 public:
  ListCommands(ListModel& model, ListWindow& window, UiThread ui);

  // Enter on a row, a double click, the first item of the list menu.
  void list_menu_open_selected();
  // Backspace: the previous list again from the history, without any network access.
  void list_menu_back_selected();
  // Shift+Backspace: the site's first list afresh, with the row it was left from.
  void list_menu_home_selected();

  void end_list_worker() { worker_.end(); }
  // Starts the category's channel on the list worker with copies of the state as it is now.
  void start_list_worker(int category, int mode);
  // Calls the category's channel on the user-interface thread and returns when it returns.
  void run_channel_on_ui(int category, int mode);
  // Runs the category's channel for this entry on a thread of its own, outside the list
  // worker's slot (the save queue's items): the step changes no list, and its handle is not
  // kept. end_own_threads marks every such step ended.
  void start_own_thread(int category, int mode, const std::string& entry);
  void end_own_threads();
  // A FeedbackEvent sent outside a step (the chime, the stock quotes): runs the handler on
  // the user-interface thread and returns when it has returned.
  void send_feedback_event(int label, int value);

  ListWorker& worker() { return worker_; }
  // The page typed for the last page-jump row.
  const std::string& page_number() const { return page_number_; }

 private:
  ChannelStep::Start snapshot(int mode) const;
  bool ask_page_number();
  void player_check(int category);

  ListModel& model_;
  ListWindow& window_;
  UiThread ui_;
  std::string page_number_;
  ListWorker worker_;
  std::shared_ptr<std::atomic<bool>> own_threads_ended_ = std::make_shared<std::atomic<bool>>();
};
