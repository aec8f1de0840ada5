// The weather and the stock sites of the reference channel end to end: region lists from a
// real region file, forecasts, quotes, code searches, history quotes and announcements from
// the fixture server, the settings they store and the main window services they drive.
#include <gtest/gtest.h>

#include "channels/frame/fetch.h"
#include "channels/reference/query_channel.h"
#include "channels/reference/query_frame.h"
#include "channels/reference/stock_lookups.h"
#include "channels/reference/weather.h"
#include "channels/table/search_entries.h"
#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/page_body_peer.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::page_body_of;

std::string weather_fixture(std::string_view name) {
  return channel_fixture("reference", "weather", name);
}
std::string stock_fixture(std::string_view name) {
  return channel_fixture("reference", "stock", name);
}

// The main window's services that the two sites drive, as they record them.
class ServicesHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  // Both calls work on the same field, so a test can set a running timer by assigning period and
  // read there what the site asked for. The unit is milliseconds, and 0 stands for live quotes
  // that are switched off.
  int quote_timer_period() const override { return period; }
  void set_quote_timer_period(int ms) override { period = ms; }
  void speak_stock_list(int list) override { spoken_lists.push_back(list); }
  void voice_library_settings() override { ++voice_settings; }
  // The answer comes from the flag that the menu call below sets, so a page that has switched the
  // daily weather on finds it on at its next run.
  bool daily_weather_checked() const override { return daily_weather; }
  void settings_menu_daily_weather_selected() override { daily_weather = true; }

  int period = 0;
  std::vector<int> spoken_lists;
  int voice_settings = 0;
  bool daily_weather = false;
};

// Each test starts a page step through run() with a mode and an entry, then reads the outcome from
// three places: the model and view for the list, the host for boxes, prompts, focus and timer, and
// the reader or speech state for texts. The fixture server supplies the answers and records the
// requests, so a test can also prove that a step sent none.
class WeatherStockTest : public ChannelRunTest {
 protected:
  WeatherStockTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // This host only ends up inside the addresses that place rows carry. The forecast itself is
    // requested from the weatherapi host, so w.example is never contacted.
    write_config_value("hosts", "weather", "http://w.example");
    // All four services share one server, so the tests tell their requests apart by path alone.
    for (const char* key : {"weatherapi", "stockquote", "stocksuggest", "stocknotice"})
      write_config_value("hosts", key, server.url(""));
    // The forecast request sends this value as its app field.
    write_config_value("settings", "weatherapp", "tessarin");
    start_speech(host);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "天气预报") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The file has to be encrypted with the password derived from "Weather" and lie at this path,
  // where the region lists look for it. Calling this again replaces the whole text.
  void write_regions(std::string_view text) {
    ASSERT_TRUE(rewrite_encrypted_text(folder.path() / "appdata" / "weather.dat",
                                       data_password("Weather"), text));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }
  // This is the first cell of each row as displayed. It can differ from names(): a place row shows
  // 苏州 while its name is 苏州天气, and a switched-off option keeps its marked name.
  std::vector<std::string> shown_texts() const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows) texts.push_back(row.at(0));
    return texts;
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const HeadlessHost::Box& box : host.boxes) texts.push_back(box.text);
    return texts;
  }
  // The menu page of the stock site, as the site combo opens it.
  void open_stock_menu() {
    // The site has to be chosen before its first step runs. 25 is the number of the stock site and
    // appears again in braces in each of its entries, as 19 does for the weather.
    choose_site("股票查询", 25);
    run(1, "{25}[step1]()", "股票查询");
  }
  // The combo holds the values 1 to 3 but is set by position from 0, so value 3, the
  // announcements, is position 2.
  void choose_search(int value) { host.set_current(HostControl::搜索站点, value - 1); }

  ServicesHost host{reader};
};

// Round brackets open a province, square brackets a group inside it, and other lines hold a place
// and its code, split by a full-width comma. The double line break at the end leaves one blank
// line inside 河北, which the first test needs.
constexpr std::string_view regions =
    "(华东)\r\n[江苏]\r\n苏州，101190401\r\n昆山，101190404\r\n[浙江]\r\n杭州，101210101\r\n"
    "(华北)\r\n[河北]\r\n石家庄，101090101\r\n\r\n";

// ---------------------------------------------------------------------------- weather

TEST_F(WeatherStockTest, TheRegionListsWalkProvincesGroupsAndPlacesAndBackRestoresThem) {
  write_regions(regions);
  choose_site("天气预报", 19);
  run(1, "{19}[step1]()");
  EXPECT_EQ(names(), (std::vector<std::string>{"华东", "华北"}));
  // Both provinces carry the same entry, so the step can only tell them apart by the row that was
  // opened. The two open_row calls below check this from both rows.
  EXPECT_EQ(entries(), (std::vector<std::string>(2, "$111${19}[step2]()")));
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 150}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(host.search_kind, "weather");
  EXPECT_EQ(host.text(HostControl::搜索), "查询(&Q)");
  EXPECT_EQ(host.text(HostControl::标签2), "输入地区名称");
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "将当前地区设为默认\tShift+Enter");
  // The weather has no kinds of search to choose from, so this combo is off here; the stock menu
  // turns it on.
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::用户名));
  // These commands belong to places, so they stay hidden while the list holds provinces and
  // reappear below once it holds places.
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::details, ListMenuItem::copy_url,
                            ListMenuItem::ctrl_enter})
    EXPECT_FALSE(shown(item));

  // The second province has its own group; the first two groups.
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"河北"}));
  back();
  EXPECT_EQ(view.selected, 1);
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"江苏", "浙江"}));
  EXPECT_EQ(entries(), (std::vector<std::string>(2, "{19}[step3]()")));
  open_row(0);
  // The name gets 天气 appended because it becomes the title of the forecast, while the list shows
  // the bare place.
  EXPECT_EQ(names(), (std::vector<std::string>{"苏州天气", "昆山天气"}));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"苏州", "昆山"}));
  // The address is the weather host, the place code and .shtml. The forecast step later takes the
  // code back out of it.
  EXPECT_EQ(entries()[1], "‘9’$111${19}[step8]()http://w.example/weather/101190404.shtml");
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::details, ListMenuItem::copy_url,
                            ListMenuItem::ctrl_enter})
    EXPECT_TRUE(shown(item));

  // Back twice rebuilds both lists from the file, each with the row that was opened.
  open_row(1);
  // One step back leads from the places to the groups although a forecast was opened in between,
  // because a forecast opens in the reader and adds no level to the history.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"江苏", "浙江"}));
  EXPECT_EQ(view.selected, 0);
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"华东", "华北"}));
  EXPECT_EQ(view.selected, 0);
  // The blank line at the end of 河北 is a place without a name.
  open_row(1);
  open_row(0);
  // The blank line has an empty name, so all that is left of it is the appended 天气.
  EXPECT_EQ(names(), (std::vector<std::string>{"石家庄天气", "天气"}));
  EXPECT_EQ(server.request_count(), 1u);  // the forecast of 昆山 only
}

// An unnamed province "()" or group "[]" is a row of its own, so each row opens its own part.
TEST_F(WeatherStockTest, AnUnnamedProvinceOrGroupKeepsItsRowAndEveryRowOpensItsOwnPart) {
  write_regions(
      "()\r\n[空]\r\n无名，101000000\r\n(东北地区)\r\n[]\r\n某地，101000001\r\n"
      "[天津市]\r\n天津，101030100\r\n");
  choose_site("天气预报", 19);
  run(1, "{19}[step1]()");
  // Row 0 is the unnamed province and row 1 is 东北地区. If the empty name were left out, 东北地区 would
  // move to row 0 and the row number would no longer match the order of the parts in the file.
  EXPECT_EQ(names(), (std::vector<std::string>{"", "东北地区"}));
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"", "天津市"}));
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"天津天气"}));
  back();
  // Row 0 is the unnamed group of 东北地区, so it has to give 某地 and not 无名, which belongs to the
  // unnamed province.
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"某地天气"}));
}

TEST_F(WeatherStockTest, TheSearchListsMatchingPlacesInFileOrderOrSaysThereAreNone) {
  write_regions(regions);
  choose_site("天气预报", 19);
  // The search word follows the empty parentheses of the entry. 州 occurs in 苏州 and 杭州, which lie
  // in different groups, so the search has to run across the whole file.
  run(1, "{19}[step4]()州");
  EXPECT_EQ(names(), (std::vector<std::string>{"苏州天气", "杭州天气"}));
  EXPECT_EQ(entries()[1], "‘9’$111${19}[step8]()http://w.example/weather/101210101.shtml");
  // With results the focus moves to the list; without any it goes to 用户名, as checked below, so
  // that another word can be typed.
  EXPECT_EQ(host.focus, HostControl::超级列表框1);
  EXPECT_TRUE(shown(ListMenuItem::details));

  // A province or group line holding the words is no place.
  run(1, "{19}[step4]()江苏");
  // 江苏 stands in the file only as a group heading, so the result is empty although the text
  // occurs.
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。"}));
  EXPECT_EQ(host.focus, HostControl::用户名);

  // Without a region file nothing is listed, and the missing file is named.
  std::filesystem::remove(folder.path() / "appdata" / "weather.dat");
  host.boxes.clear();
  run(1, "{19}[step1]()");
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "找不到数据文件：" + path_to_gbk(folder.path() / "appdata" / "weather.dat"));
  host.boxes.clear();
}

// The expected text is split in two because alerts are inserted between the parts: this one holds
// the current weather and the days, forecast_tail the hours, the indices and the update time.
// Temperatures below zero are written with 零下 and not with a minus sign.
const std::string forecast_text =
    "当前：晴，零下 3 度，西北风 3级，实时空气质量(AQI)：45 优，气压:1025 帕，相对湿度:40%；"
    "\r\n今天：晴，5 到 零下 5 度，西北风 3 至 4级；"
    "\r\n明天：多云转阴，6 到 零下 2 度，东风 3级；"
    "\r\n后天：小雨，8 到 3 度，南风 2级；"
    "\r\n大后天：晴转多云，9 到 1 度，北风 4 至 5级；"
    "\r\n2月1日：多云，10 到 2 度，西风 3级。";
const std::string forecast_tail =
    "\r\n\r\n逐小时预报：\r\n08 时：晴，零下 2 度；\r\n09 时：多云，1 度。"
    "\r\n\r\n今日生活指数：\r\n穿衣指数：冷。建议着厚羽绒服\r\n感冒指数：易发。注意保暖"
    "\r\n空调指数：开启制暖空调。温度适中\r\n污染指数：良。较适宜\r\n洗车指数：适宜。天气较好"
    "\r\n运动指数：较不宜。室内运动\r\n紫外线强度：弱。无需防护"
    "\r\n\r\n更新时间：2023年1月5日12时。\r\n";

TEST_F(WeatherStockTest, TheForecastIsAskedWithTheTimeAndCutIntoOneText) {
  server.route("/api/weatherquery/querys",
               FixtureAnswer::ok(weather_fixture("forecast.json"), "text/plain; charset=utf-8"));
  // The clock is read before the run, so the time in the request cannot be smaller. Five seconds
  // are allowed for the run itself.
  const long long before = time_to_unix_seconds_cst();
  const size_t depth = model.history.depth();
  run(1, "‘9’$111${19}[step8]()http://w.example/weather/101190404.shtml", "昆山天气");

  ASSERT_EQ(server.request_count(), 1u);
  const std::string target = server.last_request().target;
  const long long t = leading_digits(text_between(target, "&t=", "&"));
  EXPECT_GE(t, before);
  EXPECT_LE(t, before + 5);
  // The expected address is built from the time found in the request, so it matches in whatever
  // second the test runs. The c field is that time plus the place code: at 1672891200 it would be
  // 1672891200 + 101190404 = 1774081604.
  EXPECT_EQ(target, "/api/weatherquery/querys?app=tessarin&code=101190404&t=" + std::to_string(t) +
                        "&c=" + std::to_string(t + 101190404) + "&_jsonp=data");
  const std::string today = date_text(datetime_parts(now_datetime()));
  EXPECT_EQ(reader.reader_title, "昆山天气(" + today + ")");
  // In the reader the text begins with an indented heading naming the place. The box of the daily
  // weather shows the same text without that heading.
  EXPECT_EQ(reader.reader_text, "      昆山天气：\r\n" + forecast_text + forecast_tail);
  EXPECT_EQ(model.history.depth(), depth);

  // Alerts come between the days and the hours.
  server.route("/api/weatherquery/querys",
               FixtureAnswer::ok(weather_fixture("forecast_alerts.json")));
  // The alert page is cut directly here, which allows the whole text to be compared. The spoken
  // run below then only has to show that the alerts get through the page step as well.
  const std::optional<Forecast> alerts = cut_forecast(
      page_text_of(page_body_of(weather_fixture("forecast_alerts.json")), Charset::utf8));
  ASSERT_TRUE(alerts);
  EXPECT_EQ(alerts->text, forecast_text +
                              "\r\n\r\n天气预警：\r\n江苏省大风蓝色警报：预计今天有大风。"
                              "\r\n发布时间：2023年1月5日10时30分。" +
                              forecast_tail);

  // Read aloud with mode 2.
  run(2, "‘9’$111${19}[step8]()http://w.example/weather/101190404.shtml", "昆山天气");
  EXPECT_TRUE(text_contains(state.speech_text, "天气预警："));
  EXPECT_TRUE(host.boxes.empty());
}

// Mode 1 is a forecast opened by hand and mode 6 the daily weather. The test runs both modes
// through a failed answer and an unset host, and mode 6 also through a good answer.
TEST_F(WeatherStockTest, AFailedForecastWarnsExceptForTheDailyWeatherWhichStaysSilent) {
  server.route("/api/weatherquery/querys", FixtureAnswer::ok(weather_fixture("failed.json")));
  const std::string entry = "{19}[step8]()http://w.example/weather/101190404.shtml";
  run(1, entry);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前地区天气数据失败。"}));
  host.boxes.clear();
  run(6, entry);
  EXPECT_TRUE(host.boxes.empty());
  // WID holds the date of the last daily weather that was shown, so a failed run must not store
  // one.
  EXPECT_TRUE(config_cipher_value(1, "others", "WID").empty());

  // With an answer the daily weather shows the text in a box and stores today's date.
  server.route("/api/weatherquery/querys", FixtureAnswer::ok(weather_fixture("forecast.json")));
  run(6, entry);
  ASSERT_EQ(host.boxes.size(), 1u);
  // The run carries the default name 天气预报, so the place in this title cannot come from the name
  // that was passed in.
  EXPECT_EQ(host.boxes[0].title, "昆山天气");
  EXPECT_EQ(host.boxes[0].text, forecast_text + forecast_tail);
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::information);
  EXPECT_EQ(config_cipher_value(1, "others", "WID"), date_text(datetime_parts(now_datetime())));
  // The daily weather appears in the box alone and leaves the reader as it was.
  EXPECT_TRUE(reader.reader_text.empty());

  // Without the service's host the forecast names it, without a request; the daily weather
  // stays silent.
  write_config_value("hosts", "weatherapi", "");
  // Earlier runs did send requests, so the record is emptied to let the final count cover just the
  // two runs without a host.
  server.clear_requests();
  host.boxes.clear();
  run(1, entry);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{unset_site_message(site_setting::weatherapi)}));
  host.boxes.clear();
  run(6, entry);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(WeatherStockTest, SettingTheDefaultRegionStoresItAndLeavesTheRowShowingTheForecast) {
  // The two entries differ only in the word in square brackets: step8 opens the forecast,
  // zuopinjianjie makes the place the default.
  const std::string row_entry = "‘9’$111${19}[step8]()http://w.example/weather/101190404.shtml";
  const std::string details =
      "‘9’$111${19}[zuopinjianjie]()http://w.example/weather/101190404.shtml";
  // No list is open in this test, so the current entry is set by hand to the one being run. The
  // check further down shows that the run replaces it with the forecast entry.
  model.current_entry = details;
  host.box_answers = {box_no};
  run(1, details, "昆山天气");
  // The stored value drops the marks in front of {19} and names step8, so it can be run directly
  // as a forecast. It has the same form as the entry used for the daily weather in the test above.
  EXPECT_EQ(config_cipher_value(1, "settings", "city"),
            "{19}[step8]()http://w.example/weather/101190404.shtml");
  // The question about the daily weather comes first and the success message second. Answering No
  // only skips the daily weather; the default region is stored either way.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].title, "询问：");
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_FALSE(host.daily_weather);
  EXPECT_EQ(host.boxes[1].text, "设置成功！");
  EXPECT_EQ(host.boxes[1].title, "恭喜您：");
  // The next Enter on the row opens the forecast, not the default again.
  EXPECT_EQ(model.current_entry, row_entry);

  // Yes turns the daily weather on; once on, nothing is asked.
  host.boxes.clear();
  // With no answer queued, the host's box counts as answered with Yes.
  host.box_answers.clear();
  run(1, details, "昆山天气");
  EXPECT_TRUE(host.daily_weather);
  host.boxes.clear();
  run(1, details, "昆山天气");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"设置成功！"}));
  EXPECT_EQ(server.request_count(), 0u);
}

// ---------------------------------------------------------------------------- stock menu

TEST_F(WeatherStockTest, TheStockMenuPageShowsTwelveRowsFollowingTheTimerAndTheSwitches) {
  open_stock_menu();
  const std::string quote = "{25}[step8](zhishu)" + server.url("/q=");
  // Nothing is stored yet. Row 6 offers to switch live quotes on because the period is 0, while
  // rows 7 and 8 are marked 已选择 because a missing key counts as on.
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "上证指数", "深证成指", "创业板指", "中小板指", "一键报价\tCtrl+Shift+Z",
                         "一键报价(1)\tCtrl+Shift+A", "开启实时报价", "报价时播报名称(已选择)",
                         "报价时播报百分比(已选择)", "报价设置", "报价设置(1)", "音库设置"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           quote + "sh000001", quote + "sz399001", quote + "sz399006",
                           quote + "sz399005", "{25}[yijianbaojia]()", "{25}[baojiadapan]()",
                           "$111${25}[kaiqi]()", "$111${25}[bobaomingcheng]()",
                           "$111${25}[bobaobaifenbi]()", "$111${25}[baojiashezhi]()",
                           "$111${25}[baojiashezhiyi]()", "$111${25}[yinkushezhi]()"}));
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 100}}));
  EXPECT_EQ(host.text(HostControl::标签2), "股票代码/名称首字母");
  EXPECT_EQ(host.text(HostControl::标签5), "查询类别");
  EXPECT_EQ(host.text(HostControl::搜索), "查询");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{
                {"当前行情", 1}, {"历史行情", 2}, {"公司公告", 3}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_EQ(host.search_kind, "stock");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_url), "复制页面地址标题");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));

  // The page reads the timer and the switches while it is being built, so it has to run again to
  // show a change. Only stockname is set to 0, so row 7 loses its mark and row 8 keeps it.
  host.period = 5000;
  write_config_value("settings", "stockname", "0");
  run(1, "{25}[step1]()", "股票查询");
  EXPECT_EQ(names()[6], "关闭实时报价");
  EXPECT_EQ(entries()[6], "$111${25}[guanbi]()");
  EXPECT_EQ(names()[7], "报价时播报名称");
  EXPECT_EQ(names()[8], "报价时播报百分比(已选择)");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(WeatherStockTest, TheListSetUpStoresTheTypedCodesAndTheirQuoteList) {
  open_stock_menu();
  struct Case {
    std::string typed, stockcode, stockcontent;
  };
  // The codes are stored as typed, except that a full-width comma becomes a plain one. The quote
  // list takes only pieces of exactly six digits: in the last case 12345 is too short, abc is no
  // number and the last piece begins with a space, so 900901 alone remains. Codes starting with 6
  // or 9 get sh and 000001 gets sz, while 600001 is turned into the index sh000001. Every item
  // ends with a comma.
  const Case cases[] = {
      {"600000，000001", "600000,000001", "s_sh600000,s_sz000001,"},
      {"600001", "600001", "s_sh000001,"},
      {"000001", "000001", "s_sz000001,"},
      {"12345,abc,900901, 600000", "12345,abc,900901, 600000", "s_sh900901,"},
  };
  for (const Case& c : cases) {
    host.input_answers = {c.typed};
    // The record of prompts is emptied for each case, so the count of one below proves that a good
    // input is accepted at the first try.
    host.inputs.clear();
    // The row marked (1) stores under the keys ending in 1, while 报价设置 further down uses the same
    // keys without the digit.
    run(1, "$111${25}[baojiashezhiyi]()");
    EXPECT_EQ(read_config_value("settings", "stockcode1"), c.stockcode) << c.typed;
    EXPECT_EQ(read_config_value("settings", "stockcontent1"), c.stockcontent) << c.typed;
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(host.inputs[0].title, "报价设置(1)");
  }
  EXPECT_TRUE(host.boxes.empty());

  // Nothing usable: the warning, and the box again with the codes stored before.
  host.inputs.clear();
  host.input_answers = {"abc"};
  run(1, "$111${25}[baojiashezhiyi]()");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"输入内容不正确！请按格式书写。"}));
  ASSERT_EQ(host.inputs.size(), 2u);
  // abc was refused before anything was stored, so the second prompt offers the codes of the last
  // good case. No answer is left for it, which counts as Cancel and ends the loop.
  EXPECT_EQ(host.inputs[1].initial, "12345,abc,900901, 600000");
  EXPECT_EQ(read_config_value("settings", "stockcontent1"), "s_sh900901,");

  // List 1 asks the interval too; 0 starts again at the codes, which are already stored.
  host.inputs.clear();
  host.boxes.clear();
  // The answers go to codes, interval, codes and interval in turn. The 0 is refused and leads back
  // to the codes, where 600036 replaces 600000, and 10 is then accepted.
  host.input_answers = {"600000", "0", "600036", "10"};
  run(1, "$111${25}[baojiashezhi]()");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"请输入一个比0大的整数。"}));
  ASSERT_EQ(host.inputs.size(), 4u);
  EXPECT_EQ(host.inputs[0].prompt, "股票代码(多个之间请用逗号隔开)：");
  EXPECT_EQ(host.inputs[0].title, "报价设置");
  EXPECT_EQ(host.inputs[1].prompt, "间隔时间(以秒为单位)：");
  EXPECT_EQ(host.inputs[1].title, "间隔时间设置");
  // The third prompt already offers 600000, which shows that the codes are stored before the
  // interval is asked.
  EXPECT_EQ(host.inputs[2].initial, "600000");
  EXPECT_EQ(read_config_value("settings", "stockcontent"), "s_sh600036,");
  EXPECT_EQ(read_config_value("settings", "stocktime"), "10");
  EXPECT_EQ(host.period, 0);  // off: only stored

  // While live quotes run, a new interval applies at once; Cancel changes nothing.
  host.period = 10000;
  host.inputs.clear();
  host.input_answers = {"600036", "3"};
  run(1, "$111${25}[baojiashezhi]()");
  EXPECT_EQ(host.period, 3000);
  host.inputs.clear();
  host.input_answers = {};
  run(1, "$111${25}[baojiashezhi]()");
  EXPECT_EQ(read_config_value("settings", "stockcode"), "600036");
  EXPECT_EQ(host.period, 3000);
}

// The switch needs both a quote list and an interval. The test adds them one at a time and checks
// after each attempt that the row tells what the timer does and not what was asked for.
TEST_F(WeatherStockTest, TheLiveQuoteSwitchRunsTheTimerAndShowsItsRealState) {
  open_stock_menu();
  // No list yet: the set-up of list 1 instead of the timer.
  host.input_answers = {};
  view.select_row(6);
  run(1, model.current_entry, model.current_display_name);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{" 请先设置需要报价的股票。"}));
  ASSERT_EQ(host.inputs.size(), 1u);
  EXPECT_EQ(host.inputs[0].title, "报价设置");
  EXPECT_EQ(host.period, 0);
  EXPECT_EQ(names()[6], "开启实时报价");

  // A list without an interval cannot run the timer: the row stays off and the set-up asks.
  write_config_value("settings", "stockcontent", "s_sh600000,");
  host.inputs.clear();
  open_row(6);
  EXPECT_EQ(host.period, 0);
  EXPECT_EQ(names()[6], "开启实时报价");
  EXPECT_EQ(entries()[6], "$111${25}[kaiqi]()");
  EXPECT_EQ(host.inputs.size(), 1u);

  write_config_value("settings", "stocktime", "30");
  open_row(6);
  // The stored 30 seconds become 30000 milliseconds.
  EXPECT_EQ(host.period, 30000);
  EXPECT_EQ(names()[6], "关闭实时报价");
  EXPECT_EQ(shown_texts()[6], "关闭实时报价");
  EXPECT_EQ(entries()[6], "$111${25}[guanbi]()");
  EXPECT_EQ(view.selected, 6);
  // The current entry has to change together with the row, since the next Enter on the same row
  // must run guanbi. The open_row call below relies on it.
  EXPECT_EQ(model.current_entry, "$111${25}[guanbi]()");
  open_row(6);
  EXPECT_EQ(host.period, 0);
  EXPECT_EQ(names()[6], "开启实时报价");
  EXPECT_EQ(entries()[6], "$111${25}[kaiqi]()");
  EXPECT_EQ(names().size(), 12u);
}

TEST_F(WeatherStockTest, TheSpokenItemSwitchesToggleTheirKeysAndOnlyTheRowText) {
  open_stock_menu();
  struct Case {
    int row;
    std::string key, off, on;
  };
  // Both options start without a stored key, which counts as on, so the first Enter stores 0 and
  // the second stores 1.
  const Case cases[] = {{7, "stockname", "报价时播报名称", "报价时播报名称(已选择)"},
                        {8, "stockpercent", "报价时播报百分比", "报价时播报百分比(已选择)"}};
  for (const Case& c : cases) {
    open_row(c.row);
    EXPECT_EQ(read_config_value("settings", c.key), "0");
    EXPECT_EQ(shown_texts()[static_cast<size_t>(c.row)], c.off);
    // Only the displayed text follows the switch. The name in the model keeps the mark it got when
    // the page was built, unlike the live quote row, where both change.
    EXPECT_EQ(names()[static_cast<size_t>(c.row)], c.on);
    EXPECT_EQ(view.selected, c.row);
    open_row(c.row);
    EXPECT_EQ(read_config_value("settings", c.key), "1");
    EXPECT_EQ(shown_texts()[static_cast<size_t>(c.row)], c.on);
  }
  // The one-key quotes and the voice settings are the main window's.
  open_row(4);
  open_row(5);
  open_row(11);
  // Row 4 speaks list 1, and row 5, which is marked (1), speaks list 2.
  EXPECT_EQ(host.spoken_lists, (std::vector<int>{1, 2}));
  EXPECT_EQ(host.voice_settings, 1);
  EXPECT_EQ(server.request_count(), 0u);
}

// ---------------------------------------------------------------------------- look-ups

const std::string index_text =
    "点数：3123.52\r\n涨跌：负 0.52(百分之 负 0.02)\r\n最高：3130.11，最低：3110.00，振幅：0.65"
    "\r\n今开：3120.00，昨收：3124.04\r\n成交量：2500000，成交额：3000000\r\n外盘：1200，内盘：1300"
    "\r\n市净率:1.30\r\n2023年1月5日15时0分\r\n";

TEST_F(WeatherStockTest, TheQuoteTextsReadTheRecordOrSayTheLookUpFailed) {
  // The two kinds of quote differ in their entries. An index row carries the full address after
  // zhishu and takes its title from the row. A stock entry carries just the code after hangqing,
  // so the step adds the market itself and takes the title from the record.
  server.route("/q=sh000001", FixtureAnswer::ok(stock_fixture("quote_index.txt")));
  server.route("/q=sh600000", FixtureAnswer::ok(stock_fixture("quote_stock.txt")));
  open_stock_menu();
  const size_t depth = model.history.depth();
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/q=sh000001");
  EXPECT_EQ(reader.reader_title, "上证指数");
  EXPECT_EQ(reader.reader_text, index_text);
  // A quote opens in the reader, so the twelve menu rows and the history stay as they were.
  EXPECT_EQ(names().size(), 12u);
  EXPECT_EQ(model.history.depth(), depth);

  run(1, "{25}[step8](hangqing)600000", "搜索");
  // The run was named 搜索, so the name in this title comes from the record.
  EXPECT_EQ(reader.reader_title, "浦发银行(600000)行情");
  EXPECT_EQ(reader.reader_text,
            "浦发银行(600000)\r\n价格：7.35\r\n涨跌：0.05(百分之 0.68)"
            "\r\n最高：3130.11，最低：3110.00，振幅：0.65\r\n今开：7.31，昨收：7.30"
            "\r\n成交量：2500000，成交额：3000000"
            "\r\n买一：7.34共100手，卖一：7.35共200手\r\n买二：7.33共101手，卖二：7.36共201手"
            "\r\n买三：7.32共102手，卖三：7.37共202手\r\n买四：7.31共103手，卖四：7.38共203手"
            "\r\n买五：7.30共104手，卖五：7.39共204手\r\n外盘：1200，内盘：1300"
            "\r\n总市值：2157，流通市值：2150\r\n涨停：8.03，跌停：6.57"
            "\r\n换手率：0.04，市盈率：4.5，市净率:1.30\r\n2023年1月5日14时35分1秒\r\n");

  // Read aloud with mode 2.
  run(2, entries()[0], "上证指数");
  EXPECT_EQ(state.speech_text, index_text);

  // Codes by market; a page without "~" fails, with its own message for a stock.
  server.clear_requests();
  // No route is set for these three codes, so each look-up fails, but the recorded requests still
  // show the market chosen: sh for 900901 and sz for 200002 and 300001.
  for (const char* code : {"900901", "200002", "300001"})
    run(1, std::string("{25}[step8](hangqing)") + code);
  std::vector<std::string> targets;
  for (const auto& r : server.requests()) targets.push_back(r.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/q=sh900901", "/q=sz200002", "/q=sz300001"}));
  // The message for a stock starts with a space and the one for an index, checked below, does not.
  EXPECT_EQ(box_texts(), (std::vector<std::string>(3, " 查询失败。")));
  host.boxes.clear();
  server.route("/q=sz399001", FixtureAnswer::ok(stock_fixture("quote_none.txt")));
  open_row(1);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"查询失败。"}));
}

TEST_F(WeatherStockTest, TheQuoteTimeLeavesOutAZeroSecondAndTheTimeAtMidnight) {
  // Seconds are left out when they are 0, and the whole time when hour, minute and second are all
  // 0. An hour of 0 alone stays: 000500 gives 0时5分.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"20230105150000", "2023年1月5日15时0分"},    {"20230105143000", "2023年1月5日14时30分"},
      {"20230105140005", "2023年1月5日14时0分5秒"}, {"20230105000000", "2023年1月5日"},
      {"20230105000500", "2023年1月5日0时5分"},
  };
  for (const auto& [time, text] : cases) {
    // Only field 30, the time, is filled. The other 48 stay empty, so nothing but the time affects
    // the last line.
    std::vector<std::string> pieces(49);
    pieces[30] = time;
    const std::string quote = index_quote(pieces);
    // The 9 covers the seven GBK bytes of 市净率: and, as the ratio is empty here, the two bytes of
    // the line break after it. What remains is the time line. With a ratio filled in, the offset
    // would have to grow by its length.
    EXPECT_EQ(text_mid(quote, text_find_last(quote, "市净率:") + 9), std::string(text) + "\r\n")
        << time;
  }
}

TEST_F(WeatherStockTest, TheCodeSearchListsCodesForTheChosenKindAndKeepsTheColumns) {
  server.route("/SuggestData/Default.aspx", FixtureAnswer::ok(stock_fixture("suggest.txt")));
  open_stock_menu();
  const std::string notice = server.url("/cn/");
  struct Case {
    int choice;
    std::vector<std::string> entries;
  };
  // The same three results come back each time, and only the entry depends on the chosen kind: 1
  // opens the current quote, 2 asks the dates of the history query and 3 lists the announcements
  // from an address under the notice host.
  const Case cases[] = {
      {1,
       {"{25}[step8](hangqing)600000", "{25}[step8](hangqing)600001",
        "{25}[step8](hangqing)900901"}},
      {2,
       {"$111${25}[lishihangqing]()600000", "$111${25}[lishihangqing]()600001",
        "$111${25}[lishihangqing]()900901"}},
      {3,
       {"{25}[sougonggao]()" + notice + "600000/gsgg.shtml",
        "{25}[sougonggao]()" + notice + "600001/gsgg.shtml",
        "{25}[sougonggao]()" + notice + "900901/gsgg.shtml"}},
  };
  for (const Case& c : cases) {
    // The kind is read from the combo when the search runs and is not part of the entry, so it has
    // to be set first.
    choose_search(c.choice);
    HeadlessStep& s = run(1, "{25}[souzimu]()pf&x=1", "搜索");
    EXPECT_EQ(names(), (std::vector<std::string>{"浦发银行(600000)", "上证指数(600001)",
                                                 "浦发Ｂ股(900901)"}));
    EXPECT_EQ(entries(), c.entries) << c.choice;
    // The focus event carries 1 when the list has rows and -1 when the search found nothing, as at
    // the end of this test.
    EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
    EXPECT_EQ(view.columns.size(), 1u);
  }
  // The typed text stays one field of the query.
  EXPECT_EQ(server.last_request().target, "/SuggestData/Default.aspx?search=pf%26x%3D1");

  server.route("/SuggestData/Default.aspx", FixtureAnswer::ok(stock_fixture("suggest_none.txt")));
  HeadlessStep& none = run(1, "{25}[souzimu]()zzzz", "搜索");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"查询失败。"}));
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

TEST_F(WeatherStockTest, TheHistoryQueryAsksTheDatesThenListsPeriodsAndTheTable) {
  server.route("/hisHq", FixtureAnswer::ok(stock_fixture("history.txt")));
  open_stock_menu();
  const DateTime today = now_datetime();
  // Hyphens in the start, then a short end: the start is asked again each time.
  host.input_answers = {"2023-01-03", "20230103", "2023", "20230103", "20230105"};
  run(1, "{25}[lishihangqing]()600000", "搜索");
  ASSERT_EQ(host.inputs.size(), 5u);
  EXPECT_EQ(host.inputs[0].prompt, "起始时间：");
  EXPECT_EQ(host.inputs[0].title, "历史行情查询");
  // The start is preset to 120 days ago and the end to yesterday.
  EXPECT_EQ(host.inputs[0].initial, format_date(today - 120, 3));
  EXPECT_EQ(host.inputs[1].prompt, "起始时间：");
  EXPECT_EQ(host.inputs[2].prompt, "终止时间：");
  EXPECT_EQ(host.inputs[2].initial, format_date(today - 1, 3));
  EXPECT_EQ(host.inputs[3].prompt, "起始时间：");
  // The two messages differ by a leading space: the first belongs to the start date and the second
  // to the end date.
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"输入内容不正确。请按所给格式书写。",
                                                   " 输入内容不正确。请按所给格式书写。"}));

  // The address stops at period= because each of the three rows appends its own letter, such as w
  // for 按周.
  const std::string address =
      server.url("/hisHq?code=cn_600000&start=20230103&end=20230105&stat=1&order=D&period=");
  EXPECT_EQ(names(), (std::vector<std::string>{"按日", "按周", "按月"}));
  EXPECT_EQ(entries()[1],
            "{25}[lishineirong]()" + address + "w&callback=historySearchHandler&rt=jsonp");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 70}}));
  EXPECT_EQ(host.focus, HostControl::超级列表框1);
  // Choosing the dates only builds addresses. The history is requested when one of the periods is
  // opened.
  EXPECT_EQ(server.request_count(), 0u);

  open_row(1);
  EXPECT_EQ(server.last_request().target,
            "/hisHq?code=cn_600000&start=20230103&end=20230105&stat=1&order=D&period=w&callback="
            "historySearchHandler&rt=jsonp");
  EXPECT_EQ(view.columns.size(), 9u);
  EXPECT_TRUE(view.header_visible);
  // The row of totals comes first, followed by the days from the newest to the oldest.
  EXPECT_EQ(names(), (std::vector<std::string>{"累计:2023-01-03至2023-01-05", "2023-01-05",
                                               "2023-01-04", "2023-01-03"}));
  EXPECT_EQ(entries(), (std::vector<std::string>(4, "‘9’{25}[zanshimeiyong]()")));
  // The totals have no values for the second and third columns, which stay as empty cells so that
  // the later ones keep their places. In the change column only the amount turns its minus into 负;
  // the percentage keeps the sign, unlike in the quote text.
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"累计:2023-01-03至2023-01-05", "", "",
                                                    "负 0.15(百分之 -2.09)", "7.40", "7.18",
                                                    "334456", "24300.50", "0.11"}));
  EXPECT_EQ(view.rows[2],
            (std::vector<std::string>{"2023-01-04", "7.25", "7.30", "负 0.02(百分之 -0.27)", "7.33",
                                      "7.20", "100000", "7300.00", "0.03"}));
  // The last field of a day stops at its closing quote.
  EXPECT_EQ(view.rows[3].back(), "0.04");

  // A row of the table opens nothing; the code search afterwards keeps the nine columns.
  open_row(1);
  EXPECT_EQ(names().size(), 4u);

  // Back to the periods page and before it, without a request.
  server.clear_requests();
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"按日", "按周", "按月"}));
  EXPECT_EQ(view.selected, 1);
  back();
  EXPECT_EQ(names().size(), 12u);
  EXPECT_EQ(server.request_count(), 0u);

  // An empty history gives an empty table and the warning, and no focus event.
  server.route("/hisHq", FixtureAnswer::ok(stock_fixture("history_none.txt")));
  // The route matches the path whatever the query says, so the address can be run with just the
  // period appended.
  HeadlessStep& failed = run(1, "{25}[lishineirong]()" + address + "d", "按日");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(view.columns.size(), 9u);
  EXPECT_EQ(box_texts().back(), "查询失败。");
  EXPECT_TRUE(failed.events.empty());

  // Cancel at the dates ends the query silently.
  host.inputs.clear();
  host.boxes.clear();
  host.input_answers = {};
  run(1, "{25}[lishihangqing]()600000", "搜索");
  // A single prompt shows that Cancel at the start date does not go on to the end date or ask
  // again.
  EXPECT_EQ(host.inputs.size(), 1u);
  EXPECT_TRUE(host.boxes.empty());
}

// The history query's addresses are under the notice host: while it is empty the setting
// is named before any date is asked, from the search button and from a code-search row alike.
TEST_F(WeatherStockTest, TheHistoryQueryNamesAnEmptyNoticeHostFirst) {
  open_stock_menu();
  // The host is emptied after the menu was opened, so the menu's rows are there to be found
  // unchanged after the refused query.
  write_site_setting(site_setting::stocknotice, "");
  for (const char* entry : {"{25}[lishihangqing]()600000", "$111${25}[lishihangqing]()600000"}) {
    SCOPED_TRACE(entry);
    host.inputs.clear();
    host.boxes.clear();
    // Two valid dates are queued, so a query that did ask for them would leave its prompts in the
    // record and fail the check below.
    host.input_answers = {"20230103", "20230105"};
    run(1, entry, "搜索");
    EXPECT_TRUE(host.inputs.empty());
    EXPECT_EQ(box_texts(), std::vector<std::string>{unset_site_message(site_setting::stocknotice)});
    EXPECT_EQ(names().size(), 12u);  // the menu stays
  }
  // The search button goes through build_search, which reports the empty host by pointing to its
  // setting. Value 2 is the history query, at position 1 of the combo.
  SearchForm form;
  form.category = category::query;
  form.site = 25;
  form.word = "600000";
  form.option_value = 2;
  form.option_position = 1;
  EXPECT_EQ(build_search(form).unset_host, &site_setting::stocknotice);
}

TEST_F(WeatherStockTest, TheCodeSearchAfterAHistoryTableKeepsItsNineColumns) {
  server.route("/hisHq", FixtureAnswer::ok(stock_fixture("history.txt")));
  server.route("/SuggestData/Default.aspx", FixtureAnswer::ok(stock_fixture("suggest.txt")));
  open_stock_menu();
  // The table is opened directly by its address, which skips the date prompts and sets up the nine
  // columns.
  run(1, "{25}[lishineirong]()" + server.url("/hisHq?code=cn_600000&period=d"), "按日");
  run(1, "{25}[souzimu]()pf", "搜索");
  EXPECT_EQ(view.columns.size(), 9u);
  // The search changes the rows and not the columns, so each row fills only the first of the nine.
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"浦发银行(600000)"}));
}

TEST_F(WeatherStockTest, TheAnnouncementsListTitlesAndDatesAndOpenTheirTexts) {
  // The list page and both announcements have routes of their own. The second announcement answers
  // with a page that holds no text to show, which the failure check further down needs.
  server.route("/cn/600000/gsgg.shtml", FixtureAnswer::ok(stock_fixture("notices.html")));
  server.route("/cn/600000/gg/20230105/1.shtml", FixtureAnswer::ok(stock_fixture("notice.html")));
  server.route("/cn/600000/gg/20230104/2.shtml",
               FixtureAnswer::ok(stock_fixture("notice_gone.html")));
  open_stock_menu();
  HeadlessStep& list = run(1, "{25}[sougonggao]()" + server.url("/cn/600000/gsgg.shtml"), "搜索");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"浦发银行2022年度业绩快报", "关于董事会决议的公告"}));
  // The entry carries the full address of the announcement, so opening it needs nothing from the
  // list page.
  EXPECT_EQ(entries()[0], "‘9’{25}[step8](gonggao)" + server.url("/cn/600000/gg/20230105/1.shtml"));
  EXPECT_EQ(view.rows[1].at(1), "2023-01-04");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 270}, {"时间", 100}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(list.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  const size_t depth = model.history.depth();
  open_row(0);
  EXPECT_EQ(reader.reader_title, "浦发银行2022年度业绩快报");
  EXPECT_TRUE(text_contains(reader.reader_text, "上海浦东发展银行股份有限公司"))
      << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "2022年度业绩快报 & 说明")) << reader.reader_text;
  // An announcement opens in the reader like a quote, so the list of two rows stays and the second
  // can be opened right after the first.
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(names().size(), 2u);

  open_row(1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您:");

  // A second route for the same path replaces the first, so the same entry now meets a page
  // without announcements.
  server.route("/cn/600000/gsgg.shtml", FixtureAnswer::ok(stock_fixture("notices_none.html")));
  host.boxes.clear();
  HeadlessStep& none = run(1, "{25}[sougonggao]()" + server.url("/cn/600000/gsgg.shtml"), "搜索");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"查询失败。"}));
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

}  // namespace
