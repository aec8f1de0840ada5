#pragma once
// An X server of the test's own (Xvfb) on a free display, which it picks and reports
// itself, and key presses sent to it with xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/desktop_session.h"

namespace test_x {

inline bool have_program(const char* name) {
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

class XServer {
 public:
  // The display's name (":n"), or "" when Xvfb did not start.
  std::string start() {
    if (!have_program("Xvfb")) return {};
    display_ = session_.start_x({"-screen", "0", "640x480x24"}, {}, true);
    return display_;
  }
  // Sends the keys ("ctrl+alt+p") and waits until xdotool has sent them.
  void press(const std::string& keys) { xdotool({"key", keys}); }
  // Runs xdotool with these arguments ("keydown", "ctrl+alt+p") to its successful end.
  void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> env = {"DISPLAY=" + display_};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t p = session_.spawn(command, env, -1, false);
    ASSERT_GT(p, 0);
    int status = 0;
    EXPECT_TRUE(::waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string& display() const { return display_; }
  // Why the start failed.
  const std::string& failure() const { return session_.failure(); }

 private:
  DesktopSession session_;
  std::string display_;
};

}  // namespace test_x
