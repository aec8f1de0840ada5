// The updater as processes: the program `update` itself at its gate, and the ending of
// the main program, matched by its executable in the program folder and never by name.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>
#include <thread>

#include "platform/system/processes.h"
#include "tests/support/wait_exit.h"
#include "tests/updater/updater_fixture.h"

namespace {

namespace fs = std::filesystem;

// Starts real child processes to check two things: what the built `update` program does with its
// command line, and how running copies of the main program are found and ended by the path of
// their executable. The children come from spawn, with an environment built for them, or from the
// fixture's start_dummy. A failed start gives -1, so the tests check for a pid above 0 before
// passing it to kill or waitpid, where 0 and -1 have special meanings. A waitpid with WNOHANG that
// returns 0 means the child is still running.
pid_t spawn(const fs::path& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
  std::vector<std::string> texts = {program.string()};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once texts is complete: a later insertion could move the strings
  // and leave argv pointing at freed memory.
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texts = env;
  std::vector<char*> envp;
  for (std::string& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  return pid;
}

// The environment without a display, plus the given entries.
std::vector<std::string> environment(std::vector<std::string> extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // rfind with position 0 matches only at the start, so "DISPLAY=:0" is dropped and
    // "MY_DISPLAY=:0" stays. TMPDIR is dropped too, so an added entry is the only one of its name.
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
      env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

TEST_F(UpdaterTest, TheProgramEndsAtOnceWithoutItsTokenAndNeedsNoDisplay) {
  fs::copy_file(UPDATER_PROGRAM, program / "update");
  const auto env = environment({"TMPDIR=" + temporary.string()});
  // No argument, the token in capitals, the token followed by a second argument, and another word:
  // each must end with exit code 0.
  const std::vector<std::vector<std::string>> refused = {
      {}, {"TSRNUPDATE"}, {"tsrnupdate", "x"}, {"other"}};
  for (const auto& args : refused) {
    const pid_t pid = spawn(program / "update", args, env);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_exit(pid, 30000), 0) << testing::PrintToString(args);
  }
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UpdaterTest, TheProgramWithItsTokenAsksForTheDescription) {
  fs::copy_file(UPDATER_PROGRAM, program / "update");
  serve_description(description());
  // No shell takes part, so the quotation marks reach the program as part of the argument, and it
  // must still accept the token.
  const pid_t pid =
      spawn(program / "update", {"\"tsrnupdate\""},
            environment({"TMPDIR=" + temporary.string(), "QT_QPA_PLATFORM=offscreen"}));
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(server.wait_for_requests(1, 30000));
  EXPECT_EQ(server.last_request().path, "/vkr/update.txt");
  // The window is up and waits for the user.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);
  ::kill(pid, SIGTERM);
  // Only the ending itself is required here, not a particular exit code.
  EXPECT_TRUE(wait_exit(pid, 30000).has_value());
}

TEST_F(UpdaterTest, OnlyTheProgramFoldersMainProgramIsEnded) {
  const pid_t ours = start_dummy();
  ASSERT_GT(ours, 0);
  // The same program under the same name in another folder.
  const fs::path other = temp.path() / "other";
  fs::create_directories(other);
  fs::copy_file(DUMMY_MAIN, other / "tessarin");
  const pid_t theirs = spawn(other / "tessarin", {}, environment({}));
  ASSERT_GT(theirs, 0);
  started.push_back(theirs);
  // The log shows that the other copy is really running before the search by executable begins.
  ASSERT_TRUE(wait([&] { return !read_bytes(other / "dummy.log").empty(); }));

  EXPECT_EQ(platform::system::process_ids_of_executable(program / "tessarin"),
            std::vector<int>{ours});
  // The result counts the ended processes: 1 here although two copies run, and 0 below for a path
  // that no process runs.
  EXPECT_EQ(platform::system::end_processes_of_executable(program / "tessarin", 5000), 1);
  EXPECT_EQ(wait_exit(ours, 5000), 0);
  EXPECT_NE(read_bytes(program / "dummy.log").find("ended " + std::to_string(ours)),
            std::string::npos);
  EXPECT_EQ(::waitpid(theirs, nullptr, WNOHANG), 0);
  EXPECT_EQ(platform::system::end_processes_of_executable(program / "missing", 100), 0);
}

TEST_F(UpdaterTest, AMainProgramThatIgnoresTheRequestIsKilled) {
  // The marker file is in place before the dummy starts, so it is there whenever the dummy looks
  // for it.
  write_bytes(program / "dummy-ignores-term", "");
  const pid_t pid = start_dummy();
  ASSERT_GT(pid, 0);
  const auto start = Clock::now();
  EXPECT_EQ(platform::system::end_processes_of_executable(program / "tessarin", 300), 1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  // wait_exit reports a death by signal as 128 plus its number, so SIGKILL (9) gives 137, not the
  // 0 of an orderly end.
  EXPECT_EQ(wait_exit(pid, 5000), 128 + SIGKILL);
}

}  // namespace
