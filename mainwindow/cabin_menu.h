#pragma once
// The cabin menu "舱菜单" behind the button "舱菜单按钮": five items whose captions and
// visibility follow the category and site, each starting a channel step on this thread.
class MainWindow;

// Adds the five items to "舱菜单" and hooks them and the button.
void create_cabin_menu(MainWindow& window);
// Sets the items' captions and visibility for the current category and site.
void set_cabin_menu_items(MainWindow& window);
void cabin_menu_button_clicked(MainWindow& window);
bool cabin_menu_button_key_pressed(MainWindow& window, int key, int modifiers);
void cabin_menu_item1_selected(MainWindow& window);
void cabin_menu_item2_selected(MainWindow& window);
void cabin_menu_item3_selected(MainWindow& window);
void cabin_menu_item4_selected(MainWindow& window);
void cabin_menu_site_home_selected(MainWindow& window);
