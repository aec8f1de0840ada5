#pragma once
// The favourites commands: add the selected row, the item being read or the item being
// played, at a position the user chooses, carrying over what the recent list holds for it
// (bookmark, access time, row); delete one row or all rows of a favourites or recent view.
// They run on the user-interface thread; message and input boxes go through platform/ui.
#include <string>

class ListModel;
struct ItemState;

// What the commands need of the main window.
class FavouritesWindow {
 public:
  virtual ~FavouritesWindow() = default;
  // The item values of "总分类" (1 to 11) and of "检索框" (100 the favourites view, 101 the
  // recent view); -1 when nothing is selected.
  virtual int category() const = 0;
  virtual int site() const = 0;
  // The text of the selected item of "检索框": the chat site whose file holds the favourites
  // of category 1.
  virtual std::string site_text() const = 0;
  // subsite_combo_item_selected: the view shows its file again.
  virtual void select_site() = 0;
};

class FavouritesCommands {
 public:
  FavouritesCommands(ListModel& list, const ItemState& items, FavouritesWindow& window)
      : list_(list), items_(items), window_(window) {}

  // Ctrl+S: the selected row (current_display_name, current_entry).
  void list_menu_add_to_favourites_selected();
  // "添加当前朗读项目至我的收藏": reading_item_line (news, novels, forum).
  void add_reading_item_to_favourites();
  // "添加当前播放项目至我的收藏": playing_item_line (music, audio books).
  void add_playing_item_to_favourites();
  // Delete: asks, then delete_saved_entry.
  void list_menu_delete_selected();
  // Removes the selected row from the view and its line from the view's file. The line is
  // found by what the row shows, so that a file changed since the view was built (a
  // recent list that another item has reordered) loses the row's own line.
  void delete_saved_entry();
  // Ctrl+Shift+Delete: asks, then empties the view. A whole view empties its file; a search
  // of one removes only the lines of the rows it shows, as deleting each row would.
  void list_menu_delete_all_selected();

 private:
  ListModel& list_;
  const ItemState& items_;
  FavouritesWindow& window_;
};
