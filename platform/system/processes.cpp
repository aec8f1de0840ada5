#include "platform/system/processes.h"

#include <poll.h>
#include <signal.h>
// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace platform::system {

namespace {

namespace fs = std::filesystem;

std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable a process runs, as the kernel resolves it (empty where we may not read
// it); a file replaced or deleted since the start still counts under its path.
fs::path executable_in(const fs::path& dir) {
  std::error_code error;
  const fs::path exe = fs::read_symlink(dir / "exe", error);
  if (error) return {};
  std::string text = exe.string();
  const std::string deleted = " (deleted)";
  if (text.size() > deleted.size() && text.ends_with(deleted))
    text.resize(text.size() - deleted.size());
  return text;
}

fs::path executable_of(int pid) {
  return executable_in("/proc/" + std::to_string(pid));
}

// The executable's name: from the exe link where we may read it, else the first word of
// the command line, else the kernel's (shortened) command name.
std::string process_name(const fs::path& dir) {
  const fs::path exe = executable_in(dir);
  if (!exe.empty()) return exe.filename().string();
  std::ifstream cmdline(dir / "cmdline", std::ios::binary);
  std::string first;
  if (std::getline(cmdline, first, '\0') && !first.empty()) return file_name_of(first);
  std::ifstream comm(dir / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

bool all_digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool owned_by_this_user(int pid) {
  struct stat info {};
  return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// Gone, or a zombie that only waits for its parent.
bool process_gone(int pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
         line[close + 2] == 'X';
}

// One process to end: a pidfd where the kernel has them, so that a reused id is never hit.
struct Target {
  int pid = 0;
  int fd = -1;
  bool gone() const {
    if (fd < 0) return process_gone(pid);
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  void signal(int sig) const {
    if (fd >= 0)
      ::pidfd_send_signal(fd, sig, nullptr, 0);
    else
      ::kill(pid, sig);
  }
};

bool wait_all_gone(const std::vector<Target>& targets, int wait_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (std::all_of(targets.begin(), targets.end(), [](const Target& t) { return t.gone(); }))
      return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::vector<int> process_ids_of_executable(const fs::path& executable) {
  std::error_code error;
  const fs::path wanted = fs::weakly_canonical(executable, error);
  std::vector<int> ids;
  if (error || wanted.empty()) return ids;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (!all_digits(id)) continue;
    const int pid = std::stoi(id);
    if (owned_by_this_user(pid) && executable_of(pid) == wanted) ids.push_back(pid);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

int end_processes_of_executable(const fs::path& executable, int wait_ms) {
  std::error_code error;
  const fs::path wanted = fs::weakly_canonical(executable, error);
  std::vector<Target> targets;
  for (int pid : process_ids_of_executable(executable)) {
    Target t{pid, ::pidfd_open(pid, 0)};
    if (t.fd < 0 && errno == ESRCH) continue;
    // Checked again through the pidfd's process: the id may have been reused meanwhile.
    if (executable_of(pid) != wanted) {
      if (t.fd >= 0) ::close(t.fd);
      continue;
    }
    t.signal(SIGTERM);
    targets.push_back(t);
  }
  if (!wait_all_gone(targets, wait_ms)) {
    for (const Target& t : targets)
      if (!t.gone()) t.signal(SIGKILL);
    wait_all_gone(targets, 2000);
  }
  for (const Target& t : targets)
    if (t.fd >= 0) ::close(t.fd);
  return static_cast<int>(targets.size());
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (!all_digits(id)) continue;
    ProcessInfo info;
    info.pid = std::stoi(id);
    info.name = process_name(entry.path());
    if (!info.name.empty()) out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return out;
}

int process_id_by_name(std::string_view name) {
  for (const ProcessInfo& p : list_processes())
    if (p.name == name) return p.pid;
  return -1;
}

bool end_process(int pid) {
  return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

}  // namespace platform::system
