/*
 * Exercises the shell layer by really starting programs and looking at what they leave behind. The
 * fixture puts a fake xdg-open first in PATH; opening an address, chat link, file or folder runs
 * it, and the tests compare the arguments it recorded. Since the programs run detached, results
 * are awaited by polling for files, and the record is removed before the next opening so that an
 * old one is not taken for new. Failures of the desktop come back through a handler called from
 * another thread. Autostart entries are checked as files below a configuration folder set through
 * the environment.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::shell;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits up to about five seconds for a file with content; an empty one does not count, since a
// program may have created it without having written to it yet.
bool wait_for_file(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    std::error_code error;
    if (fs::exists(path, error) && fs::file_size(path, error) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A temporary folder with a stand-in for xdg-open first in PATH, which writes the
// arguments it was given, one a line, to a file.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tessarin-shell-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    record = dir / "record.txt";
    const fs::path opener = dir / "bin" / "xdg-open";
    // The script writes to a .part file and renames it, so record.txt appears only once it is
    // complete and a waiting test never reads half of it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record.string()
                          << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string()
                          << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The rest of PATH is kept because the script needs mv and the tests start touch and cp by
    // name.
    setenv("PATH", ((dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    // Keeps the autostart entries the tests write out of the user's real configuration.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, record;
};

TEST_F(Shell, StartsProgramsWithAnArgumentVectorNeverAShell) {
  // A shell would split this name at the semicolon and create pwned; passed as one argument it is
  // simply an odd file name.
  const std::string odd = "a b; touch pwned $(id) `id` \"q\"";
  ASSERT_TRUE(start_detached({"touch", (dir / odd).string()}));
  // touch makes an empty file, which wait_for_file does not accept, so the plain existence check
  // decides.
  EXPECT_TRUE(wait_for_file(dir / odd) || fs::exists(dir / odd));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // GBK arguments arrive as UTF-8 file names.
  ASSERT_TRUE(start_detached({"touch", "歌曲.txt"}, dir.string()));
  for (int i = 0; i < 500 && !fs::exists(dir / platform::gbk_to_utf8("歌曲.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(dir / platform::gbk_to_utf8("歌曲.txt")));
  EXPECT_FALSE(start_detached({"no-such-program-tessarin"}));
  EXPECT_FALSE(start_detached({"touch", "x"}, (dir / "no-such-folder").string()));
  EXPECT_FALSE(start_detached({}));
}

TEST_F(Shell, StartedProgramsInheritNoBlockedOrIgnoredSignals) {
  // As the program runs: the session-ending signals blocked for its watcher, SIGPIPE
  // ignored.
  sigset_t blocked, old_mask;
  // A blocked mask and ignored signals both survive fork and exec, so without a reset in
  // start_detached the new program would begin with them.
  sigemptyset(&blocked);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&blocked, s);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old_mask), 0);
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  // cp reads its own status: what the started program itself was given.
  const fs::path out = dir / "status.txt";
  // The result is only asserted after the signal state is put back: a failed ASSERT returns from
  // the test at once and would leave this process with its signals blocked.
  const bool started = start_detached({"cp", "/proc/self/status", out.string()});
  sigaction(SIGPIPE, &old_pipe, nullptr);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(wait_for_file(out));
  std::ifstream status(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) lines.push_back(line);
  // The kernel lists SigBlk before SigIgn, and a mask of all zeros means no signal is in the set.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000"}));
}

TEST_F(Shell, BrowserTakesOnlyWebAddresses) {
  // The scheme is matched without regard to case. A text starting with dashes would reach the
  // opener as an option, and a line break is refused even after a valid scheme.
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://example.org/a?b=1&c=2", true},
      {"HTTPS://example.org/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"http://x/\nrm", false},
      {"", false},
      {"ftp://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_web_address(c.url), c.ok) << c.url;
  EXPECT_FALSE(open_in_browser("file:///etc/passwd"));
  // The address reaches the opener as UTF-8, with $(id) still as plain text.
  ASSERT_TRUE(open_in_browser("https://example.org/search?q=下一页&x=$(id)"));
  ASSERT_TRUE(wait_for_file(record));
  EXPECT_EQ(read_file(record),
            platform::gbk_to_utf8("https://example.org/search?q=下一页&x=$(id)\n"));
}

TEST_F(Shell, ChatLinksNeedTheirSchemeAndDigits) {
  EXPECT_FALSE(open_chat_link("tencent://message/?uin=123;rm"));
  EXPECT_FALSE(open_chat_link("tencent://message/?uin="));
  EXPECT_FALSE(open_chat_link("http://example.org"));
  EXPECT_FALSE(open_chat_link("yy://join:room_id="));
  EXPECT_FALSE(open_chat_link("yy://join:room_id=12 --x"));
  EXPECT_FALSE(open_chat_link("yy://pay:room_id=12"));
  ASSERT_TRUE(open_chat_link("tencent://message/?uin=12345"));
  ASSERT_TRUE(wait_for_file(record));
  EXPECT_EQ(read_file(record), "tencent://message/?uin=12345\n");
  fs::remove(record);
  ASSERT_TRUE(open_chat_link("yy://join:room_id=52013"));
  ASSERT_TRUE(wait_for_file(record));
  EXPECT_EQ(read_file(record), "yy://join:room_id=52013\n");
}

TEST_F(Shell, TextFilesAndFolders) {
  const fs::path file = dir / "readme.txt";
  std::ofstream(file) << "x";
  EXPECT_FALSE(open_text_file((dir / "missing.txt").string()));
  ASSERT_TRUE(open_text_file(file.string()));
  ASSERT_TRUE(wait_for_file(record));
  EXPECT_EQ(read_file(record), file.string() + "\n");
  fs::remove(record);
  // A file is shown by opening the folder that holds it, so the record names dir and not the file.
  ASSERT_TRUE(show_in_folder(file.string()));
  ASSERT_TRUE(wait_for_file(record));
  EXPECT_EQ(read_file(record), dir.string() + "\n");
  EXPECT_FALSE(show_in_folder((dir / "missing.mp3").string()));
}

// The desktop's verdict comes later, from the shell layer's thread: a helper that fails or
// cannot start is reported with what was to be opened, one that succeeds is not.
TEST_F(Shell, WhatTheDesktopFailsToOpenIsReported) {
  // The handler runs on the shell layer's thread while the test reads the list, so both sides take
  // this lock, and reports() returns a copy.
  std::mutex lock;
  std::vector<std::string> failed;
  set_open_failed_handler([&](const std::string& target) {
    const std::lock_guard hold(lock);
    failed.push_back(target);
  });
  const auto reports = [&] {
    const std::lock_guard hold(lock);
    return failed;
  };
  // After about five seconds this returns whatever has come in, so a missing report shows as a
  // failed comparison and not as a hang.
  const auto wait_for_reports = [&](size_t count) {
    for (int i = 0; i < 500 && reports().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return reports();
  };
  const fs::path opener = dir / "bin" / "xdg-open";
  // Replaces the opener with one that still records its arguments but ends with the given status.
  const auto fake = [&](int status) {
    std::ofstream(opener, std::ios::trunc) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \""
                                           << record.string() << "\"\nexit " << status << "\n";
    fs::permissions(opener, fs::perms::owner_all);
  };
  const fs::path file = dir / platform::gbk_to_utf8("说明.txt");
  std::ofstream(file) << "x";
  const std::string file_gbk = platform::utf8_to_gbk(file.string());

  fake(0);
  ASSERT_TRUE(open_in_browser("http://example.org/ok"));
  ASSERT_TRUE(wait_for_file(record));
  fs::remove(record);
  ASSERT_TRUE(open_text_file(file_gbk));
  ASSERT_TRUE(wait_for_file(record));
  // That no report comes cannot be waited for, so a wrong one gets a moment to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(reports().empty());

  fake(1);
  ASSERT_TRUE(open_in_browser("http://example.org/下一页"));
  // The handler is given the address as the caller passed it, in GBK, not the UTF-8 form the
  // opener received.
  EXPECT_EQ(wait_for_reports(1), (std::vector<std::string>{"http://example.org/下一页"}));
  ASSERT_TRUE(open_chat_link("tencent://message/?uin=12345"));
  ASSERT_TRUE(open_text_file(file_gbk));
  ASSERT_TRUE(show_in_folder(file_gbk));
  const std::vector<std::string> later = wait_for_reports(4);
  // The three openers run side by side and may fail in any order, hence the set. The first report
  // is skipped, as it is the browser's from above.
  EXPECT_EQ(std::set<std::string>(later.begin() + 1, later.end()),
            (std::set<std::string>{"tencent://message/?uin=12345", file_gbk,
                                   platform::utf8_to_gbk(dir.string())}));

  // Without any xdg-open nothing starts, and that is reported at once.
  fs::remove(opener);
  // Copied into a string because the pointer getenv returns need not survive the setenv that
  // follows.
  const std::string path = std::getenv("PATH");
  setenv("PATH", (dir / "bin").c_str(), 1);
  EXPECT_FALSE(open_in_browser("http://example.org/none"));
  setenv("PATH", path.c_str(), 1);
  // No waiting here: a program that cannot be started is reported before open_in_browser returns.
  EXPECT_EQ(reports().back(), "http://example.org/none");
  // Refused addresses are not the desktop's failures.
  const size_t count = reports().size();
  EXPECT_FALSE(open_in_browser("file:///etc/passwd"));
  EXPECT_EQ(reports().size(), count);
  // The handler refers to this test's local lock and list, so it has to be taken out before they
  // go.
  set_open_failed_handler({});
}

TEST_F(Shell, AutorunIsAnAutostartEntry) {
  // The folder name holds a space, a dollar and a percent sign, each of which needs care in an
  // Exec line.
  const fs::path program = dir / "my $prog 100%" / "tessarin";
  fs::create_directories(program.parent_path());
  std::ofstream(program) << "x";
  const fs::path entry = dir / "config" / "autostart" / "Tessarin.desktop";
  EXPECT_FALSE(autorun_enabled("Tessarin"));
  EXPECT_FALSE(set_autorun("Tessarin", (dir / "missing").string(), true));
  EXPECT_FALSE(fs::exists(entry));
  ASSERT_TRUE(set_autorun("Tessarin", program.string(), true));
  EXPECT_TRUE(autorun_enabled("Tessarin"));
  const std::string text = read_file(entry);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Tessarin\n"), std::string::npos);
  // In the file the dollar carries two backslashes, one for the quoted argument and one for the
  // desktop entry's own string escaping. The percent sign is doubled because a single one starts a
  // field code, and the quotes keep the space inside one argument.
  EXPECT_NE(text.find("Exec=\"" + dir.string() + "/my \\\\$prog 100%%/tessarin\"\n"),
            std::string::npos)
      << text;
  ASSERT_TRUE(set_autorun("Tessarin", "", false));
  EXPECT_FALSE(autorun_enabled("Tessarin"));
  EXPECT_TRUE(set_autorun("Tessarin", "", false)) << "removing what is not there succeeds";
}

}  // namespace

namespace {

// The environment variable as it was, put back when the scope ends.
class SavedEnv {
 public:
  // The value is copied, as later changes to the environment may overwrite what getenv points to.
  // An unset variable leaves value_ empty, which the destructor tells apart from one set to an
  // empty string. Only the pointer to the name is kept, so the name must outlive this object.
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedEnv() {
    if (value_)
      setenv(name_, value_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(Autostart, WithoutHomeTheFolderComesFromThePasswordDatabase) {
  SavedEnv home("HOME"), config("XDG_CONFIG_HOME");
  // The lookup goes by user id, so it gives the home folder without HOME.
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(autostart_folder(), fs::path(entry->pw_dir) / ".config" / "autostart");
  // A relative folder is no folder: it would follow the working directory.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(autostart_folder(), fs::path(entry->pw_dir) / ".config" / "autostart");
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(autostart_folder(), fs::path("/x/config/autostart"));
}

}  // namespace
