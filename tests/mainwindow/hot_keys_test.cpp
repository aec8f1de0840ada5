// The hot-key table of the main window under an X server of the test's own, answered by
// real key presses.
#include "mainwindow/hot_keys.h"

#include <algorithm>
#include <fstream>

#include "core/settings.h"
#include "platform/ui/hotkeys.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace ui = platform::ui;

// The fixture gives each test a display of its own. SetUp starts the server and points DISPLAY at
// it, the test body then builds the window and sends keys through x, and the outcome is read from
// registered_hot_keys(), the window's state and the dialogs collected in boxes.
class HotKeyTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip returns from SetUp at once and the test body does not run. TearDown still does, so it
    // must cope with a server that was never started.
    if (!test_x::have_program("Xvfb") || !test_x::have_program("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    display = x.start();
    // A fatal failure here also keeps the body from running, so no test goes on with an empty
    // DISPLAY.
    ASSERT_FALSE(display.empty());
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  // The window's own teardown goes first, while DISPLAY still names the running server. The server
  // is a member and lives until the fixture is destroyed.
  void TearDown() override {
    WindowTest::TearDown();
    ::unsetenv("DISPLAY");
  }
  // Picks the warnings out of all dialogs shown so far, in order. Title and timeout are checked on
  // each one here, so tests need to compare only the texts.
  std::vector<std::string> warnings() const {
    std::vector<std::string> texts;
    for (const ui::DialogRequest& box : boxes)
      if (box.icon == ui::Icon::warning) {
        EXPECT_EQ(box.title, "Tessarin提醒您：");
        EXPECT_EQ(box.timeout_ms, 5000);
        texts.push_back(box.text);
      }
    return texts;
  }
  static std::vector<int> ids() {
    std::vector<int> result;
    for (const HotKeyRecord& r : registered_hot_keys()) result.push_back(r.id);
    return result;
  }
  test_x::XServer x;
  std::string display;
};

TEST(HotKeyTable, HoldsEveryRowInTheOrderOfRegistration) {
  const auto table = hot_key_table();
  // 15 fixed rows at indexes 0 to 14, then 36 launch rows at 15 to 50.
  ASSERT_EQ(table.size(), 51u);
  EXPECT_EQ(table[0].conflict, "热键冲突：Ctrl+Windows+Alt+Space。");
  EXPECT_EQ(table[1].conflict, "热键冲突：Ctrl+`(反撇号键)。");
  EXPECT_EQ(table[1].vk, 0xC0);
  EXPECT_EQ(table[13].conflict, "热键冲突：组合键+Pageup。");
  // A launch row carries its key twice: vk is the upper-case key code, launch_key the lower-case
  // character that ends the settings key, as in "defaultz".
  EXPECT_EQ(table[15].vk, 'Q');
  EXPECT_EQ(table[15].launch_key, 'q');
  EXPECT_EQ(table[50].vk, 0x30);
  EXPECT_EQ(table[50].launch_key, '0');
  EXPECT_EQ(table[50].conflict, "热键冲突：组合键+0。");
  // A launch_key of 0 tells a fixed row from a launch row.
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(table[i].launch_key, 0) << i;
}

// The combo is a set of modifier bits: 7 is Alt, Ctrl and Shift together and 6 is Ctrl and Shift.
// Values from 1 to 15 count. An absent, non-numeric or out-of-range value gives 7, while "1.5" is
// cut to 1.
TEST_F(WindowTest, TheComboFallsBackToAltCtrlShift) {
  const struct {
    const char* stored;
    int combo;
  } cases[] = {{nullptr, 7}, {"0", 7}, {"16", 7}, {"abc", 7}, {"15", 15}, {"1.5", 1}, {"6", 6}};
  for (const auto& c : cases) {
    if (c.stored)
      write_config_value("settings", "ckey", c.stored);
    else
      write_config_value("settings", "ckey");
    EXPECT_EQ(hot_key_combo(), c.combo) << (c.stored ? c.stored : "absent");
  }
}

// Uses the plain window fixture, so it runs without Xvfb too. A display that offers no hot keys
// must neither stop the start nor raise a warning.
TEST_F(WindowTest, WithoutHotKeysOnTheDisplayNothingIsRegisteredOrSaid) {
  ::setenv("DISPLAY", ":4077", 1);
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_after_shown());
  ::unsetenv("DISPLAY");
  EXPECT_TRUE(registered_hot_keys().empty());
  for (const auto& box : boxes) EXPECT_NE(box.icon, ui::Icon::warning) << box.text;
}

TEST_F(HotKeyTest, TheHotKeysAndTheTrayIconComeJustAfterTheWindowIsShown) {
  make_window();
  ASSERT_TRUE(window->main_window_created());
  EXPECT_TRUE(registered_hot_keys().empty());
  EXPECT_FALSE(window->tray().visible());
  window->window().show();
  window->set_up_after_shown();
  window->set_up_after_shown();  // once only
  EXPECT_TRUE(registered_hot_keys().empty()) << "from the event loop, not before it runs";
  ASSERT_TRUE(wait_after_shown());
  // Two set-up calls still leave 15 rows and, as checked below, no conflict warning.
  ASSERT_EQ(registered_hot_keys().size(), 15u);
  // A bare X server may have no tray, so the icon is demanded only where one is available.
  EXPECT_TRUE(window->tray().visible() || !ui::TrayIcon::available());
  EXPECT_TRUE(warnings().empty());
  x.press("ctrl+super+alt+space");
  EXPECT_TRUE(wait([&] { return !window->window().visible(); }));
}

TEST_F(HotKeyTest, AWindowDestroyedBeforeItsSetUpRegistersNothing) {
  make_window();
  ASSERT_TRUE(window->main_window_created());
  window->window().show();
  window->set_up_after_shown();
  // The exit comes while the set-up is still waiting for the event loop. The wait below lets the
  // loop run, so a set-up that ignored the exit would show up as registered rows.
  window->menu_item(MenuId::ops_exit).trigger();
  ASSERT_TRUE(ended);
  ASSERT_TRUE(wait_after_shown());
  EXPECT_TRUE(registered_hot_keys().empty());
  EXPECT_FALSE(window->tray().visible());
}

TEST_F(HotKeyTest, TheFixedRowsAnswerRealKeyPressesAndShowTheHiddenWindowAgain) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_after_shown());
  // No one-key launch stored: the fifteen fixed rows, ids from 1.
  ASSERT_EQ(registered_hot_keys().size(), 15u);
  EXPECT_EQ(ids().back(), 15);
  // No combo is stored, so this row gets the fallback 7.
  EXPECT_EQ(registered_hot_keys()[4].modifiers, 7);
  EXPECT_TRUE(warnings().empty());
  x.press("ctrl+super+alt+space");
  EXPECT_TRUE(wait([&] { return !window->window().visible(); }));
  x.press("ctrl+super+alt+space");
  EXPECT_TRUE(wait([&] { return window->window().visible(); }));
  x.press("ctrl+grave");
  EXPECT_TRUE(wait([&] { return ended; }));
  EXPECT_TRUE(registered_hot_keys().empty()) << "the exit releases them";
}

TEST_F(HotKeyTest, ARefusedRowWarnsAndUsesUpNoId) {
  // Another program holds Ctrl+Shift+Z; with the combo Ctrl+Shift the launch rows of Z and
  // A collide with rows 11 and 12.
  ui::GlobalHotKeys other(display);
  // The rival key must be held before start(), because the refusal happens when the window
  // registers its rows.
  ASSERT_EQ(other.add(ui::hot_ctrl | ui::hot_shift, 'Z', [] {}), 1);
  write_config_value("settings", "ckey", "6");
  for (const char* key : {"defaultz", "defaulta", "default0"})
    config_cipher_value(2, "settings", key, "{}[Radio]()http://127.0.0.1:9/");
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_after_shown());
  // Z is refused twice because the other holder keeps it, once as a fixed row and once as a launch
  // row. A is refused because the window's own row 12 already has Ctrl+Shift+A.
  EXPECT_EQ(warnings(), (std::vector<std::string>{"热键冲突：Ctrl+Shift+Z。",
                                                  "热键冲突：组合键+Z。", "热键冲突：组合键+A。"}));
  // 15 rows less the refused one, and the launch of 0.
  const auto records = registered_hot_keys();
  ASSERT_EQ(records.size(), 15u);
  // The ids run from 1 to 15 without a gap, although three rows were refused on the way.
  EXPECT_EQ(ids(), [] {
    std::vector<int> v(15);
    for (int i = 0; i < 15; ++i) v[i] = i + 1;
    return v;
  }());
  EXPECT_EQ(records.back().vk, 0x30);
  EXPECT_EQ(records.back().modifiers, 6);
  EXPECT_EQ(records[10].vk, 'A') << "row 12 follows row 10 at once";
}

TEST_F(HotKeyTest, AOneKeyLaunchRunsFromTheComboAndItsKey) {
  const auto script = folder.path() / "launched.sh";
  const auto out = folder.path() / "launched.txt";
  {
    // The inner block closes the stream before the launch: the text must be flushed, and Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  config_cipher_value(2, "settings", "default7", "{}[URL]()" + script.string() + " seven");
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_after_shown());
  ASSERT_EQ(registered_hot_keys().size(), 16u);
  x.press("ctrl+alt+shift+7");
  ASSERT_TRUE(wait([&] { return std::filesystem::exists(out); }));
  // The shell creates the file before printf fills it, so its existence is not enough and the
  // content is waited for separately.
  EXPECT_TRUE(wait([&] {
    std::ifstream in(out);
    std::string line;
    return std::getline(in, line) && line == "seven";
  }));
  EXPECT_EQ(cues.back(), "\\sound\\click.wav");
}

TEST_F(HotKeyTest, SwitchingOffReleasesEveryKeyAndTheComboDialogRegistersAgain) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_after_shown());
  ASSERT_EQ(registered_hot_keys().size(), 15u);
  window->menu_item(MenuId::keys_off).trigger();
  EXPECT_TRUE(window->menu_item(MenuId::keys_off).checked());
  EXPECT_EQ(read_config_value("settings", "unkey"), "1");
  EXPECT_TRUE(registered_hot_keys().empty());
  // Nothing can be waited for when a key must do nothing, so the test allows 300 ms. A key still
  // held would hide the window.
  x.press("ctrl+super+alt+space");
  ui::wait_ms(300);
  EXPECT_TRUE(window->window().visible());

  // The dialog refuses 16, then stores "1.5" as typed: the combo is Alt, registered although
  // the hot keys stay switched off.
  answers = {{ui::answer_ok, "16"}, {}, {ui::answer_ok, "1.5"}};
  boxes.clear();
  window->menu_item(MenuId::hot_key_modifier).trigger();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "组合键设置");
  EXPECT_EQ(boxes[1].text, "输入内容不正确！请根据提示格式书写。");
  EXPECT_EQ(read_config_value("settings", "ckey"), "1.5");
  EXPECT_TRUE(window->menu_item(MenuId::keys_off).checked());
  ASSERT_EQ(registered_hot_keys().size(), 15u);
  EXPECT_EQ(registered_hot_keys()[4].modifiers, ui::hot_alt);

  boxes.clear();
  window->menu_item(MenuId::keys_off).trigger();
  // The dialog had already registered 15 rows. Switching on again must not collide with them, so
  // there is no warning, the count stays 15 and the ids start at 1 again.
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(read_config_value("settings", "unkey"), "0");
  ASSERT_EQ(registered_hot_keys().size(), 15u);
  EXPECT_EQ(ids().front(), 1);
  x.press("ctrl+super+alt+space");
  EXPECT_TRUE(wait([&] { return !window->window().visible(); }));
}

}  // namespace
