/*
 * Runs each task on a detached thread and hands it a DailyRun, the flag that tells it to stop.
 * Slots, runs and the thread count live in a core shared with the threads. Ending a task only sets
 * its flag, while wait_idle watches the count fall to 0.
 */
#include "mainwindow/daily_tasks.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/inet/inet.h"
#include "platform/ui/ui.h"

// Threads keep the core alive, so a task that outlives its DailyTasks still finds it.
struct DailyTasks::Core {
  mutable std::mutex lock;
  std::shared_ptr<DailyRun> slots[2];
  std::vector<std::weak_ptr<DailyRun>> runs;  // every run not yet returned
  std::atomic<int> running{0};
};

DailyTasks::DailyTasks() : core_(std::make_shared<Core>()) {}

DailyTasks::~DailyTasks() {
  end_all();
}

void DailyTasks::start(Task task, Slot slot) {
  auto run = std::make_shared<DailyRun>();
  {
    std::lock_guard guard(core_->lock);
    if (slot != no_slot) {
      if (core_->slots[slot]) core_->slots[slot]->end();
      core_->slots[slot] = run;
    }
    std::erase_if(core_->runs, [](const std::weak_ptr<DailyRun>& r) { return r.expired(); });
    core_->runs.push_back(run);
  }
  // Counted before the thread exists, so wait_idle cannot see 0 while a task is about to begin.
  ++core_->running;
  std::thread([core = core_, run, task = std::move(task)]() mutable {
    {
      platform::inet::ScopedCancelCheck cancel([&run] { return run->ended(); });
      task(*run);
    }
    // Destroys what the task captured before the count drops, so nothing of it is left once
    // running() gives 0.
    task = nullptr;
    {
      std::lock_guard guard(core->lock);
      // A later start may already have put its own run in the slot; only this run is cleared.
      for (auto& s : core->slots)
        if (s == run) s.reset();
    }
    run.reset();
    --core->running;
  }).detach();
}

void DailyTasks::end(Slot slot) {
  std::shared_ptr<DailyRun> run;
  {
    std::lock_guard guard(core_->lock);
    run.swap(core_->slots[slot]);
  }
  if (run) run->end();
}

void DailyTasks::end_all() {
  std::lock_guard guard(core_->lock);
  for (auto& s : core_->slots) s.reset();
  for (const auto& r : core_->runs)
    if (auto run = r.lock()) run->end();
}

int DailyTasks::running() const {
  return core_->running.load();
}

bool DailyTasks::wait_idle(int timeout_ms) const {
  // A task may be waiting for this thread in call_on_ui, so sleeping here would hold both up.
  if (platform::ui::on_ui_thread())
    return platform::ui::wait_until([this] { return running() == 0; }, timeout_ms);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (running() != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return running() == 0;
}
