#include "platform/files/files.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {

void Fd::reset(int fd) noexcept {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

Fd open_regular(const std::filesystem::path& file, int flags, mode_t mode) {
  Fd fd;
  do {
    fd.reset(::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode));
  } while (!fd && errno == EINTR);
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    fd.reset();
    return fd;
  }
  if (!S_ISREG(st.st_mode)) {
    fd.reset();
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return fd;
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1) fd.reset();
  return fd;
}

bool not_regular_error(int error) {
  return error == EISDIR || error == ENXIO;
}

std::optional<std::string> read_all(const Fd& fd) {
  std::string out;
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd.get(), block, sizeof block, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // an error part-way is no end of the file
    }
    if (n == 0) return out;
    out.append(block, static_cast<size_t>(n));
    at += n;
  }
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file) {
  const Fd fd = open_regular(file);
  if (!fd) return std::nullopt;
  return read_all(fd);
}

Fd open_locked(const std::filesystem::path& file, LockWait wait) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    Fd fd = open_regular(file, O_RDONLY | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd) return fd;
    if (!lock(fd, wait)) return Fd();
    struct stat held {
    }, named{};
    if (::fstat(fd.get(), &held) == 0 && ::lstat(file.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return fd;
    // Renamed over or removed while this process waited: lock what the name leads to now.
  }
  errno = EAGAIN;
  return Fd();
}

Fd open_folder(const std::filesystem::path& folder) {
  Fd fd;
  do {
    fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  } while (!fd && errno == EINTR);
  return fd;
}

bool lock(const Fd& fd, LockWait wait) {
  const int operation = LOCK_EX | (wait == LockWait::try_once ? LOCK_NB : 0);
  int locked;
  do {
    locked = ::flock(fd.get(), operation);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

void unlock(const Fd& fd) {
  ::flock(fd.get(), LOCK_UN);
}

Fd open_locked_folder(const std::filesystem::path& folder, LockWait wait) {
  Fd fd = open_folder(folder);
  if (!fd || !lock(fd, wait)) return Fd();
  return fd;
}

}  // namespace platform::files
