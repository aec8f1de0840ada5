/*
 * Stores whole files and appended tails, with a way back when a write fails midway.
 * replace_file_contents fills a NewFile beside the target and renames it over;
 * append_file_contents writes to the target itself and cuts the tail off on failure. Both write
 * through write_fd, and a NewFile owns its descriptor until release, with -1 meaning none.
 */
#include "core/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace {

bool write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes accepted counts as a failure, since trying again could loop forever.
    if (n <= 0) return false;
    // A write may take only a part: if 4 of 10 bytes went out, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

NewFile NewFile::create(const fs::path& path, unsigned mode) {
  struct stat st {};
  // A stale name goes first; a folder is never removed for a file.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) return {};
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  return NewFile(fd);
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

int NewFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool NewFile::write_all(std::string_view bytes) {
  return fd_ >= 0 && write_fd(fd_, bytes);
}

bool NewFile::sync_and_close() {
  if (fd_ < 0) return false;
  const bool synced = ::fsync(fd_) == 0;
  // The close comes first so that it runs even after a failed flush. release has set fd_ to -1 by
  // then, so the destructor cannot close the same number again.
  return ::close(release()) == 0 && synced;
}

bool replace_file_contents(const fs::path& file, std::string_view bytes) {
  // A read-only file stays as it is, for every writer; a writable one keeps its mode.
  struct stat old {};
  if (!platform::files::may_replace(file, &old)) return false;
  const bool replaces = S_ISREG(old.st_mode);
  fs::path temporary = file;
  temporary += ".tmp" + std::to_string(::getpid());
  // The umask cuts the mode given here, so fchmod sets a replaced file's mode: 0664 under a umask
  // of 022 would otherwise become 0644.
  NewFile out = NewFile::create(temporary, replaces ? 0600 : 0666);
  if (!out.valid()) return false;
  if ((!replaces || ::fchmod(out.fd(), old.st_mode & 07777) == 0) && out.write_all(bytes) &&
      out.sync_and_close() && ::rename(temporary.c_str(), file.c_str()) == 0)
    return true;
  ::unlink(temporary.c_str());
  return false;
}

bool append_file_contents(const fs::path& file, std::string_view bytes,
                          std::uintmax_t expected_size) {
  platform::files::Fd opened = platform::files::open_output(file, O_WRONLY | O_APPEND | O_NOFOLLOW);
  struct stat st {};
  if (!opened || ::fstat(opened.get(), &st) != 0 || st.st_nlink != 1 ||
      static_cast<std::uintmax_t>(st.st_size) != expected_size)
    return false;
  // From here the descriptor is closed by hand, because the result of close is part of the answer.
  const int fd = opened.release();
  const bool written = write_fd(fd, bytes);
  // A failed cut leaves the tail; the caller is told of the failure either way.
  if (!written) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);
  }
  return ::close(fd) == 0 && written;
}
