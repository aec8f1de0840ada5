#include "platform/shell/shell.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"

namespace platform::shell {

namespace {

namespace fs = std::filesystem;

// The program file that args[0] names, searched in PATH when it holds no "/".
std::string resolve_program(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool has_control_characters(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// One argument of an Exec line: quoted, with the characters that quoting keeps special
// escaped, then the string-level escapes of a desktop entry.
std::string exec_argument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// What a started program must not inherit from us: the signals this program blocks (its
// session watcher waits for them) and ignores survive exec, and would leave the browser or
// the player deaf to SIGTERM. Async-signal-safe, for the child between fork and exec.
void reset_signals() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  // SIGKILL, SIGSTOP and the C library's own signals refuse; that is harmless.
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &plain, nullptr);
}

// The user's home folder: HOME, or the password database's entry when HOME is unset.
fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

}  // namespace

fs::path autostart_folder() {
  // Relative values are invalid and ignored, as the base-directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return fs::path(config) / "autostart";
  const fs::path home = home_folder();
  return home.empty() ? fs::path() : home / ".config" / "autostart";
}

namespace {

// Starts args[0] with the rest as its arguments in a session of its own. Detached, a second
// fork leaves it to init and 0 comes back; otherwise it is our child, whose pid comes back
// for the caller to wait for. -1 when it could not be started.
pid_t start_program(const std::vector<std::string>& args_gbk, std::string_view working_folder,
                    bool detached) {
  if (args_gbk.empty()) return -1;
  std::vector<std::string> args;
  for (const std::string& a : args_gbk) args.push_back(platform::gbk_to_utf8(a));
  const std::string program = resolve_program(args[0]);
  if (program.empty()) return -1;
  const std::string folder = platform::gbk_to_utf8(working_folder);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // exec's failure comes back through a pipe that closes on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here.
    setsid();
    if (detached) {
      const pid_t grandchild = fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    }
    reset_signals();
    int error = 0;
    if (!folder.empty() && chdir(folder.c_str()) != 0) error = errno;
    if (error == 0) {
      execv(program.c_str(), argv.data());
      error = errno;
    }
    [[maybe_unused]] ssize_t n = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  if (detached) waitpid(child, &status, 0);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (!detached) {
    if (got == 0) return child;
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0 ? 0 : -1;
}

std::mutex open_failed_lock;
std::function<void(const std::string&)> open_failed;

void report_open_failed(const std::string& target) {
  const std::lock_guard hold(open_failed_lock);
  if (open_failed) open_failed(target);
}

// Hands argument to xdg-open and waits for its verdict on a thread of its own, so that the
// caller never waits for the desktop; a helper that cannot start or that fails is reported
// with target, what the user asked to open.
bool open_on_desktop(const std::string& target, const std::string& argument) {
  const pid_t child = start_program({"xdg-open", argument}, {}, false);
  if (child < 0) {
    report_open_failed(target);
    return false;
  }
  std::thread([child, target] {
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      report_open_failed(target);
  }).detach();
  return true;
}

}  // namespace

bool start_detached(const std::vector<std::string>& args_gbk, std::string_view working_folder) {
  return start_program(args_gbk, working_folder, true) == 0;
}

void set_open_failed_handler(std::function<void(const std::string& target_gbk)> handler) {
  const std::lock_guard hold(open_failed_lock);
  open_failed = std::move(handler);
}

bool is_web_address(std::string_view url) {
  return (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) &&
         !has_control_characters(url);
}

bool open_in_browser(std::string_view url) {
  if (!is_web_address(url)) return false;
  return open_on_desktop(std::string(url), std::string(url));
}

bool is_chat_link(std::string_view link) {
  for (std::string_view prefix : {"tencent://message/?uin=", "yy://join:room_id="}) {
    if (!starts_with_nocase(link, prefix)) continue;
    const std::string_view number = link.substr(prefix.size());
    if (number.empty()) return false;
    for (char c : number)
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

bool open_chat_link(std::string_view link) {
  if (!is_chat_link(link)) return false;
  return open_on_desktop(std::string(link), std::string(link));
}

bool open_text_file(std::string_view path) {
  std::error_code error;
  if (!fs::is_regular_file(platform::gbk_to_utf8(path), error)) return false;
  return open_on_desktop(std::string(path), std::string(path));
}

bool show_in_folder(std::string_view path) {
  const fs::path target(platform::gbk_to_utf8(path));
  std::error_code error;
  if (!fs::exists(target, error)) return false;
  const fs::path folder = fs::is_directory(target, error) ? target : target.parent_path();
  const std::string shown = platform::utf8_to_gbk(folder.string());
  return open_on_desktop(shown, shown);
}

bool set_autorun(std::string_view name, std::string_view program_gbk, bool on) {
  const fs::path folder = autostart_folder();
  if (folder.empty()) return false;
  const fs::path entry = folder / (std::string(name) + ".desktop");
  std::error_code error;
  if (!on) {
    fs::remove(entry, error);
    return !error;
  }
  const std::string program = platform::gbk_to_utf8(program_gbk);
  if (!fs::is_regular_file(program, error)) return false;
  fs::create_directories(folder, error);
  const fs::path temporary = entry.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec_argument(program)
        << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    if (!out) return false;
  }
  fs::rename(temporary, entry, error);
  return !error;
}

bool autorun_enabled(std::string_view name) {
  const fs::path folder = autostart_folder();
  std::error_code error;
  return !folder.empty() && fs::is_regular_file(folder / (std::string(name) + ".desktop"), error);
}

}  // namespace platform::shell
