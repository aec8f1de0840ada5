/*
 * Runs the real main window with its dialogs, cues and channels under the test's control. Settings
 * are written and channels installed before start(), because the start reads the settings and
 * builds the first list from them. Answers are queued ahead of the command that asks, and the
 * boxes shown are recorded for comparison. Steps on the worker are awaited with open() or wait(),
 * while marked rows are built before the command returns. ListWindowTest adds a music site with a
 * small tree of pages and starts the window in SetUp.
 */
#include "mainwindow/main_window.h"

#include <gtest/gtest.h>

#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/site_settings.h"
#include "output/post_editor_window.h"
#include "output/speech_library.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/file_kinds.h"
#include "tests/support/fixture_server.h"

namespace {

using platform::ui::DialogRequest;

TEST_F(WindowTest, AFirstStartAsksTheLineOnceAndOpensTheChatSite) {
  // Written without a value, so that the line question counts as not yet answered. The yes queued
  // next is stored as "1".
  write_config_value("settings", "AP");
  answers.push_back({platform::ui::answer_yes, ""});
  use_channel(1);
  channel.page("{3}[step1]()", "房间一，‘1’$111${3}[step8]()1\r\n");
  ASSERT_TRUE(start());

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "接入点设置：");
  EXPECT_EQ(boxes[0].text, "亲爱的用户，为了给您更好的使用体验，请告诉我您是否为电信用户？");
  EXPECT_EQ(boxes[0].buttons, platform::ui::Buttons::yes_no);
  EXPECT_EQ(read_config_value("settings", "AP"), "1");
  EXPECT_EQ(window->window().caption(), "Tessarin 2.244");
  EXPECT_EQ(window->tray().tip(), "Tessarin 2.244");

  // No stored category: the chat rooms and their only site, built on this thread.
  EXPECT_EQ(window->总分类.current(), 0);
  EXPECT_EQ(window->检索框.item_text(window->检索框.current()), "YY");
  EXPECT_EQ(rows(), (std::vector<std::string>{"房间一"}));
  // The braces carry the site's number, here 3, and the first list's entry is made from it.
  EXPECT_EQ(globals.list.history.at(1).entry, "{3}[step1]()");
  EXPECT_EQ(read_config_value("location", "cabin"), "0");
  EXPECT_EQ(read_config_value("location", "chat"), "0");
  // Without the speech library nothing is chosen for speech, and nothing is stored.
  for (const char* key : {"voice", "speed", "pitch", "volume", "device"})
    EXPECT_EQ(read_config_value("tts", key), "") << key;
  // Absent volume: 56 for both players.
  EXPECT_EQ(globals.media_player.volume(), 56);
}

// With 随机播放 ticked, playing all of an 一听 chart whose player pages all fail ends after as
// many failures in a row as the queue has lines, as the queue in order ends at its last: the
// site is asked once a line, not again and again.
TEST_F(WindowTest, AShuffledPlayQueueWhoseItemsAllFailEnds) {
  tessarin::test::FixtureServer server;
  std::string site = server.url("/");
  // The trailing slash is dropped so that the address can be put in front of paths such as
  // "/files".
  site.pop_back();
  std::ifstream in(std::filesystem::path(TESSARIN_FIXTURES_DIR) / "music" / "site7" / "chart.html",
                   std::ios::binary);
  std::string chart{std::istreambuf_iterator<char>(in), {}};
  // Points the chart's links at the local server. The search goes on from the place just replaced
  // and ends because the new address does not contain the old one.
  for (size_t at = chart.find("http://www.yiting.example"); at != std::string::npos;
       at = chart.find("http://www.yiting.example", at))
    chart.replace(at, std::string_view("http://www.yiting.example").size(), site);
  server.route("/rank/pop.html",
               tessarin::test::FixtureAnswer::ok(chart, "text/html; charset=utf-8"));
  // This host is stored without its scheme, the two after it with it.
  write_config_value("hosts", "music7", site.substr(std::string_view("http://").size()));
  write_config_value("hosts", "music7_search", site);
  write_config_value("hosts", "music7_files", site + "/files");
  // Both are positions in their combo boxes, not numbers of a category or site: the site at
  // position 4 has the value 7, as checked after the start.
  write_config_value("location", "cabin", "4");
  write_config_value("location", "songmusic", "4");
  ASSERT_TRUE(start());
  ASSERT_EQ(window->检索框.item_value(window->检索框.current()), 7);
  open(4);
  // The chart has two lines, which is where the limit of two player pages below comes from. The
  // server has no route for those pages, so each item fails.
  ASSERT_EQ(rows().size(), 2u);
  window->menu_item(MenuId::shuffle_play).trigger();
  ASSERT_TRUE(window->menu_item(MenuId::shuffle_play).checked());

  // Counts the requests for player pages among those the server has recorded; each comparison adds
  // 0 or 1.
  const auto player_pages = [&] {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.path.starts_with("/player_");
    return n;
  };
  // Play all starts at the selected row, so row 0 puts the whole chart in the queue.
  window->超级列表框1.set_selected(0);
  window->list_menu_item(ListMenuItem::play_all).trigger();
  // Each failure starts the next item at once, so the queue has ended when the worker rests
  // after as many player pages as lines, and what it handed over has run.
  ASSERT_TRUE(
      wait([&] { return player_pages() >= 2 && !window->commands().worker().busy(); }, 30000));
  ASSERT_TRUE(wait_after_shown());
  EXPECT_FALSE(window->commands().worker().busy());
  // Checked again after the pending events have run: a queue that went on drawing items would have
  // asked for a third page by now.
  EXPECT_EQ(player_pages(), 2u);
  EXPECT_EQ(globals.play_queue.lines.size(), 2u);
  // Timer 2 is the monitor of the play queue; with a period of 0 it is off.
  EXPECT_EQ(window->timer(2).period(), 0);
}

TEST_F(WindowTest, TheStartWritesEveryMissingSiteSettingEmptyAndKeepsTheSetOnes) {
  // Two settings are filled in before the start, one with a named key and one whose key is just
  // the number 3, to show that writing the missing ones leaves them alone.
  write_site_setting(site_setting::news_eastday, "http://east.example");
  write_site_setting(netdisk_service(3), "微盘，vdisk.example");
  use_channel(1);
  channel.page("{3}[step1]()", "房间一，‘1’$111${3}[step8]()1\r\n");
  ASSERT_TRUE(start());
  // The file is read raw, because read_config_value gives an empty text both for an absent key and
  // for an empty one.
  std::ifstream in(program_folder() / "config.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const SiteSetting* s : site_settings()) {
    if (s->section == "settings") continue;
    // The line break before the key and the "=" after it make this match a whole key. A bare "3"
    // would be found inside other lines.
    EXPECT_NE(text.find("\r\n" + std::string(s->key) + "="), std::string::npos) << s->key;
  }
  EXPECT_NE(text.find("\r\nnews_eastday=http://east.example\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n3=微盘，vdisk.example\r\n"), std::string::npos);
  // No second, empty line may stand beside the one that was set.
  EXPECT_EQ(text.find("\r\nnews_eastday=\r\n"), std::string::npos);
  EXPECT_EQ(read_config_value("hosts", "news_eastday"), "http://east.example");
  // The identifiers that have defaults of their own stay out of the file.
  EXPECT_EQ(text.find("wenkuuid"), std::string::npos);
}

TEST_F(WindowTest, ASessionEndingDuringTheFirstQuestionKeepsTheStoredVolume) {
  write_config_value("settings", "AP");
  write_config_value("location", "volume", "70");
  use_channel(1);
  std::string stored_at_exit;
  // The responder runs inside the question, while start() is still under way. Destroying the
  // window there takes the exit path before the start is through, and that path must not put
  // another volume over the stored 70.
  platform::ui::set_dialog_responder([&](const DialogRequest&) {
    // The desktop ends the session while the line question is still open.
    window->main_window_will_be_destroyed();
    // Read at once, so that it shows what the exit left and not what the interrupted start may do
    // afterwards.
    stored_at_exit = read_config_value("location", "volume");
    return platform::ui::DialogAnswer{platform::ui::answer_no, ""};
  });
  // The result is not asserted, since the program ends inside this call.
  start();
  EXPECT_TRUE(ended);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(stored_at_exit, "70");
}

TEST_F(WindowTest, TheStoredCategoryAndSiteBuildTheFirstList) {
  // "歌曲音乐舱" at position 4, its eighth site "本地音乐" (site 0).
  write_config_value("location", "cabin", "4");
  write_config_value("location", "songmusic", "7");
  write_config_value("location", "volume", "27");
  use_channel(5);
  channel.page("{0}[step1]()", "歌一，‘5’{0}[step7]()/a.mp3\r\n歌二，‘5’{0}[step7]()/b.mp3\r\n");
  ASSERT_TRUE(start());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(window->category(), 5);
  // The site's value is 0 while its position in the box is 7. The setting keeps the position, as
  // the check of "songmusic" below shows.
  EXPECT_EQ(window->检索框.item_value(window->检索框.current()), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"歌一", "歌二"}));
  // Building the list selects its first row, and the current entry follows.
  EXPECT_EQ(globals.list.current_entry, "‘5’{0}[step7]()/a.mp3");
  EXPECT_EQ(read_config_value("location", "songmusic"), "7");
  EXPECT_EQ(globals.media_player.volume(), 27);
}

// Named pipes in the places of every shipped data file, the cookie file and the help file:
// the start, the chat rooms' list read from their data file on the list worker and the help
// menu end as they do when the files are missing.
TEST_F(WindowTest, NamedPipesForTheProgramsFilesHangNeitherTheStartNorItsSteps) {
  namespace fs = std::filesystem;
  std::vector<fs::path> pipes = {folder.path() / "cookies.txt", folder.path() / "readme.txt"};
  // The folder has to exist before pipes can be planted in it.
  fs::create_directories(folder.path() / "appdata");
  for (const auto& source : fs::directory_iterator(fs::path(TESSARIN_SOURCE_DIR) / "data"))
    if (source.path().extension() == ".txt")
      pipes.push_back(folder.path() / "appdata" / source.path().stem().concat(".dat"));
  // Guards against an empty listing, with which the test would pass without having tried the data
  // files. Two of the pipes are the cookie and the help file.
  ASSERT_GT(pipes.size(), 8u);
  for (const fs::path& pipe : pipes) ASSERT_TRUE(plant_file_kind(pipe, FileKind::named_pipe));
  // Answers the line question in advance. Its box would otherwise show up among the texts compared
  // below.
  write_config_value("settings", "AP", "1");
  // Long enough for a loaded machine, and shorter than the wait for the worker, so that a
  // hang is released before that wait ends.
  const bool in_time = finishes_within(std::chrono::seconds(20), pipes, [&] {
    ASSERT_TRUE(start());
    EXPECT_EQ(window->检索框.item_text(window->检索框.current()), "YY");
    open(0, 60000);  // the recommended rooms, from the room file
    window->menu_item(MenuId::help_readme).trigger();
  });
  EXPECT_TRUE(in_time) << "a step hung on a named pipe";
  EXPECT_TRUE(rows().empty());
  std::vector<std::string> texts;
  for (const DialogRequest& box : boxes) texts.push_back(box.text);
  // Exactly these two boxes in this order: the room file reported as missing by the list step,
  // then the help file.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "找不到数据文件：" + path_to_gbk(folder.path() / "appdata" / "YY.dat"),
                       "未找到帮助文件。"}));
  // Still pipes, so no step has replaced one with a regular file. symlink_status looks at the file
  // without opening it.
  for (const fs::path& pipe : pipes)
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo) << pipe;
}

TEST_F(WindowTest, StoredNumbersOutsideTheirRangeReadAsTheirDefaults) {
  // Too large for a 32-bit int, so this covers a number that cannot be converted as well as one
  // out of range.
  write_config_value("location", "volume", "99999999999");
  // The last valid position is 10, see the next test.
  write_config_value("location", "cabin", "99");
  write_config_value("location", "chat", "-4");
  use_channel(1);
  channel.page("{3}[step1]()", "房间一，‘1’$111${3}[step8]()1\r\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(globals.media_player.volume(), 56);
  // A remembered position is no number with a default: beyond the items it selects nothing.
  EXPECT_EQ(window->总分类.current(), -1);
  EXPECT_EQ(window->检索框.current(), -1);
  window->ops_menu_exit_selected();
  ASSERT_TRUE(ended);
  // Exit stores the volume in use, so the unusable number in the file gives way to the default.
  EXPECT_EQ(read_config_value("location", "volume"), "56");
}

TEST_F(WindowTest, ChoosingTheLastCategoryStoresItsPosition) {
  use_channel(9);
  channel.page("{1}[step1]()", "词条，‘9’{1}[step2]()x\r\n");
  ASSERT_TRUE(start());
  // The box is set in code and its handler called by hand, as choosing the item would do. Position
  // and category number differ: position 10 is category 9.
  window->总分类.set_current(10);
  window->category_combo_item_selected();
  EXPECT_EQ(window->category(), 9);
  EXPECT_EQ(read_config_value("location", "cabin"), "10");
  EXPECT_EQ(rows(), (std::vector<std::string>{"词条"}));
}

TEST_F(WindowTest, CheckMarksAndTheChimeFollowTheSettings) {
  // Loop and shuffle exclude each other. With both stored as on, loop wins and shuffle stays
  // unticked.
  write_config_value("settings", "loopplay", "1");
  write_config_value("settings", "shuffleplay", "1");
  write_config_value("settings", "ttstext", "1");
  // 5 turns the chime off: its menu item is ticked and timer 1, which drives the chime, does not
  // run.
  write_config_value("settings", "timeway", "5");
  write_config_value("settings", "unkey", "1");
  ASSERT_TRUE(start());
  EXPECT_TRUE(window->menu_item(MenuId::loop_play).checked());
  EXPECT_FALSE(window->menu_item(MenuId::shuffle_play).checked());
  EXPECT_TRUE(window->menu_item(MenuId::voice_output).checked());
  EXPECT_TRUE(window->voice_output_on());
  EXPECT_FALSE(window->external_player_on());
  // eschide absent counts as on.
  EXPECT_TRUE(window->menu_item(MenuId::esc_hides).checked());
  EXPECT_TRUE(window->menu_item(MenuId::keys_off).checked());
  EXPECT_TRUE(window->menu_item(MenuId::chime_off).checked());
  EXPECT_FALSE(window->menu_item(MenuId::chime_hourly).checked());
  EXPECT_FALSE(window->timer(1).active());
  // The text after the tab is the shortcut shown beside the caption.
  EXPECT_EQ(window->list_menu_item(ListMenuItem::back).caption(), "返回\tBackspace");
  EXPECT_EQ(window->list_menu_item(ListMenuItem::home).caption(), "回到首页\tShift+Backspace");
}

TEST_F(WindowTest, CheckItemsShowTheirBoxFromTheStart) {
  ASSERT_TRUE(start());
  // One of each menu and submenu, none of them ticked at start.
  for (MenuId item :
       {MenuId::start_hidden, MenuId::timed_task_on, MenuId::ie_download, MenuId::chime_voice,
        MenuId::autorun, MenuId::shuffle_play, MenuId::chime_off}) {
    EXPECT_TRUE(window->menu_item(item).checkable()) << static_cast<int>(item);
    EXPECT_FALSE(window->menu_item(item).checked()) << static_cast<int>(item);
  }
  EXPECT_FALSE(window->menu_item(MenuId::ops_hide).checkable());
}

TEST_F(WindowTest, AnUnknownChimeWayGivesTheHourlyChime) {
  // 9 matches none of the chime ways, so the hourly one is taken and its timer ticks once a
  // second.
  write_config_value("settings", "timeway", "9");
  write_config_value("settings", "eschide", "0");
  ASSERT_TRUE(start());
  EXPECT_TRUE(window->menu_item(MenuId::chime_hourly).checked());
  EXPECT_EQ(window->timer(1).period(), 1000);
  EXPECT_TRUE(window->timer(1).active());
  EXPECT_FALSE(window->menu_item(MenuId::esc_hides).checked());
  // Esc with the option off does nothing.
  window->window().send_key(platform::ui::vk::escape, 0);
  EXPECT_TRUE(window->window().visible());
}

TEST_F(WindowTest, TheCloseBoxAndEscOnlyHideTheWindowWithTheHideCue) {
  const std::string hide_cue = "\\sound\\hide.wav";
  ASSERT_TRUE(start());
  // Drops what the start played, so that the comparisons below see the hide cues alone.
  cues.clear();
  // Closing does not end the program, it takes the same path as Esc: the window goes, one hide cue
  // sounds, and the exit has not run.
  window->window().request_close();
  EXPECT_FALSE(window->window().visible());
  EXPECT_FALSE(ended);
  EXPECT_EQ(cues, std::vector<std::string>{hide_cue});
  // The first tray item names the action that is possible now, so it changes with the window's
  // state. The change comes through the event loop, hence the wait.
  EXPECT_TRUE(wait([&] { return window->托盘菜单.item(0).caption() == "显示主窗口(&R)"; }));
  window->main_window_tray_event(1);
  EXPECT_TRUE(window->window().visible());
  EXPECT_TRUE(wait([&] { return window->托盘菜单.item(0).caption() == "隐藏主窗口(&H)"; }));
  window->window().send_key(platform::ui::vk::escape, 0);
  EXPECT_FALSE(window->window().visible());
  EXPECT_EQ(cues, (std::vector<std::string>{hide_cue, hide_cue}));
  // Tray events 1 and 2 both bring the window back; 3 opens the tray menu and leaves the window
  // alone.
  window->main_window_tray_event(2);
  EXPECT_TRUE(window->window().visible());
  window->main_window_tray_event(3);
  EXPECT_TRUE(wait([&] { return window->托盘菜单.shown(); }, 2000));
  window->托盘菜单.close();
  EXPECT_EQ(cues.size(), 2u) << "showing plays nothing";
}

TEST_F(WindowTest, WithoutATrayHidingMinimisesAndTheShowHideKeyBringsTheWindowBack) {
  // Set before the start. Without a tray icon a hidden window could not be reached again with the
  // mouse, so hiding turns into minimising.
  tray = false;
  ASSERT_TRUE(start());
  cues.clear();
  window->window().send_key(platform::ui::vk::escape, 0);
  EXPECT_TRUE(wait([&] { return window->window().minimized(); }));
  EXPECT_TRUE(window->window().visible()) << "still on the task bar";
  EXPECT_EQ(cues, std::vector<std::string>{"\\sound\\hide.wav"});
  window->hot_key_show_hide_window();
  EXPECT_TRUE(wait([&] { return !window->window().minimized(); }));
  EXPECT_TRUE(window->window().visible());
  // Exit from the task bar is an exit from a window that cannot be seen.
  window->ops_menu_hide_selected();
  // Minimising takes effect through the event loop, and the exit chooses its cue by the window's
  // state, so the state has to be reached first.
  ASSERT_TRUE(wait([&] { return window->window().minimized(); }));
  window->ops_menu_exit_selected();
  EXPECT_TRUE(ended);
  EXPECT_EQ(cues.back(), "\\sound\\esit.wav");
}

TEST_F(WindowTest, TheCombosKeysMoveTheFocus) {
  use_channel(1);
  channel.page("{3}[step1]()", "房间一，‘1’$111${3}[step8]()1\r\n");
  ASSERT_TRUE(start());
  // As an expected value, none means that the key leaves the focus where it was; the loop replaces
  // it by the box the key was sent to.
  enum class Target { none, 总分类, 检索框, list, user_name, password };
  const struct {
    const char* combo;
    int vk, modifiers;
    bool list_enabled, user_name_enabled;
    Target expected;
  } cases[] = {
      {"总分类", platform::ui::vk::enter, 0, true, true, Target::list},
      {"总分类", platform::ui::vk::space, 0, true, true, Target::list},
      {"总分类", platform::ui::vk::enter, 0, false, true, Target::user_name},
      {"总分类", platform::ui::vk::enter, 0, false, false, Target::password},
      {"总分类", platform::ui::vk::enter, platform::ui::mod_ctrl, true, true, Target::none},
      {"总分类", platform::ui::vk::back, 0, true, true, Target::none},
      {"检索框", platform::ui::vk::back, 0, true, true, Target::总分类},
      {"检索框", platform::ui::vk::back, platform::ui::mod_shift, true, true, Target::none},
      {"检索框", platform::ui::vk::enter, 0, true, true, Target::list},
      {"检索框", platform::ui::vk::space, 0, false, true, Target::user_name},
  };
  auto focused = [&] {
    if (window->总分类.has_focus()) return Target::总分类;
    if (window->检索框.has_focus()) return Target::检索框;
    if (window->超级列表框1.has_focus()) return Target::list;
    if (window->用户名.has_focus()) return Target::user_name;
    if (window->密码.has_focus()) return Target::password;
    return Target::none;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.combo) + " key " + std::to_string(c.vk) + "+" +
                 std::to_string(c.modifiers));
    // The enabled states are set anew for each case, since the one before may have left controls
    // disabled.
    window->超级列表框1.set_enabled(c.list_enabled);
    window->用户名.set_enabled(c.user_name_enabled);
    window->密码.set_enabled(true);
    platform::ui::ComboBox& combo =
        std::string(c.combo) == "总分类" ? window->总分类 : window->检索框;
    const Target from = &combo == &window->总分类 ? Target::总分类 : Target::检索框;
    combo.set_focus();
    // The key is sent only once the focus has arrived. Otherwise a late focus change could pass
    // for the key's effect.
    ASSERT_TRUE(wait([&] { return focused() == from; }));
    combo.send_key(c.vk, c.modifiers);
    const Target expected = c.expected == Target::none ? from : c.expected;
    EXPECT_TRUE(wait([&] { return focused() == expected; }, 2000));
  }
}

TEST_F(WindowTest, StartHiddenLeavesOnlyTheTrayIcon) {
  write_config_value("settings", "openhide", "1");
  ASSERT_TRUE(start());
  // The window is hidden only in the steps that follow its showing, so these have to run before it
  // is looked at.
  ASSERT_TRUE(wait_after_shown());
  EXPECT_FALSE(window->window().visible());
  EXPECT_TRUE(window->menu_item(MenuId::start_hidden).checked());
  // A desktop without a tray cannot show the icon; there the second half lets the check pass.
  EXPECT_TRUE(window->tray().visible() || !platform::ui::TrayIcon::available());
}

// Starts the window on a music site whose pages form a small tree: A leads to a special row, B to
// a page-jump row with a page 3, and C is a marked row whose own list holds another marked one.
// The channel and its pages are in place before start(), because the start already fetches the
// first list.
class ListWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_config_value("location", "cabin", "4");  // music, first site "百度音乐" (1)
    use_channel(5);
    channel.page(first, "A，" + row_a + "\r\nB，" + row_b + "\r\nC，" + row_c + "\r\n");
    channel.page(row_a, "A1，‘5’{1}[step3]()a1\r\n#翻页专用#特殊，" + special + "\r\n");
    channel.page(special, "S1，‘5’{1}[step3]()s1\r\n");
    channel.page(row_b, "B1，‘5’{1}[step3]()b1\r\n#翻页专用#，" + page_row + "\r\n");
    // The key for page 3 of the page row: its entry followed by "#" and the typed number.
    channel.page(page_row + "#3", "B5，" + row_b5 + "\r\nB6，‘5’{1}[step3]()b6\r\n");
    channel.page(row_b5, "X，‘5’{1}[step3]()x\r\n");
    channel.page(row_c, "C1，‘5’{1}$111$[step3]()c1\r\n");
    ASSERT_TRUE(start());
  }

  const std::string first = "{1}[step1]()";
  const std::string row_a = "‘5’{1}[step2]()a", row_b = "‘5’{1}[step2]()b",
                    row_c = "‘5’{1}$111$[step2]()c";
  const std::string special = "‘5’{1}[step4]()all";
  const std::string page_row = "‘5’{1}[step2]()bfanyezhuanyong";
  const std::string row_b5 = "‘5’{1}[step3]()b5";
};

TEST_F(ListWindowTest, OpeningFetchesOnTheWorkerAndBackNeverFetches) {
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));
  open(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"B1", "#翻页专用#"}));
  // The steps reach the program through the window itself, which is their host.
  EXPECT_EQ(channel.host(), static_cast<ChannelHost*>(window.get()));
  // The page row asks the page number, and its page replaces the list in place.
  answers.push_back({platform::ui::answer_ok, "3"});
  open(1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().title, "页数跳转");
  EXPECT_EQ(boxes.back().text, "页数");
  // The question offers the current page number, which is 1 until another one is typed.
  EXPECT_EQ(boxes.back().initial, "1");
  EXPECT_EQ(window->commands().page_number(), "3");
  EXPECT_EQ(rows(), (std::vector<std::string>{"B5", "B6"}));
  // Jumping to a page keeps the depth. Opening a row of that page then adds level 3, and the first
  // Back returns to page 3, not to page 1.
  EXPECT_EQ(globals.list.history.depth(), 2);
  open(0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(globals.list.history.depth(), 3);

  const int fetches = channel.fetches();
  window->超级列表框1.send_key(platform::ui::vk::back, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"B5", "B6"}));
  EXPECT_EQ(window->超级列表框1.selected(), 0);
  window->超级列表框1.send_key(platform::ui::vk::back, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(window->超级列表框1.selected(), 1);
  EXPECT_EQ(globals.list.current_entry, row_b);
  window->超级列表框1.send_key(platform::ui::vk::back, 0);
  // An inactive window has no focus to report, as can happen when another window is in front
  // during the test, so that case is let through.
  EXPECT_TRUE(window->检索框.has_focus() || !window->window().active());
  EXPECT_EQ(channel.fetches(), fetches);
}

TEST_F(ListWindowTest, ASpecialRowPushesTheHistoryAndHomeFetchesTheFirstListAgain) {
  open(0);
  // Unlike the plain page-jump row, this one asks for no number and opens a level of its own,
  // hence the depth of 3.
  open(1);  // "#翻页专用#特殊"
  EXPECT_EQ(rows(), (std::vector<std::string>{"S1"}));
  EXPECT_EQ(globals.list.history.depth(), 3);
  const int fetches = channel.fetches();
  window->超级列表框1.send_key(platform::ui::vk::back, platform::ui::mod_shift);
  // Home fetches the first list once and skips the level between. Row 0 is selected again because
  // the second list was opened from A.
  EXPECT_EQ(channel.fetches(), fetches + 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(globals.list.history.depth(), 1);
  EXPECT_EQ(window->超级列表框1.selected(), 0);
}

TEST_F(ListWindowTest, ANewStepEndsTheOneInFlight) {
  channel.hold(row_a);
  window->超级列表框1.set_selected(0);
  window->commands().list_menu_open_selected();
  // Waits for the held fetch to begin, so that the next command meets a step that is truly in
  // flight.
  ASSERT_TRUE(wait([&] { return channel.fetches() == 2; }));
  window->超级列表框1.set_selected(1);
  window->commands().list_menu_open_selected();
  // A's page is never released, so running() can reach 0 only if ending the step frees its blocked
  // fetch.
  ASSERT_TRUE(wait([&] { return window->commands().worker().running() == 0; }));
  EXPECT_EQ(rows(), (std::vector<std::string>{"B1", "#翻页专用#"}));
  EXPECT_EQ(channel.abandoned(), 1);
  EXPECT_EQ(globals.list.history.depth(), 2);
  EXPECT_EQ(globals.list.history.at(2).entry, row_b);
}

TEST_F(ListWindowTest, AMarkedRowIsBuiltOnTheUserInterfaceThread) {
  window->超级列表框1.set_selected(2);
  window->commands().list_menu_open_selected();
  // No wait in between: a marked row's list is there when the command returns.
  EXPECT_EQ(rows(), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(window->commands().worker().running(), 0);
}

TEST_F(ListWindowTest, ExitStoresTheVolumeReleasesSpeechAndEndsTheWorker) {
  // Keeps a fetch open during the exit, so that the end of the program meets a busy worker.
  channel.hold(row_a);
  window->超级列表框1.set_selected(0);
  window->commands().list_menu_open_selected();
  ASSERT_TRUE(wait([&] { return channel.fetches() == 2; }));
  globals.media_player.volume(63, true);
  // The exit cue depends on the window being out of sight. The cues are cleared after hiding, so
  // that the hide cue is not counted.
  window->window().hide();
  cues.clear();
  window->menu_item(MenuId::ops_exit).trigger();
  EXPECT_TRUE(ended);
  EXPECT_EQ(exit_code, 0);
  // From the hidden window the exit is heard.
  EXPECT_EQ(cues, std::vector<std::string>{"\\sound\\esit.wav"});
  EXPECT_EQ(read_config_value("location", "volume"), "63");
  EXPECT_FALSE(window->tray().visible());
  EXPECT_FALSE(window->commands().worker().busy());
  // The thread may outlive the exit command for a moment. Its fetch is abandoned, and the list
  // keeps the three rows it had.
  ASSERT_TRUE(wait([&] { return window->commands().worker().running() == 0; }));
  EXPECT_EQ(channel.abandoned(), 1);
  EXPECT_EQ(globals.list.row_names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ListWindowTest, ExitFromTheVisibleWindowPlaysNoCue) {
  cues.clear();
  window->tray_menu_exit_selected();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(cues.empty());
}

TEST_F(ListWindowTest, FocusOnTheListWithoutASelectionSelectsItsFirstRow) {
  window->超级列表框1.set_selected(-1);
  // The focus is moved away first, since only gaining the focus selects a row.
  window->检索框.set_focus();
  ASSERT_TRUE(wait([&] { return window->检索框.has_focus(); }));
  window->超级列表框1.set_focus();
  EXPECT_TRUE(wait([&] { return window->超级列表框1.selected() == 0; }));
  EXPECT_EQ(globals.list.current_entry, row_a);
}

TEST_F(ListWindowTest, ExitAsksWhileATimedTaskIsArmed) {
  // The test sets both a stored time and the ticked menu item to arm the task.
  write_config_value("settings", "timing", "12:00");
  window->menu_item(MenuId::timed_task_on).set_checked(true);
  answers.push_back({platform::ui::answer_no, ""});
  window->ops_menu_exit_selected();
  EXPECT_FALSE(ended);
  EXPECT_EQ(boxes.back().text, "当前还有定时项目正在运行，你确实要退出程序吗？");
  EXPECT_EQ(boxes.back().title, "询问：");
  EXPECT_TRUE(window->window().visible());
  answers.push_back({platform::ui::answer_yes, ""});
  // The tray's exit asks the same question as the window's menu, so it needs a yes of its own.
  window->tray_menu_exit_selected();
  EXPECT_TRUE(ended);
}

TEST_F(ListWindowTest, TheFavouritesCommandsAreOnTheMenus) {
  // Reads the song favourites back through the program's own encryption, as the plain lines that
  // the commands added.
  const auto song_favourites = [] {
    return read_encrypted_text(program_path("\\userdata\\Song.dat"), data_password("Song")).text;
  };
  window->超级列表框1.set_selected(1);
  window->list_menu_item(ListMenuItem::add_to_favourites).trigger();
  EXPECT_EQ(song_favourites(), "B，" + row_b + "\r\n");
  EXPECT_EQ(boxes.back().text, "添加成功！");

  // A playing item is kept as a complete "name，entry" line, and that is what gets stored. New
  // favourites go in front: A, added second, stands before B.
  globals.items.playing_item_line = "A，" + row_a;
  window->menu_item(MenuId::playing_to_favourites).trigger();
  EXPECT_EQ(song_favourites(), "A，" + row_a + "\r\nB，" + row_b + "\r\n");
  // Nothing is being read, so the command reports that instead of storing an empty line.
  window->menu_item(MenuId::reading_to_favourites).trigger();
  EXPECT_EQ(boxes.back().text, "当前没有可以收藏的项目。");

  // The site shown is no favourites or recent view: deleting changes no file.
  answers.push_back({platform::ui::answer_yes, ""});
  window->list_menu_item(ListMenuItem::delete_row).trigger();
  EXPECT_EQ(boxes.back().text, "确实要删除“B”吗？");
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "C"}));
  answers.push_back({platform::ui::answer_yes, ""});
  // Found by its full caption, shortcut included.
  window->列表右键菜单.find("删除全部\tCtrl+Shift+Delete").trigger();
  EXPECT_TRUE(rows().empty()) << rows().size() << " " << (rows().empty() ? "" : rows()[0]);
  // The rows go in one clear: the selection does not walk up through them as they go, so
  // the current item stays the one that was selected.
  EXPECT_EQ(globals.list.current_entry, row_c);
  EXPECT_EQ(song_favourites(), "A，" + row_a + "\r\nB，" + row_b + "\r\n");
}

TEST_F(ListWindowTest, TheBatchAndDownloadItemsAreOnTheMenus) {
  window->list_menu_item(ListMenuItem::batch).trigger();
  BatchWindow& batch = window->batch();
  ASSERT_TRUE(batch.exists());
  // The main window stays disabled as long as the batch window is open; its button 9 closes it and
  // enables the window again.
  EXPECT_FALSE(window->window().enabled());
  // The batch window takes the rows over as whole lines, name and entry, in list order.
  EXPECT_EQ(batch.batch_lines,
            (std::vector<std::string>{"A，" + row_a, "B，" + row_b, "C，" + row_c}));
  EXPECT_EQ(batch.按钮7.caption(), "下载所选项目(&D)");
  batch.按钮9.click();
  EXPECT_TRUE(window->window().enabled());

  // The download window's show items stay hidden while there is none.
  EXPECT_FALSE(window->menu_item(MenuId::ops_downloads).visible());
  window->menu_item(MenuId::quick_download).trigger();
  EXPECT_EQ(read_config_value("settings", "quickdownload"), "1");
  EXPECT_TRUE(window->menu_item(MenuId::quick_download).checked());
  // Triggered twice, on and off again. The setting is then stored as "0", not removed.
  window->menu_item(MenuId::ie_download).trigger();
  window->menu_item(MenuId::ie_download).trigger();
  EXPECT_EQ(read_config_value("settings", "iedownload"), "0");
}

}  // namespace

namespace {

TEST_F(ListWindowTest, PlayAllQueuesTheRowsAndThePlayMenuDrivesThePlayers) {
  // Both players were given the start-up volume.
  EXPECT_EQ(globals.vlc_player.get_volume(), globals.media_player.volume());

  window->超级列表框1.set_selected(1);
  window->list_menu_item(ListMenuItem::play_all).trigger();
  // The queue runs from the selected row to the end, so A is left out. current_index counts from
  // 1.
  EXPECT_EQ(globals.play_queue.lines, (std::vector<std::string>{"B，" + row_b, "C，" + row_c}));
  EXPECT_EQ(globals.play_queue.current_index, 1);
  // The first item's channel runs on the worker as a play-queue item, with its own entry.
  // The list shown is left to the step: the test channel's list step may move its selection.
  ASSERT_TRUE(wait([&] { return !channel.modes().empty() && channel.modes().back() == 6; }));
  EXPECT_EQ(channel.entries().back(), row_b);
  EXPECT_EQ(window->timer(2).period(), 0) << "off while the item is fetched";

  // "标签3" hands the media over and arms the monitor for the queue.
  globals.media_url = (folder.path() / "none.wav").string();
  window->commands().send_feedback_event(3, 0);
  EXPECT_EQ(globals.media_player.url(), globals.media_url);
  EXPECT_EQ(window->timer(2).period(), 1000);

  const int volume = globals.media_player.volume();
  window->menu_item(MenuId::play_volume_down).trigger();
  // One press takes off 3 and stops at 0: a volume of 56 becomes 53. Both players are kept equal.
  EXPECT_EQ(globals.media_player.volume(), std::max(volume - 3, 0));
  EXPECT_EQ(globals.vlc_player.get_volume(), globals.media_player.volume());
  window->menu_item(MenuId::play_stop).trigger();
  EXPECT_EQ(window->timer(2).period(), 0);
  // Space in the main list is pause or continue: it arms the monitor again.
  window->超级列表框1.send_key(platform::ui::vk::space, 0);
  EXPECT_EQ(window->timer(2).period(), 1000);
  // Stopped once more, so that the period of 1000 below can come only from ticking loop play.
  window->menu_item(MenuId::play_stop).trigger();

  window->menu_item(MenuId::loop_play).trigger();
  EXPECT_TRUE(window->menu_item(MenuId::loop_play).checked());
  EXPECT_EQ(read_config_value("settings", "loopplay"), "1");
  EXPECT_EQ(window->timer(2).period(), 1000);
  // Ticking shuffle takes the tick from loop, as the two exclude each other.
  window->menu_item(MenuId::shuffle_play).trigger();
  EXPECT_FALSE(window->menu_item(MenuId::loop_play).checked());
  EXPECT_TRUE(window->menu_item(MenuId::shuffle_play).checked());

  globals.playing_item_title = "B";
  window->menu_item(MenuId::play_now_playing).trigger();
  EXPECT_EQ(boxes.back().text, "正在播放：“B”。");
}

TEST_F(ListWindowTest, TheForumPagesMusicIsQueuedAndPlayedOnYes) {
  // The music pieces that a thread page leaves while it asks: the head, then one piece per
  // player, each beginning with its address.
  const std::string a = "http://127.0.0.1:1/a.mp3", b = "http://127.0.0.1:1/b.mp3";
  // Index 0 is empty and index 1 is the head, so four pieces make two players. An address ends at
  // the quote that follows it.
  globals.forum_floor_texts = {"", "<head>", a + "\">x", b + "\">y"};
  answers.push_back({platform::ui::answer_yes, ""});
  window->commands().send_feedback_event(6, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "当前页面含有 2 首背景音乐，是否需要播放?");
  EXPECT_EQ(boxes.back().title, "背景音乐播放");
  EXPECT_EQ(globals.play_queue.lines,
            (std::vector<std::string>{"帖子背景音乐（1），‘11’{1}[beijingyinyue]()" + a,
                                      "帖子背景音乐（2），‘11’{1}[beijingyinyue]()" + b}));
  EXPECT_EQ(globals.play_queue.current_index, 1);
  // The playing line is just the forum's prefix, while the titles come from the queue lines.
  EXPECT_EQ(globals.items.playing_item_line, "‘11’");
  // The forum's music step ran on the user-interface thread and handed the first file over.
  EXPECT_EQ(globals.playing_item_title, "帖子背景音乐（1）");
  EXPECT_EQ(globals.media_url, a);
  EXPECT_EQ(globals.media_player.url(), a);
  window->menu_item(MenuId::play_stop).trigger();

  // No leaves the queue as it was.
  answers.push_back({platform::ui::answer_no, ""});
  // The same pieces are offered again. Had they been added in spite of the no, the queue would
  // hold four lines.
  window->commands().send_feedback_event(6, 0);
  EXPECT_EQ(globals.play_queue.lines.size(), 2u);
}

TEST_F(ListWindowTest, ThePostEditorDisablesTheWindowAndItsSendRunsTheForumChannel) {
  use_channel(category::forum);
  EXPECT_EQ(window->post_editor(), nullptr);
  PostEditorWindow* editor = window->open_post_editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(window->post_editor(), editor);
  EXPECT_EQ(window->open_post_editor(), editor);  // the one open, not a second
  EXPECT_FALSE(window->window().enabled());
  // The send runs the forum's channel with mode 2 on the user-interface thread's behalf.
  const size_t runs = channel.modes().size();
  // The run has happened when the click returns, so no wait is needed before the modes are looked
  // at.
  editor->post_editor_send_button_clicked();
  ASSERT_EQ(channel.modes().size(), runs + 1);
  EXPECT_EQ(channel.modes().back(), channel_mode::back);
  // Closing gives up the editor, so post_editor() is null again, and it enables the main window.
  editor->close_after_post();
  EXPECT_EQ(window->post_editor(), nullptr);
  EXPECT_TRUE(window->window().enabled());
}

}  // namespace
