#pragma once
// The commands of the settings, help, operations and tray menus that belong to no other
// service: start and window options, autorun, the broadband type, the default save
// folder, the patch packs, the messenger chat, the help texts and pages, the about text
// and the reading menu's "追加拷贝全部". Each check item's mark is the live state and its
// handler writes the mirroring key of "config.ini" at once.
#include <string_view>

#include "core/dates.h"

class MainWindow;
enum class MenuId;

// The month (and its year) of the newest Windows patch packs on a day: up to the 10th the
// previous month's.
int patch_pack_month(DateTime today);
int patch_pack_year(DateTime today);
int patch_pack_month();

// Inverts a check item and writes its [settings] key: "1" checked, "0" not; true when
// checked now.
bool toggle_check_item(MainWindow& window, MenuId id, std::string_view key);
void settings_menu_start_hidden_selected(MainWindow& window);
void settings_menu_esc_hides_selected(MainWindow& window);
void settings_menu_autorun_selected(MainWindow& window);
void settings_menu_access_point_selected(MainWindow& window);
void settings_menu_default_save_folder_selected(MainWindow& window);
void ops_menu_messenger_chat_selected(MainWindow& window);
// which: 0 Windows XP, 1 Windows 7 32-bit, 2 Windows 7 64-bit.
void ops_menu_patch_selected(MainWindow& window, int which);
void help_menu_official_site_selected(MainWindow& window);
void help_menu_feedback_selected(MainWindow& window);
void help_menu_readme_selected(MainWindow& window);
void help_menu_update_log_selected(MainWindow& window);
void help_menu_about_selected(MainWindow& window);
void reading_menu_append_copy_all_selected(MainWindow& window);

// The autorun entry as [settings] autorun says (at start).
void apply_autorun_setting(MainWindow& window);
// Connects the items above to their handlers.
void connect_settings_menus(MainWindow& window);
