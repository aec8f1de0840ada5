#include "platform/ui/hotkeys.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/ui/ui_test_support.h"

extern char** environ;

namespace {

using namespace platform::ui;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_store(extra_env);
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An X server of our own on a free display, which it picks and reports itself.
class XServer : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                    "-screen", "0", "640x480x24"});
    close(fds[1]);
    ASSERT_GT(server, 0);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb reported no display";
    display = ":" + number;
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      wait_exit(server);
    }
  }
  void press(const std::string& keys) {
    pid_t p = spawn({"xdotool", "key", keys}, {"DISPLAY=" + display});
    ASSERT_GT(p, 0);
    EXPECT_EQ(wait_exit(p), 0);
  }
  pid_t server = -1;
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
