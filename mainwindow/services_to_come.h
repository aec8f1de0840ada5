#pragma once
// The main window's services still to come, which start-up, site selection, the hot keys
// and shut-down already call: the start-up notices, search history, the daily worker, the
// spoken time, the play controls, the download window and the stock quotes.
#include <string_view>

class MainWindow;

// The start-up notices (update check, announcements, daily notices), run to their end on
// the user-interface thread.
void run_start_notices(MainWindow& window);
// Loads the search words of a kind into "用户名" (mode 1).
void search_keyword_history(MainWindow& window, int mode, std::string_view kind);
// The selection event of "用户名".
void search_box_item_selected(MainWindow& window);
// Ends the task of the daily worker (the horoscope and lottery notices).
void end_daily_worker();
void announce_time(MainWindow& window);
// list 1 or 2.
void speak_stock_list(MainWindow& window, int list);
// "天气地区设置(&W)".
void settings_menu_weather_area_selected(MainWindow& window);
