#pragma once
// The main window's services still to come, which site selection already calls: the
// search history.
#include <string_view>

class MainWindow;

// Loads the search words of a kind into "用户名" (mode 1).
void search_keyword_history(MainWindow& window, int mode, std::string_view kind);
// The selection event of "用户名".
void search_box_item_selected(MainWindow& window);
