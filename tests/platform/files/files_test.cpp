#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/core/temp_folder.h"
#include "tests/support/file_kinds.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

namespace fs = std::filesystem;
using platform::files::Fd;
using platform::files::LockWait;

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(OpenRegular, ReadsARegularFileAndCreatesAMissingOne) {
  TempFolder folder;
  const fs::path file = folder.path() / "data.txt";
  write_bytes(file, "abc\ndef");
  EXPECT_EQ(platform::files::read_regular_file(file), "abc\ndef");
  const Fd fd = platform::files::open_regular(file);
  ASSERT_TRUE(fd);
  // The descriptor is an ordinary blocking one, closed on exec.
  EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);

  errno = 0;
  EXPECT_FALSE(platform::files::read_regular_file(folder.path() / "missing.txt"));
  EXPECT_EQ(errno, ENOENT);
  const fs::path made = folder.path() / "made.txt";
  EXPECT_TRUE(platform::files::open_regular(made, O_RDWR | O_CREAT, 0600));
  EXPECT_TRUE(fs::is_regular_file(made));
}

// Every kind is refused at once (a pipe without a writer would hang a blocking open), for
// reading, for writing and when asked to create, and nothing is created in its place.
TEST(OpenRegular, RefusesWhatIsNotARegularFileWithoutBlocking) {
  const struct {
    FileKind kind;
    int error;
  } cases[] = {
      {FileKind::folder, EISDIR},
      {FileKind::named_pipe, ENXIO},
      {FileKind::dangling_link, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(file_kind_name(c.kind));
    TempFolder folder;
    const fs::path file = folder.path() / "cookies.txt";
    ASSERT_TRUE(plant_file_kind(file, c.kind));
    for (int flags : {O_RDONLY, O_RDWR}) {
      errno = 0;
      EXPECT_FALSE(platform::files::open_regular(file, flags));
      EXPECT_EQ(errno, c.error);
      EXPECT_TRUE(platform::files::not_regular_error(errno) == (c.error != ENOENT));
    }
    errno = 0;
    EXPECT_FALSE(platform::files::read_regular_file(file));
    EXPECT_EQ(errno, c.error);
    errno = 0;
    EXPECT_FALSE(platform::files::open_locked(file));
    EXPECT_EQ(errno, c.kind == FileKind::dangling_link ? ELOOP : c.error);
    EXPECT_FALSE(fs::exists(folder.path() / "cookies.txt.nowhere"));
  }
}

TEST(OpenRegular, RefusesASocket) {
  TempFolder folder;
  const fs::path file = folder.path() / "config.ini";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(file.native().size(), sizeof address.sun_path);
  file.native().copy(address.sun_path, file.native().size());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  errno = 0;
  EXPECT_FALSE(platform::files::open_regular(file));
  EXPECT_EQ(errno, ENXIO);
  ::close(s);
}

TEST(OpenLocked, CreatesTheFileAndHoldsAnExclusiveLock) {
  TempFolder folder;
  const fs::path file = folder.path() / "userdata.lock";
  Fd held = platform::files::open_locked(file);
  ASSERT_TRUE(held);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // flock belongs to the open file, so a second open in this process meets the lock too.
  errno = 0;
  EXPECT_FALSE(platform::files::open_locked(file, LockWait::try_once));
  EXPECT_EQ(errno, EWOULDBLOCK);
  held.reset();
  EXPECT_TRUE(platform::files::open_locked(file, LockWait::try_once));
}

TEST(OpenLocked, ALinkInTheLockFilesPlaceIsRefused) {
  TempFolder folder;
  write_bytes(folder.path() / "target", "");
  fs::create_symlink("target", folder.path() / "cookies.txt");
  errno = 0;
  EXPECT_FALSE(platform::files::open_locked(folder.path() / "cookies.txt"));
  EXPECT_EQ(errno, ELOOP);
}

// A waiter whose file is renamed over while it waits ends up holding the new file's lock,
// so that two writers that replace the file by renames still take turns.
TEST(OpenLocked, TheLockIsOnTheFileTheNameLeadsToOnceItIsHeld) {
  TempFolder folder;
  const fs::path file = folder.path() / "cookies.txt";
  Fd first = platform::files::open_locked(file);
  ASSERT_TRUE(first);
  struct stat got {};
  std::thread waiter([&] {
    const Fd second = platform::files::open_locked(file);
    if (second) ::fstat(second.get(), &got);
  });
  // Give the waiter time to open the old file and block on its lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  write_bytes(folder.path() / "new", "new");
  fs::rename(folder.path() / "new", file);
  first.reset();
  waiter.join();
  struct stat named {};
  ASSERT_EQ(::stat(file.c_str(), &named), 0);
  EXPECT_EQ(got.st_ino, named.st_ino);
}

// Another process holding the folder's lock refuses a second holder that will not wait and
// holds back one that waits, until it lets go.
TEST(OpenLockedFolder, ALockHeldInAnotherProcessKeepsASecondHolderOut) {
  TempFolder folder;
  const fs::path locked = folder.path() / "userdata";
  fs::create_directory(locked);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Fd held = platform::files::open_locked_folder(locked);
    const char mark = held ? 'y' : 'n';
    char byte;
    if (::write(ready[1], &mark, 1) != 1 || ::read(release[0], &byte, 1) < 0) ::_exit(2);
    ::_exit(0);
  }
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  ASSERT_EQ(mark, 'y');

  errno = 0;
  EXPECT_FALSE(platform::files::open_locked_folder(locked, LockWait::try_once));
  EXPECT_EQ(errno, EWOULDBLOCK);
  std::atomic<bool> got{false};
  std::thread waiter([&] { got = static_cast<bool>(platform::files::open_locked_folder(locked)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got);

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  waiter.join();
  EXPECT_TRUE(got);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A folder kept open between operations is locked and let go without closing it.
TEST(OpenLockedFolder, AFolderKeptOpenIsLockedAndLetGo) {
  TempFolder folder;
  const Fd open = platform::files::open_folder(folder.path());
  ASSERT_TRUE(open);
  ASSERT_TRUE(platform::files::lock(open));
  errno = 0;
  EXPECT_FALSE(platform::files::open_locked_folder(folder.path(), LockWait::try_once));
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_FALSE(
      platform::files::lock(platform::files::open_folder(folder.path()), LockWait::try_once));
  platform::files::unlock(open);
  EXPECT_TRUE(platform::files::open_locked_folder(folder.path(), LockWait::try_once));
}

TEST(OpenLockedFolder, RefusesWhatIsNotAFolder) {
  TempFolder folder;
  const fs::path place = folder.path() / "userdata";
  struct Case {
    const char* name;
    std::function<bool()> plant;
    int error;
  };
  const Case cases[] = {
      {"regular file",
       [&] {
         write_bytes(place, "x");
         return true;
       },
       ENOTDIR},
      {"named pipe", [&] { return plant_file_kind(place, FileKind::named_pipe); }, ENOTDIR},
      {"dangling link", [&] { return plant_file_kind(place, FileKind::dangling_link); }, ENOENT},
      {"nothing", [&] { return true; }, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(place);
    ASSERT_TRUE(c.plant());
    errno = 0;
    bool refused = false;
    EXPECT_TRUE(finishes_within(std::chrono::seconds(5), {place}, [&] {
      refused = !platform::files::open_locked_folder(place, LockWait::try_once);
    }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(errno, c.error);
  }
  // A link to a folder is followed, as the folders the program locks may be links.
  fs::remove_all(place);
  fs::create_directory(folder.path() / "elsewhere");
  fs::create_directory_symlink("elsewhere", place);
  EXPECT_TRUE(platform::files::open_locked_folder(place, LockWait::try_once));
}

// A lock kept by a process that never lets go (a stopped one) is waited for a bounded
// time, then refused as a lock held elsewhere is; the try-once form refuses it at once.
TEST(OpenLocked, ALockAStoppedProcessKeepsIsRefusedAfterABoundedWait) {
  TempFolder folder;
  const fs::path file = folder.path() / "cookies.txt";
  const fs::path userdata = folder.path() / "userdata";
  fs::create_directory(userdata);
  const struct {
    const char* name;
    fs::path place;
    std::function<Fd(LockWait)> take;
    bool own_descriptor;  // opened for the lock, which then waits in turn
  } cases[] = {
      {"file", file, [&](LockWait w) { return platform::files::open_locked(file, w); }, true},
      {"folder", userdata,
       [&](LockWait w) { return platform::files::open_locked_folder(userdata, w); }, true},
      {"folder kept open", userdata,
       [&](LockWait w) {
         Fd open = platform::files::open_folder(userdata);
         return platform::files::lock(open, w) ? std::move(open) : Fd();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedLockHolder holder(c.place);
    ASSERT_TRUE(holder.held());
    for (const LockWait wait : {LockWait::try_once, LockWait::wait}) {
      errno = 0;
      EXPECT_FALSE(c.take(wait));
      EXPECT_EQ(errno, EWOULDBLOCK);
    }
    // Once a wait has run out, the next ones on that lock are short: a run of writes does
    // not wait the bound out once each.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.take(LockWait::wait));
    if (c.own_descriptor) {
      EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(2));
    }
    holder.end();
    EXPECT_TRUE(c.take(LockWait::wait));
  }
}

TEST(Fd, MovesOwnershipAndClosesOnce) {
  TempFolder folder;
  const fs::path file = folder.path() / "a";
  write_bytes(file, "x");
  Fd a = platform::files::open_regular(file);
  ASSERT_TRUE(a);
  const int raw = a.get();
  Fd b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  b = Fd();
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}

}  // namespace
