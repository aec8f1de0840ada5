#include "platform/files/files.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::files {

namespace {

using Clock = std::chrono::steady_clock;

// How long a lock held elsewhere is waited for before the caller fails as it does on a file
// it cannot write: the holder may be a stopped or hung process, which must not freeze this one.
constexpr auto kLockWaitBound = std::chrono::seconds(3);
constexpr auto kKeptLockWait = std::chrono::milliseconds(100);

bool try_lock(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

// Takes the lock without blocking, retrying until it is free or the deadline has passed
// (errno EWOULDBLOCK then); with no deadline it is tried once. A holder that lets go and
// takes the lock again at once can keep this out: for descriptors of the caller's own.
bool lock_until(const Fd& fd, const Clock::time_point* deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (try_lock(fd.get())) return true;
    if (errno != EWOULDBLOCK || !deadline || Clock::now() >= *deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - Clock::now()));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// Waits for the lock on a descriptor opened for it alone, in turn with the other waiters
// (a blocking flock, which the kernel hands on when the holder lets go), until the deadline.
// The blocking call runs on a thread of its own, which a holder that never lets go leaves
// blocked: once the caller has given up, that thread closes what it was given, and with it
// the lock it may still get.
Fd wait_for_lock(Fd fd, Clock::time_point deadline) {
  struct Waiting {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false, given_up = false;
    int error = 0;
    Fd fd;
  };
  auto w = std::make_shared<Waiting>();
  const int raw = fd.get();
  w->fd = std::move(fd);
  try {
    std::thread([w, raw] {
      int locked;
      do {
        locked = ::flock(raw, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
      const int error = locked == 0 ? 0 : errno;
      std::lock_guard guard(w->mutex);
      w->done = true;
      w->error = error;
      if (w->given_up) w->fd.reset();
      w->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to wait on: retried without blocking instead.
    return lock_until(w->fd, &deadline) ? std::move(w->fd) : Fd();
  }
  std::unique_lock guard(w->mutex);
  if (!w->done_cv.wait_until(guard, deadline, [&] { return w->done; })) {
    w->given_up = true;
    errno = EWOULDBLOCK;
    return Fd();
  }
  if (w->error != 0) {
    errno = w->error;
    return Fd();
  }
  return std::move(w->fd);
}

// The files whose lock was kept past a whole wait. Their holder is likely stopped or hung:
// later waits on them are short, so that a run of writes (the settings stored at a start)
// does not wait the bound out once for each, until the lock is had again.
class KeptLocks {
 public:
  using Key = std::pair<dev_t, ino_t>;
  static std::optional<Key> key_of(const Fd& fd) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    return Key{st.st_dev, st.st_ino};
  }
  bool contains(const std::optional<Key>& key) {
    std::lock_guard guard(mutex_);
    return key && kept_.count(*key) > 0;
  }
  void mark(const std::optional<Key>& key, bool kept) {
    if (!key) return;
    std::lock_guard guard(mutex_);
    if (kept)
      kept_.insert(*key);
    else
      kept_.erase(*key);
  }

 private:
  std::mutex mutex_;
  std::set<Key> kept_;
};

KeptLocks& kept_locks() {
  static KeptLocks locks;
  return locks;
}

// The lock on a descriptor of its own: at once when it is free, else refused (try_once) or
// waited for in turn until the deadline.
Fd take_lock(Fd fd, LockWait wait, Clock::time_point deadline) {
  const std::optional<KeptLocks::Key> key = KeptLocks::key_of(fd);
  if (try_lock(fd.get())) {
    kept_locks().mark(key, false);
    return fd;
  }
  if (errno != EWOULDBLOCK || wait == LockWait::try_once) return Fd();
  if (kept_locks().contains(key)) deadline = std::min(deadline, Clock::now() + kKeptLockWait);
  Fd locked = wait_for_lock(std::move(fd), deadline);
  if (!locked && errno == EWOULDBLOCK) kept_locks().mark(key, true);
  return locked;
}

}  // namespace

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

bool read_only(const std::filesystem::path& file, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

bool may_replace(const std::filesystem::path& file, struct stat* found) {
  struct stat st {};
  const bool there = ::lstat(file.c_str(), &st) == 0;
  if (!there) st = {};
  if (found) *found = st;
  if (!there || !S_ISREG(st.st_mode) || !read_only(file, st)) return true;
  errno = EACCES;
  return false;
}

Fd open_output(const std::filesystem::path& file, int flags, mode_t mode) {
  if (!may_replace(file)) return Fd();
  Fd fd = open_regular(file, flags, mode);
  // The file opened is checked again, in case another was put at the name meanwhile.
  struct stat st {};
  if (fd && ::fstat(fd.get(), &st) == 0 && (st.st_mode & 0222) == 0) {
    fd.reset();
    errno = EACCES;
  }
  return fd;
}

Fd open_locked(const std::filesystem::path& file, LockWait wait) {
  const Clock::time_point deadline = Clock::now() + kLockWaitBound;
  for (int attempt = 0; attempt < 20; ++attempt) {
    Fd fd = open_regular(file, O_RDONLY | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd) return fd;
    fd = take_lock(std::move(fd), wait, deadline);
    if (!fd) return fd;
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
  const Clock::time_point deadline = Clock::now() + kLockWaitBound;
  if (!lock_until(fd, wait == LockWait::wait ? &deadline : nullptr)) return false;
  kept_locks().mark(KeptLocks::key_of(fd), false);
  return true;
}

void unlock(const Fd& fd) {
  ::flock(fd.get(), LOCK_UN);
}

Fd open_locked_folder(const std::filesystem::path& folder, LockWait wait) {
  Fd fd = open_folder(folder);
  if (!fd) return fd;
  return take_lock(std::move(fd), wait, Clock::now() + kLockWaitBound);
}

}  // namespace platform::files
