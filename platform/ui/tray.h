#pragma once
// The tray icon: a tip of one or more lines ("\r\n" or "\n" between them), a menu and the
// mouse events. Kinds: 1 left button released, 2 left double click, 3 right button or the
// context-menu key.
#include <functional>
#include <memory>
#include <string_view>

namespace platform::ui {

class Menu;

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void show();
  void hide();
  bool visible() const;
  void set_tip(std::string_view gbk);
  std::string tip() const;
  // The menu the right button opens (shown by the desktop where it draws tray menus).
  void set_menu(const Menu& menu);
  void on_event(std::function<void(int kind)> handler);
  // Shows a balloon message next to the icon.
  void show_message(std::string_view title_gbk, std::string_view text_gbk, int timeout_ms);
  // Whether the desktop has a tray at all.
  static bool available();
  // Delivers an event as the desktop would (tests).
  void simulate(int kind);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::ui
