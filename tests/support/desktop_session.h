#pragma once
// A desktop session of the test's own: an X server (Xvfb) on a display it picks and reports
// itself, a session bus, optionally the accessibility bus that desktops start, and helper
// programs started into it. Every process it starts is in one process group, that of the
// first one, which the session ends as a whole.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_x {

class DesktopSession {
 public:
  using Environment = std::optional<std::vector<std::string>>;

  DesktopSession() = default;
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;
  ~DesktopSession() { stop(); }

  // Starts the X server with these options after its display and listening ones; the
  // display's name (":n"), or "" when it did not start. quiet: its output goes to
  // /dev/null, so that a server left behind by a test that crashed holds no pipe of the
  // test runner open.
  std::string start_x(const std::vector<std::string>& options, const Environment& env = {},
                      bool quiet = false) {
    std::vector<std::string> args = {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp"};
    args.insert(args.end(), options.begin(), options.end());
    const std::string number = read_line_of(args, env, quiet);
    return number.empty() ? std::string() : ":" + number;
  }

  // Starts the session bus; its address, or "" when it did not start.
  std::string start_session_bus(const Environment& env = {}) {
    return read_line_of({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, env);
  }

  // Starts the accessibility bus launcher on the session bus that env names (this
  // process's own when not given) and waits until the bus can be asked for.
  bool start_accessibility_bus(const Environment& env = {}) {
    if (spawn({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env) <= 0) return false;
    // Asking the launcher itself before it owns its name would have the bus start a second
    // one (with the bus's own environment), and the two race for the name.
    const auto owned = [&] {
      std::string answer;
      return run({"dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply",
                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                  "string:org.a11y.Bus"},
                 env, &answer) == 0 &&
             answer.find("boolean true") != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!owned()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // Starts a program (looked up in PATH unless the name holds a slash) in the session's
  // process group with env as its whole environment (this process's own when not given),
  // its standard output going to out when given, or with standard output and error going
  // to /dev/null when quiet. keep: ended with the session; a process that is not kept is
  // the caller's to wait for.
  pid_t spawn(const std::vector<std::string>& args, const Environment& env = {}, int out = -1,
              bool keep = true, bool quiet = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else if (out >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out, 1);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, group_);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_store;
    std::vector<char*> envp;
    if (env) {
      env_store = *env;
      for (std::string& e : env_store) envp.push_back(e.data());
      envp.push_back(nullptr);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(),
                                    env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return -1;
    if (group_ == 0) group_ = pid;
    if (keep) helpers_.push_back(pid);
    return pid;
  }

  // Runs a helper to its end: its exit status (-1 when it did not start or was killed), and
  // its standard output into out.
  int run(const std::vector<std::string>& args, const Environment& env = {},
          std::string* out = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = spawn(args, env, fds[1], false);
    ::close(fds[1]);
    std::string text;
    char block[4096];
    for (ssize_t n; (n = ::read(fds[0], block, sizeof block)) > 0;) text.append(block, n);
    ::close(fds[0]);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts a helper, kept for the session, that reports a line on the file descriptor put
  // in place of "{fd}"; that line.
  std::string read_line_of(std::vector<std::string> args, const Environment& env = {},
                           bool quiet = false) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    for (std::string& a : args)
      if (size_t at = a.find("{fd}"); at != std::string::npos)
        a.replace(at, 4, std::to_string(fds[1]));
    const pid_t pid = spawn(args, env, -1, true, quiet);
    ::close(fds[1]);
    std::string line;
    char c;
    while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    return line;
  }

  // Ends every process of the group and waits for the kept ones.
  void stop() {
    if (group_ > 0) ::kill(-group_, SIGTERM);
    for (pid_t pid : helpers_) ::waitpid(pid, nullptr, 0);
    group_ = 0;
    helpers_.clear();
  }

 private:
  pid_t group_ = 0;
  std::vector<pid_t> helpers_;
};

}  // namespace test_x
