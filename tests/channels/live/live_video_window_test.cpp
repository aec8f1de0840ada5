#include <gtest/gtest.h>

#include <cstdlib>

#include "channels/live/radio_tv_channel.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "output/play_controls.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/video_window.h"
#include "tests/channels/channel_run_test.h"

namespace {

namespace ui = platform::ui;
using tessarin::test::FixtureAnswer;

// The main window's video window, as MainWindow::show_video_window opens it.
class WindowHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  void show_video_window(std::string_view caption, std::string_view url) override {
    open_video_window(caption, url);
  }
};

class LiveVideoWindowTest : public ChannelRunTest {
 protected:
  LiveVideoWindowTest() : ChannelRunTest(category::radio_tv, radio_tv_channel) {}
  void SetUp() override {
    // Chromium refuses to start as root with its sandbox on; only this test process turns
    // it off.
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ChannelRunTest::SetUp();
    start_speech(host);
  }
  void TearDown() override {
    ui::close_video_window();
    ui::wait_until([] { return !ui::video_window_open(); }, 5000);
    ChannelRunTest::TearDown();
  }
  WindowHost host{reader};
};

TEST_F(LiveVideoWindowTest, AChannelIsWatchedInTheVideoWindow) {
  server.route("/live/one", FixtureAnswer::ok(platform::gbk_to_utf8(
                                                  "<html><head><title>台一直播</title></head>"
                                                  "<body><p id=\"x\">正在直播</p></body></html>"),
                                              "text/html; charset=utf-8"));
  ASSERT_TRUE(rewrite_encrypted_text(
      ensure_program_path("\\appdata\\television.dat"), data_password("Television"),
      "列表\r\n(#本地#)\r\n台一，" + server.url("/live/one") + "\r\n"));
  run(1, "{1}[step1]()", "看看电视");
  open_row(2);
  open_row(0);
  ASSERT_TRUE(ui::video_window_open());
  EXPECT_EQ(ui::video_window_caption(), "台一_在线观看 - Tessarin");
  // Offscreen the load reports failure although the page is there: its title counts.
  EXPECT_TRUE(ui::wait_until([] { return ui::video_window_page_title() == "台一直播"; }, 60000))
      << ui::video_window_page_title();
  // The page is the first thing asked for; the browser engine may ask for its icon after it.
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().target, "/live/one");
}

}  // namespace
