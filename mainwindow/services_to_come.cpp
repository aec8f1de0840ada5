// Each function is filled in with its own service; until then they have no effect.
#include "mainwindow/services_to_come.h"

#include "mainwindow/announcements.h"
#include "mainwindow/countdown.h"
#include "mainwindow/timed_task.h"
#include "mainwindow/version_check.h"

// The version check, the announcements, the countdown and the timed task so far.
void run_start_notices(MainWindow& window) {
  if (check_for_update(window, 1)) return;
  check_announcements(window, 1);
  play_pending_announcement_audio(window);
  show_countdown_in_tray(window);
  timed_task_start_notice(window);
}

void search_keyword_history(MainWindow&, int, std::string_view) {}
void search_box_item_selected(MainWindow&) {}
void end_daily_worker() {}
void announce_time(MainWindow&) {}
void speak_stock_list(MainWindow&, int) {}
void settings_menu_weather_area_selected(MainWindow&) {}
