#pragma once
// The daily services of the main window: the start-up notices and their refresh, the time
// chime, the weather area, the horoscope, the lottery results, the network time
// synchronisation, the festival and history caption and the stock quotes. They reach the
// program only through a DailyHost, which the main window fills in and tests bring their
// own of; message and input boxes go through platform/ui. The outside sites are the
// [hosts] keys weather, horoscope, lottery, worldclock, history and quotes.
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "mainwindow/daily_tasks.h"
#include "platform/ui/dialogs.h"

struct DailyHost {
  // The local date and time now.
  std::function<DateTime()> now;
  // The check mark of a menu item by its caption (the menu bar's items, the first with
  // that caption).
  std::function<bool(std::string_view caption)> checked;
  std::function<void(std::string_view caption, bool on)> set_checked;
  // The speak FeedbackEvent ("标签2"): the text becomes the program-wide speak text and is
  // spoken; on any thread, returning once the handler has run.
  std::function<void(std::string_view text)> speak;
  // The text item action, on the user-interface thread: the title becomes the reader title
  // and mode 1 shows the text in the reader window (links in its link list), 2 speaks it.
  std::function<void(int mode, std::string_view title, std::string_view text,
                     std::vector<std::string> links)>
      present_text;
  // The built-in prelude through the sound-cue player; files under the program folder
  // ("\Sound\Clock\hour\9.mp3") one after the other through the MP3 player; the cue
  // player stopped.
  std::function<void()> play_prelude;
  std::function<void(std::vector<std::string> windows_paths)> play_recorded;
  std::function<void()> stop_cue;
  // Waits while window messages keep being dispatched.
  std::function<void(int ms)> wait;
  // Runs a fetch that a command makes on the user-interface thread: painting and timers
  // go on, input waits.
  std::function<void(const std::function<void()>& fetch)> run_without_input;
  // The periods of the timers "时钟1" (the chime) and "时钟4" (real-time quotes); 0 stops.
  std::function<void(int ms)> set_chime_period;
  std::function<void(int ms)> set_quote_period;
  // Makes the main window visible, brings it to the front, focuses "总分类".
  std::function<void()> show_main_window;
  // The caption of the main window (from any thread).
  std::function<void(std::string_view caption)> set_caption;
  // The list: the step in flight ended; the reference channel run with this entry as the
  // current entry and this ChannelMode on the calling thread, as a step that counts as
  // ended once run is (nullptr: never; then it runs on the user-interface thread).
  std::function<void()> end_list_worker;
  std::function<void(std::string_view entry, int mode, const DailyRun* run)> run_query_channel;
  // The seventh row of the main list: its display name, and a new name, text and entry.
  std::function<std::string()> seventh_row_name;
  std::function<void(std::string_view name, std::string_view entry)> relabel_seventh_row;
  // Sets the computer's clock; false when the values are no date and time or setting the
  // clock was refused.
  std::function<bool(const DateParts& local)> set_clock;
  // A number from 0 to count - 1, uniformly (the history event shown).
  std::function<int(int count)> random_index;

  // What the start-up notices run of the main window's other services.
  // The version check: true when it has started an update (the window is gone).
  std::function<bool()> check_for_update;
  std::function<void()> check_announcements;
  // The audio of the announcement shown last, if any, played by the media player.
  std::function<void()> play_pending_announcement_audio;
  std::function<void()> show_countdown_in_tray;
  // The timed task's notice: a task that was on is armed again, a stored one is offered.
  std::function<void()> timed_task_start_notice;

  // "Tessarin " and the numeric version.
  std::function<std::string()> plain_caption;
};

class MainWindow;

// The daily commands that the hot keys and the other menus of the main window run.
void announce_time(MainWindow& window);
// List 1 or 2 of the stock quotes.
void speak_stock_list(MainWindow& window, int list);
// "天气地区设置(&W)".
void settings_menu_weather_area_selected(MainWindow& window);

class DailyServices {
 public:
  explicit DailyServices(DailyHost host);
  // Ends every task and waits a while for their threads, which use this object.
  ~DailyServices();
  DailyServices(const DailyServices&) = delete;
  DailyServices& operator=(const DailyServices&) = delete;

  // A menu command of the daily services: the menu it is in (the 操作 menu "ops", "tray",
  // "settings"), its caption and its handler.
  struct Command {
    std::string_view menu;
    std::string_view caption;
    void (DailyServices::*handler)();
  };
  static std::span<const Command> menu_commands();

  // Start-up notices. At start on the calling thread; start_notices_thread ends the run in
  // flight and runs them anew on the start-notices worker, as the refresh command ends.
  void run_start_notices();
  void run_start_notices(const DailyRun& run);
  void start_notices_thread();

  // Time chime.
  void settings_menu_chime_hourly_selected();
  void settings_menu_chime_half_hour_selected();
  void settings_menu_chime_twenty_minutes_selected();
  void settings_menu_chime_quarter_selected();
  void settings_menu_chime_ten_minutes_selected();
  void settings_menu_chime_five_minutes_selected();
  void settings_menu_chime_stop_selected();
  void settings_menu_chime_by_voice_selected();
  void settings_menu_chime_prelude_off_selected();
  void chime_timer_tick();
  void chime_full_hour();
  void announce_time();
  void hot_key_announce_time() { announce_time(); }

  // Weather area and daily weather.
  void settings_menu_weather_area_selected();
  void settings_menu_daily_weather_selected();
  void tray_menu_default_weather_selected();
  void ops_menu_default_weather_selected() { tray_menu_default_weather_selected(); }

  // Horoscope (the on-demand one on the daily worker).
  void settings_menu_horoscope_sign_selected();
  void settings_menu_daily_horoscope_selected();
  void tray_menu_daily_horoscope_selected();
  void ops_menu_daily_horoscope_selected() { tray_menu_daily_horoscope_selected(); }
  // Mode 1 reader, 2 speech, 6 the start-up box.
  void show_daily_horoscope(int mode, const DailyRun& run);

  // Lottery results.
  void settings_menu_daily_lottery_selected();
  void tray_menu_lottery_selected();
  void ops_menu_lottery_selected() { tray_menu_lottery_selected(); }
  void show_lottery_results(int mode, const DailyRun& run);

  // Network time synchronisation: mode 1 on demand (on a thread of its own), 3 at start.
  void settings_menu_weekly_time_sync_selected();
  void tray_menu_time_sync_selected();
  void ops_menu_time_sync_selected() { tray_menu_time_sync_selected(); }
  bool sync_time_from_network(int mode, const DailyRun& run);

  // Festival and history caption.
  void settings_menu_title_caption_selected();
  void title_history_thread();
  void show_festival_or_history_in_title(const DailyRun& run);

  // Stock quotes: type 1 timed, 2 on demand.
  void speak_stock_quotes(int type, std::string_view codes);
  void speak_stock_list1();
  void speak_stock_list2();
  void stock_timer_tick();

  // The start-up notices' weather, horoscope and lottery results.
  void show_start_weather(const DailyRun& run);
  void show_start_horoscope(const DailyRun& run);
  void show_start_lottery(const DailyRun& run);

  // Ends the task of the daily worker (site selection, shut-down).
  void end_daily_worker() { tasks_.end(DailyTasks::daily_worker); }
  DailyTasks& tasks() { return tasks_; }

 private:
  void select_chime(int index);
  void toggle_and_store(std::string_view caption, std::string_view section, std::string_view key);
  // A daily notice's switch: it stays off, and the set-up runs, while what it shows is not
  // set up yet.
  void toggle_daily_notice(std::string_view item, std::string_view key, bool set_up,
                           std::string_view not_set_up, void (DailyServices::*set_up_dialog)());
  void speak_stock_list(std::string_view codes_key, std::string_view setting_entry);
  // Runs work on the user-interface thread unless the run has been ended there.
  bool on_ui_unless_ended(const DailyRun& run, const std::function<void()>& work);
  // A box of a run: none once the run has been ended (then the answer is 0).
  int notice_box(const DailyRun& run, std::string text, std::string_view title,
                 platform::ui::Icon icon,
                 platform::ui::Buttons buttons = platform::ui::Buttons::ok);

  DailyHost host_;
  DailyTasks tasks_;
  // The clock's reading at the chime's tick before, on the user-interface thread; none
  // before the first tick since the chime was set.
  std::optional<DateTime> last_chime_tick_;
  // The quote text spoken last; only speak_stock_quotes uses it, on the user-interface
  // thread or a channel's worker.
  std::mutex quotes_lock_;
  std::string last_quotes_;
  // A run that is never ended: the commands of the user-interface thread.
  DailyRun ui_run_;
};
