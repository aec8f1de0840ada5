#include "platform/system/processes.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform::system {

namespace {

namespace fs = std::filesystem;

std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's name: from the exe link where we may read it, else the first word of
// the command line, else the kernel's (shortened) command name.
std::string process_name(const fs::path& dir) {
  std::error_code error;
  const fs::path exe = fs::read_symlink(dir / "exe", error);
  if (!error) {
    std::string name = exe.filename().string();
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted))
      name.resize(name.size() - deleted.size());
    return name;
  }
  std::ifstream cmdline(dir / "cmdline", std::ios::binary);
  std::string first;
  if (std::getline(cmdline, first, '\0') && !first.empty()) return file_name_of(first);
  std::ifstream comm(dir / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    ProcessInfo info;
    info.pid = std::stoi(id);
    info.name = process_name(entry.path());
    if (!info.name.empty()) out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return out;
}

int process_id_by_name(std::string_view name) {
  for (const ProcessInfo& p : list_processes())
    if (p.name == name) return p.pid;
  return -1;
}

bool end_process(int pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace platform::system
