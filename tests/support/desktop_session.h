#pragma once
// A desktop session of the test's own: an X server (Xvfb) on a display it picks and reports
// itself, a session bus, optionally the accessibility bus that desktops start, and helper
// programs started into it. Every process it starts is in one process group, which the
// session ends as a whole, and which ends itself when the test's process has gone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
  // display's name (":n"), or "" when it did not start, with failure() telling why. The
  // display is returned once the server has reported it and has taken a client: a server
  // that reports a display it does not serve is ended and a fresh one started. quiet: its
  // output goes to /dev/null.
  std::string start_x(const std::vector<std::string>& options, const Environment& env = {},
                      bool quiet = false) {
    // -noreset: the server would otherwise reset when its last client leaves (a helper that
    // only sets a root window property, a test that drops its hot keys) and refuse the
    // client that comes meanwhile. -r: no key repeats, which a key's release that comes late
    // on a busy machine would otherwise bring.
    std::vector<std::string> args = {"Xvfb", "-displayfd", "{fd}", "-nolisten",
                                     "tcp",  "-noreset",   "-r"};
    args.insert(args.end(), options.begin(), options.end());
    for (int attempt = 0; attempt < 3; ++attempt) {
      pid_t server = -1;
      const std::string number = read_line_of(args, env, quiet, &server);
      if (number.empty()) {
        failure_ = "Xvfb reported no display: " + failure_;
        return {};
      }
      std::string refused;
      if (takes_client(number, &refused)) {
        failure_.clear();
        return ":" + number;
      }
      failure_ = "Xvfb reported display :" + number + " but " + refused;
      end(server);
    }
    return {};
  }

  // Why the last start failed.
  const std::string& failure() const { return failure_; }
  // The process group of every process the session started; 0 before the first.
  pid_t group() const { return group_; }

  // Starts the session bus; its address, or "" when it did not start.
  std::string start_session_bus(const Environment& env = {}) {
    return read_line_of({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, env);
  }

  // Starts the accessibility bus launcher on the session bus that env names (this
  // process's own when not given) and waits until the bus can be asked for.
  bool start_accessibility_bus(const Environment& env = {}) {
    // The launcher names the bus's socket after the display in the user's runtime folder: a
    // session of its own on the same display number, or one ending as it starts, would take
    // the socket from the other's clients.
    std::vector<std::string> launcher_env;
    for (const std::string& e : env ? *env : environment_now())
      if (e.rfind("XDG_RUNTIME_DIR=", 0) != 0) launcher_env.push_back(e);
    const std::string runtime = runtime_folder();
    if (runtime.empty()) {
      failure_ = "no runtime folder";
      return false;
    }
    launcher_env.push_back("XDG_RUNTIME_DIR=" + runtime);
    if (spawn({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, launcher_env) <= 0)
      return false;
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
  // to /dev/null when quiet. It gets no other descriptor of this process but report, as
  // descriptor 3, when given. keep: ended with the session; a process that is not kept is
  // the caller's to wait for.
  pid_t spawn(const std::vector<std::string>& args, const Environment& env = {}, int out = -1,
              bool keep = true, bool quiet = false, int report = -1) {
    if (group_ == 0 && !start_watch()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else if (out >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out, 1);
    }
    if (report >= 0) posix_spawn_file_actions_adddup2(&actions, report, 3);
    // A descriptor a helper holds on from this process (the pipe a death test reports
    // through, another helper's pipe) would keep its reader waiting after this process ended.
    posix_spawn_file_actions_addclosefrom_np(&actions, report >= 0 ? 4 : 3);
    const pid_t pid = start(args, env, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0 && keep) helpers_.push_back(pid);
    return pid;
  }

  // Runs a helper to its end: its exit status (-1 when it did not start or was killed), and
  // its standard output into out.
  int run(const std::vector<std::string>& args, const Environment& env = {},
          std::string* out = nullptr) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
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

  // Starts a helper, kept for the session, that reports a line on descriptor 3, named by
  // "{fd}" in its arguments; that line, or "" with failure() telling why. A helper that
  // neither reports nor ends within a minute is ended. pid: the helper's.
  std::string read_line_of(std::vector<std::string> args, const Environment& env = {},
                           bool quiet = false, pid_t* pid = nullptr) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      failure_ = "no pipe";
      return {};
    }
    for (std::string& a : args)
      if (size_t at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, "3");
    const pid_t helper = spawn(args, env, -1, true, quiet, fds[1]);
    ::close(fds[1]);
    if (pid) *pid = helper;
    std::string line;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (helper > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd wanted = {fds[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) == 0) break;
      char c;
      if (::read(fds[0], &c, 1) != 1) {
        ended = true;
        break;
      }
      if (c == '\n') {
        ::close(fds[0]);
        return line;
      }
      line += c;
    }
    ::close(fds[0]);
    if (helper <= 0) {
      failure_ = args[0] + " did not start";
    } else {
      failure_ =
          args[0] + (ended ? " ended without reporting" : " reported nothing within a minute");
      this->end(helper);
    }
    return {};
  }

  // Ends every process of the group and waits for the kept ones.
  void stop() {
    if (group_ > 0) ::kill(-group_, SIGTERM);
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
    for (pid_t pid : helpers_) ::waitpid(pid, nullptr, 0);
    group_ = 0;
    helpers_.clear();
    if (!runtime_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(runtime_, ec);
      runtime_.clear();
    }
  }

  // Whether the X server of this display number takes a client: it answers a connection's
  // set-up (no authorization, as a local client of a server without one) with success.
  // Tried as the X library does, the abstract socket first, then the file.
  static bool takes_client(const std::string& number, std::string* refused) {
    const std::string path = "/tmp/.X11-unix/X" + number;
    *refused = "took no connection";
    for (const bool abstract : {true, false}) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      const timeval bound = {30, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        continue;
      }
      // Little-endian, protocol 11.0, no authorization.
      const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      unsigned char answer = 0;
      const bool answered =
          ::write(fd, setup, sizeof setup) == sizeof setup && ::read(fd, &answer, 1) == 1;
      ::close(fd);
      if (answered && answer == 1) return true;
      *refused = answered ? "refused a client" : "did not answer a client";
      return false;
    }
    return false;
  }

 private:
  static std::vector<std::string> environment_now() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
  }

  // The session's own runtime folder, made on first use and removed with the session.
  std::string runtime_folder() {
    if (runtime_.empty()) {
      std::string name = "/tmp/desktop-session-XXXXXX";
      if (::mkdtemp(name.data()) != nullptr) runtime_ = name;
    }
    return runtime_;
  }

  pid_t start(const std::vector<std::string>& args, const Environment& env,
              const posix_spawn_file_actions_t& actions) {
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
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return -1;
    if (group_ == 0) group_ = pid;
    return pid;
  }

  // The group's first process: it ends the group once this process has gone, however it
  // went (a crash, a time-out's kill), so that no helper outlives the test holding its
  // runner's output open.
  bool start_watch() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const pid_t pid = start({"/bin/sh", "-c", "read x; kill -TERM 0"}, {}, actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (pid <= 0) {
      ::close(fds[1]);
      return false;
    }
    watch_ = fds[1];
    helpers_.push_back(pid);
    return true;
  }

  // Ends one helper of the session and waits for it.
  void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::erase(helpers_, pid);
  }

  pid_t group_ = 0;
  int watch_ = -1;
  std::vector<pid_t> helpers_;
  std::string failure_;
  std::string runtime_;
};

}  // namespace test_x
