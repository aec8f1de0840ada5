#pragma once
// Runs of one channel on several threads at once, as the list worker, the user-interface
// thread and the save queue start them: steps whose changes are logged by name, answers
// that stall until the test lets them go, and the order in which the runs changed the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/list_model.h"
#include "core/paths.h"
#include "platform/ui/ui.h"
#include "tests/channels/ui_step.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

class ChannelRunsTest : public testing::Test {
 protected:
  explicit ChannelRunsTest(void (*routine)(ChannelStep&)) : routine_(routine) {}
  void SetUp() override {
    set_program_folder(folder.path());
    platform::ui::ensure_application();
  }
  void TearDown() override {
    release();
    // A run's hand-overs wait for this thread: it handles them until every run has returned.
    pump_until([this] {
      return std::all_of(done_.begin(), done_.end(), [](const auto& d) { return d.load(); });
    });
    for (std::thread& t : threads) t.join();
    // No answer outlives what it waits on.
    server.stop();
  }

  // A step kept until the threads are joined: a run may outlive a check that failed.
  template <class Entry>
  UiStep& step(std::string name, Entry&& entry) {
    return steps_.emplace_back(std::move(name), std::forward<Entry>(entry), model, log);
  }
  // Runs the channel with the step on a thread of its own; the flag is set once the run and
  // its flush have returned.
  const std::atomic<bool>& start(UiStep& step) {
    std::atomic<bool>& done = done_.emplace_back(false);
    threads.emplace_back([this, &step, &done] {
      routine_(step);
      step.flush();
      done = true;
    });
    return done;
  }
  // An answer that waits until the test lets it go.
  std::function<tessarin::test::FixtureAnswer(const tessarin::test::RecordedRequest&)> stalled(
      std::string body) {
    return [this, body](const tessarin::test::RecordedRequest&) {
      arrived = true;
      std::unique_lock guard(lock);
      released.wait_for(guard, std::chrono::seconds(10), [this] { return let_go; });
      return tessarin::test::FixtureAnswer::ok(body);
    };
  }
  // Both runs changed the list, every change of the first before any of the second.
  void expect_one_after_the_other(const std::string& first, const std::string& second) {
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), first);
    EXPECT_EQ(log.back(), second);
    const auto first_of_second = std::find(log.begin(), log.end(), second);
    EXPECT_TRUE(std::find(first_of_second, log.end(), first) == log.end());
  }
  void release() {
    std::lock_guard guard(lock);
    let_go = true;
    released.notify_all();
  }
  // The user-interface thread handles the steps' calls meanwhile.
  bool pump_until(const std::function<bool()>& done) {
    return platform::ui::wait_until(done, 10000);
  }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  ListModel model{view};
  std::vector<std::string> log;
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable released;
  bool let_go = false;
  std::atomic<bool> arrived{false};

 private:
  void (*routine_)(ChannelStep&);
  std::deque<UiStep> steps_;
  std::deque<std::atomic<bool>> done_;
};
