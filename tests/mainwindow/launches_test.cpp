// One-key launches, the timed task, the countdown and the settings, help and tray menus.
#include "mainwindow/launches.h"

#include <fstream>

#include "channels/frame/channel_step.h"
#include "core/settings.h"
#include "mainwindow/countdown.h"
#include "mainwindow/settings_menus.h"
#include "mainwindow/timed_task.h"
#include "platform/ui/ui.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/file_kinds.h"

namespace {

namespace ui = platform::ui;

// The time defaults to midnight, so tests about whole days can leave it out.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return make_datetime({year, month, day, hour, minute, second});
}

// A file that does not exist yet gives an empty list. The waits below rely on this when they poll
// before the launched program has written anything.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LaunchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A program that writes each argument it gets on a line of its own, once per run.
    std::ofstream s(script);
    // Runs are counted in a file of their own because one run may write several argument lines.
    // The count is written last, so once it rises the arguments are already in out.
    s << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << out.string() << "'\n"
      << "echo run >> '" << runs.string() << "'\n";
    // The script must be closed before it is run: the text has to reach the file, and Linux will
    // not execute a file open for writing.
    s.close();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The desktop's opener, standing in for the browser.
    std::filesystem::create_directories(bin);
    std::ofstream o(bin / "xdg-open");
    o << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << out.string() << "'\n";
    o.close();
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    // The clock reads now at each call, so a test moves time by assigning to it. The lambda holds
    // this, and TearDown has to replace it before the fixture is gone.
    timed_task_clock() = [this] { return now; };
  }
  void TearDown() override {
    timed_task_clock() = now_datetime;
    ::setenv("PATH", old_path.c_str(), 1);
    WindowTest::TearDown();
  }
  int run_count() const { return static_cast<int>(lines_of(runs).size()); }
  // Writes the task's four keys. The first argument 2 of config_cipher_value stores a value, and 1
  // reads it back. The activity is emptied, so a test that wants one sets it after this call.
  void store_task(std::string_view time, std::string_view launch) {
    config_cipher_value(2, "settings", "timing", time);
    config_cipher_value(2, "settings", "openurl", launch);
    config_cipher_value(2, "settings", "name", "新闻台");
    config_cipher_value(2, "settings", "activity", "");
  }
  std::string script_launch() const { return "{}[URL]()" + script.string() + " task"; }

  // These paths are built from folder, which belongs to the base class and so exists before these
  // members are initialised.
  std::filesystem::path script = folder.path() / "launched.sh";
  std::filesystem::path out = folder.path() / "args.txt";
  std::filesystem::path runs = folder.path() / "runs.txt";
  std::filesystem::path bin = folder.path() / "bin";
  std::string old_path;
  // Tests that do not move the clock run at 9:30 on this day, so a task for 10:00 is still ahead.
  DateTime now = at(2026, 12, 19, 9, 30);
};

TEST(LaunchText, IsBuiltByCategoryAndSite) {
  const struct {
    int category, site;
    const char* expected;
  } cases[] = {
      {category::website, 1, "{}[URL]()xdg-open http://a.example/"},
      {category::radio_tv, 1, "台一，{}[TV]()http://a.example/"},
      {category::radio_tv, 2, "{}[Radio]()http://a.example/"},
      {category::chat_room, 3, "{1}[step8]()http://a.example/"},
  };
  // The same entry text goes in each time. A web site gets the opener in front of the address,
  // radio_tv site 1 gets the display name and [TV], site 2 gets [Radio] and no name, and a chat
  // room keeps the text as it is.
  for (const auto& c : cases)
    EXPECT_EQ(
        build_launch_text(c.category, c.site, "{1}[step8]()http://a.example/", "台一", "xdg-open "),
        c.expected);
}

// The address follows the kind's own "()", also after a display name holding ")".
TEST(LaunchText, TheTargetFollowsTheKindsOwnParentheses) {
  // In the first text neither the first nor the last ")" would do: the first closes the display
  // name, and nothing follows the last.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"体育(直播)，{}[TV]()http://tv.example/live(1)", "http://tv.example/live(1)"},
      {"台一，{}[TV]()http://tv.example/1", "http://tv.example/1"},
      {"{}[URL]()xdg-open http://a.example/(x)", "xdg-open http://a.example/(x)"},
      {"{}[Radio]()http://radio.example/s", "http://radio.example/s"},
      {"‘1’【YY】{3}[step8]()123", "123"},
  };
  for (const auto& [text, target] : cases) EXPECT_EQ(launch_target(text), target) << text;
}

TEST(LaunchText, CommandLineWordsKeepEverythingButBlanksAndQuotes) {
  // Double quotes group words and "" gives an empty word. Single quotes are ordinary characters, a
  // quote after a backslash is kept as a quote, and two blanks in a row add no empty word.
  EXPECT_EQ(command_line_words(R"(/bin/p "a b"  'c;$(d)|&' \"e\" "")"),
            (std::vector<std::string>{"/bin/p", "a b", "'c;$(d)|&'", "\"e\"", ""}));
  EXPECT_TRUE(command_line_words("   ").empty());
}

TEST_F(LaunchTest, AProgramGetsItsArgumentsUnchangedAndNothingGoesThroughAShell) {
  ASSERT_TRUE(start());
  // A shell would split at the semicolon, turn ${IFS} into blanks and run id. Here the quoted part
  // is one argument and everything after the blank is a second one, character for character.
  config_cipher_value(2, "settings", "defaultk",
                      "{}[URL]()" + script.string() + R"( "two words" ;touch${IFS}x|&$(id)`id`)");
  run_launch_entry(*window, 'k');
  ASSERT_TRUE(wait([&] { return run_count() == 1; }));
  EXPECT_EQ(lines_of(out), (std::vector<std::string>{"two words", ";touch${IFS}x|&$(id)`id`"}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "x"));
  EXPECT_EQ(cues.back(), "\\sound\\click.wav");
}

TEST_F(LaunchTest, AnAddressOpensInTheBrowserOnlyForHttpAndHttps) {
  ASSERT_TRUE(start());
  const std::string browser = globals.browser_command;
  // The file address is launched first. If it were opened, its line would join the https one in
  // out.
  config_cipher_value(2, "settings", "default1", "{}[URL]()" + browser + "file:///etc/passwd");
  config_cipher_value(2, "settings", "default2",
                      "{}[URL]()" + browser + "https://a.example/p q?x=1&y=$(id)");
  run_launch_entry(*window, '1');
  run_launch_entry(*window, '2');
  ASSERT_TRUE(wait([&] { return !lines_of(out).empty(); }));
  // The wait above ends with the first line written, so this pause gives a second, unwanted opener
  // time to show itself.
  ui::wait_ms(200);
  // The blank inside the address does not split it: unlike a program's command line, the whole
  // address is one argument.
  EXPECT_EQ(lines_of(out), std::vector<std::string>{"https://a.example/p q?x=1&y=$(id)"});
}

TEST_F(LaunchTest, StoringAKeyAsksForOneLetterOrDigit) {
  ASSERT_TRUE(start());
  window->总分类.set_current(1);  // web sites
  globals.list.current_entry = "{2}[step2]()http://site.example/";
  // Each refusal's warning takes an answer of its own.
  answers = {{ui::answer_ok, "ab"}, {}, {ui::answer_ok, ""}, {},
             {ui::answer_ok, "中"}, {}, {ui::answer_ok, "A"}};
  boxes.clear();
  // The last argument 1 stores a one-key launch; 2 makes the entry the timed task. Two letters, an
  // empty answer and "中", a single character but neither a Latin letter nor a digit, are refused.
  // "A" is accepted and stored under the lower-case key "defaulta".
  build_launch_entry_and_store(*window, 1);
  int refused = 0;
  for (const auto& box : boxes)
    refused += box.text == "输入内容不正确!请输入任意一个字母或者数字。";
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(config_cipher_value(1, "settings", "defaulta"),
            "{}[URL]()" + globals.browser_command + "http://site.example/");
}

TEST_F(LaunchTest, TheTimedTaskFiresOnceOnTheFirstTickOfItsMinuteOrLater) {
  ASSERT_TRUE(start());
  const struct {
    const char* time;
    DateTime first_tick, due_tick;
  } cases[] = {
      // On time, a second late, and a whole missed minute later; leading zeros are read.
      {"2026年12月19日10时0分", at(2026, 12, 19, 9, 59, 59), at(2026, 12, 19, 10, 0, 0)},
      {"2026年12月19日09时05分", at(2026, 12, 19, 9, 4, 0), at(2026, 12, 19, 9, 5, 1)},
      {"2026年12月20日0时0分", at(2026, 12, 19, 23, 59, 59), at(2026, 12, 20, 0, 1, 30)},
  };
  // The script appends to the same file in all rounds, so the expected count grows with them and
  // is not reset.
  int expected_runs = 0;
  for (const auto& c : cases) {
    // Back to 9:00 before each round. All three due times lie after it, and a task already due
    // could not be switched on.
    now = at(2026, 12, 19, 9, 0);
    store_task(c.time, script_launch());
    window->menu_item(MenuId::timed_task_on).trigger();
    ASSERT_TRUE(window->timer(3).active()) << c.time;
    EXPECT_EQ(read_config_value("settings", "otiming"), "1");
    now = c.first_tick;
    // The tick is called directly with the clock set by hand, so the test need not wait for real
    // minutes. The second argument is the wait in milliseconds before the launch.
    timed_task_timer_tick(*window, 0);
    // A launch that came too early needs a moment to write its line, otherwise the check below
    // could pass by being too quick.
    ui::wait_ms(100);
    EXPECT_EQ(run_count(), expected_runs) << c.time;
    now = c.due_tick;
    timed_task_timer_tick(*window, 0);
    ++expected_runs;
    ASSERT_TRUE(wait([&] { return run_count() == expected_runs; })) << c.time;
    // Fired: switched off and cleared; later ticks fire nothing.
    EXPECT_FALSE(window->timer(3).active());
    EXPECT_FALSE(window->menu_item(MenuId::timed_task_on).checked());
    EXPECT_EQ(read_config_value("settings", "otiming"), "0");
    EXPECT_EQ(config_cipher_value(1, "settings", "timing"), "");
    EXPECT_EQ(config_cipher_value(1, "settings", "openurl"), "");
    // The clock still stands at or after the due time, so only the cleared task keeps this tick
    // from launching again.
    timed_task_timer_tick(*window, 0);
    ui::wait_ms(100);
    EXPECT_EQ(run_count(), expected_runs);
  }
  // The countdown cue sounds before the launch's own cue, which leaves it second from the end.
  EXPECT_EQ(cues[cues.size() - 2], "\\sound\\countdown.wav");
}

TEST_F(LaunchTest, TicksDuringTheWaitBeforeTheLaunchDoNotFireAgain) {
  ASSERT_TRUE(start());
  store_task("2026年12月19日10时0分", script_launch());
  window->menu_item(MenuId::timed_task_on).trigger();
  now = at(2026, 12, 19, 10, 0, 0);
  // "时钟3" ticks once a second inside this wait, still within the due minute.
  timed_task_timer_tick(*window, 1500);
  ASSERT_TRUE(wait([&] { return run_count() == 1; }));
  // Longer than one timer period, so a tick after the launch is covered as well.
  ui::wait_ms(1200);
  EXPECT_EQ(run_count(), 1);
}

TEST_F(LaunchTest, ATaskSwitchedOffOrInThePastNeverFires) {
  ASSERT_TRUE(start());
  store_task("2026年12月19日10时0分", script_launch());
  window->menu_item(MenuId::timed_task_on).trigger();
  // The item is a toggle: the second trigger switches the task off again, and its stored time
  // stays.
  window->menu_item(MenuId::timed_task_on).trigger();
  EXPECT_FALSE(window->timer(3).active());
  now = at(2026, 12, 19, 10, 0, 0);
  timed_task_timer_tick(*window, 0);
  // In the past when switched on: reported and its time emptied.
  boxes.clear();
  // The clock is exactly at the task's minute. A time equal to now already counts as past when the
  // task is switched on.
  window->menu_item(MenuId::timed_task_on).trigger();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "当前定时项目已经过期。");
  EXPECT_EQ(boxes.back().title, "提示：");
  EXPECT_EQ(config_cipher_value(1, "settings", "timing"), "");
  EXPECT_FALSE(window->menu_item(MenuId::timed_task_on).checked());
  // One pause at the end covers both cases, the tick after switching off and the attempt to switch
  // on too late.
  ui::wait_ms(200);
  EXPECT_EQ(run_count(), 0);
}

TEST_F(LaunchTest, TheViewTellsTheTaskAndOffersToSwitchItOn) {
  ASSERT_TRUE(start());
  store_task("2026年12月19日10时0分", script_launch());
  config_cipher_value(2, "settings", "activity", "开会");
  // The first box only tells the task. The second asks whether to switch it on, and Yes does what
  // the menu item would do.
  answers = {{}, {ui::answer_yes, ""}};
  boxes.clear();
  window->menu_item(MenuId::tray_timed_task_view).trigger();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "2026年12月19日10时0分，前往“新闻台”，参加“开会”,定时状态：未开启。");
  EXPECT_EQ(boxes[1].title, " 询 问");
  EXPECT_TRUE(window->menu_item(MenuId::timed_task_on).checked());
  // Without an activity its whole part of the sentence is left out, and because the task is
  // already on, no question follows.
  config_cipher_value(2, "settings", "activity", "");
  boxes.clear();
  window->menu_item(MenuId::timed_task_view).trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "2026年12月19日10时0分，前往“新闻台”,定时状态：已开启。");
  // Passed without firing: no task, its time emptied, the rest kept.
  now = at(2026, 12, 19, 11, 0);
  boxes.clear();
  // The view itself notices that the time has gone by. It empties only the time and stops the
  // timer, so the name can still be read afterwards.
  window->menu_item(MenuId::tray_timed_task_view).trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前没有定时项目。");
  EXPECT_EQ(config_cipher_value(1, "settings", "timing"), "");
  EXPECT_EQ(config_cipher_value(1, "settings", "name"), "新闻台");
  EXPECT_FALSE(window->timer(3).active());
}

TEST_F(LaunchTest, MakingARowTheTimedTaskRefusesAPresentOrPastMinute) {
  ASSERT_TRUE(start());
  window->总分类.set_current(1);
  globals.list.current_entry = "{2}[step2]()http://site.example/";
  globals.list.current_display_name = "某网站";
  // The clock shows 9:30, so 9:30 is refused and 9:31 is the earliest minute accepted. The empty
  // answer belongs to the warning in between.
  answers = {{ui::answer_ok, "2026年12月19日9时30分"},
             {},
             {ui::answer_ok, "2026年12月19日9时31分"},
             {ui::answer_ok, "看看"},
             {ui::answer_yes, ""}};
  boxes.clear();
  build_launch_entry_and_store(*window, 2);
  ASSERT_GE(boxes.size(), 5u);
  // The prompt starts with the current minute as a pattern for the format. Left unchanged, it is
  // refused.
  EXPECT_EQ(boxes[0].initial, "2026年12月19日9时30分");
  EXPECT_EQ(boxes[1].text, "输入内容不正确。请按按照输入框内供的时间格式重新书写。");
  EXPECT_EQ(config_cipher_value(1, "settings", "timing"), "2026年12月19日9时31分");
  EXPECT_EQ(config_cipher_value(1, "settings", "name"), "某网站");
  EXPECT_EQ(config_cipher_value(1, "settings", "activity"), "看看");
  EXPECT_TRUE(window->menu_item(MenuId::timed_task_on).checked());
  // Clearing asks, then empties every key.
  answers = {{ui::answer_yes, ""}};
  // Clearing also switches the task off, so the stored switch goes back to "0" and the timer
  // stops.
  window->menu_item(MenuId::timed_task_clear).trigger();
  EXPECT_EQ(config_cipher_value(1, "settings", "openurl"), "");
  EXPECT_EQ(read_config_value("settings", "otiming"), "0");
  EXPECT_FALSE(window->timer(3).active());
}

TEST(Countdown, CountsWholeDaysAcrossMonthAndYearEnds) {
  const struct {
    DateTime target, today;
    const char* tip;
  } cases[] = {
      {at(2027, 1, 1), at(2026, 12, 31, 23, 59), "Tessarin 2.244\r\n今天距离“元旦”还有 1 天"},
      {at(2026, 12, 31), at(2027, 1, 1, 0, 1), "Tessarin 2.244\r\n今天距离“元旦”已经过了 1 天"},
      {at(2028, 3, 1), at(2028, 2, 28), "Tessarin 2.244\r\n今天距离“元旦”还有 2 天"},
      {at(2026, 12, 19), at(2026, 12, 19, 23, 59), "Tessarin 2.244\r\n今天：元旦"},
  };
  // Only the dates count, not the hours: from 23:59 on 31 December to 1 January is one day,
  // although a minute remains. From 28 February to 1 March 2028 is two days because of the leap
  // day. At 23:59 on the day itself it is still today.
  for (const auto& c : cases) EXPECT_EQ(countdown_tip(c.target, c.today, "元旦", "2.244"), c.tip);
}

TEST_F(LaunchTest, TheCountdownSettingChecksDateAndTextAndOnItsDayOffersToEnd) {
  ASSERT_TRUE(start());
  // Fifteen characters are accepted and sixteen are refused. That fits the limit of 30 in the
  // message if each of these characters counts as two.
  const std::string fifteen = "一二三四五六七八九十一二三四五";
  // Seven answers for seven dialogs. After the text is refused the setting starts over with the
  // date, which is why the date appears again before the shorter text. The warnings are boxes 1
  // and 4.
  answers = {{ui::answer_ok, "2026-12-25"},   {}, {ui::answer_ok, "2026年12月25日"},
             {ui::answer_ok, fifteen + "六"}, {}, {ui::answer_ok, "2026年12月25日"},
             {ui::answer_ok, fifteen}};
  boxes.clear();
  window->menu_item(MenuId::countdown).trigger();
  EXPECT_EQ(boxes[1].text, "输入内容不正确！请根据所给格式书写。");
  EXPECT_EQ(boxes[4].text, "输入内容不能超过30个字符，请重新输入。");
  EXPECT_EQ(config_cipher_value(1, "settings", "matter"), fifteen);
  // The tray shows the line break as its own.
  EXPECT_EQ(window->tray().tip(), "Tessarin 2.244\n今天距离“" + fifteen + "”还有 6 天");
  // A new date whose text prompt is cancelled keeps the old text.
  answers = {{ui::answer_ok, "2026年12月19日"}, {ui::answer_cancel, ""}};
  window->menu_item(MenuId::countdown).trigger();
  EXPECT_EQ(config_cipher_value(1, "settings", "matter"), fifteen);
  // On the day: Yes keeps the keys, No deletes them.
  answers = {{ui::answer_yes, ""}};
  show_countdown_in_tray(*window);
  EXPECT_EQ(window->tray().tip(), "Tessarin 2.244\n今天：" + fifteen);
  EXPECT_FALSE(read_config_value("settings", "time").empty());
  answers = {{ui::answer_no, ""}};
  show_countdown_in_tray(*window);
  EXPECT_TRUE(read_config_value("settings", "time").empty());
  EXPECT_TRUE(read_config_value("settings", "matter").empty());
}

TEST_F(LaunchTest, CheckItemsAreMirroredInTheSettingsAtOnce) {
  // The program file must exist for an autostart entry.
  std::error_code ec;
  // The link gives the name of the running test program. An empty file of that name in the test's
  // folder is enough for the autostart entry.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename();
  std::ofstream(folder.path() / exe) << "";
  ASSERT_TRUE(start());
  const auto entry = folder.path() / "config" / "autostart" / "Tessarin.desktop";
  const struct {
    MenuId item;
    const char* key;
  } items[] = {{MenuId::start_hidden, "openhide"},
               {MenuId::esc_hides, "eschide"},
               {MenuId::autorun, "autorun"},
               {MenuId::keys_off, "unkey"}};
  for (const auto& i : items) {
    // The expected values come from the state found, not from assumed defaults. Two triggers bring
    // each item back to where it began.
    const bool before = window->menu_item(i.item).checked();
    window->menu_item(i.item).trigger();
    EXPECT_EQ(read_config_value("settings", i.key), before ? "0" : "1") << i.key;
    window->menu_item(i.item).trigger();
    EXPECT_EQ(read_config_value("settings", i.key), before ? "1" : "0") << i.key;
    // One more pair of triggers checks the file itself. The first of them must switch autorun on,
    // so this relies on the item being unchecked at the start.
    if (i.item == MenuId::autorun) {
      window->menu_item(i.item).trigger();
      EXPECT_TRUE(std::filesystem::exists(entry));
      window->menu_item(i.item).trigger();
      EXPECT_FALSE(std::filesystem::exists(entry));
    }
  }
  // Esc follows its item at once.
  window->menu_item(MenuId::esc_hides).trigger();
  EXPECT_FALSE(window->menu_item(MenuId::esc_hides).checked());
  window->window().send_key(ui::vk::escape, 0);
  EXPECT_TRUE(window->window().visible());
}

TEST(PatchPacks, UpToTheTenthArePreviousMonthsPacks) {
  const struct {
    DateTime day;
    int year, month;
  } cases[] = {{at(2014, 1, 10), 2013, 12},
               {at(2014, 1, 11), 2014, 1},
               {at(2014, 5, 10), 2014, 4},
               {at(2014, 5, 11), 2014, 5}};
  // Day 10 still belongs to the previous month's pack and day 11 to the current one. In January
  // the year steps back too: 10 January 2014 gives December 2013.
  for (const auto& c : cases) {
    EXPECT_EQ(patch_pack_year(c.day), c.year);
    EXPECT_EQ(patch_pack_month(c.day), c.month);
  }
}

TEST_F(LaunchTest, MenuInputsRefuseWrongFormsAndAskAgain) {
  ASSERT_TRUE(start());
  write_config_value("hosts", "patches", "http://dl.example");
  // The pack's month comes from the same replaced clock as the timed task. The 10th of January
  // 2014 therefore has to give 2013.12 in the address below.
  now = at(2014, 1, 10, 12, 0);
  window->menu_item(MenuId::tray_patch_win7_64).trigger();
  // Four and twelve digits are refused and five are accepted; each refusal uses up an empty answer
  // for its warning.
  answers = {
      {ui::answer_ok, "1234"}, {}, {ui::answer_ok, "123456789012"}, {}, {ui::answer_ok, "12345"}};
  window->menu_item(MenuId::ops_messenger).trigger();
  ASSERT_TRUE(wait([&] { return lines_of(out).size() == 2; }));
  EXPECT_EQ(lines_of(out), (std::vector<std::string>{
                               "http://dl.example/Soft/W/Win7SP1_Update_2013.12_x64_XiaZaiBa.exe",
                               "tencent://message/?uin=12345"}));
  answers = {{ui::answer_ok, "2"}, {}, {ui::answer_ok, "1"}};
  boxes.clear();
  window->menu_item(MenuId::access_point).trigger();
  EXPECT_EQ(read_config_value("settings", "AP"), "1");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text,
            "输入内容不正确！如果你是电信用户，请输入“1”；如果你是其他用户，请输入“0”。");
  // A chosen folder is stored closed with the separator.
  answers = {{ui::answer_ok, "/srv/books"}};
  window->menu_item(MenuId::default_save_folder).trigger();
  EXPECT_EQ(read_config_value("settings", "path"), "/srv/books/");
  // After all these prompts the main window must be enabled again, or it would take no more input.
  EXPECT_TRUE(window->window().enabled());
}

TEST_F(LaunchTest, HelpFilesOpenInTheEditorAndTheAboutTextInTheReader) {
  ASSERT_TRUE(start());
  boxes.clear();
  window->menu_item(MenuId::help_readme).trigger();
  window->menu_item(MenuId::help_update_log).trigger();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "未找到帮助文件。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您");
  EXPECT_EQ(boxes[1].text, "升级日志文件未找到，请重装本程序解决此问题。");
  // Every planted kind must be answered just like a missing file, with one message. The kind is
  // added to the trace because the checks are the same in each round.
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(folder.path() / "readme.txt", kind));
    boxes.clear();
    window->menu_item(MenuId::help_readme).trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "未找到帮助文件。");
  }
  // Now an ordinary file is in place, and the opener gets its full path as a single argument.
  std::ofstream(folder.path() / "history.txt") << "2.2.4.4\r\n";
  window->menu_item(MenuId::help_update_log).trigger();
  ASSERT_TRUE(wait([&] { return !lines_of(out).empty(); }));
  EXPECT_EQ(lines_of(out), std::vector<std::string>{(folder.path() / "history.txt").string()});

  window->menu_item(MenuId::help_about).trigger();
  EXPECT_EQ(globals.reader.reader_title, "关于");
  EXPECT_TRUE(globals.reader.reader_text.starts_with("程序名称：Tessarin；\r\n作者："));
  EXPECT_NE(globals.reader.reader_text.find("\r\n版本：2.2.4.4；\r\n"), std::string::npos);
  EXPECT_TRUE(globals.reader.reader_text.ends_with("；\r\n"));
  EXPECT_TRUE(window->reader().open());

  // Starts from an empty clipboard. The text is then appended twice, and the second result shows
  // that it is joined to the old content without a separator.
  ui::set_clipboard_text("");
  globals.speech.speech_text = "朗读";
  window->menu_item(MenuId::reading_append_copy_all).trigger();
  EXPECT_EQ(ui::clipboard_text(), "朗读");
  window->menu_item(MenuId::reading_append_copy_all).trigger();
  EXPECT_EQ(ui::clipboard_text(), "朗读朗读");
}

}  // namespace
