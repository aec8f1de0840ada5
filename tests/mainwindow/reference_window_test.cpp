// The weather and stock sites of the reference channel in the main window: the live-quote
// switch runs the window's timer "时钟4", and the default region asks for and turns on the
// daily weather item of the settings menu.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/encrypted_file.h"
#include "core/list_model.h"
#include "mainwindow/alternate_actions.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

class ReferenceWindowTest : public WindowTest {
 protected:
  // The reference category and one of its sites, as the two combos choose them.
  void choose_site(int site) {
    window->总分类.set_current(window->总分类.find_value(category::query));
    window->category_combo_item_selected();
    window->检索框.set_current(window->检索框.find_value(site));
    window->subsite_combo_item_selected();
    ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  }
};

TEST_F(ReferenceWindowTest, TheLiveQuoteRowRunsTheQuoteTimerOfTheWindow) {
  write_config_value("settings", "stockcontent", "s_sh600000,");
  write_config_value("settings", "stocktime", "20");
  ASSERT_TRUE(start());
  choose_site(25);
  ASSERT_EQ(rows().size(), 12u);
  EXPECT_EQ(rows()[6], "开启实时报价");
  EXPECT_FALSE(window->timer(4).active());

  open(6);
  EXPECT_EQ(window->timer(4).period(), 20000);
  EXPECT_TRUE(window->timer(4).active());
  EXPECT_EQ(rows()[6], "关闭实时报价");
  EXPECT_EQ(globals.list.row_entries()[6], "$111${25}[guanbi]()");
  // The menu page opened anew follows the running timer.
  choose_site(25);
  EXPECT_EQ(rows()[6], "关闭实时报价");

  open(6);
  EXPECT_FALSE(window->timer(4).active());
  EXPECT_EQ(rows()[6], "开启实时报价");
  EXPECT_TRUE(boxes.empty());

  // The one-key quote on the list worker reaches the window's spoken quotes, which have
  // no quote service here.
  open(4);
  ASSERT_TRUE(wait([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes.back().text, "获取股票报价数据失败。");
}

TEST_F(ReferenceWindowTest, TheDefaultRegionTurnsOnTheDailyWeatherWhenAskedTo) {
  std::filesystem::create_directories(folder.path() / "appdata");
  ASSERT_TRUE(rewrite_encrypted_text(folder.path() / "appdata" / "weather.dat",
                                     data_password("Weather"),
                                     "(华东)\r\n[江苏]\r\n苏州，101190401\r\n"));
  write_config_value("hosts", "weather", "http://w.example");
  ASSERT_TRUE(start());
  choose_site(19);
  EXPECT_EQ(rows(), (std::vector<std::string>{"华东"}));
  open(0);
  open(0);
  ASSERT_EQ(rows(), (std::vector<std::string>{"苏州"}));
  window->超级列表框1.set_selected(0);
  answers.push_back({platform::ui::answer_yes, ""});
  list_menu_details_selected(*window);

  EXPECT_EQ(config_cipher_value(1, "settings", "city"),
            "{19}[step8]()http://w.example/weather/101190401.shtml");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "询问：");
  EXPECT_EQ(boxes[1].text, "设置成功！");
  EXPECT_TRUE(window->menu_item(MenuId::daily_weather).checked());
  EXPECT_EQ(read_config_value("settings", "openweather"), "1");
  EXPECT_EQ(globals.list.current_entry,
            "‘9’$111${19}[step8]()http://w.example/weather/101190401.shtml");
}

TEST_F(ReferenceWindowTest, TheDailyWeatherShowsTheForecastOnceAtStart) {
  tessarin::test::FixtureServer server;
  std::ifstream json(
      std::filesystem::path(TESSARIN_FIXTURES_DIR) / "reference" / "weather" / "forecast.json",
      std::ios::binary);
  std::stringstream bytes;
  bytes << json.rdbuf();
  server.route("/api/weatherquery/querys", tessarin::test::FixtureAnswer::ok(bytes.str()));
  write_config_value("hosts", "weatherapi", server.url(""));
  write_config_value("settings", "openweather", "1");
  config_cipher_value(2, "settings", "city",
                      "{19}[step8]()http://w.example/weather/101190404.shtml");
  ASSERT_TRUE(start());
  ASSERT_EQ(server.request_count(), 1u);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].title, "昆山天气");
  EXPECT_TRUE(boxes[0].text.starts_with("当前：晴，零下 3 度")) << boxes[0].text;
  EXPECT_EQ(boxes[0].owner, platform::ui::Owner::Kind::none);
  const std::string today = config_cipher_value(1, "others", "WID");
  EXPECT_TRUE(today.ends_with("日")) << today;
}

}  // namespace
