// Start to main window shown: the program in a program folder of its own against a bare Qt
// Widgets program, each started the same way on an X server and session bus of our own;
// "shown" is the moment the server maps the program's first top-level window. Goal: a
// ratio of at most 2.5.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int runs = 15;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Starts a helper that reports one line on the file descriptor put in place of "{fd}".
std::string line_of(std::vector<std::string> args, pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  for (std::string& a : args)
    if (size_t at = a.find("{fd}"); at != std::string::npos)
      a.replace(at, 4, std::to_string(fds[1]));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  pid = spawn(args, env);
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  return line;
}

// An X server and a session bus of our own, as a desktop has them (without a bus the
// programs would start one of their own for the tray icon).
struct XServer {
  pid_t pid = -1, bus_pid = -1;
  std::string display, bus;
  xcb_connection_t* connection = nullptr;

  bool start() {
    const std::string number = line_of(
        {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, pid);
    bus = line_of({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, bus_pid);
    if (number.empty() || bus.empty()) return false;
    display = ":" + number;
    connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    return true;
  }
  ~XServer() {
    if (connection) xcb_disconnect(connection);
    stop(bus_pid);
    stop(pid);
  }

  // Waits for the next top-level window (not a pop-up) to be mapped; false on time-out.
  bool wait_for_map(Clock::time_point until) {
    const int fd = xcb_get_file_descriptor(connection);
    while (Clock::now() < until) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped) return true;
      }
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      timeval tick{0, 2000};
      select(fd + 1, &set, nullptr, nullptr, &tick);
    }
    return false;
  }
  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
  }
};

// One start: milliseconds from the spawn to the first window mapped, or -1.
double time_start(XServer& x, const std::vector<std::string>& args,
                  const std::vector<std::string>& env) {
  x.drain();
  const auto start = Clock::now();
  const pid_t pid = spawn(args, env);
  if (pid <= 0) return -1;
  const bool shown = x.wait_for_map(start + std::chrono::seconds(30));
  const auto end = Clock::now();
  stop(pid);
  return shown ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

}  // namespace

int main() {
  XServer x;
  if (!x.start()) {
    std::fprintf(stderr, "cannot start Xvfb\n");
    return 1;
  }
  // A program folder of its own: the program, its speech library and its browser module
  // beside a config.ini
  // that asks nothing at start.
  const fs::path folder =
      fs::temp_directory_path() / ("tessarin-startup-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* file : {"tessarin", "libquenvox.so", "libtessarin_web.so"})
    fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / file, folder / file);
  for (const char* dir : {"appdata", "sound"})
    if (fs::exists(fs::path(TESSARIN_PROGRAM_DIR) / dir))
      fs::create_directory_symlink(fs::path(TESSARIN_PROGRAM_DIR) / dir, folder / dir);
  std::ofstream(folder / "config.ini", std::ios::binary)
      << "[settings]\r\nAP=0\r\nopenweather=0\r\n";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool ours = false;
    for (const char* name : {"DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM=", "TMPDIR=",
                             "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME="})
      ours = ours || entry.rfind(name, 0) == 0;
    if (!ours) env.push_back(entry);
  }
  env.push_back("DISPLAY=" + x.display);
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + x.bus);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("TMPDIR=" + folder.string());
  env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());

  const std::vector<std::string> program = {(folder / "tessarin").string()};
  const std::vector<std::string> bare = {STARTUP_BARE};
  std::vector<double> program_ms, bare_ms;
  for (int i = 0; i <= runs; ++i) {
    const double p = time_start(x, program, env);
    const double b = time_start(x, bare, env);
    if (p < 0 || b < 0) {
      std::fprintf(stderr, "a window did not appear\n");
      fs::remove_all(folder);
      return 1;
    }
    if (i > 0) {  // the first round fills the file cache
      program_ms.push_back(p);
      bare_ms.push_back(b);
    }
  }
  fs::remove_all(folder);
  const double p = median(program_ms), b = median(bare_ms);
  std::printf(
      "start to main window shown (median of %d): tessarin %.1f ms, bare Qt Widgets %.1f ms\n",
      runs, p, b);
  std::printf("ratio: %.2f (goal <= 2.5)\n", p / b);
  // The spread: each start against the bare start made right after it, which saw about the
  // same load.
  std::vector<double> pairs;
  for (size_t i = 0; i < program_ms.size(); ++i) pairs.push_back(program_ms[i] / bare_ms[i]);
  std::sort(pairs.begin(), pairs.end());
  const auto over = std::count_if(pairs.begin(), pairs.end(), [](double r) { return r > 2.5; });
  std::printf("pairs: lowest %.2f, quartiles %.2f %.2f %.2f, highest %.2f; %ld of %zu over 2.5\n",
              pairs.front(), pairs[pairs.size() / 4], median(pairs), pairs[pairs.size() * 3 / 4],
              pairs.back(), static_cast<long>(over), pairs.size());
  return 0;
}
