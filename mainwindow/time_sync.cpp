// Network time synchronisation.
#include "core/settings.h"
#include "mainwindow/daily_fetch.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/daily_services.h"
#include "platform/ui/dialogs.h"

namespace ui = platform::ui;

void DailyServices::settings_menu_weekly_time_sync_selected() {
  toggle_and_store("每周一首次启动程序自动网络对时(&J)", "settings", "opentime");
}

void DailyServices::tray_menu_time_sync_selected() {
  tasks_.start([this](const DailyRun& run) { sync_time_from_network(1, run); });
}

bool DailyServices::sync_time_from_network(int mode, const DailyRun& run) {
  // Taken before the fetch, because set_clock changes what host_.now() gives.
  const std::string before = time_before_text(datetime_parts(host_.now()));
  const std::string page = fetch_from_host(site_setting::worldclock, "/worldclock/ti.asp");
  // A run that ended during the fetch leaves the clock alone and shows nothing.
  if (run.ended()) return false;
  const std::optional<WorldClock> clock = parse_world_clock(page);
  bool done = false;
  if (clock) {
    const int* v = clock->values;
    done = host_.set_clock({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  // A page that does not parse and a clock that cannot be set both arrive here with done still
  // false. Only mode 1 reports it; the other modes just return false.
  if (!done) {
    if (mode == 1)
      notice_box(run, failure_naming_unset("时间同步失败。", site_setting::worldclock),
                 "Tessarin提醒您：", ui::Icon::warning);
    return false;
  }
  if (mode == 1) {
    notice_box(run,
               "时间同步完成！校对前时间：" + before + "；\r\n校对后时间：" +
                   time_after_text(*clock) + "。",
               "恭喜您：", ui::Icon::information);
  } else {
    // Today as the clock now has it.
    const std::string today = date_only_text(host_.now());
    // The date is stored only after a successful synchronisation, so a failure leaves the earlier
    // one in place. The write goes through the user-interface thread and is dropped if the run has
    // ended.
    on_ui_unless_ended(run, [&] { config_cipher_value(2, "others", "timeid", today); });
  }
  return true;
}
