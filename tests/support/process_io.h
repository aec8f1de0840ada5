#pragma once
// What this process has moved through read(2), write(2) and their kin so far, as the
// kernel counts it in /proc/self/io: field "rchar:" for bytes read, "wchar:" for bytes
// written; -1 when the kernel does not say.
#include <fstream>
#include <string>
#include <string_view>

inline long long process_io_count(std::string_view field) {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == field) return value;
  return -1;
}
