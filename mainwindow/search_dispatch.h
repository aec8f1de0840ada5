#pragma once
// The search button "搜索" and Enter in the search inputs: the word checked, the list step
// in flight ended, the category's search entry made current and its channel run (or the
// engine's page opened in the browser), then the word kept in the category's history. While
// the forum shows its login form the same button logs in.
#include <string_view>

#include "channels/table/search_entries.h"

class MainWindow;

// The caption of "搜索" while the forum shows its login form.
inline constexpr std::string_view forum_login_caption = "登 录(&L)";

// The search inputs as they stand.
SearchForm read_search_form(MainWindow& window);
void search_button_clicked(MainWindow& window);
// The forum accepted the login just started: its account is stored now.
void forum_login_accepted(MainWindow& window);
// Enter (no modifier) in "搜索", "密码" and the three option combos searches; Backspace in
// the combos moves the focus to "检索框".
void connect_search_inputs(MainWindow& window);
