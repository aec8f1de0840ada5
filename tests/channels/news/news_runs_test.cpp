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
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

constexpr std::string_view roll_path = "/interface/roll.php?site=sports&mode=1&of=json&page=";
constexpr std::string_view page =
    R"({"count":3,"page":1,"list":<li><span class="t-time">12-19</span><a href="http://sports.qq.com/a/1.htm">一</a></li>})";

// A step whose changes go to the user-interface thread as blocking calls, as the list
// worker's do; each change is logged there under the step's name.
ChannelStep::Start start_with(std::string entry) {
  ChannelStep::Start start;
  start.entry = std::move(entry);
  return start;
}

class UiStep : public ChannelStep {
 public:
  UiStep(std::string name, std::string entry, ListModel& model, std::vector<std::string>& log)
      : ChannelStep(start_with(std::move(entry))),
        name_(std::move(name)),
        model_(model),
        log_(log) {}
  void end() { ended_ = true; }
  bool ended() const override { return ended_; }
  bool send_feedback_event(int, int) override { return flush(); }
  bool start_follow_up(int, int) override { return false; }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    if (ended_) return false;
    platform::ui::call_on_ui([&] {
      log_.push_back(name_);
      change(model_);
    });
    return true;
  }

 private:
  std::string name_;
  ListModel& model_;
  std::vector<std::string>& log_;
  std::atomic<bool> ended_{false};
};

class NewsRunsTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    platform::ui::ensure_application();
    // Page 1 stalls until the test lets it go; page 2 answers at once.
    server.route(std::string(roll_path) + "1", stalled(std::string(page)));
    server.route(std::string(roll_path) + "2", FixtureAnswer::ok(std::string(page)));
  }
  void TearDown() override {
    release();
    for (std::thread& t : threads) t.join();
    // No answer outlives what it waits on.
    server.stop();
  }

  std::string list(int n) {
    return "‘4’{2}[tengxunxiangmu]()" + server.url(std::string(roll_path) + std::to_string(n));
  }
  // Runs the channel with the step on a thread of its own; done is set when it returns.
  void start(UiStep& step, std::atomic<bool>& done) {
    threads.emplace_back([&step, &done] {
      news_channel(step);
      step.flush();
      done = true;
    });
  }
  // An answer that waits until the test lets it go.
  std::function<FixtureAnswer(const RecordedRequest&)> stalled(std::string body) {
    return [this, body](const RecordedRequest&) {
      arrived = true;
      std::unique_lock guard(lock);
      released.wait_for(guard, std::chrono::seconds(10), [this] { return let_go; });
      return FixtureAnswer::ok(body);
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
  std::vector<std::string> names(std::string_view of) const {
    std::vector<std::string> found;
    for (const std::string& n : log)
      if (n == of) found.push_back(n);
    return found;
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
};

TEST_F(NewsRunsTest, ARunWaitsUntilTheRunInFlightHasEnded) {
  UiStep first("first", list(1), model, log), second("second", list(2), model, log);
  std::atomic<bool> first_done{false}, second_done{false};
  start(first, first_done);
  ASSERT_TRUE(server.wait_for_requests(1));
  start(second, second_done);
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
  UiStep first("first", list(1), model, log), second("second", list(2), model, log);
  std::atomic<bool> first_done{false};
  start(first, first_done);
  ASSERT_TRUE(server.wait_for_requests(1));
  threads.emplace_back([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release();
  });
  // Here, on the user-interface thread, the run waits; the first run's hand-overs, which
  // need this thread, still get through, so both end.
  news_channel(second);
  second.flush();
  EXPECT_TRUE(first_done);
  EXPECT_EQ(server.request_count(), 2u);
  expect_one_after_the_other("first", "second");
  EXPECT_EQ(model.last_list_link, list(2));
}

TEST_F(NewsRunsTest, AStepEndedWhileItWaitsNeverRuns) {
  UiStep first("first", list(1), model, log), second("second", list(2), model, log);
  std::atomic<bool> first_done{false}, second_done{false};
  start(first, first_done);
  ASSERT_TRUE(server.wait_for_requests(1));
  start(second, second_done);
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
  UiStep people_list("list", "$111${2}[step9]()" + server.host_port() + people, model, log);
  UiStep next("next", list(2), model, log);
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
