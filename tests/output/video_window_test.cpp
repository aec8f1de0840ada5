#include <gtest/gtest.h>

#include <cstdlib>

#include "output/play_controls.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/ui.h"
#include "platform/ui/video_window.h"
#include "tests/support/fixture_server.h"

namespace {

namespace ui = platform::ui;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

class VideoWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Chromium refuses to start as root with its sandbox on; only this test process
    // turns it off.
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ui::ensure_application();
  }
  void TearDown() override {
    ui::close_video_window();
    ui::wait_until([] { return !ui::video_window_open(); }, 5000);
  }
};

TEST_F(VideoWindowTest, LoadsALoopbackPageAndGoesFullScreen) {
  FixtureServer server;
  server.route("/live", FixtureAnswer::ok(
                            platform::gbk_to_utf8("<html><head><title>直播间</title></head>"
                                                  "<body><p id=\"x\">在线直播</p></body></html>"),
                            "text/html; charset=utf-8"));
  EXPECT_FALSE(ui::show_video_window("x", "file:///etc/passwd"));
  EXPECT_FALSE(ui::show_video_window("x", "javascript:alert(1)"));
  EXPECT_FALSE(ui::video_window_open());

  open_video_window("台一_在线直播 - Tessarin", server.url("/live"));
  ASSERT_TRUE(ui::video_window_open());
  EXPECT_EQ(ui::video_window_caption(), "台一_在线直播 - Tessarin");
  // Offscreen there is no GPU, so the load reports failure although the page is there:
  // its title and its text are what count.
  EXPECT_TRUE(ui::wait_until([] { return ui::video_window_page_title() == "直播间"; }, 60000))
      << ui::video_window_page_title();
  EXPECT_EQ(ui::video_window_run_script("document.getElementById('x').textContent", 10000),
            "在线直播");

  ui::video_window_full_screen_selected();
  EXPECT_TRUE(ui::wait_until([] { return ui::video_window_full_screen(); }, 5000));
  ui::video_window_full_screen_selected();
  EXPECT_TRUE(ui::wait_until([] { return !ui::video_window_full_screen(); }, 5000));

  // A second opener takes the window that is open.
  bool destroyed = false;
  ui::show_video_window("二", server.url("/live"), [&] { destroyed = true; });
  EXPECT_EQ(ui::video_window_caption(), "二");
  ui::close_video_window();
  EXPECT_TRUE(ui::wait_until([&] { return destroyed && !ui::video_window_open(); }, 5000));
}

}  // namespace
