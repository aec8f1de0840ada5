// Each function is filled in with its own service; until then they have no effect.
#include "mainwindow/services_to_come.h"

void search_keyword_history(MainWindow&, int, std::string_view) {}
void search_box_item_selected(MainWindow&) {}
