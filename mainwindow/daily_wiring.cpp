// How the main window carries the daily services: their host, their menu items and timers,
// and the refresh command.
#include <chrono>
#include <random>

#include "channels/frame/text_item_action.h"
#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "core/settings.h"
#include "mainwindow/announcements.h"
#include "mainwindow/chime.h"
#include "mainwindow/countdown.h"
#include "mainwindow/daily_services.h"
#include "mainwindow/hot_keys.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timed_task.h"
#include "mainwindow/version_check.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/system/clock.h"
#include "platform/system/sound.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

// The menu items the daily services name by caption, and where they are.
struct DailyItem {
  std::string_view menu;  // "ops" (the 操作 menu), "tray" or "settings"
  std::string_view caption;
  MenuId id;
};
// The captions are the keys by which the daily services reach the menus, so they must match the
// services' own strings exactly, accelerator letter included. A caption may stand in more than one
// menu with a different id in each.
constexpr DailyItem daily_items[] = {
    {"ops", "查看默认地区天气(&W)", MenuId::ops_weather},
    {"ops", "今日星座运势(&E)", MenuId::ops_horoscope},
    {"ops", "最新彩票开奖结果(&N)", MenuId::ops_lottery},
    {"ops", "网络对时(&T)", MenuId::ops_time_sync},
    {"tray", "查看默认地区天气(&W)", MenuId::tray_weather},
    {"tray", "今日星座运势(&E)", MenuId::tray_horoscope},
    {"tray", "最新彩票开奖结果(&N)", MenuId::tray_lottery},
    {"tray", "网络对时(&T)", MenuId::tray_time_sync},
    {"settings", "天气地区设置(&W)", MenuId::weather_area},
    {"settings", "每天首次启动程序显示默认地区天气(&R)", MenuId::daily_weather},
    {"settings", "星座设置(&X)", MenuId::horoscope_sign},
    {"settings", "每天首次启动程序显示星座运势(&N)", MenuId::daily_horoscope},
    {"settings", "整点报时(&W)", MenuId::chime_hourly},
    {"settings", "半点报时(&H)", MenuId::chime_half},
    {"settings", "二十分钟报时(&T)", MenuId::chime_twenty},
    {"settings", "刻钟报时(&Q)", MenuId::chime_quarter},
    {"settings", "十分钟报时(&R)", MenuId::chime_ten},
    {"settings", "五分钟报时(&F)", MenuId::chime_five},
    {"settings", "停止报时(&S)", MenuId::chime_off},
    {"settings", "关闭报时前奏声音(&C)", MenuId::chime_no_prelude},
    {"settings", "使用音库报时(&V)", MenuId::chime_voice},
    {"settings", "每天首次启动程序显示彩票开奖结果(&L)", MenuId::daily_lottery},
    {"settings", "每周一首次启动程序自动网络对时(&J)", MenuId::weekly_time_sync},
    {"settings", "标题栏显示历史上的今天/节日(&H)", MenuId::title_caption},
    {"settings", "默认使用音库输出正文(&B)", MenuId::voice_output},
    {"settings", "开启定时任务(&H)", MenuId::timed_task_on},
};

// The item of a caption in a menu; the check marks are all in the settings menu.
MenuId daily_item(std::string_view caption, std::string_view menu = "settings") {
  // Both caption and menu must match. "网络对时(&T)" gives ops_time_sync for "ops" and tray_time_sync
  // for "tray", but with the default "settings" it finds no row and gives MenuId::none.
  for (const DailyItem& item : daily_items)
    if (item.caption == caption && item.menu == menu) return item.id;
  return MenuId::none;
}

// The reference channel run by a notice on the notice's own thread, or an item action of a
// daily task: ended with the run, after which it changes nothing and its feedback events
// are dropped.
class NoticeStep : public ChannelStep {
 public:
  // Keeps references to the run and the window, so both must outlive the step.
  NoticeStep(Start start, const DailyRun& run, MainWindow& window)
      : ChannelStep(std::move(start)), run_(run), window_(window) {}

  bool ended() const override { return run_.ended(); }
  // The flush comes first, and the event is sent only if it succeeds, so the handler does not run
  // ahead of the step's pending list changes. False tells the routine that the event was dropped.
  bool send_feedback_event(int label, int value) override {
    return flush() && on_ui([&] { window_.feedback(label, value, *this); });
  }
  bool start_follow_up(int category, int mode) override {
    return flush() && on_ui([&] { window_.commands().start_list_worker(category, mode); });
  }

 protected:
  // The list is changed on the user-interface thread only, and not at all once the run has ended.
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    return on_ui([&] { change(window_.globals().list); });
  }

 private:
  // Runs work on the user-interface thread and tells whether it ran. The result is read after
  // call_on_ui returns, so the calling thread waits for the work.
  bool on_ui(const std::function<void()>& work) {
    bool ran = false;
    ui::call_on_ui([&] {
      // Tested on the user-interface thread itself, right before the work: a run ended from that
      // thread while this call was waiting its turn changes nothing any more.
      if (ended()) return;
      work();
      ran = true;
    });
    return ran;
  }

  const DailyRun& run_;
  MainWindow& window_;
};

}  // namespace

// Fills the host with callbacks into this window. They capture the window's pointer, so the window
// must outlive the DailyServices made here.
std::unique_ptr<DailyServices> MainWindow::make_daily_services() {
  DailyHost host;
  host.now = [] { return now_datetime(); };
  host.checked = [this](std::string_view caption) {
    return menu_item(daily_item(caption)).checked();
  };
  host.set_checked = [this](std::string_view caption, bool on) {
    menu_item(daily_item(caption)).set_checked(on);
  };
  host.speak = [this](std::string_view text) {
    // The speak event carries no text of its own, so the text must be in place before the event is
    // sent. The lambda can use the caller's view because call_on_ui returns only after it has run.
    ui::call_on_ui([&] { g_.speech.speech_text = text; });
    commands_->send_feedback_event(feedback_label::speak, 0);
  };
  host.present_text = [this](int mode, std::string_view title, std::string_view text,
                             std::vector<std::string> links) {
    // Title and links are set before the action runs, so that the reader window opened by mode 1
    // finds those of this text and not of the one before.
    g_.reader.reader_title = title;
    g_.reader.reader_links = std::move(links);
    // The step needs a run to refer to. This one is const and nothing ends it, so an action
    // started from here is carried through.
    static const DailyRun never_ended;
    NoticeStep step({mode, g_.list.current_entry, g_.list.current_display_name, g_.list.page_text,
                     commands_->page_number(), g_.list.view().selected_row(), this},
                    never_ended, *this);
    text_item_action(step, mode, text);
  };
  host.play_prelude = [this] { cues_->play_bytes(chime_prelude_wav()); };
  host.play_recorded = [this](std::vector<std::string> windows_paths) {
    // The paths arrive relative to the program folder; each is made a full path and then converted
    // to GBK, in place in the callback's own copy of the list.
    for (std::string& path : windows_paths) path = path_to_gbk(program_path(path));
    recorded_->play_sequence(windows_paths);
  };
  host.stop_cue = [this] { cues_->stop(); };
  host.wait = [](int ms) { ui::wait_ms(ms); };
  host.run_without_input = [](const std::function<void()>& fetch) { ui::run_without_input(fetch); };
  host.set_chime_period = [this](int ms) { timer(1).set_period(ms); };
  host.set_quote_period = [this](int ms) { timer(4).set_period(ms); };
  host.show_main_window = [this] {
    window_.show();
    window_.bring_to_front();
    总分类.set_focus();
  };
  host.set_caption = [this](std::string_view caption) { window_.set_caption(caption); };
  host.end_list_worker = [this] { commands_->end_list_worker(); };
  host.run_query_channel = [this](std::string_view entry, int mode, const DailyRun* run) {
    // The entry is set before either branch, since the channel takes the current entry as its
    // input: directly on the user-interface thread, or through the start values copied below.
    ui::call_on_ui([&] { g_.list.current_entry = entry; });
    if (run == nullptr) {
      commands_->run_channel_on_ui(category::query, mode);
      return;
    }
    ChannelRoutine routine = channel_for_category(category::query);
    if (!routine) return;
    ChannelStep::Start start;
    // The start values are copied in one go on the user-interface thread, which owns the list. The
    // routine then works from this copy on the notice's thread.
    ui::call_on_ui([&] {
      start = {mode,
               g_.list.current_entry,
               g_.list.current_display_name,
               g_.list.page_text,
               commands_->page_number(),
               g_.list.view().selected_row(),
               this};
    });
    NoticeStep step(std::move(start), *run, *this);
    routine(step);
    // Hands over what the routine left pending at its end; if the run has ended meanwhile, the
    // list stays as it is.
    step.flush();
  };
  host.seventh_row_name = [this] {
    const auto& names = g_.list.row_names();
    // Index 6 is the seventh row, so the list needs at least 7 names; a shorter one gives an empty
    // string.
    return names.size() > 6 ? names[6] : std::string();
  };
  host.relabel_seventh_row = [this](std::string_view name, std::string_view entry) {
    // The row is replaced by removing and inserting it, which can disturb the selection. The
    // selected index is therefore kept and set again, unless nothing was selected (a negative
    // index).
    const int selected = 超级列表框1.selected();
    g_.list.remove_list_row(6);
    g_.list.insert_list_row(6, name, entry, name);
    if (selected >= 0) 超级列表框1.set_selected(selected);
  };
  host.set_clock = [](const DateParts& p) {
    return platform::system::set_local_time(p.year, p.month, p.day, p.hour, p.minute, p.second);
  };
  host.random_index = [](int count) {
    std::mt19937 generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Both limits are inclusive: a count of 5 gives 0 to 4. The count must be at least 1, as an
    // upper limit of -1 is not a valid range.
    return std::uniform_int_distribution<int>(0, count - 1)(generator);
  };
  host.check_for_update = [this] { return check_for_update(*this, 1); };
  host.check_announcements = [this] { check_announcements(*this, 1); };
  host.play_pending_announcement_audio = [this] { play_pending_announcement_audio(*this); };
  host.show_countdown_in_tray = [this] { show_countdown_in_tray(*this); };
  host.timed_task_start_notice = [this] { timed_task_start_notice(*this); };
  host.plain_caption = [this] { return "Tessarin " + g_.numeric_version; };
  return std::make_unique<DailyServices>(std::move(host));
}

void announce_time(MainWindow& window) {
  window.daily().announce_time();
}

// List 2 is chosen only by the number 2; every other number speaks list 1.
void speak_stock_list(MainWindow& window, int list) {
  if (list == 2)
    window.daily().speak_stock_list2();
  else
    window.daily().speak_stock_list1();
}

void settings_menu_weather_area_selected(MainWindow& window) {
  window.daily().settings_menu_weather_area_selected();
}

// Connects the menu items and the two timers to the daily services. The callbacks test daily_ when
// they fire, not here, so they do nothing while there is no DailyServices object.
void MainWindow::connect_daily_services() {
  for (const DailyServices::Command& command : DailyServices::menu_commands()) {
    // A command is found by caption and menu together, so each new one in menu_commands also needs
    // its row in daily_items. The handler is copied into the callback and does not depend on the
    // loop variable.
    menu_item(daily_item(command.caption, command.menu))
        .on_selected([this, handler = command.handler] {
          if (daily_) (daily_.get()->*handler)();
        });
  }
  menu_item(MenuId::ops_refresh).on_selected([this] { ops_menu_refresh_selected(); });
  timer(1).on_timeout([this] {
    if (daily_) daily_->chime_timer_tick();
  });
  timer(4).on_timeout([this] {
    if (daily_) daily_->stock_timer_tick();
  });
}

// Refreshes the window in a fixed order: playback and speech are stopped and their queues emptied,
// then the hot keys and the category are set up again, and last the start notices run anew, so
// that old output does not mix with theirs.
void MainWindow::ops_menu_refresh_selected() {
  g_.vlc_player.stop();
  g_.media_player.url("", true);
  // The end of the text being read must not move the reading queue on.
  quenvox::qvttsSetNotify(tts_notify_callback, 2, 0);
  quenvox::qvttsStop();
  g_.reading_queue.lines.clear();
  g_.reading_queue.current_index = 0;
  g_.play_queue.lines.clear();
  g_.play_queue.current_index = 0;
  // The stored setting decides, and the check mark is made to follow it. register_hot_keys drops
  // the earlier registrations itself, so a refresh does not register a key twice.
  const bool keys_off = read_config_value("settings", "unkey") == "1";
  menu_item(MenuId::keys_off).set_checked(keys_off);
  if (!keys_off) register_hot_keys(*this);
  总分类.set_focus();
  category_combo_item_selected();
  daily_->start_notices_thread();
}

// What the weather and stock sites of the reference channel drive of the daily services.
int MainWindow::quote_timer_period() const {
  // timers_ counts from 0 and timer() from 1, so index 3 is the timer that set_quote_timer_period
  // reaches as timer(4).
  int period = 0;
  ui::call_on_ui([&] { period = timers_[3]->period(); });
  return period;
}

void MainWindow::set_quote_timer_period(int ms) {
  ui::call_on_ui([&] { timer(4).set_period(ms); });
}

// The leading :: below is needed: inside the class the plain name would find this member, not the
// free function that takes the window.
void MainWindow::speak_stock_list(int list) {
  // The quotes are fetched without input, as from the hot keys; a list still empty runs its
  // set-up here.
  ui::call_on_ui([&] { ::speak_stock_list(*this, list); });
}

void MainWindow::voice_library_settings() {
  ui::call_on_ui([&] { speech().settings_menu_voice_library_selected(); });
}

// Callable from a channel's worker: the check mark is read on the user-interface thread and the
// answer is ready when call_on_ui returns.
bool MainWindow::daily_weather_checked() const {
  bool on = false;
  ui::call_on_ui([&] { on = menu_item(MenuId::daily_weather).checked(); });
  return on;
}

// Goes through the same handler as the menu item, so the switch behaves alike from the channel and
// from the menu.
void MainWindow::settings_menu_daily_weather_selected() {
  ui::call_on_ui([&] { daily().settings_menu_daily_weather_selected(); });
}
