// The daily services in the main window: their menu items, the weather through the
// reference channel at start and after a refresh, and the refresh command.
#include <gtest/gtest.h>

#include <mutex>

#include "core/site_settings.h"
#include "mainwindow/daily_services.h"
#include "tests/mainwindow/window_fixture.h"

namespace {

struct ReferenceRun {
  int mode = 0;
  std::string entry;
  bool on_ui_thread = false;
  bool delivered = false;  // its feedback event reached the window
};

class DailyWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    use_channel(1);
    channel.page("{3}[step1]()", "房间一，‘1’$111${3}[step8]()1\r\n");
    previous.emplace_back(
        9, register_channel(9, [this](ChannelStep& step) {
          ReferenceRun run{step.mode(), step.entry(), platform::ui::on_ui_thread()};
          run.delivered = step.send_feedback_event(5, 1);
          std::lock_guard guard(lock);
          runs.push_back(run);
        }));
  }
  std::vector<ReferenceRun> reference_runs() {
    std::lock_guard guard(lock);
    return runs;
  }

  std::mutex lock;
  std::vector<ReferenceRun> runs;
};

const std::string weather_entry = "{19}[step8]()http://w.example/weather/101190401.shtml";

TEST_F(DailyWindowTest, TheDailyWeatherRunsTheReferenceChannelAtStartAndAfterARefresh) {
  write_config_value("settings", "openweather", "1");
  config_cipher_value(2, "settings", "city", weather_entry);
  ASSERT_TRUE(start());
  auto got = reference_runs();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].mode, 6);
  EXPECT_EQ(got[0].entry, weather_entry);
  EXPECT_TRUE(got[0].on_ui_thread);
  EXPECT_TRUE(got[0].delivered);
  EXPECT_TRUE(window->menu_item(MenuId::daily_weather).checked());
  EXPECT_TRUE(boxes.empty());

  const int fetches = channel.fetches();
  // A file of the test's own: an outside address would send libVLC to the network.
  globals.media_player.url((folder.path() / "x.mp3").string(), true);
  globals.reading_queue.lines = {"一，‘4’{1}[step3]()a", "二，‘4’{1}[step3]()b"};
  globals.reading_queue.current_index = 1;
  globals.play_queue.lines = {"歌，‘5’{1}[step7]()a.mp3"};
  window->menu_item(MenuId::keys_off).set_checked(true);
  window->menu_item(MenuId::ops_refresh).trigger();
  // The first list is built again at once; the notices follow on their own thread.
  EXPECT_EQ(channel.fetches(), fetches + 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"房间一"}));
  EXPECT_EQ(globals.media_player.url("", false), "");
  EXPECT_TRUE(globals.reading_queue.lines.empty());
  EXPECT_EQ(globals.reading_queue.current_index, 0);
  EXPECT_TRUE(globals.play_queue.lines.empty());
  EXPECT_FALSE(window->menu_item(MenuId::keys_off).checked());
  ASSERT_TRUE(wait([&] { return reference_runs().size() == 2; }));
  ASSERT_TRUE(window->daily().tasks().wait_idle(10000));
  got = reference_runs();
  EXPECT_EQ(got[1].mode, 6);
  EXPECT_FALSE(got[1].on_ui_thread);
  EXPECT_TRUE(got[1].delivered);
}

TEST_F(DailyWindowTest, TheMenuItemsReachTheirServices) {
  config_cipher_value(2, "settings", "city", weather_entry);
  ASSERT_TRUE(start());
  EXPECT_TRUE(reference_runs().empty());
  // The 操作 menu and the tray menu carry the same caption; each is attached.
  window->menu_item(MenuId::ops_weather).trigger();
  window->menu_item(MenuId::voice_output).set_checked(true);
  window->menu_item(MenuId::tray_weather).trigger();
  const auto got = reference_runs();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].mode, 1);
  EXPECT_EQ(got[1].mode, 2);
  EXPECT_EQ(got[1].entry, weather_entry);

  window->menu_item(MenuId::chime_half).trigger();
  EXPECT_EQ(read_config_value("settings", "timeway"), "2");
  EXPECT_TRUE(window->menu_item(MenuId::chime_half).checked());
  EXPECT_FALSE(window->menu_item(MenuId::chime_hourly).checked());
  EXPECT_TRUE(window->timer(1).active());
  window->menu_item(MenuId::chime_off).trigger();
  EXPECT_FALSE(window->timer(1).active());
  window->menu_item(MenuId::chime_voice).trigger();
  EXPECT_EQ(read_config_value("settings", "clocktts"), "1");
  window->menu_item(MenuId::daily_lottery).trigger();
  EXPECT_EQ(read_config_value("settings", "openlottery"), "1");
  window->menu_item(MenuId::weekly_time_sync).trigger();
  EXPECT_EQ(read_config_value("settings", "opentime"), "1");

  // The time synchronisation without its host fails and names the setting.
  window->menu_item(MenuId::tray_time_sync).trigger();
  ASSERT_TRUE(window->daily().tasks().wait_idle(10000));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "时间同步失败。\r\n" + unset_site_message(site_setting::worldclock));
}

}  // namespace
