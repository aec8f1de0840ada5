#pragma once
// The hand-over of one integer from a worker to a handler on the user-interface thread.
// The sender waits until the handler has returned. A step that has been ended sends
// nothing: its events are dropped without running the handler.
#include <atomic>
#include <functional>
#include <memory>

namespace platform::ui {

// The ended mark of one step, shared by the step and whoever may end it.
class StepMark {
 public:
  StepMark() : ended_(std::make_shared<std::atomic<bool>>(false)) {}
  void end() { ended_->store(true); }
  bool ended() const { return ended_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> ended_;
};

class FeedbackEvent {
 public:
  explicit FeedbackEvent(std::function<void(int)> handler = {});
  // Set on the user-interface thread (or before workers start).
  void set_handler(std::function<void(int)> handler);
  // Runs the handler with value on the user-interface thread and returns once it has
  // returned: true when it ran, false when dropped (no handler, or the step was ended by
  // the time the handler would run).
  bool send(int value = 0) const;
  bool send(int value, const StepMark& step) const;

 private:
  std::shared_ptr<std::function<void(int)>> handler_;
};

}  // namespace platform::ui
