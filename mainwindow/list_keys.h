#pragma once
// The keys of the main list and the list menu's enabled states per row, the copy commands,
// the side list and its keys. User-interface thread.
class MainWindow;

// A key on "超级列表框1": true when the key table took it (also when its condition refused
// it); keys outside the table are left to the list.
bool main_list_key_pressed(MainWindow& window, int key, int modifiers);
// Sets the list menu's enabled states for the selected row; show_list_menu then pops it up.
void set_list_menu_enabled(MainWindow& window);
void show_list_menu(MainWindow& window);
void list_menu_copy_title_selected(MainWindow& window);
void list_menu_copy_url_selected(MainWindow& window);

void side_list_got_focus(MainWindow& window);
void side_list_item_activated(MainWindow& window);
bool side_list_key_pressed(MainWindow& window, int key, int modifiers);

// Hooks the lists' events and the list menu's items to the commands.
void connect_list_keys(MainWindow& window);
