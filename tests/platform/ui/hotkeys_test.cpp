#include "platform/ui/hotkeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/x_server.h"

namespace {

using namespace platform::ui;

// An X server of our own for each test.
class XServer : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!test_x::have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    display = x.start();
    ASSERT_FALSE(display.empty()) << x.failure();
  }
  void press(const std::string& keys) { x.press(keys); }
  test_x::XServer x;
  std::string display;
};

TEST_F(XServer, RealKeyPressReachesTheCallback) {
  GlobalHotKeys keys(display);
  ASSERT_TRUE(keys.available());
  std::vector<int> fired;
  EXPECT_EQ(keys.add(hot_ctrl | hot_alt, 'P', [&] { fired.push_back(1); }), 1);
  EXPECT_EQ(keys.add(hot_win | hot_alt, 0x20, [&] { fired.push_back(2); }), 2);
  EXPECT_EQ(keys.add(hot_ctrl, 0xC0, [&] { fired.push_back(3); }), 3);
  press("ctrl+alt+p");
  EXPECT_TRUE(wait_until([&] { return fired.size() == 1; }, 10000));
  press("super+alt+space");
  EXPECT_TRUE(wait_until([&] { return fired.size() == 2; }, 10000));
  press("ctrl+grave");
  EXPECT_TRUE(wait_until([&] { return fired.size() == 3; }, 10000));
  // Other modifiers are no match.
  press("ctrl+shift+p");
  wait_ms(200);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));

  keys.remove_all();
  EXPECT_EQ(keys.count(), 0);
  press("ctrl+alt+p");
  wait_ms(200);
  EXPECT_EQ(fired.size(), 3u);
  // Ids start again from 1.
  EXPECT_EQ(keys.add(hot_ctrl | hot_alt, 'P', [&] { fired.push_back(4); }), 1);
  press("ctrl+alt+p");
  EXPECT_TRUE(wait_until([&] { return fired.size() == 4; }, 10000));
}

// The test display never repeats a key however late its release comes, as on a busy
// machine: each press of a test is one press.
TEST_F(XServer, AKeyHeldPastTheRepeatDelayIsOnePress) {
  GlobalHotKeys keys(display);
  ASSERT_TRUE(keys.available());
  std::vector<int> fired;
  EXPECT_EQ(keys.add(hot_ctrl | hot_alt, 'P', [&] { fired.push_back(1); }), 1);
  EXPECT_EQ(keys.add(hot_ctrl | hot_alt, 'Q', [&] { fired.push_back(2); }), 2);
  x.xdotool({"keydown", "ctrl+alt+p"});
  // Held for longer than a server's repeat delay (660 ms unless told).
  wait_ms(1500);
  x.xdotool({"keyup", "ctrl+alt+p"});
  // Whatever the hold made has come before the press after it.
  press("ctrl+alt+q");
  ASSERT_TRUE(wait_until([&] { return !fired.empty() && fired.back() == 2; }, 10000));
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST_F(XServer, TakenCombinationsAreRefused) {
  GlobalHotKeys mine(display);
  GlobalHotKeys other(display);
  EXPECT_EQ(other.add(hot_ctrl | hot_shift, 'Z', [] {}), 1);
  // Held by another program.
  EXPECT_EQ(mine.add(hot_ctrl | hot_shift, 'Z', [] {}), 0);
  // Held by this program already; the refused row uses up no id.
  EXPECT_EQ(mine.add(hot_ctrl | hot_shift, 'A', [] {}), 1);
  EXPECT_EQ(mine.add(hot_ctrl | hot_shift, 'A', [] {}), 0);
  EXPECT_EQ(mine.add(hot_ctrl | hot_shift, 'Q', [] {}), 2);
  EXPECT_EQ(mine.count(), 2);
  // No key of that kind.
  EXPECT_EQ(mine.add(hot_ctrl, 0x07, [] {}), 0);
}

TEST_F(UiTest, WithoutADisplayEveryRegistrationFails) {
  GlobalHotKeys keys(":4077");
  EXPECT_FALSE(keys.available());
  EXPECT_EQ(keys.add(hot_ctrl | hot_alt, 'P', [] {}), 0);
  keys.remove_all();
}

}  // namespace
