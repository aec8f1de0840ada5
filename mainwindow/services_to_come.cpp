// Each function is filled in with its own service; until then they have no effect.
#include "mainwindow/services_to_come.h"

void run_start_notices(MainWindow&) {}
void usage_report_thread(int) {}
void report_usage_to_server(int) {}
void register_hot_keys(MainWindow&) {}
void unregister_all_hot_keys(MainWindow&) {}
int patch_pack_month() {
  return 0;
}
void search_keyword_history(MainWindow&, int, std::string_view) {}
void search_box_item_selected(MainWindow&) {}
void end_daily_worker() {}
void apply_category_controls(MainWindow&, int) {}
