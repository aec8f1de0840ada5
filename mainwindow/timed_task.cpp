/*
 * Keeps one launch for a chosen minute and runs it when that minute comes. The state lives in the
 * settings: the time text, the launch's details and the on/off value otiming, which goes together
 * with the menu's check mark and timer 3. Switching on accepts only a time still ahead and starts
 * the timer; each tick then compares the stored time with the clock. Firing, clearing and finding
 * the task expired all end with the mark removed and the timer stopped.
 */
#include "mainwindow/timed_task.h"

#include <string>

#include "core/settings.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/launches.h"
#include "mainwindow/main_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

// Reads digits (between min and max of them) at pos and the marker after them.
std::optional<int> number_then(std::string_view text, size_t& pos, size_t min, size_t max,
                               std::string_view marker) {
  // Takes at most max digits and then demands the marker, so with max 2 the text "123月" fails at
  // the "3". pos moves only on success.
  size_t n = 0;
  int value = 0;
  while (pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9' && n < max)
    value = value * 10 + (text[pos + n++] - '0');
  if (n < min || text.substr(pos + n, marker.size()) != marker) return std::nullopt;
  pos += n + marker.size();
  return value;
}

void write_empty(std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) config_cipher_value(2, "settings", key, "");
}

bool ask_yes(std::string_view text, std::string_view title) {
  return ui::message_box(text, title, ui::Icon::question, ui::Buttons::yes_no) == ui::answer_yes;
}

void tell(std::string_view text, std::string_view title, ui::Icon icon) {
  ui::message_box(text, title, icon);
}

}  // namespace

std::function<DateTime()>& timed_task_clock() {
  static std::function<DateTime()> clock = now_datetime;
  return clock;
}

std::optional<DateTime> read_date_text(std::string_view text, bool with_time) {
  size_t pos = 0;
  DateParts p;
  auto year = number_then(text, pos, 4, 4, "年");
  auto month = year ? number_then(text, pos, 1, 2, "月") : std::nullopt;
  auto day = month ? number_then(text, pos, 1, 2, "日") : std::nullopt;
  // Each part is read only if the one before it was, so a missing day stands for a failure
  // anywhere in the date.
  if (!day) return std::nullopt;
  p.year = *year;
  p.month = *month;
  p.day = *day;
  if (with_time) {
    auto hour = number_then(text, pos, 1, 2, "时");
    auto minute = hour ? number_then(text, pos, 1, 2, "分") : std::nullopt;
    // Hours run to 23 and minutes to 59: "24时0分" is refused, not carried into the next day.
    if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
    p.hour = *hour;
    p.minute = *minute;
  }
  // Text left over after the last marker is refused, so a minute text does not pass as a plain
  // date.
  if (pos != text.size() || p.month < 1 || p.month > 12 || p.day < 1) return std::nullopt;
  const DateTime value = make_datetime(p);
  // A day past the month's end (2月30日) would roll over into the next month.
  const DateParts back = datetime_parts(value);
  if (back.month != p.month || back.day != p.day) return std::nullopt;
  return value;
}

bool timed_task_ahead(std::string_view time_text) {
  const std::optional<DateTime> t = read_date_text(time_text, true);
  // The difference is in days; times 86400 it is in seconds, so one minute ahead gives 60. A text
  // that does not parse counts as not ahead.
  return t && (*t - timed_task_clock()()) * 86400.0 > 1e-7;
}

void switch_timed_task_off(MainWindow& window) {
  window.menu_item(MenuId::timed_task_on).set_checked(false);
  window.timer(3).set_period(0);
  write_config_value("settings", "otiming", "0");
}

void settings_menu_timed_task_on_selected(MainWindow& window) {
  ui::MenuItem item = window.menu_item(MenuId::timed_task_on);
  // The mark is flipped first, and what follows acts on the new state. Callers that want the task
  // switched on must therefore come with the mark clear.
  item.set_checked(!item.checked());
  if (!item.checked()) {
    switch_timed_task_off(window);
    return;
  }
  if (read_config_value("settings", "timing").empty()) {
    switch_timed_task_off(window);
    tell("请先设置需要定时开启的项目。", "Tessarin提醒您", ui::Icon::warning);
  } else if (timed_task_ahead(config_cipher_value(1, "settings", "timing"))) {
    window.timer(3).set_period(1000);
    write_config_value("settings", "otiming", "1");
  } else {
    // An expired task loses only its time here; the other stored details stay.
    switch_timed_task_off(window);
    tell("当前定时项目已经过期。", "提示：", ui::Icon::warning);
    write_empty({"timing"});
  }
}

void settings_menu_timed_task_view_selected(MainWindow& window) {
  tray_menu_timed_task_view_selected(window);
}

void tray_menu_timed_task_view_selected(MainWindow& window) {
  std::string time = config_cipher_value(1, "settings", "timing");
  // An expired, empty or unreadable time is erased, and the emptied copy then leads to the box
  // saying there is no task.
  if (!timed_task_ahead(time)) {
    switch_timed_task_off(window);
    write_empty({"timing"});
    time.clear();
  }
  if (time.empty()) {
    window.timer(3).set_period(0);
    tell("当前没有定时项目。", "Tessarin告诉您", ui::Icon::information);
    return;
  }
  const std::string activity = config_cipher_value(1, "settings", "activity");
  const std::string name = config_cipher_value(1, "settings", "name");
  const bool on = read_config_value("settings", "otiming") == "1";
  // The closing quotation mark after the name is left to the next piece, so the text is well
  // formed with or without an activity.
  std::string text = time + "，前往“" + name;
  if (!activity.empty()) text += "”，参加“" + activity;
  text += std::string("”,定时状态：") + (on ? "已开启" : "未开启") + "。";
  tell(text, "Tessarin告诉您", ui::Icon::information);
  // The handler toggles the mark, so this switches the task on as long as the mark agrees with
  // otiming.
  if (!on &&
      ask_yes("当前项目处于未开启状态，是否立即开启？你也可以再设置菜单手动开启。", " 询 问"))
    settings_menu_timed_task_on_selected(window);
}

void settings_menu_timed_task_clear_selected(MainWindow& window) {
  if (!ask_yes("你确实要清除当前定时任务吗？", "询问：")) return;
  write_empty({"timing"});
  write_config_value("settings", "otiming", "0");
  write_empty({"openurl", "name", "activity"});
  window.timer(3).set_period(0);
  window.menu_item(MenuId::timed_task_on).set_checked(false);
}

void timed_task_timer_tick(MainWindow& window, int wait_ms) {
  // Ticks go on during the wait before the launch; they must not fire the task again.
  static bool firing = false;
  if (firing || !window.menu_item(MenuId::timed_task_on).checked()) return;
  const std::optional<DateTime> due =
      read_date_text(config_cipher_value(1, "settings", "timing"), true);
  // Firing clears the task, so every tick before that is the first at or after its minute.
  if (!due || !tick_keeps_mark(std::nullopt, timed_task_clock()(), *due)) return;
  // Set before the sound and the wait and reset only after the task has been cleared, so ticks
  // that arrive in between return at the first test.
  firing = true;
  window.play_cue("\\sound\\countdown.wav");
  ui::wait_ms(wait_ms);
  run_launch_entry(window, 0);
  // Comes after the launch call has returned. With the mark off and the time emptied, later ticks
  // find nothing to fire.
  switch_timed_task_off(window);
  write_empty({"timing", "openurl", "activity", "name"});
  firing = false;
}

void timed_task_start_notice(MainWindow& window) {
  if (read_config_value("settings", "otiming") == "1") {
    // The handler toggles, so the mark is cleared first to make it come out on. The handler also
    // checks the time again: a task that expired while the program was closed is reported and
    // switched off, not fired.
    window.menu_item(MenuId::timed_task_on).set_checked(false);
    settings_menu_timed_task_on_selected(window);
  } else if (!read_config_value("settings", "timing").empty() &&
             ask_yes("当前有定时任务处于未开启状态，是否现在立即开启？", "询问：")) {
    settings_menu_timed_task_on_selected(window);
  }
}
