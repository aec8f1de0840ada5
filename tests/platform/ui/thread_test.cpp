#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/feedback.h"
#include "platform/ui/timer.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform::ui;

// Several workers change one list at once; every call runs on the user-interface thread,
// in each worker's own order, and nobody deadlocks.
TEST_F(UiTest, AnyThreadCallsRunOnTheUiThreadInOrder) {
  Window window("main", "t", {0, 0, 400, 300});
  ListView list(window, "list", {0, 0, 400, 300});
  list.insert_column(0, "worker");
  list.insert_column(1, "n");
  constexpr int workers = 4, rows_each = 50;
  std::atomic<int> done{0};
  std::atomic<bool> all_on_ui{true};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < rows_each; ++i) {
        call_on_ui([&] {
          if (!on_ui_thread()) all_on_ui = false;
        });
        const int row = list.append_row(std::to_string(w));
        list.set_cell(row, 1, std::to_string(i));
        if (list.cell(row, 0) != std::to_string(w)) all_on_ui = false;
      }
      ++done;
    });
  }
  EXPECT_TRUE(wait_until([&] { return done == workers; }, 60000));
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(all_on_ui);
  ASSERT_EQ(list.row_count(), workers * rows_each);
  std::vector<int> next(workers, 0);
  for (int r = 0; r < list.row_count(); ++r) {
    const int w = std::stoi(list.cell(r, 0));
    EXPECT_EQ(std::stoi(list.cell(r, 1)), next[w]++) << "row " << r;
  }
  window.destroy();
}

// A call that waits on the user-interface thread (a box, a wait) does not hold up the
// calls of other threads meanwhile.
TEST_F(UiTest, CallsOfOtherThreadsRunWhileACallWaits) {
  std::atomic<bool> first_started{false}, second_ran{false}, first_saw_second{false};
  std::atomic<int> finished{0};
  std::thread first([&] {
    call_on_ui([&] {
      first_started = true;
      first_saw_second = wait_until([&] { return second_ran.load(); }, 10000);
    });
    ++finished;
  });
  std::thread second([&] {
    while (!first_started) std::this_thread::yield();
    call_on_ui([&] { second_ran = true; });
    ++finished;
  });
  EXPECT_TRUE(wait_until([&] { return finished == 2; }, 20000));
  first.join();
  second.join();
  EXPECT_TRUE(first_saw_second);
}

TEST_F(UiTest, FeedbackEventRunsSynchronouslyAndDropsEndedSteps) {
  std::vector<int> values;
  FeedbackEvent event([&](int v) {
    EXPECT_TRUE(on_ui_thread());
    values.push_back(v);
  });
  StepMark step;
  std::atomic<int> phase{0};
  bool first = false, second = true, third = true;
  std::thread worker([&] {
    first = event.send(5, step);
    // The handler has run by now: the send is synchronous.
    phase = values.size() == 1 ? 1 : -1;
    while (phase != 2) std::this_thread::yield();
    second = event.send(7, step);
    third = event.send(7, StepMark());
    phase = 3;
  });
  EXPECT_TRUE(wait_until([&] { return phase != 0; }, 10000));
  EXPECT_EQ(phase, 1);
  step.end();  // the step is ended on the user-interface thread
  phase = 2;
  EXPECT_TRUE(wait_until([&] { return phase == 3; }, 10000));
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third);
  EXPECT_EQ(values, (std::vector<int>{5, 7}));
}

TEST_F(UiTest, TimerPeriodSetFromAnotherThread) {
  std::atomic<int> ticks{0};
  Timer timer([&] {
    EXPECT_TRUE(on_ui_thread());
    ++ticks;
  });
  // The user-interface thread keeps serving calls while it waits for the worker.
  const auto from_worker = [](const std::function<void()>& work) {
    std::atomic<bool> finished{false};
    std::thread t([&] {
      work();
      finished = true;
    });
    EXPECT_TRUE(wait_until([&] { return finished.load(); }, 10000));
    t.join();
  };
  from_worker([&] { timer.set_period(5); });
  EXPECT_TRUE(wait_until([&] { return ticks >= 2; }, 5000));
  from_worker([&] { timer.set_period(0); });
  EXPECT_FALSE(timer.active());
}

TEST_F(UiTest, WaitKeepsEventsFlowingAndRunWithoutInputServesCalls) {
  int ticks = 0;
  Timer timer([&] { ++ticks; });
  timer.set_period(5);
  // Each wait delivers the ticks that fall in it; a loaded machine may starve one.
  for (int i = 0; i < 100 && ticks == 0; ++i) wait_ms(100);
  EXPECT_GT(ticks, 0);
  timer.set_period(0);
  int answer = 0;
  run_without_input([&] {
    // The helper thread may call back into the user-interface thread meanwhile.
    call_on_ui([&] { answer = on_ui_thread() ? 42 : -1; });
  });
  EXPECT_EQ(answer, 42);
}

}  // namespace
