#pragma once
// The countdown in the tray tip: the days to a chosen date, or since it, with the
// occasion's text.
#include <string>
#include <string_view>

#include "core/dates.h"

class MainWindow;

// The tip for a target date seen on a day (whole calendar days between them).
std::string countdown_tip(DateTime target, DateTime today, std::string_view matter,
                          std::string_view version);
// Sets the tip from [settings] time and matter; on the day itself offers to delete them.
void show_countdown_in_tray(MainWindow& window);
// "任务栏倒计时牌设置(&C)".
void settings_menu_countdown_selected(MainWindow& window);
