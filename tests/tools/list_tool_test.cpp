// tessarin-list: what the steps of a run hand on (the reader, speech, the players, the
// browser, the save and download queues, the clipboard), all in UTF-8, the usage on
// request, and the favourites and recent views over a folder of saved lists.
#include "tools/list/list_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "channels/music/music_item_action.h"
#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "output/play_controls.h"
#include "platform/codepage/codepage.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "userlists/saved_list_file.h"

namespace {

namespace fs = std::filesystem;
using tessarin::test::FixtureAnswer;

// The tool writes UTF-8; the literals here are GBK.
std::string utf8(std::string_view gbk) {
  return platform::gbk_to_utf8(gbk);
}

std::string fixture(std::string_view path) {
  std::ifstream in(fs::path(TESSARIN_FIXTURES_DIR) / path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of a text that start with a prefix.
std::vector<std::string> lines_with(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

class ListToolHandOvers : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    std::ofstream(config) << "[hosts]\r\ndictionary=http://dict.example.test\r\n"
                          << "netdisksearch=http://search.example.test\r\n";
    server.route("/zi/", FixtureAnswer::ok(fixture("reference/dictionary/two_articles.html")));
  }
  void TearDown() override {
    // Newest first: a category replaced twice gets its own routine back, not the test's
    // first one, which would run in the tests after this.
    for (auto it = previous.rbegin(); it != previous.rend(); ++it)
      register_channel(it->first, it->second);
  }

  // Runs the tool in this process; stdout and stderr as UTF-8 text.
  int run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    return run_list_tool(args, out, err);
  }
  int run_entry(int category, int mode, std::string_view entry, std::string_view name = {}) {
    std::vector<std::string> args = {
        "--config", config.string(), "--connect-to",           connect_to("dict.example.test"),
        "--name",   utf8(name),      std::to_string(category), std::to_string(mode),
        utf8(entry)};
    return run(args);
  }
  std::string connect_to(std::string_view host) const {
    return std::string(host) + ":80:127.0.0.1:" + std::to_string(server.port());
  }
  // A routine of the test's own in a category's place.
  void use_routine(int category, ChannelRoutine routine) {
    previous.emplace_back(category, register_channel(category, std::move(routine)));
  }

  TempFolder folder;
  fs::path config = folder.path() / "fixture.ini";
  tessarin::test::FixtureServer server;
  std::vector<std::pair<int, ChannelRoutine>> previous;
  std::ostringstream out, err;
};

TEST_F(ListToolHandOvers, TheHelpIsTheUsageOnStandardOutput) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_TRUE(out.str().starts_with("usage: tessarin-list --config FILE")) << out.str();
  EXPECT_NE(out.str().find("--userdata DIR"), std::string::npos);
  EXPECT_EQ(err.str(), "");
  // Among other arguments as well, and from the built program.
  EXPECT_EQ(run({"--config", config.string(), "--help"}), 0);
  EXPECT_TRUE(out.str().starts_with("usage: tessarin-list")) << out.str();
  FILE* help = ::popen((std::string(TESSARIN_LIST_TOOL) + " --help 2>&1").c_str(), "r");
  ASSERT_NE(help, nullptr);
  std::string printed;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, help)) printed.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(help)), 0);
  EXPECT_TRUE(printed.starts_with("usage: tessarin-list")) << printed;
}

TEST_F(ListToolHandOvers, AnAnswerPrintsTheReaderOrTheSpokenOrTheSavedTextInUtf8) {
  ASSERT_EQ(run_entry(category::query, 1, "{15}[step8]()q=%E5%92%8C&status=1", "和"), 0)
      << err.str();
  // The title names the word of the search box, which is empty in a headless run.
  EXPECT_EQ(lines_with(out.str(), "reader title: "),
            std::vector<std::string>{utf8("reader title: 词典查询_")});
  const std::vector<std::string> text = lines_with(out.str(), "reader text: ");
  ASSERT_EQ(text.size(), 1u) << out.str();
  // One line: the text's line breaks written out.
  EXPECT_NE(text[0].find(utf8("和睦，相安\\r\\n和平\\r\\n共处\\r\\n第三段")), std::string::npos)
      << text[0];
  // The feedback event is told in UTF-8 like everything else.
  EXPECT_NE(err.str().find(utf8("feedback: 标签1 0\n")), std::string::npos) << err.str();

  ASSERT_EQ(run_entry(category::query, 2, "{15}[step8]()q=%E5%92%8C&status=1", "和"), 0);
  const std::vector<std::string> spoken = lines_with(out.str(), "spoken: ");
  ASSERT_EQ(spoken.size(), 1u) << out.str();
  EXPECT_EQ(spoken[0].substr(8), text[0].substr(13));
  EXPECT_TRUE(lines_with(out.str(), "reader text: ").empty());

  // Mode 7: the text goes to the save queue as its own file.
  ASSERT_EQ(run_entry(category::query, 7, "{15}[step8]()q=%E5%92%8C&status=1", "和"), 0);
  const std::vector<std::string> saved = lines_with(out.str(), "save 1: ");
  ASSERT_EQ(saved.size(), 1u) << out.str();
  EXPECT_EQ(saved[0].substr(8), text[0].substr(13));
}

TEST_F(ListToolHandOvers, TheBrowserTheClipboardAndTheSaveAndDownloadQueuesAreNamed) {
  // A net-disk hit opens in the browser.
  ASSERT_EQ(run_entry(category::query, 1, "‘9’{21}[step3]()http://pan.example.com/s/1abc"), 0);
  EXPECT_EQ(lines_with(out.str(), "browser: "),
            std::vector<std::string>{"browser: http://pan.example.com/s/1abc"});

  // The quality list's file commands: the save-or-download queue with the current item,
  // the download queue, the clipboard.
  const std::string file = "{4}[xiazaiwenjian]()http://files.example.test/歌.mp3";
  ASSERT_EQ(run_entry(category::music, 1, file, "歌"), 0);
  EXPECT_EQ(lines_with(out.str(), "save or download "),
            std::vector<std::string>{utf8("save or download 2: 歌，" + file)});
  ASSERT_EQ(run_entry(category::music, 5, file, "歌"), 0);
  EXPECT_EQ(lines_with(out.str(), "download: "),
            std::vector<std::string>{utf8("download: http://files.example.test/歌.mp3")});
  ASSERT_EQ(run_entry(category::music, 1, "{4}[fuzhiwenjian]()http://files.example.test/1.mp3"), 0);
  EXPECT_EQ(lines_with(out.str(), "clipboard: "),
            std::vector<std::string>{"clipboard: http://files.example.test/1.mp3"});
}

TEST_F(ListToolHandOvers, ThePlayersAndThePlayQueueAreNamed) {
  // The music item action as a song leaf calls it, with the step's mode.
  use_routine(category::music, [](ChannelStep& step) {
    music_item_action(step, step.mode(), "http://files.example.test/song.mp3", SongSource::network);
  });
  ASSERT_EQ(run_entry(category::music, 1, "{1}[x]()"), 0);
  EXPECT_EQ(lines_with(out.str(), "player: "),
            std::vector<std::string>{"player: http://files.example.test/song.mp3"});
  ASSERT_EQ(run_entry(category::music, 2, "{1}[x]()"), 0);
  EXPECT_EQ(lines_with(out.str(), "external player: "),
            std::vector<std::string>{"external player: http://files.example.test/song.mp3"});
  ASSERT_EQ(run_entry(category::music, 4, "{1}[x]()"), 0);
  EXPECT_EQ(lines_with(out.str(), "browser: "),
            std::vector<std::string>{"browser: http://files.example.test/song.mp3"});
  // A file the local music channel hands over goes to the external player as well.
  use_routine(category::music, [](ChannelStep& step) {
    music_item_action(step, step.mode(), "/music/a.mp3", SongSource::chosen_file);
  });
  ASSERT_EQ(run_entry(category::music, 2, "{0}[x]()"), 0);
  EXPECT_EQ(lines_with(out.str(), "external player: "),
            std::vector<std::string>{"external player: /music/a.mp3"});

  // A list that fills the play queue: its lines come last, in order.
  use_routine(category::music, [](ChannelStep& step) {
    step.change_list([&](ListModel&) {
      PlayQueue* queue = step.host()->play_queue();
      ASSERT_NE(queue, nullptr);
      queue->lines = {"甲，{0}[step4]()/music/a.mp3", "乙，{0}[step4]()/music/b.mp3"};
    });
  });
  ASSERT_EQ(run_entry(category::music, 1, "{0}[step2]()"), 0);
  EXPECT_EQ(lines_with(out.str(), "play queue: "),
            (std::vector<std::string>{utf8("play queue: 甲，{0}[step4]()/music/a.mp3"),
                                      utf8("play queue: 乙，{0}[step4]()/music/b.mp3")}));
}

TEST_F(ListToolHandOvers, TheViewsRunOverACopyOfAFolderOfSavedLists) {
  // The saved lists of a program folder of the test's own.
  const std::optional<ListFile> favourites = favourites_file(category::shopping);
  ASSERT_TRUE(favourites);
  const std::string line = "商品，‘10’【淘宝】!@@!{1}[step5]()http://item.example.cn/1";
  ASSERT_TRUE(change_list_lines(*favourites, [&](std::vector<std::string>& lines) {
    lines = {line};
    return true;
  }));
  const fs::path userdata = folder.path() / "userdata";
  ASSERT_TRUE(fs::is_directory(userdata));
  std::vector<std::pair<fs::path, fs::file_time_type>> before;
  for (const auto& entry : fs::recursive_directory_iterator(userdata))
    before.emplace_back(entry.path(), entry.last_write_time());

  ASSERT_EQ(run({"--config", config.string(), "--userdata", userdata.string(), "10", "1",
                 "{100}[step1]()"}),
            0)
      << err.str();
  EXPECT_TRUE(
      out.str().starts_with(utf8("商品\t‘10’【淘宝】!@@!{1}[step5]()http://item.example.cn/1\n")))
      << out.str();
  // Without the folder the view is empty.
  ASSERT_EQ(run({"--config", config.string(), "10", "1", "{100}[step1]()"}), 0);
  EXPECT_TRUE(out.str().starts_with("\n")) << out.str();
  // The run left the folder as it was, and a missing folder is told.
  std::vector<std::pair<fs::path, fs::file_time_type>> after;
  for (const auto& entry : fs::recursive_directory_iterator(userdata))
    after.emplace_back(entry.path(), entry.last_write_time());
  EXPECT_EQ(after, before);
  EXPECT_EQ(run({"--config", config.string(), "--userdata", (folder.path() / "none").string(), "10",
                 "1", "{100}[step1]()"}),
            1);
  EXPECT_NE(err.str().find("no folder of saved lists"), std::string::npos) << err.str();
}

}  // namespace
