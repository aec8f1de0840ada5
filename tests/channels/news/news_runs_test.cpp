// Runs of the news channel on several threads at once, as the list worker, the
// user-interface thread and the save queue start them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/frame/run_gate.h"
#include "channels/news/news_channel.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "platform/ui/ui.h"
#include "tests/channels/channel_runs_test.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;

constexpr std::string_view roll_path = "/interface/roll.php?site=sports&mode=1&of=json&page=";
constexpr std::string_view page =
    R"({"count":3,"page":1,"list":<li><span class="t-time">12-19</span><a href="http://sports.qq.com/a/1.htm">一</a></li>})";

class NewsRunsTest : public ChannelRunsTest {
 protected:
  NewsRunsTest() : ChannelRunsTest(news_channel) {}
  void SetUp() override {
    ChannelRunsTest::SetUp();
    // Page 1 stalls until the test lets it go; page 2 answers at once.
    server.route(std::string(roll_path) + "1", stalled(std::string(page)));
    server.route(std::string(roll_path) + "2", FixtureAnswer::ok(std::string(page)));
  }

  std::string list(int n) {
    return "‘4’{2}[tengxunxiangmu]()" + server.url(std::string(roll_path) + std::to_string(n));
  }
  std::vector<std::string> names(std::string_view of) const {
    std::vector<std::string> found;
    for (const std::string& n : log)
      if (n == of) found.push_back(n);
    return found;
  }
};

TEST_F(NewsRunsTest, ARunWaitsUntilTheRunInFlightHasEnded) {
  UiStep& first = step("first", list(1));
  UiStep& second = step("second", list(2));
  const std::atomic<bool>& first_done = start(first);
  ASSERT_TRUE(server.wait_for_requests(1));
  const std::atomic<bool>& second_done = start(second);
  // The second run does not fetch while the first is in flight.
  platform::ui::wait_ms(300);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(log.empty());

  release();
  ASSERT_TRUE(pump_until([&] { return first_done && second_done; }));
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].target, std::string(roll_path) + "2");
  expect_one_after_the_other("first", "second");
  // The second page is the one on show.
  EXPECT_EQ(model.last_list_link, list(2));
}

TEST_F(NewsRunsTest, ARunOnTheUserInterfaceThreadWaitsWhileItHandlesTheRunInFlight) {
  UiStep& first = step("first", list(1));
  UiStep& second = step("second", list(2));
  const std::atomic<bool>& first_done = start(first);
  ASSERT_TRUE(server.wait_for_requests(1));
  threads.emplace_back([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release();
  });
  // Here, on the user-interface thread, the run waits; the first run's hand-overs, which
  // need this thread, still get through, so both end.
  news_channel(second);
  second.flush();
  // The first run's thread sets its flag after its own flush, which may still be going on.
  EXPECT_TRUE(pump_until([&] { return first_done.load(); }));
  EXPECT_EQ(server.request_count(), 2u);
  expect_one_after_the_other("first", "second");
  EXPECT_EQ(model.last_list_link, list(2));
}

TEST_F(NewsRunsTest, AStepEndedWhileItWaitsNeverRuns) {
  UiStep& first = step("first", list(1));
  UiStep& second = step("second", list(2));
  const std::atomic<bool>& first_done = start(first);
  ASSERT_TRUE(server.wait_for_requests(1));
  const std::atomic<bool>& second_done = start(second);
  platform::ui::wait_ms(50);
  second.end();
  ASSERT_TRUE(pump_until([&] { return second_done.load(); }));
  EXPECT_FALSE(first_done);

  release();
  ASSERT_TRUE(pump_until([&] { return first_done.load(); }));
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(names("second").empty());
  EXPECT_FALSE(names("first").empty());
}

// A 人民网 list runs on the user-interface thread, which meanwhile takes no input but goes on
// with its queued calls; one of them (as a key's command would) starts a further run, which
// waits for the list instead of building over it, and nothing deadlocks.
TEST_F(NewsRunsTest, AStepStartedDuringAListOnTheUserInterfaceThreadWaitsForIt) {
  const std::string people = "/210801/211150/index.js?_=1";
  server.route(people, stalled(R"({"title":"t1","url":"http://a/1.html","date":"2026-12-19"})"));
  UiStep& people_list = step("list", "$111${2}[step9]()" + server.host_port() + people);
  UiStep& next = step("next", list(2));
  bool next_done = false;
  threads.emplace_back([&] {
    while (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform::ui::post_to_ui([&] {
      platform::ui::run_without_input([&] {
        news_channel(next);
        next.flush();
      });
      next_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release();
  });
  platform::ui::run_without_input([&] {
    news_channel(people_list);
    people_list.flush();
  });
  ASSERT_TRUE(pump_until([&] { return next_done; }));
  EXPECT_EQ(server.request_count(), 2u);
  expect_one_after_the_other("list", "next");
  EXPECT_EQ(model.last_list_link, list(2));
}

// The gate itself: a call nested on the holding thread goes on, another thread waits.
TEST(RunGate, ANestedCallOnTheHoldingThreadIsTheSameRun) {
  HeadlessListView view;
  ListModel model{view};
  HeadlessStep step(ChannelStep::Start{}, model);
  RunGate gate;
  {
    std::optional<RunGate::Turn> outer = gate.enter(step);
    ASSERT_TRUE(outer);
    {
      std::optional<RunGate::Turn> inner = gate.enter(step);
      ASSERT_TRUE(inner);
    }
    EXPECT_TRUE(gate.held());
    std::atomic<bool> entered{false};
    std::thread other([&] {
      std::optional<RunGate::Turn> turn = gate.enter(step);
      entered = turn.has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    outer.reset();
    other.join();
    EXPECT_TRUE(entered);
  }
  EXPECT_FALSE(gate.held());
}

}  // namespace
