#pragma once
// The main window's services still to come, which start-up, site selection and shut-down
// already call: start-up notices, hot keys, menus, search history and the daily worker.
#include <string_view>

class MainWindow;

// The start-up notices (update check, announcements, daily notices), run to their end on
// the user-interface thread.
void run_start_notices(MainWindow& window);
// Registers the global hot keys of the settings store; releases them all.
void register_hot_keys(MainWindow& window);
void unregister_all_hot_keys(MainWindow& window);
// The month of the latest Windows patch packs offered by the tray menu.
int patch_pack_month();
// Loads the search words of a kind into "用户名" (mode 1).
void search_keyword_history(MainWindow& window, int mode, std::string_view kind);
// The selection event of "用户名".
void search_box_item_selected(MainWindow& window);
// Ends the task of the daily worker (the horoscope and lottery notices).
void end_daily_worker();
// The selected row becomes a one-key launch (1) or the timed task (2).
void build_launch_entry_and_store(MainWindow& window, int kind);
