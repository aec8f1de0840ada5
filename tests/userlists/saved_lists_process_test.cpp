// Two processes adding to one list side by side: each change reads, changes and writes the
// list under a lock of every process, so neither loses the other's lines.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "tests/core/temp_folder.h"
#include "userlists/saved_list_file.h"

extern char** environ;

namespace {

TEST(SavedListProcesses, TwoWritersOfOneListLoseNothing) {
  TempFolder folder;
  set_program_folder(folder.path());
  constexpr int writers = 2, per_writer = 300;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
    posix_spawn_file_actions_addclose(&actions, gate[1]);
    std::string id = "w", count = std::to_string(per_writer);
    id += std::to_string(w);
    std::string program = LIST_WRITER_HELPER, dir = folder.path().string();
    std::vector<char*> argv = {program.data(), dir.data(), id.data(), count.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    children.push_back(pid);
  }
  // Both start together, once the gate closes.
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::vector<std::string> lines = read_list_lines(*favourites_file(5));
  EXPECT_EQ(lines.size(), static_cast<size_t>(writers * per_writer));
  std::set<std::string> expected;
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < per_writer; ++i) {
      std::string n = "w";
      n += std::to_string(w) + "-" + std::to_string(i);
      expected.insert("歌" + n + "，‘5’!@@!{1}[step7]()http://m/" + n);
    }
  const std::set<std::string> found(lines.begin(), lines.end());
  size_t missing = 0;
  for (const std::string& line : expected) missing += found.count(line) == 0 ? 1 : 0;
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(found.size(), lines.size()) << "a line stands twice";
}

}  // namespace
