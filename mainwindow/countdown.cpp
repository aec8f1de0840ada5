/*
 * Keeps one target date with a subject in the settings and shows the days until or since it as the
 * tray icon's tip. The menu handler asks for both, stores them and calls show_countdown_in_tray,
 * which reads them back from the settings, so values must be stored before it is called.
 */
#include "mainwindow/countdown.h"

#include <cmath>
#include <optional>

#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timed_task.h"
#include "platform/ui/dialogs.h"

namespace ui = platform::ui;

namespace {

// Drops the time of day, so differences count calendar days: from 100.9 to 102.0 is 2 days, not
// 1.1. Floor also rounds negative values down, where a plain cast would round towards zero.
long long day_number(DateTime t) {
  return static_cast<long long>(std::floor(t));
}

}  // namespace

std::string countdown_tip(DateTime target, DateTime today, std::string_view matter,
                          std::string_view version) {
  const long long days = day_number(target) - day_number(today);
  const std::string head = "Tessarin " + std::string(version) + "\r\n今天";
  if (days > 0)
    return head + "距离“" + std::string(matter) + "”还有 " + std::to_string(days) + " 天";
  if (days < 0)
    return head + "距离“" + std::string(matter) + "”已经过了 " + std::to_string(-days) + " 天";
  return head + "：" + std::string(matter);
}

void show_countdown_in_tray(MainWindow& window) {
  const std::string time = config_cipher_value(1, "settings", "time");
  const std::string matter = config_cipher_value(1, "settings", "matter");
  // The countdown needs both values. If either is empty or the date cannot be read, the tip stays
  // as it is.
  if (time.empty() || matter.empty()) return;
  const std::optional<DateTime> target = read_date_text(time, false);
  if (!target) return;
  const DateTime today = timed_task_clock()();
  // The tip is set before the question below, so it already shows while the box waits for an
  // answer.
  window.tray().set_tip(countdown_tip(*target, today, matter, window.globals().numeric_version));
  if (day_number(*target) != day_number(today)) return;
  ui::MessageBox box;
  box.text = "今天：" + matter + "。是否继续保留该条数据？";
  box.title = "Tessarin问问您：";
  box.icon = ui::Icon::information;
  box.buttons = ui::Buttons::yes_no;
  // Any answer but yes clears both settings, and later calls then stop at the empty check.
  if (ui::message_box(box) == ui::answer_yes) return;
  write_config_value("settings", "matter");
  write_config_value("settings", "time");
}

void settings_menu_countdown_selected(MainWindow& window) {
  for (;;) {
    const std::optional<std::string> date =
        ui::input_box("目的时间：", "倒计时设置", "2013年3月31日");
    if (!date) return;
    // An empty date passes as a valid entry, while text that cannot be read as a date brings the
    // question up again.
    if (!date->empty() && !read_date_text(*date, false)) {
      window.warning("输入内容不正确！请根据所给格式书写。", "Tessarin提醒您：");
      continue;
    }
    config_cipher_value(2, "settings", "time", *date);
    if (date->empty()) {
      show_countdown_in_tray(window);
      return;
    }
    const std::optional<std::string> matter = ui::input_box("显示内容：", "");
    if (!matter) return;
    if (matter->size() > 30) {
      // After this warning the loop starts over with the date, not with the subject.
      window.warning("输入内容不能超过30个字符，请重新输入。", "Tessarin提醒您：");
      continue;
    }
    if (matter->empty()) return;
    config_cipher_value(2, "settings", "matter", *matter);
    show_countdown_in_tray(window);
    return;
  }
}
