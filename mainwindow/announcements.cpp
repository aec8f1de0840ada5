/*
 * Fetches a text of announcement records from the update server and shows those that have not
 * expired. Mode 3, used by the menus, shows each of them and also reports a failed fetch or an
 * empty result. Mode 1 is silent about both and shows only records marked automatic that have
 * started and whose seen key differs from the one stored in the settings. The work can be
 * cancelled between steps, and sounds and window changes are passed to the user-interface thread.
 * The audio of an automatic record is only stored; a separate call plays it.
 */
#include "mainwindow/announcements.h"

#include <cmath>
#include <optional>

#include "core/key_values.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "mainwindow/main_window.h"
#include "mainwindow/version_check.h"
#include "platform/inet/inet.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

constexpr char kReminderTitle[] = "Tessarin提醒您：";

// A DateTime counts days, so 0.5 gives 43200. Rounding takes away the fraction's inexactness, and
// times can be compared by whole seconds.
long long whole_seconds(DateTime t) {
  return std::llround(t * 86400.0);
}
// Cuts the time of day off, so differences count midnights: from 23:00 to 01:00 the next night is
// one day, not zero.
long long day_number(DateTime t) {
  return static_cast<long long>(std::floor(t));
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A century year is a leap year only if 400 divides it: 2000 has a 29 February, 1900 has none.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

// The clock's time moved into the year that the file's first start time names (the same
// month, day and time; 29 February becomes the 28th in a common year). A first start time
// that does not begin with a year leaves the time as it is.
DateTime in_file_year(DateTime now, std::string_view first_stime) {
  if (first_stime.size() < 4) return now;
  int year = 0;
  for (char c : first_stime.substr(0, 4)) {
    if (c < '0' || c > '9') return now;
    year = year * 10 + (c - '0');
  }
  DateParts parts = datetime_parts(now);
  // A year of "0000" counts as no year at all.
  if (year == 0 || year == parts.year) return now;
  parts.year = year;
  parts.day = std::min(parts.day, days_in_month(year, parts.month));
  return make_datetime(parts);
}

// The number names a key of "config.ini": only letters, digits, "_" and "-" can do so
// without changing the file's structure.
bool usable_record_number(std::string_view number) {
  if (number.empty()) return false;
  for (char c : number)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
          c == '-'))
      return false;
  return true;
}

// The audio becomes the media URL, which the "标签3" hand-over plays; only a web address is
// handed to it.
void play_announcement_audio(MainWindow& window, const std::string& audio) {
  if (!platform::shell::is_web_address(audio)) return;
  ui::call_on_ui([&] {
    // The address must be in place before the event, which takes no argument.
    window.globals().media_url = audio;
    window.play().main_label3_feedback_event();
  });
}

// The message alone, or with an address: Yes opens it, No copies it, Cancel does nothing.
void show_announcement(const std::string& message, const std::string& title, const std::string& url,
                       bool automatic) {
  ui::MessageBox box;
  box.title = title;
  // An automatic message has no owner window; one asked for from the menu belongs to the main
  // window.
  box.owner = automatic ? ui::Owner::nobody() : ui::Owner::main();
  if (url.empty()) {
    box.text = message;
    box.icon = automatic ? ui::Icon::none : ui::Icon::information;
    ui::message_box(box);
    return;
  }
  box.text = message + "\r\n点击“否”将网址复制到剪贴板。";
  box.icon = automatic ? ui::Icon::none : ui::Icon::question;
  box.buttons = ui::Buttons::yes_no_cancel;
  // The third button is Cancel, so pressing Enter without reading neither opens nor copies the
  // address.
  box.default_button = 3;
  const int answer = ui::message_box(box);
  // The box may have stood open for long; if the thread was cancelled meanwhile, the answer is
  // dropped.
  if (platform::inet::thread_cancelled()) return;
  if (answer == ui::answer_yes)
    platform::shell::open_in_browser(url);
  else if (answer == ui::answer_no)
    ui::set_clipboard_text(url);
}

}  // namespace

std::vector<AnnouncementRecord> read_announcements(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string AnnouncementRecord::*> kFields[] = {
      {"stime", &AnnouncementRecord::stime},
      {"etime", &AnnouncementRecord::etime},
      {"title", &AnnouncementRecord::title},
      {"url", &AnnouncementRecord::url},
      {"text", &AnnouncementRecord::text},
      {"activity", &AnnouncementRecord::activity},
      {"audio", &AnnouncementRecord::audio},
      {"automatic", &AnnouncementRecord::automatic},
      {"id", &AnnouncementRecord::id},
      {"everyday", &AnnouncementRecord::everyday},
      {"everytime", &AnnouncementRecord::everytime},
  };
  std::vector<AnnouncementRecord> records;
  // The first value of a field wins: with two titles after one "number", the second is ignored.
  // The next "number" starts a new record and clears the bits. The eleven fields fit into the
  // mask; a longer table must not outgrow it.
  unsigned given = 0;  // one bit per field already taken from the current record
  for (const KeyValue& pair : parse_key_values(text)) {
    if (pair.key == "number") {
      records.push_back({});
      records.back().number = pair.value;
      given = 0;
      continue;
    }
    // Pairs ahead of the first "number" belong to no record and are dropped.
    if (records.empty()) continue;
    for (size_t k = 0; k < std::size(kFields); ++k) {
      if (pair.key != kFields[k].first || (given & (1u << k))) continue;
      records.back().*kFields[k].second = pair.value;
      given |= 1u << k;
    }
  }
  return records;
}

std::string announcement_message(const AnnouncementRecord& record, DateTime now) {
  std::string message = record.text;
  if (record.activity.empty()) return message;
  const std::optional<DateTime> start = text_to_datetime(record.etime);
  // Counts calendar days up to etime: late on the 10th, an etime early on the 12th gives 2 and
  // "后天". An unreadable time gives 0, and 0 or less falls into the last branch, "今天".
  const long long days = start ? day_number(*start) - day_number(now) : 0;
  const std::string name = "“" + record.activity + "”";
  message += "\r\nTessarin提醒您：";
  if (days >= 3)
    message += "今天距离" + name + "开始还有 " + std::to_string(days) + " 天。";
  else if (days == 2)
    message += name + "后天开始。";
  else if (days == 1)
    message += name + "明天开始。";
  else
    message += name + "今天开始。";
  return message;
}

std::string announcement_seen_key(const AnnouncementRecord& record, DateTime now) {
  const DateParts p = datetime_parts(now);
  // The key decides how often an automatic record returns. With everytime it holds the second, so
  // a later check shows the record again; with everyday it holds the date, such as "5{" and the
  // day for id 5; otherwise it stays "5{" and the record is shown once until its id changes.
  std::string key = record.id + "{";
  if (record.everytime == "1")
    key += std::to_string(p.hour) + "时" + std::to_string(p.minute) + "分" +
           std::to_string(p.second) + "秒}";
  else if (record.everyday == "1")
    key += std::to_string(p.year) + "年" + std::to_string(p.month) + "月" + std::to_string(p.day) +
           "日}";
  return key;
}

void check_announcements(MainWindow& window, int mode) {
  check_announcements(window, mode, now_datetime());
}

void check_announcements(MainWindow& window, int mode, DateTime clock) {
  const std::string text = fetch_from_update_server("/vkr/announcement.txt");
  if (platform::inet::thread_cancelled()) return;
  // A text without this word holds no record and is treated as a failed fetch, which only the menu
  // mode reports.
  if (!text_contains(text, "number")) {
    if (mode == 3)
      ui::message_box(failure_naming_unset("获取公告数据失败。请稍后在试。", site_setting::update),
                      kReminderTitle, ui::Icon::warning);
    return;
  }
  // The year comes from the first stime in the text, and all records are judged by this one clock.
  const DateTime now = in_file_year(clock, key_value(parse_key_values(text), "stime").value_or(""));
  bool found = false;
  for (const AnnouncementRecord& record : read_announcements(text)) {
    if (platform::inet::thread_cancelled()) return;
    // A record that cannot be placed in time is never shown.
    const std::optional<DateTime> end = text_to_datetime(record.etime);
    // A record still counts in the very second of its etime: with 12:00:00 it is shown at 12:00:00
    // and skipped from 12:00:01.
    if (!end || whole_seconds(now) - whole_seconds(*end) >= 1) continue;
    const std::string title = record.title + " - Tessarin公告栏";
    const std::string message = announcement_message(record, now);
    // The start time, the automatic mark and the seen key are not looked at here, and nothing is
    // stored. A record without a message still counts as found.
    if (mode == 3) {
      play_announcement_audio(window, record.audio);
      found = true;
      if (!message.empty()) show_announcement(message, title, record.url, false);
      continue;
    }
    if (mode != 1 || record.automatic != "1") continue;
    const std::optional<DateTime> start = text_to_datetime(record.stime);
    if (!start || whole_seconds(*start) - whole_seconds(now) >= 1) continue;
    if (!usable_record_number(record.number)) continue;
    const std::string seen_key = "NID" + record.number;
    const std::string shown = announcement_seen_key(record, now);
    // Only equality matters: a stored key from another day or id lets the record through.
    if (shown == config_cipher_value(1, "others", seen_key)) continue;
    window.globals().pending_announcement_audio = record.audio;
    ui::call_on_ui([&window] { window.play_cue("\\sound\\notice.wav"); });
    // Stored before the box opens, so another check made while the box is still waiting finds the
    // record already shown.
    config_cipher_value(2, "others", seen_key, shown);
    ui::call_on_ui([&window] { window.window().bring_to_front(); });
    if (!message.empty()) show_announcement(message, title, record.url, true);
  }
  if (mode == 3 && !found) ui::message_box("当前没有公告。", kReminderTitle, ui::Icon::information);
}

// Plays what the latest automatic record left behind; the address test is made here, not when the
// audio is stored.
void play_pending_announcement_audio(MainWindow& window) {
  play_announcement_audio(window, window.globals().pending_announcement_audio);
}

void ops_menu_announcements_selected(MainWindow& window) {
  tray_menu_announcements_selected(window);
}

void tray_menu_announcements_selected(MainWindow& window) {
  check_announcements(window, 3);
}

// The handlers keep a reference to the window, so it must live as long as its menu items can be
// chosen.
void connect_announcement_menus(MainWindow& window) {
  window.menu_item(MenuId::ops_announcements).on_selected([&window] {
    ops_menu_announcements_selected(window);
  });
  window.menu_item(MenuId::tray_announcements).on_selected([&window] {
    tray_menu_announcements_selected(window);
  });
}
