#pragma once
// The things that may stand where the program expects one of its files: a folder, a named
// pipe and a link to nothing. A test sweeps a file's place over all of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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

// Runs body and tells whether it ended within limit. A body still running then is taken to
// hang in an open of one of the named pipes at pipes (where one stands): a watcher opens and
// closes them again and again until the body ends, so that a test of a hang fails in time
// instead of hanging itself. The body runs on the calling thread.
inline bool finishes_within(std::chrono::milliseconds limit,
                            const std::vector<std::filesystem::path>& pipes,
                            const std::function<void()>& body) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false, late = false;
  std::thread watcher([&] {
    std::unique_lock lock(mutex);
    if (ended.wait_for(lock, limit, [&] { return done; })) return;
    late = true;
    while (!done) {
      lock.unlock();
      for (const std::filesystem::path& pipe : pipes) {
        struct stat st {};
        if (::lstat(pipe.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
        // Reading and writing at once never blocks, and lets a reader's or a writer's open end.
        const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
      lock.lock();
      ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
    }
  });
  body();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_all();
  watcher.join();
  return !late;
}

inline bool finishes_within(std::chrono::milliseconds limit, const std::filesystem::path& pipe,
                            const std::function<void()>& body) {
  return finishes_within(limit, std::vector<std::filesystem::path>{pipe}, body);
}
