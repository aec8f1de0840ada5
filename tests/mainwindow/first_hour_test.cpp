// The first hour of a new user: the program itself started from a program folder of its
// own on an X server and a session bus of the test's own, driven only by key presses and
// followed as a screen reader follows it, its speech going to a WAV file. A news site and a
// novel site are set in [hosts] to the fixture server, under names of the loopback domain
// (libcurl resolves "*.localhost" to the loopback address); the other sites stay unset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"
#include "speech/presence.h"
#include "tests/core/temp_folder.h"
#include "tests/support/desktop_session.h"
#include "tests/support/fixture_server.h"
#include "tests/support/reader_lines.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;
using Lines = std::vector<std::vector<std::string>>;

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string fixture(const char* folder, const char* site, const char* file) {
  return file_text(fs::path(TESSARIN_FIXTURES_DIR) / folder / site / file);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Whether a WAV file holds a sample that is not silence.
bool has_sound(const fs::path& wav) {
  const std::string bytes = file_text(wav);
  if (bytes.size() <= 44) return false;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                  static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    if (sample > 64 || sample < -64) return true;
  }
  return false;
}

// The syllables of espeak-ng's phoneme trace that end in a Mandarin tone contour.
int mandarin_syllables(const std::string& trace) {
  static const std::regex syllable(R"([a-zA-Z@'](55|35|214|51|21)[a-zA-Z]*_)");
  return static_cast<int>(std::distance(std::sregex_iterator(trace.begin(), trace.end(), syllable),
                                        std::sregex_iterator()));
}

bool wait_until(const std::function<bool()>& done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The program folder's files besides its data folders, as the README lists them.
constexpr const char* program_files[] = {"tessarin",      "update",
                                         "libquenvox.so", "libtessarin_platform_audio.so",
                                         "libibmeci.so",  "libtessarin_web.so"};

// The libraries of the program folder find each other beside themselves only: a folder
// moved or copied elsewhere must not reach back into the build folder for them.
TEST(ProgramFolderTest, ItsLibrariesAreLookedForBesideThemselvesOnly) {
  for (const char* file : program_files) {
    SCOPED_TRACE(file);
    const fs::path path = fs::path(TESSARIN_PROGRAM_DIR) / file;
    ASSERT_TRUE(fs::exists(path));
    test_x::DesktopSession session;
    std::string dynamic;
    ASSERT_EQ(session.run({"readelf", "-d", path.string()}, {}, &dynamic), 0);
    std::stringstream lines(dynamic);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos)
        continue;
      const size_t open = line.find('['), close = line.rfind(']');
      ASSERT_NE(open, std::string::npos);
      std::stringstream entries(line.substr(open + 1, close - open - 1));
      for (std::string entry; std::getline(entries, entry, ':');) EXPECT_EQ(entry, "$ORIGIN");
    }
  }
}

class FirstHourTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program :
         {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/bin/dbus-send",
          "/usr/libexec/at-spi-bus-launcher", "/usr/bin/python3", "/usr/bin/xdotool"})
      if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    for (const char* file : program_files) {
      std::error_code ec;
      fs::create_hard_link(fs::path(TESSARIN_PROGRAM_DIR) / file, folder_.path() / file, ec);
      if (ec)
        fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / file, folder_.path() / file,
                      fs::copy_options::overwrite_existing);
    }
    if (!speech_runtime_present(folder_.path())) GTEST_SKIP() << "no espeak-ng data";
    display_ = session_.start_x({"-screen", "0", "1024x768x24"}, environment());
    ASSERT_FALSE(display_.empty()) << session_.failure();
    bus_ = session_.start_session_bus(environment());
    ASSERT_FALSE(bus_.empty()) << session_.failure();
    ASSERT_TRUE(session_.start_accessibility_bus(environment())) << "no accessibility bus";
    for (const char* data : {"sound", "appdata"})
      fs::copy(fs::path(TESSARIN_PROGRAM_DIR) / data, folder_.path() / data,
               fs::copy_options::recursive);
  }

  void TearDown() override {
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    session_.stop();
  }

  // The environment of the processes the test starts: its own display and buses.
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced_here = false;
      for (const char* name :
           {"DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "AT_SPI_BUS_ADDRESS=", "QT_QPA_PLATFORM=",
            "TMPDIR=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "http_proxy=", "HTTP_PROXY="})
        replaced_here = replaced_here || entry.rfind(name, 0) == 0;
      if (!replaced_here) env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display_);
    if (!bus_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
    for (const std::string& e : extra) env.push_back(e);
    return env;
  }

  // Runs a helper to its end: its exit status, and its standard output into out.
  int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    return session_.run(args, environment(), out);
  }

  // The program from its folder, as the desktop starts it.
  void start_program() {
    program_ = session_.spawn(
        {(folder_.path() / "tessarin").string()},
        environment(
            {"QT_QPA_PLATFORM=xcb", "QT_ACCESSIBILITY=1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
             "TMPDIR=" + folder_.path().string(), "XDG_RUNTIME_DIR=" + runtime_folder().string(),
             "XDG_CONFIG_HOME=" + (folder_.path() / "config").string(),
             "TESSARIN_AUDIO_WAV=" + wav().string(), "TESSARIN_PHONEME_TRACE=" + trace().string()}),
        -1, false);
    ASSERT_GT(program_, 0);
  }

  // Waits for the program's end: its exit status, or -1.
  int program_exit(int ms = 60000) {
    int status = 0;
    const bool done =
        wait_until([&] { return ::waitpid(program_, &status, WNOHANG) == program_; }, ms);
    if (!done) return -1;
    program_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path runtime_folder() const {
    const fs::path runtime = folder_.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    return runtime;
  }
  fs::path wav() const { return folder_.path() / "speech.wav"; }
  fs::path trace() const { return folder_.path() / "phonemes.txt"; }

  // What the screen reader finds, its texts in GBK: the top-level windows ("windows") or
  // the focused object ("focus").
  Lines screen(const char* what) {
    std::string out;
    run({"/usr/bin/python3", TESSARIN_SOURCE_DIR "/tests/mainwindow/read_screen.py",
         std::to_string(program_), what},
        &out);
    std::stringstream in(out);
    return reader_lines(in, 4);
  }

  // The active window's role, name and text, once it is not the main window.
  std::vector<std::string> active_box() {
    for (const auto& w : screen("windows"))
      if (w[3] == "active" && w[0] != "frame") return w;
    return {};
  }

  std::vector<std::string> active_window() {
    for (const auto& w : screen("windows"))
      if (w[3] == "active") return w;
    return std::vector<std::string>(4);
  }

  // Waits until the active window is a box of that title; its text.
  std::string box_of(const std::string& title, int ms = 30000) {
    std::string text, seen;
    const bool shown = wait_until(
        [&] {
          seen.clear();
          for (const auto& w : screen("windows")) {
            seen += "[" + w[0] + " " + w[1] + (w[3].empty() ? "" : " " + w[3]) + "]";
            if (w[3] == "active" && w[0] != "frame" && w[1] == title) {
              text = w[2];
              return true;
            }
          }
          return false;
        },
        ms);
    EXPECT_TRUE(shown) << "no box " << platform::gbk_to_utf8(title) << " among the windows "
                       << platform::gbk_to_utf8(seen);
    return text;
  }

  // A box of that title that closes by itself, which bring_up opens: a reader that listens
  // from before bring_up takes it as it comes, where looking again and again could miss it; its
  // text.
  std::string passing_box_of(const std::string& title, const std::function<void()>& bring_up) {
    const fs::path out = folder_.path() / "watch.txt", ready = folder_.path() / "watch-ready";
    fs::remove(ready);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << out;
    const pid_t watcher = session_.spawn(
        {"/usr/bin/python3", TESSARIN_SOURCE_DIR "/tests/mainwindow/read_screen.py",
         std::to_string(program_), "watch", platform::gbk_to_utf8(title), ready.string()},
        environment(), fd, false);
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(wait_until([&] { return fs::exists(ready); }, 60000))
        << "the reader never listened";
    bring_up();
    int status = 0;
    EXPECT_TRUE(wait_until([&] { return ::waitpid(watcher, &status, WNOHANG) == watcher; }, 90000));
    std::ifstream in(out);
    Lines lines = reader_lines(in, 4);
    std::vector<std::string> fields = lines.empty() ? std::vector<std::string>(4) : lines[0];
    EXPECT_EQ(fields[1], title) << "no box " << platform::gbk_to_utf8(title);
    return fields[2];
  }

  // Waits until the focus is on an object of that role whose name (or, for a table, whose
  // selected row's first cell) is the text.
  bool focus_on(const std::string& role, const std::string& text, int ms = 30000) {
    std::vector<std::string> last;
    const bool found = wait_until(
        [&] {
          const Lines focus = screen("focus");
          if (focus.empty()) {
            if (active_window()[0].empty()) focus_main_window();
            return false;
          }
          last = focus[0];
          const std::string seen = role == "table" ? last[2].substr(0, last[2].find('|')) : last[1];
          return last[0] == role && seen == text;
        },
        ms);
    if (!found)
      ADD_FAILURE() << "the focus is not on " << role << " " << platform::gbk_to_utf8(text)
                    << " but on " << (last.empty() ? "" : last[0]) << " "
                    << platform::gbk_to_utf8(last.empty() ? "" : last[1] + " " + last[2]);
    return found;
  }

  void press(const std::string& keys) {
    EXPECT_EQ(run({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}), 0) << keys;
  }

  // Answers the one-time questions of a first start as a user does: not on that line, and
  // no weather for now.
  void answer_first_start() {
    EXPECT_EQ(box_of("接入点设置："),
              "亲爱的用户，为了给您更好的使用体验，请告诉我您是否为电信用户？");
    press("alt+n");
    EXPECT_NE(box_of("Tessarin提醒您：").find("您还未设置需要查看天气的地区"), std::string::npos);
    press("Escape");
  }

  // What a window manager does when a box closes: the main window gets the focus back. The
  // test's X server has none.
  void focus_main_window() {
    run({"/usr/bin/xdotool", "search", "--name", "^Tessarin 2\\.244$", "windowfocus", "--sync"});
  }

  // Waits until start-up has ended with the focus on the category combo. A hot key that
  // another program of the desktop holds is reported in a box, which is closed.
  void wait_for_main_window(const std::string& category) {
    std::string other;
    const bool ready = wait_until([&] {
      const std::vector<std::string> box = active_box();
      if (!box.empty()) {
        if (box[2].rfind("热键冲突：", 0) == 0)
          press("Return");
        else
          other = box[1] + " " + box[2];
        return false;
      }
      focus_main_window();
      const Lines focus = screen("focus");
      return !focus.empty() && focus[0][0] == "combo box" && focus[0][1] == category;
    });
    ASSERT_TRUE(ready) << "start-up did not end on the category combo; a box: "
                       << platform::gbk_to_utf8(other);
  }

  TempFolder folder_;
  FixtureServer server_;
  test_x::DesktopSession session_;
  std::string display_, bus_;
  pid_t program_ = -1;
};

TEST_F(FirstHourTest, ANewUserReadsTheNewsKeepsABookAndFindsItAfterARestart) {
  // The sites the user sets up, as the README tells: scheme and host, no trailing "/".
  const std::string port = std::to_string(server_.port());
  const std::string news = "http://news.eastday.localhost:" + port;
  const std::string world = "http://world.eastday.localhost:" + port;
  const std::string novel = "http://www.dajiadu.localhost:" + port;
  {
    std::ofstream ini(folder_.path() / "config.ini", std::ios::binary);
    ini << "[hosts]\r\nnews_eastday=" << news
        << "\r\nnews_eastday_domain=eastday.localhost\r\nnovel_dajia=" << novel << "\r\n";
  }
  const auto page = [&](const char* file) {
    const std::string text = fixture("news", "eastday", file);
    return replaced(replaced(text, "http://news.eastday.com", news), "http://world.eastday.com",
                    world);
  };
  for (const char* file : {"index", "index1", "index2"})
    server_.route(std::string("/gd2008/news/") + file + ".html",
                  FixtureAnswer::ok(page((std::string(file) + ".html").c_str())));
  server_.route("/c/20261218/u1a3.html",
                FixtureAnswer::ok(fixture("news", "eastday", "article.html")));
  server_.route("/class/1/1.htm", FixtureAnswer::ok(fixture("novel", "dajia", "list.htm")));

  // First start: the questions of a first start, then the window on the first category.
  start_program();
  answer_first_start();
  wait_for_main_window("语聊登陆舱");

  // The news: its category, its rolling news, 东方网's list.
  for (int i = 0; i < 3; ++i) press("Down");
  ASSERT_TRUE(focus_on("combo box", "新闻资讯舱"));
  press("Tab");
  ASSERT_TRUE(focus_on("combo box", "实时滚动"));
  press("Tab");
  ASSERT_TRUE(focus_on("table", "新浪网"));
  press("End");
  ASSERT_TRUE(focus_on("table", "东方网"));
  press("Return");
  ASSERT_TRUE(focus_on("table", "上海新闻一"));
  EXPECT_EQ(server_.last_request().header("Host"), "news.eastday.localhost:" + port);

  // The next page.
  press("Down");
  press("Down");
  ASSERT_TRUE(focus_on("table", "下一页"));
  press("Return");
  ASSERT_TRUE(focus_on("table", "昨日新闻"));

  // An article in the reader; back in the list, the same article read aloud.
  press("Return");
  ASSERT_TRUE(focus_on("text", "正文"));
  EXPECT_EQ(server_.last_request().path, "/c/20261218/u1a3.html");
  EXPECT_EQ(active_window()[1], "上海：新闻一 - Tessarin");
  press("BackSpace");
  ASSERT_TRUE(focus_on("table", "昨日新闻"));
  press("ctrl+2");
  EXPECT_TRUE(wait_until([&] { return has_sound(wav()); }));
  // The article's "第一段。第二段。" in Mandarin: syllables with their tone contours
  // ("t'i51_| j'i55_|"), and no switch to another language.
  std::string phonemes;
  EXPECT_TRUE(wait_until([&] { return mandarin_syllables(phonemes = file_text(trace())) >= 6; }))
      << phonemes;
  EXPECT_EQ(phonemes.find("(en)"), std::string::npos) << phonemes;

  // The novels: 大家读书's first category, whose first book goes on the shelf.
  press("alt+x");
  ASSERT_TRUE(focus_on("combo box", "新闻资讯舱"));
  press("alt+Down");
  for (int i = 0; i < 4; ++i) press("Down");
  press("Return");
  ASSERT_TRUE(focus_on("combo box", "小说阅读舱"));
  press("Tab");
  ASSERT_TRUE(focus_on("combo box", "16K小说网"));
  press("alt+Down");
  for (int i = 0; i < 8; ++i) press("Down");
  press("Return");
  ASSERT_TRUE(focus_on("combo box", "大家读书"));
  press("Tab");
  ASSERT_TRUE(focus_on("table", "玄幻魔法"));
  press("Return");
  ASSERT_TRUE(focus_on("table", "星辰之主"));
  press("ctrl+s");
  ASSERT_TRUE(focus_on("text", "插入位置："));
  // The success box closes by itself.
  EXPECT_EQ(passing_box_of("恭喜您：", [&] { press("Return"); }), "添加成功！");
  ASSERT_TRUE(focus_on("table", "星辰之主"));
  // The exit hot key.
  press("ctrl+grave");
  ASSERT_EQ(program_exit(), 0);

  // A second start asks nothing and comes back where the user left; the book is on the shelf.
  start_program();
  wait_for_main_window("小说阅读舱");
  press("Tab");
  ASSERT_TRUE(focus_on("combo box", "大家读书"));
  press("alt+Down");
  press("Down");
  press("Return");
  ASSERT_TRUE(focus_on("combo box", "我的书架"));
  press("Tab");
  ASSERT_TRUE(focus_on("table", "星辰之主"));

  // A portal the user has not set up says which setting it needs, and the menu stays.
  press("alt+x");
  ASSERT_TRUE(focus_on("combo box", "小说阅读舱"));
  press("alt+Down");
  for (int i = 0; i < 4; ++i) press("Up");
  press("Return");
  ASSERT_TRUE(focus_on("combo box", "新闻资讯舱"));
  press("Tab");
  ASSERT_TRUE(focus_on("combo box", "实时滚动"));
  press("Tab");
  ASSERT_TRUE(focus_on("table", "新浪网"));
  for (int i = 0; i < 3; ++i) press("Down");
  ASSERT_TRUE(focus_on("table", "网易网"));
  const size_t requests = server_.request_count();
  press("Return");
  EXPECT_EQ(box_of("Tessarin提醒您："),
            "“网易网”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 news_163。");
  press("Return");
  ASSERT_TRUE(focus_on("table", "网易网"));
  EXPECT_EQ(server_.request_count(), requests);

  press("ctrl+grave");
  ASSERT_EQ(program_exit(), 0);
  // The setting to fill in is in config.ini, empty, beside the ones the user wrote.
  std::vector<std::string> lines;
  std::stringstream ini(file_text(folder_.path() / "config.ini"));
  for (std::string line; std::getline(ini, line);)
    lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
  for (const std::string& line :
       {std::string("news_163="), "news_eastday=" + news, "novel_dajia=" + novel})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

}  // namespace
