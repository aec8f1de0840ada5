#include "mainwindow/daily_services.h"

#include "core/settings.h"
#include "mainwindow/daily_rules.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view notice_title = "Tessarin提醒您：";

}  // namespace

DailyServices::DailyServices(DailyHost host) : host_(std::move(host)) {}

DailyServices::~DailyServices() {
  tasks_.end_all();
  // Ended tasks give up at their next check and abort their fetches, so this is short.
  tasks_.wait_idle(30000);
}

std::span<const DailyServices::Command> DailyServices::menu_commands() {
  using S = DailyServices;
  static constexpr Command commands[] = {
      {"ops", "查看默认地区天气(&W)", &S::ops_menu_default_weather_selected},
      {"ops", "今日星座运势(&E)", &S::ops_menu_daily_horoscope_selected},
      {"ops", "最新彩票开奖结果(&N)", &S::ops_menu_lottery_selected},
      {"ops", "网络对时(&T)", &S::ops_menu_time_sync_selected},
      {"tray", "查看默认地区天气(&W)", &S::tray_menu_default_weather_selected},
      {"tray", "今日星座运势(&E)", &S::tray_menu_daily_horoscope_selected},
      {"tray", "最新彩票开奖结果(&N)", &S::tray_menu_lottery_selected},
      {"tray", "网络对时(&T)", &S::tray_menu_time_sync_selected},
      {"settings", "天气地区设置(&W)", &S::settings_menu_weather_area_selected},
      {"settings", "每天首次启动程序显示默认地区天气(&R)",
       &S::settings_menu_daily_weather_selected},
      {"settings", "星座设置(&X)", &S::settings_menu_horoscope_sign_selected},
      {"settings", "每天首次启动程序显示星座运势(&N)", &S::settings_menu_daily_horoscope_selected},
      {"settings", "整点报时(&W)", &S::settings_menu_chime_hourly_selected},
      {"settings", "半点报时(&H)", &S::settings_menu_chime_half_hour_selected},
      {"settings", "二十分钟报时(&T)", &S::settings_menu_chime_twenty_minutes_selected},
      {"settings", "刻钟报时(&Q)", &S::settings_menu_chime_quarter_selected},
      {"settings", "十分钟报时(&R)", &S::settings_menu_chime_ten_minutes_selected},
      {"settings", "五分钟报时(&F)", &S::settings_menu_chime_five_minutes_selected},
      {"settings", "停止报时(&S)", &S::settings_menu_chime_stop_selected},
      {"settings", "关闭报时前奏声音(&C)", &S::settings_menu_chime_prelude_off_selected},
      {"settings", "使用音库报时(&V)", &S::settings_menu_chime_by_voice_selected},
      {"settings", "每天首次启动程序显示彩票开奖结果(&L)",
       &S::settings_menu_daily_lottery_selected},
      {"settings", "每周一首次启动程序自动网络对时(&J)",
       &S::settings_menu_weekly_time_sync_selected},
      {"settings", "标题栏显示历史上的今天/节日(&H)", &S::settings_menu_title_caption_selected},
  };
  return commands;
}

bool DailyServices::on_ui_unless_ended(const DailyRun& run, const std::function<void()>& work) {
  bool ran = false;
  // Runs are ended on the user-interface thread, so the check there cannot be overtaken.
  ui::call_on_ui([&] {
    if (run.ended()) return;
    work();
    ran = true;
  });
  return ran;
}

int DailyServices::notice_box(const DailyRun& run, std::string text, std::string_view title,
                              ui::Icon icon, ui::Buttons buttons) {
  ui::MessageBox box;
  box.text = std::move(text);
  box.title = title;
  box.icon = icon;
  box.buttons = buttons;
  int answer = 0;
  on_ui_unless_ended(run, [&] { answer = ui::message_box(box); });
  return answer;
}

void DailyServices::toggle_and_store(std::string_view caption, std::string_view section,
                                     std::string_view key) {
  const bool on = !host_.checked(caption);
  host_.set_checked(caption, on);
  write_config_value(section, key, on ? "1" : "0");
}

// ---------------------------------------------------------------- start-up notices

void DailyServices::run_start_notices() {
  run_start_notices(ui_run_);
}

void DailyServices::start_notices_thread() {
  tasks_.start([this](const DailyRun& run) { run_start_notices(run); },
               DailyTasks::start_notices_worker);
}

namespace {

// The daily notices of the start, in their order: each shows at most once a day (the
// day it last did is the enciphered [others] key) and only while switched on.
struct DailyNotice {
  std::string_view item;        // the settings menu's check item
  std::string_view switch_key;  // on when "1", or, with on_unless_zero, unless "0"
  bool on_unless_zero;
  std::string_view needs_key;  // what must be set up first (empty: nothing), and the
  std::string_view prompt;     // prompt when it is not, with its two answers
  void (DailyServices::*set_up)();
  void (DailyServices::*toggle)();
  std::string_view day_key;
  void (DailyServices::*show)(const DailyRun& run);
};
using S = DailyServices;
constexpr DailyNotice daily_notices[] = {
    {"每天首次启动程序显示默认地区天气(&R)", "openweather", true, "city",
     "当前您的“每天首次启动程序显示默认地区天气”的功能处于开启状态，但您还未设置需要查看天气的地"
     "区。\r\n点击“确定”立即设置，点击“取消”关闭该功能。",
     &S::settings_menu_weather_area_selected, &S::settings_menu_daily_weather_selected, "WID",
     &S::show_start_weather},
    {"每天首次启动程序显示星座运势(&N)", "openconstellation", false, "constellation",
     "当前您的“每天首次启动程序显示星座运势”的功能处于开启状态，但您还未设置您的星座。\r\n点击"
     "“确定”立即设置，点击“取消”关闭该功能。",
     &S::settings_menu_horoscope_sign_selected, &S::settings_menu_daily_horoscope_selected, "CID",
     &S::show_start_horoscope},
    {"每天首次启动程序显示彩票开奖结果(&L)",
     "openlottery",
     false,
     {},
     {},
     nullptr,
     nullptr,
     "LID",
     &S::show_start_lottery},
};

}  // namespace

void DailyServices::show_start_weather(const DailyRun& run) {
  // The reference channel shows the weather and stores today's date.
  host_.run_query_channel(config_cipher_value(1, "settings", "city"), 6, &run);
}
void DailyServices::show_start_horoscope(const DailyRun& run) {
  show_daily_horoscope(6, run);
}
void DailyServices::show_start_lottery(const DailyRun& run) {
  show_lottery_results(6, run);
}

void DailyServices::run_start_notices(const DailyRun& run) {
  // 1, 2. An update that has started has destroyed the window; nothing else runs then.
  if (host_.check_for_update && host_.check_for_update()) return;
  if (run.ended()) return;
  if (host_.check_announcements) host_.check_announcements();
  if (run.ended()) return;

  // 3. One reading of the clock for every date test.
  const DateTime now = host_.now();
  const std::string today = date_only_text(now);

  // 4 to 6. The daily weather, horoscope and lottery results.
  for (const DailyNotice& notice : daily_notices) {
    const std::string on = read_config_value("settings", notice.switch_key);
    if (notice.on_unless_zero ? on == "0" : on != "1") {
      host_.set_checked(notice.item, false);
      continue;
    }
    host_.set_checked(notice.item, true);
    if (!notice.needs_key.empty() && read_config_value("settings", notice.needs_key).empty()) {
      // OK sets it up now; Cancel switches the notice off, so that it asks no more.
      const int answer = notice_box(run, std::string(notice.prompt), notice_title,
                                    ui::Icon::warning, ui::Buttons::ok_cancel);
      if (answer == ui::answer_ok) (this->*notice.set_up)();
      if (answer == ui::answer_cancel) (this->*notice.toggle)();
    } else if (config_cipher_value(1, "others", notice.day_key) != today) {
      (this->*notice.show)(run);
    }
    if (run.ended()) return;
  }

  // 7. The audio of the announcement shown last, played again.
  if (host_.play_pending_announcement_audio)
    on_ui_unless_ended(run, host_.play_pending_announcement_audio);

  // 8. Countdown in the tray tip.
  if (host_.show_countdown_in_tray) on_ui_unless_ended(run, host_.show_countdown_in_tray);
  if (run.ended()) return;

  // 9. Festival or history caption, on a thread of its own.
  constexpr std::string_view caption_item = "标题栏显示历史上的今天/节日(&H)";
  if (read_config_value("set", "tsf") != "0") {
    host_.set_checked(caption_item, true);
    title_history_thread();
  } else {
    host_.set_checked(caption_item, false);
  }

  // 10. Time synchronisation on the first start of a Monday.
  constexpr std::string_view time_item = "每周一首次启动程序自动网络对时(&J)";
  if (read_config_value("settings", "opentime") == "1") {
    host_.set_checked(time_item, true);
    if (weekday_number(now) == 2 && config_cipher_value(1, "others", "timeid") != today)
      sync_time_from_network(3, run);
  } else {
    host_.set_checked(time_item, false);
  }
  if (run.ended()) return;

  // 11. Timed task.
  if (host_.timed_task_start_notice) on_ui_unless_ended(run, host_.timed_task_start_notice);
}
