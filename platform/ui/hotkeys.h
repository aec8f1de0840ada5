#pragma once
// System-wide hot keys: key combinations that reach the program while another program has
// the focus. On X11 they are key grabs on the root window; on a display without them
// (no X server, Wayland) every registration fails, so the caller's failure path runs.
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

// The modifier flags of hot keys (the system's own): Alt 1, Ctrl 2, Shift 4, Windows 8.
inline constexpr int hot_alt = 1;
inline constexpr int hot_ctrl = 2;
inline constexpr int hot_shift = 4;
inline constexpr int hot_win = 8;

class GlobalHotKeys {
 public:
  // display: the X display to use ("" for $DISPLAY).
  explicit GlobalHotKeys(const std::string& display = {});
  ~GlobalHotKeys();
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  bool available() const;
  // Registers the combination (modifier flags, virtual key); the callback runs on the
  // user-interface thread. Returns the id (counted from 1 by successful registrations) or
  // 0 when the system refuses it: another program holds it, this program holds it already,
  // the key has no key on the keyboard, or there are no hot keys on this display.
  int add(int modifiers, int vk, std::function<void()> callback);
  void remove_all();
  int count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::ui
