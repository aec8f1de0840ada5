#pragma once
// The running processes, from /proc.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::system {

struct ProcessInfo {
  int pid = 0;
  std::string name;  // the executable's file name
};

std::vector<ProcessInfo> list_processes();
// The id of the first process whose executable file name is exactly name, or -1.
int process_id_by_name(std::string_view name);
// Asks the process to end (SIGTERM); false when it cannot be signalled.
bool end_process(int pid);

// The processes of this user whose executable is the file at this path (after resolving
// links), in id order. A name alone never matches: another folder's program of the same
// name is left alone.
std::vector<int> process_ids_of_executable(const std::filesystem::path& executable);
// Ends each of them: SIGTERM, and SIGKILL for those still there after wait_ms. Returns
// how many were found; it comes back once all have gone or a last short wait has passed.
int end_processes_of_executable(const std::filesystem::path& executable, int wait_ms);

}  // namespace platform::system
