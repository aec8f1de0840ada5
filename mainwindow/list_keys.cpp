/*
 * Runs the keys and the context menu of the main list and the activation of rows in the side list.
 * A key press is looked up in one table by key and modifiers, its conditions are checked against
 * the menu and the current row, and its command is called. The menu's items call commands
 * directly, so their enabled state is worked out just before the menu is shown. Both ways read the
 * current entry and display name from the shared globals, which therefore have to match the
 * selected row. connect_list_keys ties the handlers to the controls.
 */
#include "mainwindow/list_keys.h"

#include <initializer_list>

#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "mainwindow/alternate_actions.h"
#include "mainwindow/main_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "userlists/favourites.h"

namespace ui = platform::ui;
using Item = ListMenuItem;

namespace {

bool row_selected(MainWindow& w) {
  return w.超级列表框1.selected() >= 0;
}
// Page rows and the special rows that lead to a further list.
bool page_row(MainWindow& w) {
  // Looks at the current display name in the globals, not at the row's cells.
  return text_contains(w.globals().list.current_display_name, "#翻页专用#");
}
bool without_alternatives(MainWindow& w) {
  // The mark may stand anywhere in the entry. The side list tests for "$111$", a different text
  // that does not match this one.
  return text_contains(w.globals().list.current_entry, "￥111￥");
}

using Command = void (*)(MainWindow&);

// This and the wrappers after it give member functions the plain signature that a Key and a menu
// handler store.
void open_row(MainWindow& w) {
  w.commands().list_menu_open_selected();
}
void back(MainWindow& w) {
  w.commands().list_menu_back_selected();
}
void home(MainWindow& w) {
  w.commands().list_menu_home_selected();
}
void delete_asking(MainWindow& w) {
  w.favourites(&FavouritesCommands::list_menu_delete_selected);
}
void delete_at_once(MainWindow& w) {
  w.favourites(&FavouritesCommands::delete_saved_entry);
}
void delete_all(MainWindow& w) {
  w.favourites(&FavouritesCommands::list_menu_delete_all_selected);
}
void add_to_favourites(MainWindow& w) {
  w.favourites(&FavouritesCommands::list_menu_add_to_favourites_selected);
}

// What a key needs before its command runs.
enum Need : unsigned {
  // Single bits, joined with |: row | not_page | no_111 is 7.
  row = 1,       // a row is selected
  not_page = 2,  // and it is not a page row
  no_111 = 4,    // and its entry is not marked "￥111￥"
  any_rows = 8,  // the list has at least one row
};

// Space: pauses or resumes what plays.
void pause_or_resume(MainWindow& w) {
  w.play().play_menu_pause_resume_selected();
}

struct Key {
  int vk;
  int modifiers;
  Command command;
  // An initializer_list does not own its items. They last here because key_table is built in place
  // with braces and lives as long as the program; a Key filled from a temporary list elsewhere
  // would be left dangling.
  std::initializer_list<Item> visible;  // the menu items that must be visible
  unsigned needs;
};

constexpr int ctrl = ui::mod_ctrl, shift = ui::mod_shift;
// The first row that matches the key and its modifiers decides.
const Key key_table[] = {
    {ui::vk::enter, 0, open_row, {}, row},
    {ui::vk::apps, 0, show_list_menu, {}, 0},
    {ui::vk::space, 0, pause_or_resume, {}, 0},
    {ui::vk::back, 0, back, {}, 0},
    {ui::vk::back, shift, home, {}, 0},
    {ui::vk::enter, ctrl, list_menu_ctrl_enter_selected, {Item::ctrl_enter}, row | not_page},
    {'C', ctrl, list_menu_copy_title_selected, {Item::copy_title}, row | not_page},
    {'D', ctrl, list_menu_copy_url_selected, {Item::copy_url}, row | not_page},
    {ui::vk::del, 0, delete_asking, {Item::delete_row}, row},
    {ui::vk::del, ctrl | shift, delete_all, {Item::delete_all}, any_rows},
    {'S', ctrl, add_to_favourites, {Item::add_to_favourites}, row | not_page},
    {ui::vk::enter, shift, list_menu_details_selected, {Item::details}, row | not_page | no_111},
    {'1',
     ctrl,
     list_menu_open_in_program_selected,
     {Item::open_with, Item::open_in_program},
     row | not_page},
    {'2',
     ctrl,
     list_menu_open_alternate_selected,
     {Item::open_with, Item::open_alternate},
     row | not_page},
    {'3',
     ctrl,
     list_menu_open_in_browser_selected,
     {Item::open_with, Item::open_in_browser},
     row | not_page},
    {ui::vk::del, shift, delete_at_once, {Item::delete_row}, row},
    {ui::vk::enter,
     ctrl | shift,
     list_menu_ctrl_shift_enter_selected,
     {Item::ctrl_shift_enter},
     row | not_page | no_111},
};

bool may_run(MainWindow& w, const Key& key) {
  // Every listed item has to be visible, so hiding a menu item also turns off its key. Ctrl+1
  // needs both the "open with" item and its own item; an empty list passes.
  for (Item item : key.visible)
    if (!w.list_menu_item(item).visible()) return false;
  // For Ctrl+C on a page row needs is 1 | 2 = 3: the row test passes, the not_page bit is set and
  // page_row is true, so the command does not run.
  if ((key.needs & row) && !row_selected(w)) return false;
  if ((key.needs & not_page) && page_row(w)) return false;
  if ((key.needs & no_111) && without_alternatives(w)) return false;
  if ((key.needs & any_rows) && w.超级列表框1.row_count() == 0) return false;
  return true;
}

void enable(MainWindow& w, std::initializer_list<Item> items, bool on) {
  for (Item item : items) w.list_menu_item(item).set_enabled(on);
}

}  // namespace

// The result says whether the key is taken, not whether a command ran: a known key whose
// conditions fail is still swallowed.
bool main_list_key_pressed(MainWindow& w, int key, int modifiers) {
  for (const Key& k : key_table) {
    // The modifiers are compared as a whole, so Ctrl+Shift+Enter does not fall under the row for
    // Ctrl+Enter.
    if (k.vk != key || k.modifiers != modifiers) continue;
    if (may_run(w, k)) k.command(w);
    return true;
  }
  return false;
}

// Sorts the current state into no selection, page row, "￥111￥" row and ordinary row. The items
// keep their state between openings, so a branch has to switch items on as well as off.
void set_list_menu_enabled(MainWindow& w) {
  const std::string& open_caption = w.globals().list.open_caption;
  ui::MenuItem open = w.list_menu_item(Item::open);
  if (!row_selected(w)) {
    open.set_caption(open_caption);
    enable(w,
           {Item::open, Item::open_with, Item::play_all, Item::details, Item::ctrl_enter,
            Item::ctrl_shift_enter, Item::copy_title, Item::copy_url, Item::add_to_favourites,
            Item::delete_row, Item::singer, Item::album},
           false);
  } else {
    // These two apply to any selected row, page rows included.
    enable(w, {Item::open, Item::delete_row}, true);
    // Tested before the "￥111￥" mark, so a row that has both is treated as a page row.
    if (page_row(w)) {
      // A page row gets a fixed caption in place of the list's own; the tab sets the key name
      // apart in the menu, and the other branches put the list's caption back.
      open.set_caption("打开\tEnter");
      enable(w,
             {Item::open_with, Item::play_all, Item::details, Item::batch, Item::copy_title,
              Item::copy_url, Item::ctrl_enter, Item::ctrl_shift_enter, Item::add_to_favourites,
              Item::singer, Item::album},
             false);
    } else if (without_alternatives(w)) {
      open.set_caption(open_caption);
      enable(w,
             {Item::open_with, Item::play_all, Item::batch, Item::copy_title, Item::copy_url,
              Item::ctrl_enter},
             true);
      // Details and Ctrl+Shift+Enter are off here in step with no_111 in the key table.
      enable(w,
             {Item::details, Item::ctrl_shift_enter, Item::add_to_favourites, Item::singer,
              Item::album},
             false);
    } else {
      open.set_caption(open_caption);
      enable(w,
             {Item::open_with, Item::play_all, Item::batch, Item::copy_title, Item::copy_url,
              Item::ctrl_enter, Item::details, Item::ctrl_shift_enter, Item::add_to_favourites,
              Item::singer, Item::album},
             true);
    }
  }
  // Depends on the list having rows, not on a selection, like any_rows for its key.
  enable(w, {Item::delete_all}, w.超级列表框1.row_count() > 0);
}

void show_list_menu(MainWindow& w) {
  // Must come before the popup, which would otherwise show the state left by an earlier row.
  set_list_menu_enabled(w);
  w.列表右键菜单.popup_at_cursor();
}

// Makes no check of its own: the key table requires a selected row that is not a page row, and the
// menu disables the item otherwise.
void list_menu_copy_title_selected(MainWindow& w) {
  ui::set_clipboard_text(w.globals().list.current_display_name);
}

void list_menu_copy_url_selected(MainWindow& w) {
  ui::set_clipboard_text(entry_url(w.globals().list.current_entry));
}

void side_list_got_focus(MainWindow& w) {
  // Gives Enter a row to act on when the list is entered without a selection; an existing
  // selection is kept.
  if (w.超级列表框2.row_count() > 0 && w.超级列表框2.selected() < 0) w.超级列表框2.set_selected(0);
}

void side_list_item_activated(MainWindow& w) {
  ListCommands& commands = w.commands();
  // Ended before the current entry is replaced and another step is started.
  commands.end_list_worker();
  w.play_cue("\\sound\\click.wav");
  ProgramGlobals& g = w.globals();
  const int r = w.超级列表框2.selected();
  // side_entries is read from position 1: row 0 takes side_entries[1] and row 2 takes
  // side_entries[3]. No selection, or a row beyond the end, gives an empty entry.
  const size_t i = static_cast<size_t>(r + 1);
  g.list.current_entry = r >= 0 && i < g.side_entries.size() ? g.side_entries[i] : std::string();
  const int k = w.category();
  switch (k) {
    case category::video:
      // Marked entries run on the user-interface thread and return when done; the others go to the
      // list worker.
      if (text_contains(g.list.current_entry, "$111$"))
        commands.run_channel_on_ui(k, channel_mode::open);
      else
        commands.start_list_worker(k, channel_mode::open);
      break;
    case category::audio_book:
      // The new list replaces the current one without a history push.
      g.list.current_display_name = "#翻页专用#";
      commands.start_list_worker(k, channel_mode::open);
      break;
    case category::query:
      commands.run_channel_on_ui(k, channel_mode::open);
      break;
    case category::shopping:
      commands.start_list_worker(k, channel_mode::open);
      break;
    // Other categories start nothing, though the current entry has been replaced and the click
    // sounded.
    default:
      break;
  }
}

bool side_list_key_pressed(MainWindow& w, int key, int modifiers) {
  if (key == ui::vk::back && modifiers == 0) {
    w.超级列表框1.set_focus();
    return true;
  }
  // Enter without a selected row is not taken and stays with the list itself.
  if (key == ui::vk::enter && modifiers == 0 && w.超级列表框2.selected() >= 0) {
    side_list_item_activated(w);
    return true;
  }
  return false;
}

// The handlers hold the window by reference, so it has to outlive the controls they are attached
// to.
void connect_list_keys(MainWindow& w) {
  w.超级列表框1.on_key(
      [&w](int key, int modifiers) { return main_list_key_pressed(w, key, modifiers); });
  w.超级列表框1.on_right_click([&w] { show_list_menu(w); });
  w.超级列表框2.on_focus([&w] { side_list_got_focus(w); });
  w.超级列表框2.on_double_click([&w](int row) {
    // A double click outside the rows is ignored.
    if (row >= 0) side_list_item_activated(w);
  });
  w.超级列表框2.on_key(
      [&w](int key, int modifiers) { return side_list_key_pressed(w, key, modifiers); });
  // These handlers do not pass through may_run; they depend on the enabled state that
  // set_list_menu_enabled gives the items.
  const struct {
    Item item;
    Command command;
  } handlers[] = {
      {Item::open_in_program, list_menu_open_in_program_selected},
      {Item::open_alternate, list_menu_open_alternate_selected},
      {Item::open_in_browser, list_menu_open_in_browser_selected},
      {Item::details, list_menu_details_selected},
      {Item::ctrl_enter, list_menu_ctrl_enter_selected},
      {Item::ctrl_shift_enter, list_menu_ctrl_shift_enter_selected},
      {Item::singer, list_menu_singer_selected},
      {Item::album, list_menu_album_selected},
      {Item::copy_title, list_menu_copy_title_selected},
      {Item::copy_url, list_menu_copy_url_selected},
  };
  // The command pointer is copied into the handler because the table is a local that is gone when
  // this function returns.
  for (const auto& h : handlers)
    w.list_menu_item(h.item).on_selected([&w, c = h.command] { c(w); });
}
