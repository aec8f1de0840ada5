// Each function is filled in with its own service; until then they have no effect.
#include "mainwindow/services_to_come.h"

void register_hot_keys(MainWindow&) {}
void unregister_all_hot_keys(MainWindow&) {}
int patch_pack_month() {
  return 0;
}
void search_keyword_history(MainWindow&, int, std::string_view) {}
void search_box_item_selected(MainWindow&) {}
void apply_category_controls(MainWindow&, int) {}
