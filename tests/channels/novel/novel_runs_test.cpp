// Runs of the novel channel on several threads at once, as the list worker, the
// user-interface thread and the save queue start them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "channels/novel/novel_channel.h"
#include "channels/novel/novel_steps.h"
#include "core/settings.h"
#include "tests/channels/channel_runs_test.h"

namespace {

using tessarin::test::FixtureAnswer;

constexpr std::string_view works = "<span class='title'><a href='/book/1/'>一</a></span>";
const std::string list_link = "‘8’{13}[step2]()/xuanhuan/";

class NovelRunsTest : public ChannelRunsTest {
 protected:
  NovelRunsTest() : ChannelRunsTest(novel_channel) {}
  void SetUp() override {
    ChannelRunsTest::SetUp();
    write_site_setting(site_setting::novel_xundu, server.url(""));
    // Page 1 stalls until the test lets it go; the others answer at once.
    server.route("/xuanhuan/index.shtml", stalled(std::string(works)));
    for (const char* page : {"/xuanhuan/2.shtml", "/xuanhuan/3.shtml"})
      server.route(page, FixtureAnswer::ok(std::string(works)));
  }
};

TEST_F(NovelRunsTest, ARunWaitsUntilTheRunInFlightHasEnded) {
  UiStep& first = step("first", list_link + "index.shtml");
  UiStep& second = step("second", list_link + "2.shtml");
  const std::atomic<bool>& first_done = start(first);
  ASSERT_TRUE(server.wait_for_requests(1));
  const std::atomic<bool>& second_done = start(second);
  platform::ui::wait_ms(300);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_TRUE(log.empty());

  release();
  ASSERT_TRUE(pump_until([&] { return first_done && second_done; }));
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
  UiStep& first = step("first", std::move(jump));
  UiStep& second = step("second", list_link + "3.shtml");
  const std::atomic<bool>& first_done = start(first);
  // The jump hands its entry over before it fetches: the user-interface thread runs on.
  ASSERT_TRUE(pump_until([&] { return server.request_count() == 1; }));
  EXPECT_EQ(server.requests()[0].target, "/xuanhuan/index.shtml");
  const std::atomic<bool>& second_done = start(second);
  platform::ui::wait_ms(300);
  EXPECT_EQ(server.request_count(), 1u);

  release();
  ASSERT_TRUE(pump_until([&] { return first_done && second_done; }));
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].target, "/xuanhuan/3.shtml");
  expect_one_after_the_other("first", "second");
  EXPECT_EQ(model.last_list_link, list_link + "3.shtml");
}

}  // namespace
