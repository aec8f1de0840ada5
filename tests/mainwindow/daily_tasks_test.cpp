// The threads of the daily services: slots, ending and aborted fetches.
#include "mainwindow/daily_tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/http_fetch.h"
#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"

namespace {

// Polls every millisecond with no time limit, so a task that calls this stays live until its run
// is ended.
void wait_until_ended(const DailyRun& run) {
  while (!run.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(DailyTasks, TheNextTaskOfASlotEndsTheOneBeforeAndNoOther) {
  DailyTasks tasks;
  std::atomic<bool> daily_ended{false}, notices_ended{false}, free_ended{false};
  std::atomic<bool> second_live{false}, second_ran{false};
  tasks.start(
      [&](const DailyRun& run) {
        wait_until_ended(run);
        daily_ended = true;
      },
      DailyTasks::daily_worker);
  tasks.start(
      [&](const DailyRun& run) {
        wait_until_ended(run);
        notices_ended = true;
      },
      DailyTasks::start_notices_worker);
  // Started without a slot, so no later start replaces it; it runs until end_all.
  tasks.start([&](const DailyRun& run) {
    wait_until_ended(run);
    free_ended = true;
  });
  tasks.start(
      [&](const DailyRun& run) {
        // Stored before second_ran, so once the loop below sees second_ran, this value is settled.
        second_live = !run.ended();
        second_ran = true;
      },
      DailyTasks::daily_worker);
  // Gives up after 5000 sleeps of 1 ms, at least five seconds, so a failure cannot hang the test
  // here.
  for (int i = 0; i < 5000 && !(daily_ended && second_ran); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Every thread is ended and waited for below, whatever these find.
  EXPECT_TRUE(daily_ended);
  EXPECT_TRUE(second_ran);
  EXPECT_TRUE(second_live);
  EXPECT_FALSE(notices_ended);
  EXPECT_FALSE(free_ended);
  // A lower bound, since a daily thread may still be finishing beside the two waiting tasks.
  EXPECT_GE(tasks.running(), 2);

  tasks.end(DailyTasks::start_notices_worker);
  tasks.end_all();
  // The tasks hold references to this test's locals and must finish before it returns.
  EXPECT_TRUE(tasks.wait_idle(5000));
  EXPECT_TRUE(notices_ended);
  EXPECT_TRUE(free_ended);
  EXPECT_EQ(tasks.running(), 0);
}

TEST(DailyTasks, AnEndedTaskHasItsFetchAborted) {
  tessarin::test::FixtureServer server;
  tessarin::test::FixtureAnswer stall = tessarin::test::FixtureAnswer::ok("late");
  // Far beyond the 5 and 10 second limits below, so waiting out the answer cannot pass.
  stall.delay_before_ms = 60000;
  server.route("/slow", stall);
  DailyTasks tasks;
  std::string page = "unset";
  std::atomic<bool> fetched{false};
  tasks.start(
      [&](const DailyRun&) {
        page = tessarin::test::bytes_received(http_fetch_wininet(server.url("/slow")));
        fetched = true;
      },
      DailyTasks::daily_worker);
  // The request must have arrived first, so that the end strikes a fetch under way.
  EXPECT_TRUE(server.wait_for_requests(1));
  const auto ended_at = std::chrono::steady_clock::now();
  tasks.end(DailyTasks::daily_worker);
  EXPECT_TRUE(tasks.wait_idle(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - ended_at, std::chrono::seconds(5));
  EXPECT_TRUE(fetched);
  // Differs from the initial "unset", which shows the aborted fetch returned and yielded no bytes.
  EXPECT_EQ(page, "");
}

}  // namespace
