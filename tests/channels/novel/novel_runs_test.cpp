// Runs of the novel channel on several threads at once, as the list worker, the
// user-interface thread and the save queue start them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channels/novel/novel_channel.h"
#include "channels/novel/novel_steps.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/ui_step.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

constexpr std::string_view works = "<span class='title'><a href='/book/1/'>一</a></span>";
const std::string list_link = "‘8’{13}[step2]()/xuanhuan/";

class NovelRunsTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    platform::ui::ensure_application();
    write_config_value("hosts", novel_host::xundu, server.url(""));
    // Page 1 stalls until the test lets it go; the others answer at once.
    server.route("/xuanhuan/index.shtml", stalled(std::string(works)));
    for (const char* page : {"/xuanhuan/2.shtml", "/xuanhuan/3.shtml"})
      server.route(page, FixtureAnswer::ok(std::string(works)));
  }
  void TearDown() override {
    release();
    for (std::thread& t : threads) t.join();
    server.stop();
  }

  void start(UiStep& step, std::atomic<bool>& done) {
    threads.emplace_back([&step, &done] {
      novel_channel(step);
      step.flush();
      done = true;
    });
  }
  std::function<FixtureAnswer(const RecordedRequest&)> stalled(std::string body) {
    return [this, body](const RecordedRequest&) {
      std::unique_lock guard(lock);
      released.wait_for(guard, std::chrono::seconds(10), [this] { return let_go; });
      return FixtureAnswer::ok(body);
    };
  }
  void release() {
    std::lock_guard guard(lock);
    let_go = true;
    released.notify_all();
  }
  // Both runs changed the list, every change of the first before any of the second.
  void expect_one_after_the_other(const std::string& first, const std::string& second) {
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), first);
    EXPECT_EQ(log.back(), second);
    const auto first_of_second = std::find(log.begin(), log.end(), second);
    EXPECT_TRUE(std::find(first_of_second, log.end(), first) == log.end());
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
};

TEST_F(NovelRunsTest, ARunWaitsUntilTheRunInFlightHasEnded) {
  UiStep first("first", list_link + "index.shtml", model, log);
  UiStep second("second", list_link + "2.shtml", model, log);
  std::atomic<bool> first_done{false}, second_done{false};
  start(first, first_done);
  ASSERT_TRUE(server.wait_for_requests(1));
  start(second, second_done);
  platform::ui::wait_ms(300);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(log.empty());

  release();
  ASSERT_TRUE(platform::ui::wait_until([&] { return first_done && second_done; }, 10000));
  ASSERT_EQ(server.request_count(), 2u);
  expect_one_after_the_other("first", "second");
  EXPECT_EQ(model.last_list_link, list_link + "2.shtml");
}

// 迅读网's page jump runs its page inside the run that holds the channel, while a further
// run waits for both.
TEST_F(NovelRunsTest, APageJumpGoesOnInsideTheRunInFlight) {
  model.last_list_link = list_link + "index.shtml";
  ChannelStep::Start jump;
  jump.entry = "{13}[step31]()fanyezhuanyong";
  jump.display_name = "#翻页专用#";
  jump.page_number = "1";
  UiStep first("first", std::move(jump), model, log);
  UiStep second("second", list_link + "3.shtml", model, log);
  std::atomic<bool> first_done{false}, second_done{false};
  start(first, first_done);
  // The jump hands its entry over before it fetches: the user-interface thread runs on.
  ASSERT_TRUE(platform::ui::wait_until([&] { return server.request_count() == 1; }, 10000));
  EXPECT_EQ(server.requests()[0].target, "/xuanhuan/index.shtml");
  start(second, second_done);
  platform::ui::wait_ms(300);
  EXPECT_EQ(server.request_count(), 1u);

  release();
  ASSERT_TRUE(platform::ui::wait_until([&] { return first_done && second_done; }, 10000));
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].target, "/xuanhuan/3.shtml");
  expect_one_after_the_other("first", "second");
  EXPECT_EQ(model.last_list_link, list_link + "3.shtml");
}

}  // namespace
