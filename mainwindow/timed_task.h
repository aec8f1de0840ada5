#pragma once
// The timed task: one remembered launch run by itself at a chosen minute, watched by the
// main window's timer "时钟3" while it is switched on.
#include <functional>
#include <optional>
#include <string_view>

#include "core/dates.h"

class MainWindow;

// The clock the timed task and the countdown read; tests set their own.
std::function<DateTime()>& timed_task_clock();

// A date "2026年12月7日" (with_time false) or a minute "2026年12月7日9时5分" written exactly
// so, each number without or with leading zeros; nothing for any other text or a date that
// does not exist.
std::optional<DateTime> read_date_text(std::string_view text, bool with_time);
// The time text names a minute more than 1e-7 s after the clock's present time.
bool timed_task_ahead(std::string_view time_text);

// Check mark removed, "时钟3" stopped, [settings] otiming "0".
void switch_timed_task_off(MainWindow& window);
// The items of "定时任务设置(&T)" and the tray's "查看定时任务(&C)".
void settings_menu_timed_task_on_selected(MainWindow& window);
void settings_menu_timed_task_view_selected(MainWindow& window);
void tray_menu_timed_task_view_selected(MainWindow& window);
void settings_menu_timed_task_clear_selected(MainWindow& window);
// At start: re-arms a task that was on, or offers to switch a stored one on.
void timed_task_start_notice(MainWindow& window);
// The tick of "时钟3". A task fires on the first tick at or after its minute, so a late or
// missed tick still fires it, and it fires once: firing clears it. wait_ms is the pause
// between the countdown sound and the launch.
void timed_task_timer_tick(MainWindow& window, int wait_ms = 3020);
