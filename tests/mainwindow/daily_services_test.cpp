// The daily services against the fixture server, with a clock the test sets.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "core/site_settings.h"
#include "core/text.h"
#include "mainwindow/daily_rules.h"
#include "platform/inet/inet.h"
#include "tests/mainwindow/daily_fixture.h"

namespace {

using platform::ui::answer_cancel;
using platform::ui::answer_no;
using platform::ui::answer_ok;
using platform::ui::answer_yes;
using platform::ui::Buttons;
using platform::ui::DialogRequest;
using platform::ui::Icon;
using Strings = std::vector<std::string>;

// The host knows a menu item by its full text, access key included. These constants have to match
// the menu letter for letter, or a mark would be set on one item and read from another.
constexpr std::string_view voice_item = "使用音库报时(&V)";
constexpr std::string_view prelude_off_item = "关闭报时前奏声音(&C)";
constexpr std::string_view daily_weather_item = "每天首次启动程序显示默认地区天气(&R)";
constexpr std::string_view daily_horoscope_item = "每天首次启动程序显示星座运势(&N)";

// ------------------------------------------------------------------------- chime

TEST_F(DailyTest, TheChimeSoundsOnlyAtTheMarksOfItsMode) {
  // Each row sets its mode anew and runs two ticks, so the rows do not depend on each other.
  struct Case {
    int mode;  // in menu order
    int hour, minute, second;
    std::string spoken;  // empty: silent
  };
  const Case cases[] = {
      {1, 12, 30, 0, "12点30分"},
      {1, 13, 0, 0, "现在时刻：13点整"},
      {1, 12, 30, 1, ""},
      {1, 12, 15, 0, ""},
      {3, 10, 45, 0, "10点45分"},
      {3, 10, 50, 0, ""},
      {2, 8, 40, 0, "8点40分"},
      {4, 23, 50, 0, "23点50分"},
      {5, 9, 5, 0, "9点零5分"},
      {5, 9, 7, 0, ""},
      {0, 0, 0, 0, "现在时刻：0点整"},
      {0, 0, 30, 0, ""},
      {6, 13, 0, 0, ""},
      {6, 13, 30, 0, ""},
  };
  host.set_mark(voice_item, true);
  host.set_mark(prelude_off_item, true);
  for (const Case& c : cases) {
    // Exactly one mode is marked. The tick goes by the marks of the menu, as this test stores no
    // mode in the settings.
    for (int i = 0; i < 7; ++i) host.set_mark(chime_modes[i].item, i == c.mode);
    // The tick a second before, then the one of the case.
    host.clock = make_datetime({2024, 9, 17, c.hour, c.minute, c.second}) - 1.0 / 86400;
    // Gives the chime a previous tick to compare with. Datetimes count in days, so 1.0 / 86400 is
    // one second, and for the row at 0:00:00 this tick falls on the day before. What it may speak
    // is cleared before the tick that counts.
    services->chime_timer_tick();
    host.spoken.clear();
    at(2024, 9, 17, c.hour, c.minute, c.second);
    services->chime_timer_tick();
    // An empty text stands for no call at all, not for a call with an empty text, so it becomes an
    // empty list.
    EXPECT_EQ(host.spoken, c.spoken.empty() ? Strings{} : Strings{c.spoken})
        << c.mode << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
}

// A busy user-interface thread or a drifting timer skips second 0 or reads it twice.
TEST_F(DailyTest, TheChimeKeepsEachMarkOnceWhenTheTicksSkipOrRepeatItsSecond) {
  struct Tick {
    int hour, minute, second;
    std::string spoken;  // empty: silent
  };
  // The rows are one run of the clock and depend on each other: what a tick tells follows from the
  // tick before it. A mark passed since then is told while its minute lasts, so 12:30:01 after
  // 12:29:59 speaks and 13:31:00 after 13:29:58 does not. Setting the clock back to 13:29:59 makes
  // 13:30 a mark still to come.
  const Tick ticks[] = {
      {12, 29, 59, ""},
      {12, 30, 1, "12点30分"},  // second 0 skipped
      {12, 30, 2, ""},
      {12, 59, 59, ""},
      {13, 0, 0, "现在时刻：13点整"},
      {13, 0, 0, ""},  // second 0 again
      {13, 0, 1, ""},
      {13, 29, 58, ""},
      {13, 31, 0, ""},   // the mark's minute is gone: its time is not told late
      {13, 29, 59, ""},  // the clock was set back
      {13, 30, 0, "13点30分"},
      {13, 30, 0, ""},
  };
  host.set_mark(voice_item, true);
  host.set_mark(prelude_off_item, true);
  // Chosen through the menu and not by a mark alone, so that the chime starts from a fresh state.
  services->settings_menu_chime_half_hour_selected();
  for (const Tick& t : ticks) {
    host.spoken.clear();
    at(2024, 9, 17, t.hour, t.minute, t.second);
    services->chime_timer_tick();
    EXPECT_EQ(host.spoken, t.spoken.empty() ? Strings{} : Strings{t.spoken})
        << t.hour << ":" << t.minute << ":" << t.second;
  }

  // Set while its mark's second has passed, the chime does not tell that mark.
  services->settings_menu_chime_stop_selected();
  // Choosing a mode makes the chime forget its last tick. That was at 13:30:00, and measured from
  // there the mark of 14:00 would count as just passed at 14:00:01. The first tick after a choice
  // tells only a mark that falls on its own second.
  services->settings_menu_chime_hourly_selected();
  host.spoken.clear();
  at(2024, 9, 17, 14, 0, 1);
  services->chime_timer_tick();
  EXPECT_TRUE(host.spoken.empty());
}

TEST_F(DailyTest, TheFullHourPlaysThePreludeAndTheRecordedTime900MsIn) {
  host.set_mark("整点报时(&W)", true);
  at(2024, 9, 17, 0, 0, 0);
  // The first tick of this test, with none before it, and it still sounds because it falls on
  // second 0 itself.
  services->chime_timer_tick();
  // The prelude is started and left running. The wait is counted from its start, so the time is
  // told over its end.
  EXPECT_EQ(host.calls, (Strings{"prelude", "wait", "recorded"}));
  EXPECT_EQ(host.waits, (std::vector<int>{900}));
  // The files play one after the other: the lead-in, then the hour. Full hours have a folder of
  // their own, apart from the hour and minute files the hot key uses.
  EXPECT_EQ(host.recorded.back(),
            (Strings{"\\Sound\\Clock\\Integral\\Now.mp3", "\\Sound\\Clock\\Integral\\0.mp3"}));

  // Spoken with the prelude: the text follows the 900 ms wait, not the prelude's end.
  host.calls.clear();
  host.set_mark(voice_item, true);
  at(2024, 9, 17, 13, 0, 0);
  // Called directly, without a tick, so the announcement itself is tested apart from the choice of
  // its moment.
  services->chime_full_hour();
  EXPECT_EQ(host.calls, (Strings{"prelude", "wait", "speak"}));
  EXPECT_EQ(host.spoken.back(), "现在时刻：13点整");
}

TEST_F(DailyTest, TheHotKeyAnnouncesInEveryModeWithoutPrelude) {
  // The chime is stopped, which must not silence the hot key.
  host.set_mark("停止报时(&S)", true);
  at(2024, 9, 17, 9, 0, 0);
  services->hot_key_announce_time();
  // The cue is stopped first, so that it does not sound into the announcement.
  EXPECT_EQ(host.calls, (Strings{"stop cue", "recorded"}));
  EXPECT_EQ(host.recorded.back(),
            (Strings{"\\Sound\\Clock\\hour\\9.mp3", "\\Sound\\Clock\\minute\\0.mp3"}));
  host.set_mark(voice_item, true);
  for (auto [minute, text] :
       std::vector<std::pair<int, std::string>>{{0, "9点整"}, {5, "9点零5分"}, {10, "9点10分"}}) {
    // At second 30 no timed chime would sound. The hot key tells hour and minute whatever the
    // second.
    at(2024, 9, 17, 9, minute, 30);
    services->hot_key_announce_time();
    EXPECT_EQ(host.spoken.back(), text);
  }
}

TEST_F(DailyTest, TheChimeItemsStoreTheirModeAndSetTheTimer) {
  // Each choice writes the number of its mode, marks its item and takes the mark off the one
  // before.
  services->settings_menu_chime_half_hour_selected();
  EXPECT_EQ(read_config_value("settings", "timeway"), "2");
  EXPECT_TRUE(host.mark("半点报时(&H)"));
  EXPECT_FALSE(host.mark("整点报时(&W)"));
  services->settings_menu_chime_stop_selected();
  EXPECT_EQ(read_config_value("settings", "timeway"), "5");
  EXPECT_TRUE(host.mark("停止报时(&S)"));
  EXPECT_FALSE(host.mark("半点报时(&H)"));
  services->settings_menu_chime_five_minutes_selected();
  // Choosing the current mode again leaves it on. The mode items are a choice of one and not
  // switches like the two further down.
  services->settings_menu_chime_five_minutes_selected();
  EXPECT_EQ(read_config_value("settings", "timeway"), "7");
  EXPECT_TRUE(host.mark("五分钟报时(&F)"));
  services->settings_menu_chime_ten_minutes_selected();
  EXPECT_EQ(read_config_value("settings", "timeway"), "6");
  // One entry for each choice, the repeated one included: 1000 ms for a running chime and 0 to
  // stop the timer.
  EXPECT_EQ(host.chime_periods, (std::vector<int>{1000, 0, 1000, 1000, 1000}));

  services->settings_menu_chime_by_voice_selected();
  EXPECT_EQ(read_config_value("settings", "clocktts"), "1");
  EXPECT_TRUE(host.mark(voice_item));
  services->settings_menu_chime_by_voice_selected();
  EXPECT_EQ(read_config_value("settings", "clocktts"), "0");
  services->settings_menu_chime_prelude_off_selected();
  // The setting follows the mark of the item, which turns the prelude off, so "1" means no
  // prelude.
  EXPECT_EQ(read_config_value("settings", "clocksound"), "1");
  EXPECT_TRUE(host.mark(prelude_off_item));
}

// ------------------------------------------------------------------ weather area

constexpr std::string_view area_list =
    "[江苏省]\r\n南京，101190101\r\n苏州，101190401\r\n苏州，999\r\n";

TEST_F(DailyTest, TheAreaDialogAsksAgainUntilANameIsKnownThenOffersTheDailyWeather) {
  ship("weather.dat", "Weather", area_list);
  // Answers are used up in the order they are queued: a heading, a name with a blank in front and
  // at last a name in the list.
  for (const char* typed : {"[江苏省]", " 苏州", "苏州"}) answer(answer_ok, typed);
  answer(answer_yes);  // switch the daily weather on
  services->settings_menu_weather_area_selected();
  const auto boxes = shown();
  // Three input boxes at 0, 2 and 4, a warning after each of the first two, then the question and
  // the confirmation.
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[0].kind, DialogRequest::Kind::input);
  EXPECT_EQ(boxes[0].title, "天气地区设置");
  EXPECT_EQ(boxes[0].text, "地区名称：");
  EXPECT_EQ(boxes[0].initial, "");
  EXPECT_EQ(boxes[1].text, "您输入的地区不存在，请重新输入。");
  EXPECT_EQ(boxes[1].icon, Icon::warning);
  EXPECT_EQ(boxes[3].text, "您输入的地区不存在，请重新输入。");
  EXPECT_EQ(boxes[5].title, "询问：");
  EXPECT_EQ(boxes[5].buttons, Buttons::yes_no);
  EXPECT_EQ(boxes[6].text, "设置成功！");
  EXPECT_EQ(boxes[6].title, "恭喜您：");
  // The first argument chooses the direction: 1 reads the value back in plain text and 2 stores
  // it. The name is listed twice and the code of its first line is used, inside a whole channel
  // entry that the weather commands can run later.
  EXPECT_EQ(config_cipher_value(1, "settings", "city"),
            "{19}[step8]()" + server.url("") + "/weather/101190401.shtml");
  // The raw setting must not hold the entry in plain text. A plain write or read of this key would
  // not fit the rest of the program.
  EXPECT_NE(read_config_value("settings", "city"), config_cipher_value(1, "settings", "city"));
  EXPECT_EQ(read_config_value("settings", "openweather"), "1");
  EXPECT_TRUE(host.mark(daily_weather_item));
}

TEST_F(DailyTest, SettingAnAreaWithTheDailyWeatherOnOnlyConfirms) {
  ship("weather.dat", "Weather", area_list);
  // With the daily weather marked there is nothing to offer, so no answer for a question is
  // queued.
  host.set_mark(daily_weather_item, true);
  answer(answer_ok, "南京");
  services->settings_menu_weather_area_selected();
  EXPECT_EQ(box_texts(), (Strings{"input 天气地区设置", "设置成功！"}));
  // The setting is left alone, not written a second time.
  EXPECT_EQ(read_config_value("settings", "openweather"), "");
}

TEST_F(DailyTest, AMissingAreaFileIsReportedAndNeverCreated) {
  ensure_program_path("\\appdata\\");  // an open that creates the file would succeed here
  answer(answer_ok, "苏州");
  services->settings_menu_weather_area_selected();
  const auto path = program_path("\\appdata\\weather.dat");
  // One input box and one report: asking again could not help while the file is missing, so the
  // dialog ends here.
  EXPECT_EQ(box_texts(), (Strings{"input 天气地区设置", "找不到数据文件：" + path_to_gbk(path)}));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(read_config_value("settings", "city"), "");
}

TEST_F(DailyTest, ADamagedOrEmptyShippedFileIsNamedInsteadOfReadAsItStands) {
  const auto weather = program_path("\\appdata\\weather.dat");
  const auto festival = program_path("\\appdata\\festival.dat");
  // Two ways of being broken: a zero byte in the middle, with the wanted name only behind it, and
  // no text at all. Reading up to the zero byte would call the area unknown and hide the damage.
  for (const std::string& text :
       {std::string("[江苏省]\r\n南京，1\r\n") + '\0' + "苏州，2\r\n", std::string()}) {
    // The loop has no other sign of which text failed; the length tells the two apart.
    SCOPED_TRACE(text.size());
    // The boxes add up over the whole test, so each part starts from an empty list.
    clear_shown();
    // The area dialog names the broken file once and stops, instead of asking again.
    ship("weather.dat", "Weather", text);
    answer(answer_ok, "苏州");
    services->settings_menu_weather_area_selected();
    EXPECT_EQ(box_texts(),
              (Strings{"input 天气地区设置", "数据文件已损坏：" + path_to_gbk(weather)}));
    // The entry stays empty, so no half-read area can be stored.
    EXPECT_EQ(read_config_value("settings", "city"), "");

    // The caption's festivals come from a whole file only.
    clear_shown();
    // Broken the same way as the weather file in this round. The festival in front of the zero
    // byte could be read, but must not be used.
    ship("festival.dat", "Festival",
         text.empty() ? std::string() : std::string("6月16日：甲节\r\n") + '\0' + "x");
    at(1991, 6, 18);
    services->title_history_thread();
    // The caption is built away from this thread, so its boxes can be checked only when the work
    // has ended.
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(box_texts(), (Strings{"数据文件已损坏：" + path_to_gbk(festival)}));
  }
}

TEST_F(DailyTest, TheDailySwitchesStayOffUntilWhatTheyShowIsSetUp) {
  struct Case {
    // A pointer to the method lets one loop test both switches.
    void (DailyServices::*toggle)();
    std::string_view item, key;
    std::string warning, dialog;
    // Stores the value that the switch asks for, in the same ciphered form as its dialog does.
    std::function<void()> set_up;
  };
  const Case cases[] = {
      {&DailyServices::settings_menu_daily_weather_selected, daily_weather_item, "openweather",
       "请先设置您需要查看天气的地区。", "input 天气地区设置",
       [] { config_cipher_value(2, "settings", "city", "{19}[step8]()/weather/1.shtml"); }},
      {&DailyServices::settings_menu_daily_horoscope_selected, daily_horoscope_item,
       "openconstellation", "请先设置您的星座。", "input 星座设置",
       [] { config_cipher_value(2, "settings", "constellation", "Aries"); }},
  };
  for (const Case& c : cases) {
    // Boxes of the first case are still in the list, so only those added from here on are
    // compared.
    const size_t before = shown().size();
    (services.get()->*c.toggle)();
    const Strings texts = box_texts();
    EXPECT_EQ(Strings(texts.begin() + static_cast<long>(before), texts.end()),
              (Strings{c.warning, c.dialog}));
    // The dialog was opened but no answer was queued, so the value is still missing. The switch
    // stays off and its setting is not even written.
    EXPECT_FALSE(host.mark(c.item));
    EXPECT_EQ(read_config_value("settings", c.key), "") << c.key;
    // With the value present the switch turns on without a box, and the next call turns it off and
    // writes "0".
    c.set_up();
    (services.get()->*c.toggle)();
    EXPECT_TRUE(host.mark(c.item));
    EXPECT_EQ(read_config_value("settings", c.key), "1");
    (services.get()->*c.toggle)();
    EXPECT_FALSE(host.mark(c.item));
    EXPECT_EQ(read_config_value("settings", c.key), "0");
  }
}

TEST_F(DailyTest, TheDefaultWeatherRunsTheReferenceChannelOnItsArea) {
  services->tray_menu_default_weather_selected();
  EXPECT_EQ(box_texts(), (Strings{"请先设置您需要查看天气的地区。", "input 天气地区设置"}));
  // The warning and the dialog take the place of the query; nothing is run with an empty entry.
  EXPECT_TRUE(host.queries.empty());

  const std::string entry = "{19}[step8]()http://w.example/weather/101190401.shtml";
  config_cipher_value(2, "settings", "city", entry);
  // The tray menu and the operations menu lead to the same service, so one call is made through
  // each.
  services->ops_menu_default_weather_selected();
  host.set_mark("默认使用音库输出正文(&B)", true);
  services->tray_menu_default_weather_selected();
  ASSERT_EQ(host.queries.size(), 2u);
  EXPECT_EQ(host.queries[0].entry, entry);
  // The mode depends on the mark for voice output of the text: 1 without it, 2 with it.
  EXPECT_EQ(host.queries[0].mode, 1);
  EXPECT_FALSE(host.queries[0].as_notice);
  EXPECT_EQ(host.queries[1].mode, 2);
  // The window comes up and the list worker is ended before the query starts, for each call anew.
  EXPECT_EQ(host.calls, (Strings{"show window", "end list worker", "query", "show window",
                                 "end list worker", "query"}));
}

// --------------------------------------------------------------------- horoscope

const std::string horoscope_page =
    "<div class=\"c_xz\">白羊座</div><div class=\"xzys_day_li h140\">  <b>今日</b>运势不错，"
    "<a href=\"http://x.example/more\">详情</a></p>";

TEST_F(DailyTest, TheSignDialogTakesADateOrANameAndAsksAgainOtherwise) {
  // A date with a month out of range, a text in no known form and a name. The two failures get
  // different messages, and each opens the input again.
  for (const char* typed : {"13月1日", "3月5号", "天秤座"}) answer(answer_ok, typed);
  services->settings_menu_horoscope_sign_selected();
  const auto boxes = shown();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].title, "星座设置");
  EXPECT_EQ(boxes[0].text, "您的星座或者出生日期：");
  // With no sign stored the input starts with a date, which also shows the form that is expected.
  EXPECT_EQ(boxes[0].initial, "1月1日");
  EXPECT_EQ(boxes[1].text, "您输入的出生日期格式不正确。");
  EXPECT_EQ(boxes[1].title, "提示：");
  EXPECT_EQ(boxes[3].text, "您输入的星座不存在,请重新输入。");
  EXPECT_EQ(boxes[3].title, "Tessarin提醒您：");
  EXPECT_EQ(config_cipher_value(1, "settings", "constellation"), "Libra");
  EXPECT_NE(read_config_value("settings", "constellation"), "Libra");
  // Unlike the area dialog, this one does not offer the daily notice, so the switch is not
  // touched.
  EXPECT_EQ(read_config_value("settings", "openconstellation"), "");

  // The suggested date is an answer like any other and gives the sign it falls in.
  answer(answer_ok, "1月1日");
  services->settings_menu_horoscope_sign_selected();
  EXPECT_EQ(config_cipher_value(1, "settings", "constellation"), "Capricorn");
}

TEST_F(DailyTest, TodaysHoroscopeIsFetchedOnTheDailyWorkerAndShown) {
  config_cipher_value(2, "settings", "constellation", "Aries");
  // The stored sign is part of the path, so it has to be the English name and not the one typed.
  serve("/yunshi/today/Aries/", horoscope_page);
  services->tray_menu_daily_horoscope_selected();
  ASSERT_TRUE(wait_idle());
  const auto presented = host.copy(host.presented);
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].mode, 1);
  // The name comes from the page and the date from the host's clock, which this test leaves where
  // the fixture starts it.
  EXPECT_EQ(presented[0].title, "白羊座(2014年5月3日)运势");
  // The tags are gone but the words of the link stay in the text. Its address is kept apart in the
  // list of links, checked below.
  EXPECT_TRUE(text_contains(presented[0].text, "今日运势不错，详情"));
  EXPECT_FALSE(text_contains(presented[0].text, "<b>"));
  EXPECT_EQ(presented[0].links.size(), 1u);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(server.last_request().method, "GET");
  // Not the start-up notice: the day is not stored.
  EXPECT_EQ(config_cipher_value(1, "others", "CID"), "");

  // The mark is read anew for each call, so the same service now presents in mode 2.
  host.set_mark("默认使用音库输出正文(&B)", true);
  services->ops_menu_daily_horoscope_selected();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(host.copy(host.presented).back().mode, 2);
}

TEST_F(DailyTest, AHoroscopePageWithoutItsMarkerIsReported) {
  config_cipher_value(2, "settings", "constellation", "Aries");
  // The request succeeds and the page is not empty. Only the missing marker makes it a failure,
  // with the same message as a page that never came.
  serve("/yunshi/today/Aries/", "<html>改版了</html>");
  services->tray_menu_daily_horoscope_selected();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(box_texts(), (Strings{"获取今日星座运势数据失败"}));
  EXPECT_TRUE(host.copy(host.presented).empty());

  // Written without a value, the setting is emptied. The missing sign is found before any work
  // starts, so the boxes are there when the call returns and no wait is needed.
  write_config_value("settings", "constellation");
  services->tray_menu_daily_horoscope_selected();
  EXPECT_EQ(box_texts(),
            (Strings{"获取今日星座运势数据失败", "请先设置您的星座。", "input 星座设置"}));
}

// Asked for from a menu, a service whose setting is empty names it after its failure, as
// the update check does.
TEST_F(DailyTest, AServiceAskedForWithItsSettingEmptyNamesIt) {
  // The horoscope looks for a sign first; without one it would ask for that and never reach its
  // host setting.
  config_cipher_value(2, "settings", "constellation", "Aries");
  // Three services with the same rule, each paired with its setting and the failure text it shows.
  const struct {
    void (DailyServices::*item)();
    const SiteSetting* setting;
    std::string failure;
  } cases[] = {
      {&DailyServices::tray_menu_daily_horoscope_selected, &site_setting::horoscope,
       "获取今日星座运势数据失败"},
      {&DailyServices::tray_menu_lottery_selected, &site_setting::lottery,
       "获取彩票开奖结果数据失败。"},
      {&DailyServices::tray_menu_time_sync_selected, &site_setting::worldclock, "时间同步失败。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    write_site_setting(*c.setting, "");
    clear_shown();
    (services.get()->*c.item)();
    ASSERT_TRUE(wait_idle());
    // One box with two lines: the usual failure text, then the message that names the empty
    // setting.
    EXPECT_EQ(box_texts(), (Strings{c.failure + "\r\n" + unset_site_message(*c.setting)}));
  }
  // An empty setting is noticed before a request is made; no other host is asked in its place.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(DailyTest, AHoroscopePageBeyondTheStartUpLimitIsReported) {
  config_cipher_value(2, "settings", "constellation", "Aries");
  // Far above any real page of the site, far below the limit of a channel's page.
  serve("/yunshi/today/Aries/", horoscope_page + std::string(3 << 20, ' '));
  // The blanks stand behind the part that is cut out, so the page would be fine but for its size:
  // 3 MiB of them is too much.
  services->tray_menu_daily_horoscope_selected();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(box_texts(), (Strings{"获取今日星座运势数据失败"}));
  EXPECT_TRUE(host.copy(host.presented).empty());

  // With 1 MiB the same page is shown. Together the two cases hold the limit between these sizes
  // without fixing its exact value.
  serve("/yunshi/today/Aries/", horoscope_page + std::string(1 << 20, ' '));
  services->tray_menu_daily_horoscope_selected();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(host.copy(host.presented).size(), 1u);
}

// ----------------------------------------------------------------------- lottery

std::string lottery_row(const std::string& name) {
  // The row starts inside the id attribute, as lottery_page puts the opening tag in front of it.
  return "r\"><td><a href=\"/kj/x.shtml\">" + name +
         "</a></td><td class=\"center\">2014050\r\n</td><td class=\"center\">2014-05-03</td><td>"
         "kj('x','01 02+03')</td><td class=\"center\">gd('x','100');</td><td "
         "class=\"center\">二、四</td></tr>";
}
// The first rows up to taken are complete and the others have no number call, so they are skipped.
// The head counts as a piece too: six rows make seven pieces.
std::string lottery_page(int rows, int taken) {
  std::string page = "<table>";
  for (int r = 0; r < rows; ++r)
    page += "<tr id=\"" + (r < taken ? lottery_row("彩" + std::to_string(r)) : "r\">空</tr>");
  return page;
}

TEST_F(DailyTest, LotteryResultsAreShownOrReportedAsFailed) {
  serve("/115/", lottery_page(6, 2));
  services->tray_menu_lottery_selected();
  ASSERT_TRUE(wait_idle());
  auto presented = host.copy(host.presented);
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].title, "彩票开奖结果(2014年5月3日)");
  // The ending of a paragraph appears once for each result, so the count shows that the four empty
  // rows left nothing behind.
  EXPECT_EQ(text_count(presented[0].text, "。\r\n\r\n"), 2);

  // Five rows and the head: six pieces are a failure.
  serve("/115/", lottery_page(5, 5));
  // All five rows are complete here, so it is the number of pieces alone that fails the page.
  services->ops_menu_lottery_selected();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(box_texts(), (Strings{"获取彩票开奖结果数据失败。"}));
  EXPECT_EQ(shown().back().icon, Icon::warning);

  // Rows there, but every one skipped: no results either.
  serve("/115/", lottery_page(8, 0));
  services->tray_menu_lottery_selected();
  ASSERT_TRUE(wait_idle());
  // The list still holds the first failure, so the second one shows as a repeated text.
  EXPECT_EQ(box_texts(), (Strings{"获取彩票开奖结果数据失败。", "获取彩票开奖结果数据失败。"}));
  EXPECT_EQ(host.copy(host.presented).size(), 1u);
}

// A gate that a held request waits at until the test opens it. The server's thread shares
// it, and a GateOpener opens it however the test ends, so that a failed check fails the
// test instead of leaving the request waiting on a gate that is gone.
struct RequestGate {
  // Guards go, which is written by the test's thread and read by the server's.
  std::mutex lock;
  std::condition_variable released;
  bool go = false;
  // Counts the requests that have reached the route. It is atomic because the test reads it
  // without taking the lock.
  std::atomic<int> asked{0};
  // The condition is checked before sleeping, so a gate opened before the request arrives lets it
  // straight through.
  void wait() {
    std::unique_lock held(lock);
    released.wait(held, [&] { return go; });
  }
  void open() {
    {
      // go changes under the lock, so a waiter cannot miss the change between its check and its
      // sleep. The lock is dropped before the notification so that the woken thread can take it at
      // once.
      std::lock_guard guard(lock);
      go = true;
    }
    released.notify_all();
  }
};
struct GateOpener {
  std::shared_ptr<RequestGate> gate;
  // Opening a second time does no harm: go stays true and there may be nobody left to wake.
  ~GateOpener() { gate->open(); }
};

TEST_F(DailyTest, ANewDailyTaskEndsTheOneInFlight) {
  config_cipher_value(2, "settings", "constellation", "Aries");
  const auto gate = std::make_shared<RequestGate>();
  // Made before the route exists, so each way out of the test from here on opens the gate.
  const GateOpener opener{gate};
  // The gate is captured by value, which keeps it alive for a request that outlasts the test's own
  // variable.
  server.route("/yunshi/today/Aries/", [gate](const tessarin::test::RecordedRequest&) {
    gate->wait();
    return tessarin::test::FixtureAnswer::ok(horoscope_page);
  });
  serve("/115/", lottery_page(7, 1));
  services->tray_menu_daily_horoscope_selected();
  // The first task has to be in flight before the second starts. Without this wait it could be
  // ended before it had sent anything, and the test would not reach the case it is about.
  ASSERT_TRUE(server.wait_for_requests(1));
  services->tray_menu_lottery_selected();
  ASSERT_TRUE(
      platform::ui::wait_until([&] { return host.copy(host.presented).size() == 1; }, 10000));
  // Site selection ends the daily worker too; nothing is running there by now.
  services->end_daily_worker();
  // Opened only after the lottery has been shown, so the horoscope's page arrives late and belongs
  // to a task that has already been ended.
  gate->open();
  ASSERT_TRUE(wait_idle());
  const auto presented = host.copy(host.presented);
  // The late page is dropped, and the ended task reports no failure either.
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].title, "彩票开奖结果(2014年5月3日)");
  EXPECT_TRUE(shown().empty());
}

// ------------------------------------------------------------ time synchronisation

TEST_F(DailyTest, TheClockIsSetFromTheWorldClockAndReported) {
  serve("/worldclock/ti.asp", "nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;nsec=0;");
  // Half a minute behind the served time, so the times before and after differ in the message.
  at(2014, 5, 3, 8, 59, 30);
  services->tray_menu_time_sync_selected();
  ASSERT_TRUE(wait_idle());
  ASSERT_EQ(host.clock_settings.size(), 1u);
  // The clock is set to the parts as the page gives them.
  const DateParts set = host.clock_settings[0];
  EXPECT_EQ(std::vector<int>({set.year, set.month, set.day, set.hour, set.minute, set.second}),
            (std::vector<int>{2014, 5, 3, 9, 0, 0}));
  const auto boxes = shown();
  ASSERT_EQ(boxes.size(), 1u);
  // The first time is the host's clock before the change, the second the one from the page. The
  // second keeps its zero minutes and seconds.
  EXPECT_EQ(
      boxes[0].text,
      "时间同步完成！校对前时间：2014年5月3日8时59分30秒；\r\n校对后时间：2014年5月3日9时0分0秒。");
  EXPECT_EQ(boxes[0].title, "恭喜您：");
  EXPECT_EQ(boxes[0].icon, Icon::information);
  EXPECT_EQ(server.last_request().path, "/worldclock/ti.asp");
  // On demand the day is not stored.
  EXPECT_EQ(config_cipher_value(1, "others", "timeid"), "");
}

TEST_F(DailyTest, ATimeSyncFailsOnAMissingValueOrARefusedClock) {
  serve("/worldclock/ti.asp", "nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;");
  services->ops_menu_time_sync_selected();
  ASSERT_TRUE(wait_idle());
  // The values are checked before the clock is touched, so a page without its seconds changes
  // nothing.
  EXPECT_TRUE(host.clock_settings.empty());

  serve("/worldclock/ti.asp", "nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;nsec=0;");
  // The page is good now, but the host refuses the change.
  host.clock_can_be_set = false;
  services->tray_menu_time_sync_selected();
  ASSERT_TRUE(wait_idle());
  // The attempt is counted although it was refused. Together with the empty list above it tells
  // the two failures apart, which the user sees as the same message.
  EXPECT_EQ(host.clock_settings.size(), 1u);
  EXPECT_EQ(box_texts(), (Strings{"时间同步失败。", "时间同步失败。"}));
  EXPECT_EQ(shown()[0].title, "Tessarin提醒您：");
  EXPECT_EQ(shown()[0].icon, Icon::warning);
}

// --------------------------------------------------------------- festival caption

TEST_F(DailyTest, TheCaptionNamesTheLunarWeekdayAndFileFestivals) {
  // Two lines for the day with another date between them, to show that reading goes on past a line
  // that does not match.
  ship("festival.dat", "Festival", "6月16日：甲节\r\n6月17日：别的\r\n6月16日：乙节\r\n");
  at(1991, 6, 16);  // the dragon-boat festival on the third Sunday of June
  services->title_history_thread();
  ASSERT_TRUE(wait_idle());
  // The order is fixed: the lunar festival, the one by weekday, then those of the file in the
  // file's order. Only the last comma is taken off.
  EXPECT_EQ(host.copy(host.captions),
            (Strings{"Tessarin 2.244     今天是：端午节，父亲节，甲节，乙节"}));
  // A day with a festival needs no event from history, so no request is made.
  EXPECT_EQ(server.request_count(), 0u);

  host.captions.clear();
  // The file has no line for this day; the lunar and the weekday rule fill the note alone.
  at(2015, 9, 27);  // mid-autumn on the fourth Sunday of September
  services->title_history_thread();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(host.copy(host.captions), (Strings{"Tessarin 2.244     今天是：中秋节，国际聋人节"}));
}

TEST_F(DailyTest, WithoutAFestivalOneEventOfTheDayInHistoryIsPicked) {
  ship("festival.dat", "Festival", "1月1日：元旦\r\n");
  // Events 1 to 5 get the years 1949 to 1953, so each pick gives a distance of its own, from 65
  // down to 61 years.
  std::string page;
  for (int e = 1; e <= 5; ++e)
    page += "{title:'事件" + std::to_string(e) + "',year:" + std::to_string(1948 + e) + ",x:1},";
  // The page goes out as UTF-8 while the program's texts are GBK, so the titles come out right
  // only if the answer is converted on the way in.
  server.route(
      "/code/plus/wannianli/data/5/5/index.htm",
      tessarin::test::FixtureAnswer::ok(platform::gbk_to_utf8(page), "text/html; charset=utf-8"));
  at(2014, 5, 5);
  for (int pick = 0; pick < 5; ++pick) {
    // Takes the place of chance: the picks 0 to 4 walk through the first to the last event.
    host.random_pick = pick;
    services->title_history_thread();
    // Each run has to finish inside the loop, so that the captions come one for each pick and in
    // order.
    ASSERT_TRUE(wait_idle());
  }
  EXPECT_EQ(host.copy(host.captions), (Strings{"Tessarin 2.244     65年前(1949年)的今天：事件1",
                                               "Tessarin 2.244     64年前(1950年)的今天：事件2",
                                               "Tessarin 2.244     63年前(1951年)的今天：事件3",
                                               "Tessarin 2.244     62年前(1952年)的今天：事件4",
                                               "Tessarin 2.244     61年前(1953年)的今天：事件5"}));
  EXPECT_TRUE(shown().empty());

  // A zero byte in the page is a blank, not its end.
  host.captions.clear();
  // The zero byte stands in front of the only event, so a reader that stopped there would find
  // none. The substring is cut just behind the first event's closing comma.
  server.route(
      "/code/plus/wannianli/data/5/5/index.htm",
      tessarin::test::FixtureAnswer::ok(
          std::string("var ") + '\0' + platform::gbk_to_utf8(page.substr(0, page.find("},") + 2)),
          "text/html; charset=utf-8"));
  host.random_pick = 0;
  services->title_history_thread();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(host.copy(host.captions), (Strings{"Tessarin 2.244     65年前(1949年)的今天：事件1"}));

  // A page without events, or none at all, leaves the caption as it is.
  host.captions.clear();
  server.route("/code/plus/wannianli/data/5/5/index.htm",
               tessarin::test::FixtureAnswer::ok("今天无事", "text/html; charset=utf-8"));
  // Two runs without a result: the page of 5 May holds no events, and for 6 May the server has no
  // page.
  services->title_history_thread();
  at(2014, 5, 6);
  services->title_history_thread();
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(host.copy(host.captions).empty());
}

TEST_F(DailyTest, AMissingFestivalFileIsReportedAndNeverCreated) {
  ensure_program_path("\\appdata\\");
  // A day with a lunar festival, so that there is something to show without the file.
  at(2024, 2, 10);
  services->title_history_thread();
  ASSERT_TRUE(wait_idle());
  const auto path = program_path("\\appdata\\festival.dat");
  EXPECT_EQ(box_texts(), (Strings{"找不到数据文件：" + path_to_gbk(path)}));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The missing file costs only its own festivals; the caption is still made from the rest.
  EXPECT_EQ(host.copy(host.captions), (Strings{"Tessarin 2.244     今天是：春节"}));
}

TEST_F(DailyTest, TheCaptionSwitchBuildsTheNoteOrRestoresThePlainCaption) {
  ship("festival.dat", "Festival", "10月1日：国庆节\r\n");
  at(2024, 10, 1);
  // Turning the switch on builds the note at once, and not only at the next start.
  services->settings_menu_title_caption_selected();
  EXPECT_TRUE(host.mark("标题栏显示历史上的今天/节日(&H)"));
  EXPECT_EQ(read_config_value("set", "tsf"), "1");
  services->settings_menu_title_caption_selected();
  EXPECT_EQ(read_config_value("set", "tsf"), "0");
  // Turning it off puts the bare program name back, without a note or the blanks in front of it.
  EXPECT_EQ(host.captions, (Strings{"Tessarin 2.244     今天是：国庆节", "Tessarin 2.244"}));
}

// ------------------------------------------------------------------- stock quotes

const std::string quote_answer = "var hq_str_s_sh600000=\"浦发银行,10.50,0.05,-1.25,123,456\";\n";

TEST_F(DailyTest, QuotesAreSpokenOnDemandAndEmptyListsLeadToTheirSetting) {
  // The list is stored with its trailing comma and goes into the address just so, which is why the
  // route below ends with one.
  write_config_value("settings", "stockcontent", "s_sh600000,");
  serve("/list=s_sh600000,", quote_answer);
  services->speak_stock_list1();
  // The same quotes again: asked for on demand they are spoken each time, while the timer speaks
  // only changes.
  services->speak_stock_list1();
  EXPECT_EQ(host.spoken,
            (Strings{"浦发银行，10.5，百分之 负 1.25，", "浦发银行，10.5，百分之 负 1.25，"}));
  // "0" turns the name and the percentage off. Never written, as in the calls above, both count as
  // on.
  write_config_value("settings", "stockname", "0");
  write_config_value("settings", "stockpercent", "0");
  services->speak_stock_list1();
  EXPECT_EQ(host.spoken.back(), "10.5，");
  // A request on demand neither starts nor stops the timer of the real-time quotes.
  EXPECT_TRUE(host.quote_periods.empty());

  services->speak_stock_list2();
  EXPECT_EQ(box_texts(), (Strings{"请先设置需要报价的股票。"}));
  // After the message the entry for this list's setting is run as a query. The two lists have
  // different entries, and the first list's is checked below.
  ASSERT_EQ(host.queries.size(), 1u);
  EXPECT_EQ(host.queries[0].entry, "{25}[baojiashezhiyi]()");
  EXPECT_EQ(host.queries[0].mode, 1);
  // The first list is emptied, so that it takes the same way as the second.
  write_config_value("settings", "stockcontent");
  services->speak_stock_list1();
  EXPECT_EQ(host.queries.back().entry, "{25}[baojiashezhi]()");
  EXPECT_EQ(host.calls.back(), "query");
}

TEST_F(DailyTest, AFailedQuoteRequestSpeaksNothingAndSaysSo) {
  write_config_value("settings", "stockcontent", "s_sh600000,");
  services->speak_stock_list1();  // the server has no such page
  EXPECT_TRUE(host.spoken.empty());
  // On demand a failure is reported; the timer below stays silent about it.
  EXPECT_EQ(box_texts(), (Strings{"获取股票报价数据失败。"}));
  EXPECT_EQ(shown()[0].icon, Icon::warning);
}

TEST_F(DailyTest, RealTimeQuotesSpeakOnlyChangesAndStopWhenTheMarketCloses) {
  write_config_value("settings", "stockcontent", "s_sh600000,");
  // Seconds in the setting, milliseconds for the timer: 5 becomes 5000.
  write_config_value("settings", "stocktime", "5");
  serve("/list=s_sh600000,", quote_answer);
  at(2014, 5, 7, 9, 31);  // a Wednesday
  services->stock_timer_tick();
  at(2014, 5, 7, 11, 34);
  services->stock_timer_tick();
  // Both ticks are within trading hours, and the second brings the same answer, so it is not
  // spoken.
  EXPECT_EQ(host.spoken.size(), 1u);
  // A failed request on the timer speaks nothing, keeps the last quotes and goes on.
  server.route("/list=s_sh600000,", tessarin::test::FixtureAnswer::status_only(500));
  at(2014, 5, 7, 13, 0);
  services->stock_timer_tick();
  serve("/list=s_sh600000,", quote_answer);
  at(2014, 5, 7, 15, 4);
  services->stock_timer_tick();
  // The quotes after the failure equal those before it. Had the failure cleared the remembered
  // text, they would have been spoken a second time.
  EXPECT_EQ(host.spoken.size(), 1u);
  EXPECT_TRUE(shown().empty());
  // Each of the four ticks stops the timer with 0 and starts it again afterwards, so that no tick
  // falls into a request still running. The failed request starts it again too.
  EXPECT_EQ(host.quote_periods, (std::vector<int>{0, 5000, 0, 5000, 0, 5000, 0, 5000}));

  at(2014, 5, 7, 15, 5);
  services->stock_timer_tick();
  EXPECT_EQ(host.quote_periods.back(), 0);
  // The row that switched the quotes off is given the text and the entry that switch them on
  // again.
  EXPECT_EQ(
      host.relabelled,
      (std::vector<std::pair<std::string, std::string>>{{"开启实时报价", "$111${25}[kaiqi]()"}}));
  EXPECT_EQ(box_texts(), (Strings{"大盘休息，实时报价关闭。"}));
  EXPECT_EQ(shown()[0].icon, Icon::information);

  // A Saturday closes; a seventh row that shows something else stays.
  host.seventh_row = "别的";
  at(2014, 5, 10, 10, 0);
  services->stock_timer_tick();
  EXPECT_EQ(host.relabelled.size(), 1u);
  // The closing itself is still reported, which makes the second box.
  EXPECT_EQ(box_texts().size(), 2u);

  // Without an interval the quotes stop after one tick.
  write_config_value("settings", "stocktime");
  // A Friday in trading hours, so the missing interval is the only reason for the timer to stay
  // stopped.
  at(2014, 5, 9, 10, 0);
  services->stock_timer_tick();
  EXPECT_EQ(host.quote_periods.back(), 0);
}

// --------------------------------------------------------------- start-up notices

// Every daily notice switched on, the weather area and sign set, the pages served; the
// reference channel stores the weather's day as it does when it shows it.
class StartNoticesTest : public DailyTest {
 protected:
  void SetUp() override {
    // Must come first: the settings and routes below need what the base fixture sets up.
    DailyTest::SetUp();
    // The caption note is switched off, because it works on a thread of its own and would mix its
    // requests and captions into the counts. The daily weather is not written at all, as it counts
    // as on when its setting is empty.
    write_config_value("set", "tsf", "0");
    write_config_value("settings", "openconstellation", "1");
    write_config_value("settings", "openlottery", "1");
    write_config_value("settings", "opentime", "1");
    config_cipher_value(2, "settings", "city", "{19}[step8]()http://w.example/weather/1.shtml");
    config_cipher_value(2, "settings", "constellation", "Aries");
    serve("/yunshi/today/Aries/", horoscope_page);
    serve("/115/", lottery_page(7, 1));
    // A time on Monday 5 May 2014, as the clock notice runs on Mondays only.
    serve("/worldclock/ti.asp", "nyear=2014;nmonth=5;nday=5;nhrs=9;nmin=0;nsec=0;");
    // Mode 6 is the query of the start-up weather. The host only records queries, so this stores
    // the day in its place; without it the weather would be asked for in each run.
    host.on_query = [this](int mode) {
      if (mode == 6) config_cipher_value(2, "others", "WID", date_only_text(host.clock));
    };
  }
  void serve_nothing() {
    for (const char* path : {"/yunshi/today/Aries/", "/115/", "/worldclock/ti.asp"})
      server.route(path, tessarin::test::FixtureAnswer::status_only(404));
  }
};

TEST_F(StartNoticesTest, EachNoticeRunsOnceADayInItsOrder) {
  at(2014, 5, 5, 8, 0);  // a Monday
  services->run_start_notices();
  // Only what goes through the host is listed, and the query is the weather. The horoscope and the
  // lottery come after it, as the boxes below show.
  EXPECT_EQ(host.calls,
            (Strings{"update check", "announcements", "query", "countdown", "timed task"}));
  ASSERT_EQ(host.queries.size(), 1u);
  EXPECT_EQ(host.queries[0].mode, 6);
  EXPECT_TRUE(host.queries[0].as_notice);
  EXPECT_EQ(host.queries[0].entry, "{19}[step8]()http://w.example/weather/1.shtml");
  const auto boxes = shown();
  // Two boxes for three fetched pages: setting the clock at start-up shows nothing, unlike the
  // menu command.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "（白羊座）今日运势");
  EXPECT_EQ(boxes[0].icon, Icon::information);
  EXPECT_EQ(boxes[1].title, "今日彩票开奖结果：");
  // Each notice keeps its own day as a date text. A notice is due when the stored text differs
  // from today's.
  for (const char* key : {"WID", "CID", "LID", "timeid"})
    EXPECT_EQ(config_cipher_value(1, "others", key), "2014年5月5日") << key;
  for (std::string_view item : {daily_weather_item, daily_horoscope_item,
                                std::string_view("每天首次启动程序显示彩票开奖结果(&L)"),
                                std::string_view("每周一首次启动程序自动网络对时(&J)")})
    EXPECT_TRUE(host.mark(item)) << item;
  EXPECT_FALSE(host.mark("标题栏显示历史上的今天/节日(&H)"));
  EXPECT_EQ(host.clock_settings.size(), 1u);
  const size_t requests = server.request_count();
  // The horoscope, the lottery and the world clock. The weather is left to the query and never
  // reaches this server.
  EXPECT_EQ(requests, 3u);

  // The same day again: nothing is fetched or shown.
  at(2014, 5, 5, 18, 0);
  services->run_start_notices();
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(host.queries.size(), 1u);
  EXPECT_EQ(shown().size(), 2u);

  // The next day, a Tuesday: everything but the Monday clock.
  at(2014, 5, 6, 8, 0);
  services->run_start_notices();
  // Two more for the horoscope and the lottery. The clock keeps Monday's date, so it was not
  // marked for the Tuesday either.
  EXPECT_EQ(server.request_count(), requests + 2);
  EXPECT_EQ(host.queries.size(), 2u);
  EXPECT_EQ(shown().size(), 4u);
  EXPECT_EQ(host.clock_settings.size(), 1u);
  EXPECT_EQ(config_cipher_value(1, "others", "timeid"), "2014年5月5日");
}

TEST_F(StartNoticesTest, FailedFetchesShowNothingStoreNothingAndAreTriedAgain) {
  serve_nothing();
  host.on_query = nullptr;  // the reference channel failed as well
  at(2014, 5, 5, 8, 0);
  services->run_start_notices();
  // At start-up nobody asked for these pages, so their failures stay silent, where the menu
  // commands show a warning.
  EXPECT_TRUE(shown().empty());
  for (const char* key : {"WID", "CID", "LID", "timeid"})
    EXPECT_EQ(config_cipher_value(1, "others", key), "") << key;
  EXPECT_TRUE(host.clock_settings.empty());
  services->run_start_notices();
  // Three requests in each of two runs: no day was stored, so the second run on the same day tries
  // everything again.
  EXPECT_EQ(server.request_count(), 6u);
  EXPECT_EQ(host.queries.size(), 2u);

  // A refused clock change is a failure too.
  serve("/worldclock/ti.asp", "nyear=2014;nmonth=5;nday=5;nhrs=9;nmin=0;nsec=0;");
  host.clock_can_be_set = false;
  services->run_start_notices();
  // The page was good this time, but the day is stored only after the clock has really been set.
  EXPECT_EQ(config_cipher_value(1, "others", "timeid"), "");
  EXPECT_TRUE(shown().empty());
}

TEST_F(StartNoticesTest, ALotteryPageWhoseRowsWereAllSkippedDoesNotMarkTheDay) {
  // Ten pieces and no row taken: the page passes as a lottery page but has nothing to show, so it
  // has to be asked for again.
  serve("/115/", lottery_page(9, 0));
  at(2014, 5, 6);
  services->run_start_notices();
  EXPECT_EQ(config_cipher_value(1, "others", "LID"), "");
  EXPECT_EQ(shown().size(), 1u);  // the horoscope only
}

TEST_F(StartNoticesTest, AStartedUpdateEndsTheSequence) {
  // The program is about to be replaced, so not even the announcements or the timed task follow.
  host.update_started = true;
  services->run_start_notices();
  EXPECT_EQ(host.calls, (Strings{"update check"}));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(StartNoticesTest, SwitchedOffNoticesClearTheirMarksAndFetchNothing) {
  write_config_value("settings", "openweather", "0");
  write_config_value("settings", "openconstellation", "0");
  // Emptied instead of set to "0": for the lottery an empty setting means off, while for the
  // weather it means on.
  write_config_value("settings", "openlottery");
  write_config_value("settings", "opentime", "0");
  // Set beforehand, to show that the run takes marks away and does not merely leave them unset.
  for (std::string_view item : {daily_weather_item, daily_horoscope_item})
    host.set_mark(item, true);
  host.announcement_audio = "http://a.example/notice.mp3";
  at(2014, 5, 5);
  services->run_start_notices();
  EXPECT_FALSE(host.mark(daily_weather_item));
  EXPECT_FALSE(host.mark(daily_horoscope_item));
  EXPECT_EQ(server.request_count(), 0u);
  // The announcement's sound comes right after the announcements. The countdown and the timed task
  // run whether or not a notice is switched on.
  EXPECT_EQ(host.calls, (Strings{"update check", "announcements",
                                 "play http://a.example/notice.mp3", "countdown", "timed task"}));
}

TEST_F(StartNoticesTest, TheOpenPromptsSetUpOrSwitchOffTheirNotice) {
  // Both notices stay on but lack what they need, which brings up their prompts.
  write_config_value("settings", "city");
  write_config_value("settings", "constellation");
  write_config_value("settings", "openlottery", "0");
  write_config_value("settings", "opentime", "0");
  // Queued in the order of the notices: the weather's prompt, the horoscope's prompt and then the
  // sign dialog that it opens.
  answer(answer_cancel);  // the weather: switch it off
  answer(answer_ok);      // the horoscope: set the sign now
  answer(answer_ok, "金牛座");
  services->run_start_notices();
  const auto boxes = shown();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text,
            "当前您的“每天首次启动程序显示默认地区天气”的功能处于开启状态，但您还未设置需要查看天气"
            "的地区。\r\n点击“确定”立即设置，点击“取消”关闭该功能。");
  EXPECT_EQ(boxes[0].buttons, Buttons::ok_cancel);
  EXPECT_EQ(boxes[0].icon, Icon::warning);
  EXPECT_EQ(boxes[1].buttons, Buttons::ok_cancel);
  EXPECT_EQ(boxes[1].title, "Tessarin提醒您：");
  EXPECT_EQ(boxes[2].title, "星座设置");
  // Cancel writes the switch as off, so the prompt does not come back at the next start.
  EXPECT_EQ(read_config_value("settings", "openweather"), "0");
  EXPECT_FALSE(host.mark(daily_weather_item));
  EXPECT_EQ(config_cipher_value(1, "settings", "constellation"), "Taurus");
  // OK leads to the sign dialog and leaves the notice switched on.
  EXPECT_EQ(read_config_value("settings", "openconstellation"), "1");
  EXPECT_TRUE(host.queries.empty());

  // Switched off, the weather does not ask again.
  serve("/yunshi/today/Taurus/", horoscope_page);
  services->run_start_notices();
  EXPECT_EQ(shown().size(), 4u);  // today's horoscope now
  // The title takes the name written on the page. The served page is still the one for Aries,
  // although the stored sign is Taurus.
  EXPECT_EQ(shown().back().title, "（白羊座）今日运势");
}

TEST_F(StartNoticesTest, OnATuesdayTheClockIsOnlyMarkedAndTheTimedTaskComesLast) {
  write_config_value("settings", "openweather", "0");
  write_config_value("settings", "openconstellation", "0");
  write_config_value("settings", "openlottery", "0");
  // The clock notice is still switched on from SetUp. Its item gets the mark on any day, but the
  // page is fetched on a Monday only.
  at(2014, 5, 6);
  services->run_start_notices();
  EXPECT_TRUE(host.mark("每周一首次启动程序自动网络对时(&J)"));
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(host.calls, (Strings{"update check", "announcements", "countdown", "timed task"}));
}

TEST_F(StartNoticesTest, TheCaptionNoteRunsOnAThreadOfItsOwn) {
  // Emptied, the caption setting counts as on, which undoes the "0" from SetUp.
  write_config_value("set", "tsf");
  write_config_value("settings", "openconstellation", "0");
  write_config_value("settings", "openlottery", "0");
  write_config_value("settings", "opentime", "0");
  ship("festival.dat", "Festival", "1月1日：元旦\r\n");
  at(2024, 2, 10);
  services->run_start_notices();
  // The other notices are done when the call returns, but the caption may still be in work on its
  // thread.
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(host.mark("标题栏显示历史上的今天/节日(&H)"));
  EXPECT_EQ(host.copy(host.captions), (Strings{"Tessarin 2.244     今天是：春节"}));
}

TEST_F(StartNoticesTest, ASecondRefreshEndsTheFirstWhereverItIs) {
  // With the horoscope and the clock off, the lottery is the only page fetched, so the gate holds
  // the first run at a known place.
  write_config_value("settings", "openconstellation", "0");
  write_config_value("settings", "opentime", "0");
  host.on_query = nullptr;  // so that each run asks for the weather
  const auto gate = std::make_shared<RequestGate>();
  const GateOpener opener{gate};
  server.route("/115/", [gate](const tessarin::test::RecordedRequest&) {
    // The first run's request is held until the test lets it go.
    if (gate->asked++ == 0) gate->wait();
    return tessarin::test::FixtureAnswer::ok(lottery_page(7, 1));
  });
  at(2014, 5, 6);
  services->start_notices_thread();
  // Not only recorded: the server records a request before it runs its route, so the
  // second run's request could reach the route first and be the one held.
  ASSERT_TRUE(platform::ui::wait_until([&] { return gate->asked.load() == 1; }, 10000));
  services->start_notices_thread();
  // The one box can only come from the second run, as the first is still waiting at the gate.
  ASSERT_TRUE(platform::ui::wait_until([&] { return shown().size() == 1; }, 10000));
  // Lets the first run's page arrive after that run has been ended.
  gate->open();
  ASSERT_TRUE(wait_idle());
  // One lottery box, one weather run each; the first run showed and stored nothing more.
  EXPECT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(shown()[0].title, "今日彩票开奖结果：");
  EXPECT_EQ(config_cipher_value(1, "others", "LID"), "2014年5月6日");
  // Both runs had passed the weather before the lottery.
  EXPECT_EQ(host.copy(host.queries).size(), 2u);
  EXPECT_EQ(host.copy(host.calls).back(), "timed task");
  // The ended run stops where it was held and does not go on to the steps after the notices, so
  // each of them is done once.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "countdown"), 1);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "timed task"), 1);
}

// ------------------------------------------------------------ host settings

// Each daily service reads its host setting by the one rule: written "http://h", "h",
// "http://h/" or "https://h" it asks the same host for the same path, an https host over
// https, and the weather area's entry is the same address.
TEST_F(DailyTest, EveryDailyServiceAsksTheSameRequestInEveryWrittenForm) {
  // A second server that speaks TLS, beside the fixture's plain one, so that the scheme decides
  // which of them is reached.
  tessarin::test::FixtureServer secure{tessarin::test::fixture_cert_file(),
                                       tessarin::test::fixture_key_file()};
  // Makes the client accept the test certificate; without it the https form would fail before any
  // request is recorded.
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  constexpr std::string_view host_name = "daily.example.test";
  // One name leads to two local servers, by the standard port of its scheme. The settings can then
  // be written without a port, as a user would.
  platform::inet::map_host(std::string(host_name), 80, "127.0.0.1", server.port());
  platform::inet::map_host(std::string(host_name), 443, "127.0.0.1", secure.port());
  ship("weather.dat", "Weather", area_list);
  ship("festival.dat", "Festival", "1月1日：元旦\r\n");
  config_cipher_value(2, "settings", "constellation", "Aries");
  write_config_value("settings", "stockcontent", "s_sh600000,");
  // A day without a festival, so the caption service has to ask for its history page, and the 5/5
  // in the path below is this date.
  at(2014, 5, 5);
  struct Service {
    // The key in the hosts section of the settings, the exact path expected and the call that
    // starts the service.
    const char* key;
    std::string path;
    std::function<void()> run;
  };
  const Service services_run[] = {
      {"horoscope", "/yunshi/today/Aries/",
       [&] { services->tray_menu_daily_horoscope_selected(); }},
      {"lottery", "/115/", [&] { services->tray_menu_lottery_selected(); }},
      {"history", "/code/plus/wannianli/data/5/5/index.htm",
       [&] { services->title_history_thread(); }},
      {"quotes", "/list=s_sh600000,", [&] { services->speak_stock_list1(); }},
      {"worldclock", "/worldclock/ti.asp", [&] { services->tray_menu_time_sync_selected(); }},
  };
  const struct {
    // The value as written in the settings. The flag tells which of the two servers it has to
    // reach.
    std::string value;
    bool secure;
  } forms[] = {{"http://daily.example.test", false},
               {"daily.example.test", false},
               {"http://daily.example.test/", false},
               {"https://daily.example.test", true}};
  for (const auto& form : forms) {
    // No pages are served for these paths, and the services may report failures. Only the request
    // that arrives matters here.
    for (const Service& service : services_run) {
      SCOPED_TRACE(form.value + " " + service.key);
      write_config_value("hosts", service.key, form.value);
      // Both are emptied, so the counts below belong to this one service and form.
      server.clear_requests();
      secure.clear_requests();
      service.run();
      ASSERT_TRUE(wait_idle());
      tessarin::test::FixtureServer& reached = form.secure ? secure : server;
      // The other server must stay untouched: neither scheme falls back to the other.
      EXPECT_EQ((form.secure ? server : secure).request_count(), 0u);
      ASSERT_EQ(reached.request_count(), 1u);
      // Compared whole, so a slash at the end of the setting must not double the one that begins
      // the path.
      EXPECT_EQ(reached.last_request().target, service.path);
      EXPECT_EQ(reached.last_request().header("Host"), host_name);
    }
    write_config_value("hosts", "weather", form.value);
    answer(answer_ok, "南京");
    // With the mark set the dialog only confirms, so the one queued answer is enough.
    host.set_mark(daily_weather_item, true);
    services->settings_menu_weather_area_selected();
    // The stored entry is brought to one form: a bare name gets http, a slash at the end is
    // dropped, and https is kept.
    EXPECT_EQ(config_cipher_value(1, "settings", "city"),
              std::string("{19}[step8]()") + (form.secure ? "https" : "http") +
                  "://daily.example.test/weather/101190101.shtml")
        << form.value;
  }
  // The host map and the certificate file are set through free functions, not on the fixture, so
  // the test takes them back itself before another one runs.
  platform::inet::clear_host_map();
  platform::inet::set_ca_file({});
}

}  // namespace
