#pragma once
// The list menu's treatments of a row beside opening it: details, the three ways, Ctrl+Enter,
// Ctrl+Shift+Enter, and the singer and album items. Most rewrite the step label of
// current_entry and run the category's channel; the rest hand the row to the browser, the
// user lists or the launches. User-interface thread; Ctrl+3 may also run on the list worker.
#include <string_view>

class MainWindow;

void list_menu_details_selected(MainWindow& window);          // Shift+Enter
void list_menu_open_in_program_selected(MainWindow& window);  // Ctrl+1
void list_menu_open_alternate_selected(MainWindow& window);   // Ctrl+2
void list_menu_open_in_browser_selected(MainWindow& window);  // Ctrl+3
void list_menu_ctrl_enter_selected(MainWindow& window);
void list_menu_ctrl_shift_enter_selected(MainWindow& window);
void list_menu_singer_selected(MainWindow& window);
void list_menu_album_selected(MainWindow& window);

// Site 1's song id in an entry: after the last "/song/" up to the next "/", else up to the
// entry's last "#", else to the end.
std::string_view site1_song_id(std::string_view entry);
