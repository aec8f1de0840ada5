// The festival or history-of-the-day note in the main window's caption.
#include "core/settings.h"
#include "mainwindow/daily_fetch.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/daily_services.h"

void DailyServices::settings_menu_title_caption_selected() {
  constexpr std::string_view item = "标题栏显示历史上的今天/节日(&H)";
  const bool on = !host_.checked(item);
  host_.set_checked(item, on);
  if (on) {
    // Fetches with input held back, as this may ask the history site; ui_run_ is never ended, so a
    // note that is found is shown.
    host_.run_without_input([this] { show_festival_or_history_in_title(ui_run_); });
    write_config_value("set", "tsf", "1");
  } else {
    host_.set_caption(host_.plain_caption());
    write_config_value("set", "tsf", "0");
  }
}

void DailyServices::title_history_thread() {
  // Started without a slot: a later task does not end this one, only end_all does.
  tasks_.start([this](const DailyRun& run) { show_festival_or_history_in_title(run); });
}

void DailyServices::show_festival_or_history_in_title(const DailyRun& run) {
  const DateTime now = host_.now();
  const DateParts today = datetime_parts(now);
  // Festivals come from three sources joined into one list: lunar date, weekday rule and shipped
  // file. A file that cannot be read just adds nothing.
  std::string list = lunar_festival(today.year, today.month, today.day) +
                     weekday_festival(today.month, today.day, weekday_number(now));
  if (const std::optional<std::string> file = read_shipped_data_file(data_file::festivals))
    list += file_festivals(*file, today.month, today.day);

  std::string note = festival_note(list);
  // The history site is asked only on a day without a festival note.
  if (note.empty()) {
    const std::string page = fetch_from_host(
        site_setting::history, "/code/plus/wannianli/data/" + format_date(now, 1) + "/index.htm",
        Charset::utf8);
    const std::vector<HistoryEvent> events = history_events(page);
    if (!events.empty()) {
      const int pick = host_.random_index(static_cast<int>(events.size()));
      note = history_note(events[static_cast<size_t>(pick)], today.year);
    }
  }
  // Tested after the fetch, during which the run may have ended. Without a note the caption stays
  // as it was.
  if (note.empty() || run.ended()) return;
  host_.set_caption(host_.plain_caption() + note);
}
