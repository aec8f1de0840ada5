#pragma once
// The running processes, from /proc.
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

}  // namespace platform::system
