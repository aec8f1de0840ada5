#pragma once
// A timer of the user-interface thread. Its period is set at run time from any thread:
// 0 stops it; a one-shot timer fires once and is armed again by setting its period.
#include <functional>
#include <memory>

namespace platform::ui {

class Timer {
 public:
  explicit Timer(std::function<void()> on_timeout = {}, bool single_shot = false);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void on_timeout(std::function<void()> handler);
  // Starts (or restarts) the timer with this period in ms; 0 or less stops it.
  void set_period(int ms);
  int period() const;
  bool active() const;
  void set_single_shot(bool single_shot);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::ui
