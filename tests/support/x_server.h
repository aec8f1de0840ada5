#pragma once
// An X server of the test's own (Xvfb) on a free display, which it picks and reports
// itself, and key presses sent to it with xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace test_x {

// quiet: the program's output goes to /dev/null, so that a server left behind by a test
// that crashed holds no pipe of the test runner open.
inline pid_t spawn(const std::vector<std::string>& args,
                   const std::vector<std::string>& extra_env = {}, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_store(extra_env);
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed != 0 ? -1 : pid;
}

inline int wait_exit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    int fds[2];
    if (pipe(fds) != 0) return {};
    // -noreset: the server would otherwise reset when its last client leaves (a test that
    // drops its hot keys), and refuse the connection that comes next while it does.
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset",
                     "-screen", "0", "640x480x24"},
                    {}, true);
    close(fds[1]);
    std::string number;
    char c;
    while (server_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    display_ = number.empty() ? std::string() : ":" + number;
    return display_;
  }
  ~XServer() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      wait_exit(server_);
    }
  }
  // Sends the keys ("ctrl+alt+p") and waits until xdotool has sent them.
  void press(const std::string& keys) const {
    pid_t p = spawn({"xdotool", "key", keys}, {"DISPLAY=" + display_});
    ASSERT_GT(p, 0);
    EXPECT_EQ(wait_exit(p), 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t server_ = -1;
  std::string display_;
};

}  // namespace test_x
