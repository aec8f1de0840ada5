#pragma once
// The one way the program opens the files it reads or locks: anything but a regular file in
// a file's place (a folder, a named pipe, a socket, a device) is refused at once, without
// blocking on it, and the caller sees it fail as it would see a missing file fail.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::files {

// An owned file descriptor, closed when it goes; moves, never copies.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  // Gives the descriptor up without closing it.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (keeping errno) and holds fd instead.
  void reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};

// Opens file with open(2)'s access mode and creation flags (O_RDONLY, O_RDWR, O_CREAT,
// O_NOFOLLOW, O_APPEND, ...), always close-on-exec. The open itself does not block, so a
// named pipe cannot hang it; the descriptor returned is blocking again. Anything that is not
// a regular file gives an empty Fd with errno EISDIR (a folder) or ENXIO (a pipe, socket
// or device); a missing file or a dangling link gives ENOENT as open(2) does (with O_CREAT,
// open(2) makes the link's target: O_NOFOLLOW refuses links with ELOOP).
Fd open_regular(const std::filesystem::path& file, int flags = O_RDONLY, mode_t mode = 0600);

// Whether errno after a failed open_regular means "something else stands in the file's place".
bool not_regular_error(int error);

// The whole content of an open file from its first byte; nothing on a read error.
std::optional<std::string> read_all(const Fd& fd);

// The whole content of a regular file; nothing when it is missing, not a regular file or
// cannot be read (errno says which).
std::optional<std::string> read_regular_file(const std::filesystem::path& file);

// wait: a lock held elsewhere is waited for, in turn with the other waiters, a few seconds
// at most (its holder may be a stopped process), and then refused as try_once refuses it
// (EWOULDBLOCK); once a wait on a file ran out, later ones on it are short until its lock
// is had again. try_once: it is refused at once.
enum class LockWait { wait, try_once };

// Whether the regular file with this status is read-only for a writer: it has no write bits,
// or this process may not write it. The superuser, whom permissions do not stop, is held to
// the file's write bits, so a read-only file is refused for every writer alike.
bool read_only(const std::filesystem::path& file, const struct stat& st);

// Whether a writer may put new content at this name: nothing is there yet, or what is there
// is no read-only regular file (errno EACCES when it is). For writers that rename a new
// file over the name; found, when given, gets what stands at the name (all zero for
// nothing).
bool may_replace(const std::filesystem::path& file, struct stat* found = nullptr);

// The one open of a file for output (flags as open_regular, with O_WRONLY or O_RDWR): a
// read-only file is refused (errno EACCES), as the system refuses it to any other user.
Fd open_output(const std::filesystem::path& file, int flags, mode_t mode = 0600);

// Opens file (creating it empty, mode 0600, when missing) and holds an exclusive flock on
// it until the Fd goes; this is the lock of every process on the same file. A link in the
// file's place is refused (ELOOP), as is anything but a regular file. The lock is taken on
// the file the name leads to once it is held, since another process may have renamed a new
// file over the one opened. A lock held elsewhere gives an empty Fd with errno EWOULDBLOCK
// (at once with LockWait::try_once, after the bounded wait with LockWait::wait).
Fd open_locked(const std::filesystem::path& file, LockWait wait = LockWait::wait);

// Opens folder for a lock on it (a link to a folder is followed): the lock of every process
// on the files inside, for files that cannot carry a lock themselves because each write
// renames a new file over them. Anything but a folder gives an empty Fd with errno ENOTDIR
// (ENOENT when nothing is there).
Fd open_folder(const std::filesystem::path& folder);

// Takes an exclusive flock on fd, and lets it go; false with errno where it could not (a
// file system that takes no flock, or EWOULDBLOCK when it is held elsewhere). Closing the
// last descriptor of the open file lets the lock go too. The wait here retries now and
// then, so a busy holder may keep it out: open_locked and open_locked_folder wait in turn.
bool lock(const Fd& fd, LockWait wait = LockWait::wait);
void unlock(const Fd& fd);

// open_folder and lock in one: the lock is held until the Fd goes. Where the folder cannot
// be opened or locked the Fd is empty (errno says why).
Fd open_locked_folder(const std::filesystem::path& folder, LockWait wait = LockWait::wait);

}  // namespace platform::files
