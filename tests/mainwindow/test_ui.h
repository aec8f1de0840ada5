#pragma once
// A user-interface thread for the list tests that need no window: the test's own thread
// runs what workers hand over while it waits in pump_until.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "mainwindow/list_worker.h"

class TestUi {
 public:
  TestUi() : ui_thread_(std::this_thread::get_id()) {}

  UiThread thread() {
    return {[this](const std::function<void()>& work) { call(work); },
            [this](const std::function<void()>& work) { run_without_input(work); }};
  }

  // As the user-interface layer does it: the step on a helper thread while this thread
  // runs what it hands over.
  void run_without_input(const std::function<void()>& work) {
    std::atomic<bool> finished{false};
    std::thread helper([&] {
      work();
      finished = true;
      changed_.notify_all();
    });
    pump_until([&] { return finished.load(); }, 60000);
    helper.join();
  }

  void call(const std::function<void()>& work) {
    if (std::this_thread::get_id() == ui_thread_) {
      work();
      return;
    }
    ++hand_overs_;
    struct Job {
      const std::function<void()>* work;
      bool done = false;
    } job{&work};
    std::unique_lock lock(mutex_);
    queue_.push_back([&job, this] {
      (*job.work)();
      std::lock_guard guard(mutex_);
      job.done = true;
    });
    changed_.notify_all();
    done_.wait(lock, [&] { return job.done; });
  }

  // Calls that came from other threads and waited for this one.
  int hand_overs() const { return hand_overs_.load(); }

  // Runs handed-over work until done() holds or the time is up; returns done().
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      run_pending();
      if (done()) return true;
      std::unique_lock lock(mutex_);
      if (std::chrono::steady_clock::now() >= end) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
    }
  }
  void pump_for(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pump_until([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
  }

 private:
  void run_pending() {
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard guard(mutex_);
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job();
      done_.notify_all();
    }
  }

  std::thread::id ui_thread_;
  std::atomic<int> hand_overs_{0};
  std::mutex mutex_;
  std::condition_variable changed_, done_;
  std::deque<std::function<void()>> queue_;
};
