// Two processes writing one settings file side by side: each write reads, changes and
// writes the file under a lock of every process, so no key another process stored between
// a read and its write is lost.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/profile/profile.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

namespace fs = std::filesystem;

// Writer w's section of its own, and its key number i.
std::string own_section(int w) {
  std::string name = "w";
  name += std::to_string(w);
  return name;
}
std::string key_of(int w, int i) {
  std::string key = own_section(w);
  key += '-';
  key += std::to_string(i);
  return key;
}

TEST(ProfileProcesses, TwoWritersSideBySideLoseNoKey) {
  const fs::path folder =
      fs::temp_directory_path() / ("tessarin-profile-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "config.ini";
  ASSERT_TRUE(platform::profile_write(file, "settings", "start", "1"));
  constexpr int writers = 2, per_writer = 300;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  pid_t children[writers];
  for (int w = 0; w < writers; ++w) {
    children[w] = ::fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      // Both start together, once the gate opens.
      ::close(gate[1]);
      char go;
      if (::read(gate[0], &go, 1) != 0) ::_exit(3);
      int failed = 0;
      for (int i = 0; i < per_writer; ++i) {
        // Half the keys go to a section of their own, half to the one both share.
        const std::string section = i % 2 ? "shared" : own_section(w);
        // A write the other writer kept out past the bounded wait, its turn held up on a busy
        // machine, fails as a file that cannot be written does; it is made again, since what
        // this test checks is that no stored key is lost.
        int tries = 0;
        while (!platform::profile_write(file, section, key_of(w, i), std::to_string(i)))
          if (++tries == 20) break;
        if (tries == 20) ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int lost = 0;
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < per_writer; ++i) {
      const std::string section = i % 2 ? "shared" : own_section(w);
      if (platform::profile_read(file, section, key_of(w, i)) != std::to_string(i)) ++lost;
    }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(platform::profile_read(file, "settings", "start"), "1");
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A folder another process keeps locked and never lets go (a stopped process) fails a write
// after the bounded wait, as a file that cannot be written does, and changes nothing; the
// check made at the start says so too.
TEST(ProfileProcesses, AFolderAStoppedProcessKeepsLockedFailsTheWrite) {
  const fs::path folder =
      fs::temp_directory_path() / ("tessarin-profile-held-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "config.ini";
  ASSERT_TRUE(platform::profile_write(file, "settings", "a", "1"));
  const platform::ProfileKey missing[] = {{"settings", "b"}};
  {
    StoppedLockHolder holder(folder);
    ASSERT_TRUE(holder.held());
    EXPECT_FALSE(platform::profile_write(file, "settings", "a", "2"));
    EXPECT_FALSE(platform::profile_add_missing(file, missing));
    EXPECT_FALSE(platform::profile_writable(file));
    EXPECT_EQ(platform::profile_read(file, "settings", "a"), "1");
  }
  EXPECT_TRUE(platform::profile_writable(file));
  EXPECT_TRUE(platform::profile_write(file, "settings", "a", "2"));
  EXPECT_EQ(platform::profile_read(file, "settings", "a"), "2");
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
