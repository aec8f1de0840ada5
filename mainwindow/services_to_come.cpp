// Each function is filled in with its own service; until then they have no effect.
#include "mainwindow/services_to_come.h"

#include "mainwindow/announcements.h"
#include "mainwindow/version_check.h"

// Only the version check and the announcements so far.
void run_start_notices(MainWindow& window) {
  if (check_for_update(window, 1)) return;
  check_announcements(window, 1);
  play_pending_announcement_audio(window);
}

void register_hot_keys(MainWindow&) {}
void unregister_all_hot_keys(MainWindow&) {}
int patch_pack_month() {
  return 0;
}
void search_keyword_history(MainWindow&, int, std::string_view) {}
void search_box_item_selected(MainWindow&) {}
void end_daily_worker() {}
void build_launch_entry_and_store(MainWindow&, int) {}
