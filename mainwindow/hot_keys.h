#pragma once
// The global hot keys: one table of every combination the program answers from any
// application, registered for the main window; the combo that most rows share; the
// settings items that change the combo and switch all hot keys off.
#include <span>
#include <string>
#include <vector>

class MainWindow;

// A row of the table. modifiers 0 stands for the combo of [settings] ckey; launch_key is
// the one-key launch of the row (lower case), 0 for the fixed rows.
struct HotKeyRow {
  int modifiers;
  int vk;
  std::string conflict;
  char launch_key;
  void (*callback)(MainWindow&);
};

// All 51 rows in the order of registration.
std::span<const HotKeyRow> hot_key_table();

// A registered combination; the record at position n (from 1) has id n.
struct HotKeyRecord {
  int modifiers;
  int vk;
  int id;
};

// The combo: [settings] ckey as a modifier sum (Alt 1, Ctrl 2, Shift 4, Windows 8); 7 when
// it is outside 1 to 15.
int hot_key_combo();

// Registers the table after releasing what was registered; a refused row costs a warning
// that closes by itself. The launch rows count only while their [settings] default<k> is
// stored. On a display without hot keys nothing is registered and nothing is said.
void register_hot_keys(MainWindow& window);
void unregister_all_hot_keys(MainWindow& window);
// What is registered now, in id order.
std::vector<HotKeyRecord> registered_hot_keys();

// "禁用所有快捷键(&U)" and "更改组合键(&K)".
void settings_menu_disable_hot_keys_selected(MainWindow& window);
void settings_menu_hot_key_modifier_selected(MainWindow& window);
