#pragma once
// The threads of the daily services. Each task runs on a thread of its own with a run that
// can be ended; a task in a slot (the daily worker, the start-notices worker) is ended by
// the next task started in that slot. Ending marks the run and returns at once: the task
// stops at its next check, its fetches are aborted, and it shows and stores nothing more.
// No thread is ever killed or waited for, except by wait_idle.
#include <atomic>
#include <functional>
#include <memory>

class DailyRun {
 public:
  bool ended() const { return ended_.load(); }
  void end() { ended_ = true; }

 private:
  std::atomic<bool> ended_{false};
};

class DailyTasks {
 public:
  enum Slot { daily_worker = 0, start_notices_worker = 1, no_slot = -1 };
  using Task = std::function<void(const DailyRun& run)>;

  DailyTasks();
  // Ends every task; it does not wait for them (see wait_idle).
  ~DailyTasks();
  DailyTasks(const DailyTasks&) = delete;
  DailyTasks& operator=(const DailyTasks&) = delete;

  // Starts the task on a new thread; in a slot, first ends the task the slot holds.
  void start(Task task, Slot slot = no_slot);
  // Ends the task in the slot, if any, and empties the slot.
  void end(Slot slot);
  void end_all();
  // Threads that have not returned yet, ended ones included.
  int running() const;
  // Waits until every thread has returned or timeout_ms has passed; on the user-interface
  // thread its events keep being handled meanwhile. True when none is left.
  bool wait_idle(int timeout_ms) const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};
