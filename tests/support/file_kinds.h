#pragma once
// The things that may stand where the program expects one of its files: a folder, a named
// pipe and a link to nothing. A test sweeps a file's place over all of them.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

enum class FileKind { folder, named_pipe, dangling_link };

inline constexpr FileKind kAllFileKinds[] = {FileKind::folder, FileKind::named_pipe,
                                             FileKind::dangling_link};

inline std::string_view file_kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::folder:
      return "folder";
    case FileKind::named_pipe:
      return "named pipe";
    case FileKind::dangling_link:
      return "dangling link";
  }
  return "";
}

// Removes whatever stands at path and plants kind there; false when it could not.
inline bool plant_file_kind(const std::filesystem::path& path, FileKind kind) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  switch (kind) {
    case FileKind::folder:
      return std::filesystem::create_directory(path, ec);
    case FileKind::named_pipe:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case FileKind::dangling_link:
      std::filesystem::create_symlink(path.filename().string() + ".nowhere", path, ec);
      return !ec;
  }
  return false;
}
