#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/lunar.h"
#include "platform/system/processes.h"
#include "platform/system/sound.h"
#include "platform/vlc/vlc.h"
#include "tests/support/file_kinds.h"
#include "tests/support/wav_file.h"

extern char** environ;

namespace {

using namespace platform::system;

// A started helper with its standard output on a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;

  // With env as the child's whole environment, or this process's when it is null.
  static Child start(const std::vector<std::string>& args, char** env = nullptr) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), env ? env : environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
  }
  std::string line() const {
    std::string text;
    char ch;
    while (read(out, &ch, 1) == 1 && ch != '\n') text += ch;
    return text;
  }
  int wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

std::string unique_name() {
  static int n = 0;
  return "TessarinTest-" + std::to_string(getpid()) + "-" + std::to_string(++n) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A program folder of a test's own.
struct InstanceFolder {
  InstanceFolder() {
    path = std::filesystem::temp_directory_path() / unique_name();
    std::filesystem::create_directories(path);
  }
  ~InstanceFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

TEST(SingleInstance, SecondStartRaisesTheFirstAndEndsWithZero) {
  const std::string name = unique_name();
  InstanceFolder folder;
  Child first = Child::start({INSTANCE_HELPER, name, folder.path});
  ASSERT_GT(first.pid, 0);
  ASSERT_EQ(first.line(), "first");
  Child second = Child::start({INSTANCE_HELPER, name, folder.path});
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.line(), "activated");
  EXPECT_EQ(first.wait(), 7);
  // Once the first has ended the name is free again.
  Child third = Child::start({INSTANCE_HELPER, name, folder.path});
  EXPECT_EQ(third.line(), "first");
  Child fourth = Child::start({INSTANCE_HELPER, name, folder.path});
  EXPECT_EQ(fourth.wait(), 0);
  EXPECT_EQ(third.wait(), 7);
}

// The lock is the program folder's, whatever the environment of each start: one from the
// desktop session and one from a shell without its runtime folder meet, and the later one
// raises the first.
TEST(SingleInstance, StartsFromAnyEnvironmentOnOneFolderMeet) {
  const std::string name = unique_name();
  InstanceFolder folder, session_runtime, session_temp, shell_temp;
  const auto environment = [](std::vector<std::string> entries) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("TMPDIR="))
        entries.push_back(entry);
    }
    return entries;
  };
  std::vector<std::string> session = environment(
      {"XDG_RUNTIME_DIR=" + session_runtime.path.string(), "TMPDIR=" + session_temp.path.string()});
  std::vector<std::string> shell = environment({"TMPDIR=" + shell_temp.path.string()});
  const auto pointers = [](std::vector<std::string>& entries) {
    std::vector<char*> p;
    for (std::string& e : entries) p.push_back(e.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> session_env = pointers(session), shell_env = pointers(shell);

  Child first = Child::start({INSTANCE_HELPER, name, folder.path}, session_env.data());
  ASSERT_EQ(first.line(), "first");
  Child second = Child::start({INSTANCE_HELPER, name, folder.path}, shell_env.data());
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.line(), "activated");
  EXPECT_EQ(first.wait(), 7);
  // The same name on another folder is another program.
  InstanceFolder other;
  Child a = Child::start({INSTANCE_HELPER, name, folder.path}, shell_env.data());
  Child b = Child::start({INSTANCE_HELPER, name, other.path}, session_env.data());
  EXPECT_EQ(a.line(), "first");
  EXPECT_EQ(b.line(), "first");
  kill(a.pid, SIGTERM);
  kill(b.pid, SIGTERM);
  a.wait();
  b.wait();
}

// Where the lock file cannot be made (something else in its place), the socket still tells
// a later start that an instance runs: it raises the first and ends, leaving the first's
// socket alone. One that ended without removing its socket leaves none that answers, and
// the next start runs alone.
TEST(SingleInstance, WithoutItsLockFileTheSocketKeepsOneInstance) {
  for (const FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(std::string(file_kind_name(kind)));
    const std::string name = unique_name();
    InstanceFolder folder;
    ASSERT_TRUE(plant_file_kind(folder.path / ("." + name + ".lock"), kind));
    Child first = Child::start({INSTANCE_HELPER, name, folder.path});
    ASSERT_EQ(first.line(), "first");
    Child second = Child::start({INSTANCE_HELPER, name, folder.path});
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(first.line(), "activated");
    EXPECT_EQ(first.wait(), 7);

    Child killed = Child::start({INSTANCE_HELPER, name, folder.path});
    ASSERT_EQ(killed.line(), "first");
    kill(killed.pid, SIGKILL);
    killed.wait();
    Child after = Child::start({INSTANCE_HELPER, name, folder.path});
    EXPECT_EQ(after.line(), "first");
    Child raising = Child::start({INSTANCE_HELPER, name, folder.path});
    EXPECT_EQ(raising.wait(), 0);
    EXPECT_EQ(after.line(), "activated");
    EXPECT_EQ(after.wait(), 7);
  }
}

TEST(SingleInstance, OtherNamesDoNotMeet) {
  InstanceFolder folder;
  Child a = Child::start({INSTANCE_HELPER, unique_name(), folder.path});
  Child b = Child::start({INSTANCE_HELPER, unique_name(), folder.path});
  EXPECT_EQ(a.line(), "first");
  EXPECT_EQ(b.line(), "first");
  kill(a.pid, SIGTERM);
  kill(b.pid, SIGTERM);
  a.wait();
  b.wait();
}

TEST(Processes, ListHoldsThisProgram) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  const std::vector<ProcessInfo> all = list_processes();
  bool found = false;
  for (const ProcessInfo& p : all) found = found || (p.pid == getpid() && p.name == self);
  EXPECT_TRUE(found);
  const int pid = process_id_by_name(self);
  ASSERT_GT(pid, 0);
  // The one found may be another copy of this test, which may have ended since.
  std::error_code gone;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone);
  if (!gone) {
    EXPECT_EQ(exe.filename(), self);
  }
  EXPECT_EQ(process_id_by_name("no-such-program.exe"), -1);
  EXPECT_FALSE(end_process(0));
}

TEST(Clock, InvalidDatesAreRefusedWithoutTouchingTheClock) {
  struct Case {
    int y, mo, d, h, mi, s;
  };
  const Case bad[] = {{2023, 2, 29, 12, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
                      {2024, 1, 1, 24, 0, 0},  {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
                      {2024, 0, 1, 0, 0, 0},   {1969, 12, 31, 0, 0, 0}};
  for (const Case& c : bad) {
    std::string error;
    EXPECT_FALSE(set_local_time(c.y, c.mo, c.d, c.h, c.mi, c.s, &error))
        << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(error, "not a valid date and time");
  }
}

TEST(Clock, FailureToSetIsReportedNotFaked) {
  // Setting the clock to the present changes nothing that matters; without the right to
  // set it the call must fail and say why.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string error;
  const bool ok = set_local_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec, &error);
  timespec probe{};
  clock_gettime(CLOCK_REALTIME, &probe);
  const bool allowed = clock_settime(CLOCK_REALTIME, &probe) == 0;
  EXPECT_EQ(ok, allowed);
  if (!ok) {
    EXPECT_FALSE(error.empty());
  }
}

TEST(Lunar, GregorianDatesToLunarDates) {
  struct Case {
    int y, m, d;
    LunarDate lunar;
  };
  const Case cases[] = {
      {2023, 1, 22, {2023, 1, 1, false, 29}},   // spring festival 2023
      {2023, 3, 22, {2023, 2, 1, true, 29}},    // the leap second month of 2023
      {2023, 6, 22, {2023, 5, 5, false, 30}},   // dragon-boat festival
      {2024, 2, 9, {2023, 12, 30, false, 30}},  // new year's eve, a 30-day month
      {2024, 2, 10, {2024, 1, 1, false, 29}},
      {2025, 1, 28, {2024, 12, 29, false, 29}},  // new year's eve, a 29-day month
      {2024, 9, 17, {2024, 8, 15, false, 30}},   // mid-autumn
  };
  for (const Case& c : cases) {
    const std::optional<LunarDate> got = lunar_date(c.y, c.m, c.d);
    ASSERT_TRUE(got) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->year, c.lunar.year) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->month, c.lunar.month) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->day, c.lunar.day) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->leap_month, c.lunar.leap_month) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->month_days, c.lunar.month_days) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_FALSE(lunar_date(2023, 2, 30));
}

using tessarin::test::write_wav;

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::vlc::set_instance_options({"--aout=dummy"});
    dir = std::filesystem::temp_directory_path() / unique_name();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static bool wait_for(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  std::filesystem::path dir;
};

// The instance is one per process and any other test may have made it already, so this is
// checked in a fresh run of the binary that runs nothing else.
TEST_F(Sound, LibVlcIsMadeOnlyWhenASoundIsPreparedOrPlayed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write_wav(dir / "click.wav", 300);
  const auto check = [this]() -> std::string {
    if (platform::vlc::instance_made()) return "made before any sound";
    {
      SoundPlayer idle;
      if (idle.playing()) return "an idle player plays";
      idle.stop();
    }
    if (platform::vlc::instance_made()) return "made by a player that never sounded";
    SoundPlayer player;
    player.prepare();
    if (!wait_for([] { return platform::vlc::instance_made(); }, 5000))
      return "not made by prepare";
    // Playing waits for the player being made.
    if (!player.play((dir / "click.wav").string())) return "the prepared player did not play";
    return "";
  };
  EXPECT_EXIT(
      {
        const std::string fault = check();
        std::filesystem::remove_all(dir);
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::exit(fault.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A short sound with the dummy output begins and ends between two looks at playing(), so
// the tests count the ends instead.
TEST_F(Sound, PlaysAsynchronouslyOneAtATime) {
  ASSERT_NE(platform::vlc::shared_instance(), nullptr);
  write_wav(dir / "click.wav", 300);
  write_wav(dir / "long.wav", 5000);
  SoundPlayer player;
  EXPECT_TRUE(player.play((dir / "long.wav").string()));
  EXPECT_TRUE(wait_for([&] { return player.playing(); }, 5000));
  // A new cue replaces the one that sounds: the long one never reaches its end.
  EXPECT_TRUE(player.play((dir / "click.wav").string()));
  ASSERT_TRUE(wait_for([&] { return player.sounds_ended() >= 1; }, 10000));
  EXPECT_TRUE(wait_for([&] { return !player.playing(); }, 10000));

  // A sequence plays its files one after the other and leaves out the missing one.
  EXPECT_TRUE(player.play_sequence({(dir / "click.wav").string(), (dir / "missing.mp3").string(),
                                    (dir / "click.wav").string()}));
  EXPECT_TRUE(wait_for([&] { return player.sounds_ended() >= 3; }, 10000));
  EXPECT_TRUE(wait_for([&] { return !player.playing(); }, 10000));

  // Stopping cuts the sound off.
  EXPECT_TRUE(player.play((dir / "long.wav").string()));
  EXPECT_TRUE(wait_for([&] { return player.playing(); }, 5000));
  player.stop();
  EXPECT_TRUE(wait_for([&] { return !player.playing(); }, 10000));
  EXPECT_EQ(player.sounds_ended(), 3) << "the long sound went on";
  EXPECT_FALSE(player.play((dir / "missing.wav").string()));
}

// The chime's hour and minute follow a cue that has just ended: the end of the sound
// before must not make the next sequence skip its first file.
TEST_F(Sound, ASequenceStartedAsTheSoundBeforeEndsPlaysWhole) {
  ASSERT_NE(platform::vlc::shared_instance(), nullptr);
  write_wav(dir / "click.wav", 100);
  const std::string click = (dir / "click.wav").string();
  SoundPlayer player;
  for (int round = 1; round <= 20; ++round) {
    ASSERT_TRUE(player.play_sequence({click, click}));
    // Looked at often, so that the next sequence starts close to this one's end.
    for (int waited = 0; player.sounds_ended() < 2 * round && waited < 10000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(player.sounds_ended(), 2 * round) << "round " << round;
  }
}

TEST_F(Sound, PlaysASoundHeldInMemory) {
  ASSERT_NE(platform::vlc::shared_instance(), nullptr);
  write_wav(dir / "built_in.wav", 600);
  std::ifstream in(dir / "built_in.wav", std::ios::binary);
  // Built-in sounds live as long as the process.
  static const std::string bytes((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  SoundPlayer player;
  EXPECT_TRUE(player.play_bytes(bytes));
  EXPECT_TRUE(wait_for([&] { return player.sounds_ended() >= 1; }, 10000)) << "it never ended";
  // Played again from its start.
  EXPECT_TRUE(player.play_bytes(bytes));
  EXPECT_TRUE(wait_for([&] { return player.sounds_ended() >= 2; }, 10000));
  EXPECT_TRUE(wait_for([&] { return !player.playing(); }, 10000));
  EXPECT_EQ(player.sounds_ended(), 2);
  static const std::string empty;
  EXPECT_FALSE(player.play_bytes(empty));
}

}  // namespace
