/*
 * Serialises runs with an owner thread and a depth count under one lock: enter raises the depth,
 * the end of a Turn lowers it through leave, and depth 0 means open.
 */
#include "channels/frame/run_gate.h"

#include <chrono>
#include <functional>

#include "channels/frame/channel_step.h"

std::optional<RunGate::Turn> RunGate::enter(const ChannelStep& step, Waiter waiter) {
  const std::thread::id me = std::this_thread::get_id();
  {
    std::lock_guard guard(lock_);
    // Without the owner test, a nested run would wait for its own thread.
    if (depth_ == 0 || owner_ == me) {
      owner_ = me;
      ++depth_;
      return Turn(*this);
    }
  }
  bool taken = false;
  const std::function<void()> wait = [&] {
    std::unique_lock guard(lock_);
    // Ending a step wakes nobody, so the wait looks at it now and then.
    while (depth_ > 0 && !step.ended()) open_.wait_for(guard, std::chrono::milliseconds(10));
    if (step.ended()) return;
    owner_ = me;
    depth_ = 1;
    taken = true;
  };
  if (waiter)
    waiter(wait);
  else
    wait();
  // Not taken means the step ended during the wait.
  if (!taken) return std::nullopt;
  return Turn(*this);
}

bool RunGate::held() const {
  std::lock_guard guard(lock_);
  return depth_ > 0;
}

void RunGate::leave() {
  std::lock_guard guard(lock_);
  if (--depth_ > 0) return;
  owner_ = {};
  open_.notify_all();
}
