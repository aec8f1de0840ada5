#pragma once
// Menu bars and pop-up menus. Captions carry the mnemonic ("&X") and, after a tab, the
// shortcut text ("删除全部\tCtrl+Shift+Delete"); the shortcut is only shown, the program's
// key handlers act on it. A check mark is the live state: choosing a check item does not
// change it, its handler does. Every operation may be called from any thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {

class Control;
class Window;

class MenuItem {
 public:
  MenuItem();
  bool valid() const;
  void set_caption(std::string_view gbk);
  std::string caption() const;
  // A check item shows its box, ticked or not; setting a check mark makes one.
  void set_checkable(bool checkable);
  bool checkable() const;
  void set_checked(bool checked);
  bool checked() const;
  void set_enabled(bool enabled);
  bool enabled() const;
  void set_visible(bool visible);
  bool visible() const;
  void on_selected(std::function<void()> handler);
  // Chooses the item as the user would (runs its handler when it is enabled).
  void trigger();

  struct Impl;

 private:
  explicit MenuItem(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> d_;
  friend class Menu;
};

class Menu {
 public:
  Menu();
  // A pop-up menu owned by a window ("列表右键菜单", "托盘菜单").
  Menu(const Window& owner, std::string_view name, std::string_view caption_gbk = {});
  bool valid() const;

  MenuItem add_item(std::string_view caption_gbk);
  // A check item of a radio group: see check_radio.
  MenuItem add_radio_item(std::string_view caption_gbk, int group);
  Menu add_submenu(std::string_view caption_gbk);
  void add_separator();
  int item_count() const;  // separators and submenus included
  MenuItem item(int index) const;
  // The item with this caption (as set, tab text included), or an invalid item.
  MenuItem find(std::string_view caption_gbk) const;
  // The entry of this submenu in its parent menu (its caption, enabled state, visibility).
  MenuItem as_item() const;
  // Sets the check mark of item and clears it on the other items of its radio group.
  void check_radio(const MenuItem& item);

  void popup_at_cursor();
  void popup_at(int screen_x, int screen_y);
  // Under a control: at the selected row of a list view, or at the control's corner (the
  // pop-up that the Apps key asks for).
  void popup_at_control(const Control& control);
  bool shown() const;
  void close();

  void* native() const;
  struct Impl;

 private:
  explicit Menu(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> d_;
  friend class MenuBar;
  friend class Window;
};

class MenuBar {
 public:
  MenuBar();
  Menu add_menu(std::string_view caption_gbk);
  int menu_count() const;
  Menu menu(int index) const;

  struct Impl;

 private:
  explicit MenuBar(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> d_;
  friend class Window;
};

}  // namespace platform::ui
