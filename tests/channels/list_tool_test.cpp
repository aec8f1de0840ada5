#include "tools/list/list_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "channels/frame/cut.h"
#include "channels/table/channel_table.h"
#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"

namespace {

using tessarin::test::FixtureAnswer;

// The tool writes UTF-8; the literals here are GBK.
std::string utf8(std::string_view gbk) {
  return platform::gbk_to_utf8(gbk);
}

// A news site on the frame, as the channels state theirs: a realistic host name that the
// test maps to the fixture server.
Rows items(std::string_view page, const StepInput& in) {
  Rows rows;
  for (const std::string& item : cuts_between(page, "<li>", "</li>"))
    rows.push_back({item, "‘4’{2}[step8]()" + in.host + "/" + item, {}, {}});
  return rows;
}
Fetch list_address(const StepInput& in) {
  Fetch f;
  f.url = in.host + "/roll?page=" + entry_url(in.entry);
  return f;
}
constexpr SiteSetting test_site{"hosts", "news", "测试新闻", "the test list"};
constexpr Column one_column[] = {{"", 160}};
constexpr MenuCaption copy_caption[] = {{ListMenuItem::copy_title, "复制新闻标题"}};
constexpr ListStep roll{.columns = one_column,
                        .verb = "阅读",
                        .captions = copy_caption,
                        .address = list_address,
                        .parse = items,
                        .marker = "<ul>",
                        .message = "获取“滚动新闻”数据失败。"};
constexpr StepDef steps[] = {{.label = "[step2](", .list = &roll}};
constexpr SiteDef sites[] = {{"实时滚动", 2, "{2}", &test_site, steps}};
constexpr ChannelDef channel{category::news, sites, {}};

class ListToolTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    previous =
        register_channel(category::news, [](ChannelStep& step) { run_channel(channel, step); });
    std::ofstream(config) << "[hosts]\r\nnews=http://news.example.test\r\n";
  }
  void TearDown() override { register_channel(category::news, previous); }

  // Runs the tool in this process; stdout and stderr as UTF-8 text.
  int run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    return run_list_tool(args, out, err);
  }
  std::string connect_to() {
    return "news.example.test:80:127.0.0.1:" + std::to_string(server.port());
  }

  TempFolder folder;
  std::filesystem::path config = folder.path() / "fixture.ini";
  tessarin::test::FixtureServer server;
  ChannelRoutine previous;
  std::ostringstream out, err;
};

TEST_F(ListToolTest, AStepRunsThroughTheFixtureServerAndPrintsItsRows) {
  server.route("/roll?page=1", FixtureAnswer::ok("<ul><li>甲</li><li>乙</li></ul>"));
  ASSERT_EQ(
      run({"--config", config.string(), "--connect-to", connect_to(), "4", "1", "{2}[step2]()1"}),
      0)
      << err.str();
  // UTF-8 lines of name and entry, an empty line, the captions and the cue.
  EXPECT_EQ(out.str(), utf8("甲\t‘4’{2}[step8]()http://news.example.test/甲\n"
                            "乙\t‘4’{2}[step8]()http://news.example.test/乙\n"
                            "\n"
                            "caption: 阅读\\tEnter\n"
                            "caption copy_title: 复制新闻标题\n"
                            "cue: \\sound\\finish.wav\n"));
  // The request went to the real host name.
  EXPECT_EQ(server.last_request().header("Host"), "news.example.test");
  // The tool's own program folder is gone, the caller's is back.
  EXPECT_EQ(program_folder(), folder.path());
}

TEST_F(ListToolTest, BoxesAreAnsweredAndToldAndOtherModesCutTheGivenPage) {
  server.route("/roll?page=1", FixtureAnswer::ok("维护中"));
  ASSERT_EQ(
      run({"--config", config.string(), "--connect-to", connect_to(), "4", "1", "{2}[step2]()1"}),
      0);
  EXPECT_EQ(out.str(), utf8("\ncaption: 阅读\\tEnter\ncaption copy_title: 复制新闻标题\n"));
  EXPECT_NE(err.str().find(utf8("box: Tessarin提醒您： 获取“滚动新闻”数据失败。 -> OK")),
            std::string::npos)
      << err.str();

  // Back (mode 2) cuts a saved fixture page without any request.
  const std::filesystem::path page = folder.path() / "page.html";
  std::ofstream(page, std::ios::binary) << "<ul><li>\xB1\xFB</li></ul>";  // "丙" in GBK
  const size_t requests = server.request_count();
  ASSERT_EQ(run({"--config", config.string(), "--page", page.string(), "4", "2", "{2}[step2]()1"}),
            0);
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            utf8("丙\t‘4’{2}[step8]()http://news.example.test/丙"));
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(ListToolTest, WrongArgumentsGiveTheUsage) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"4", "1", "{2}[step2]()1"},                    // no settings
      {"--config", config.string(), "12", "1", "x"},  // no such category
      {"--config", config.string(), "4", "9", "x"},   // no such mode
      {"--config", config.string(), "--connect-to", "a:1:b", "4", "1", "x"},
      {"--config", config.string(), "--bogus", "4", "1", "x"},
  };
  for (const auto& args : wrong) {
    EXPECT_EQ(run(args), 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(err.str().find("usage: tessarin-list"), std::string::npos);
  }
  EXPECT_EQ(run({"--config", (folder.path() / "none.ini").string(), "4", "1", "x"}), 1);
}

// Runs a shell command; its exit status, and what it wrote into output.
int run_command(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return ::pclose(pipe);
}

TEST(ListToolProgram, TheBuiltToolRunsAChannelOfTheTable) {
  TempFolder folder;
  const std::filesystem::path config = folder.path() / "config.ini";
  std::ofstream(config) << "[hosts]\r\n";
  // An entry of no section of the channel runs nothing and prints an empty list.
  const std::string command =
      std::string(TESSARIN_LIST_TOOL) + " --config " + config.string() + " 5 1 '{9}[step1]()' 2>&1";
  std::string output;
  EXPECT_EQ(run_command(command, output), 0);
  EXPECT_EQ(output, "\n");
  FILE* usage = ::popen((std::string(TESSARIN_LIST_TOOL) + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(usage, nullptr);
  EXPECT_EQ(WEXITSTATUS(::pclose(usage)), 2);
}

// A damaged saved list is reported through the tool's own boxes, as every box of a step is,
// and the lines that read whole are listed.
TEST(ListToolProgram, ADamagedSavedListIsToldAndListed) {
  TempFolder folder;
  const std::filesystem::path config = folder.path() / "config.ini";
  std::ofstream(config) << "[hosts]\r\n";
  const std::filesystem::path userdata = folder.path() / "lists";
  std::filesystem::create_directories(userdata);
  const std::string line = "商品，‘10’【淘宝】!@@!{1}[step5]()http://item.example.cn/1";
  ASSERT_TRUE(rewrite_encrypted_text(userdata / "Shopping.dat", data_password("Shopping"),
                                     line + "\r\n半行"));
  const std::string command = std::string(TESSARIN_LIST_TOOL) + " --config " + config.string() +
                              " --userdata " + userdata.string() + " 10 1 '{100}[step1]()' 2>&1";
  std::string output;
  EXPECT_EQ(run_command(command, output), 0) << output;
  EXPECT_NE(output.find(utf8("列表文件“Shopping.dat”已损坏")), std::string::npos) << output;
  EXPECT_NE(output.find(utf8(text_replace(line, "，", "\t"))), std::string::npos) << output;
}

// The news channel of the table, its 腾讯网 rolling list fetched from the fixture server
// under the portal's real host name.
TEST(ListToolProgram, TheNewsChannelCutsARollingListFromTheFixtureServer) {
  TempFolder folder;
  tessarin::test::FixtureServer server;
  std::ifstream page(std::filesystem::path(TESSARIN_FIXTURES_DIR) / "news/tengxun/roll.json",
                     std::ios::binary);
  std::stringstream bytes;
  bytes << page.rdbuf();
  const std::string path = "/interface/roll.php?site=news&mode=1&of=json&page=1";
  server.route(path, FixtureAnswer::ok(bytes.str()));
  const std::filesystem::path config = folder.path() / "config.ini";
  std::ofstream(config) << "[hosts]\r\nnews_qq=http://roll.news.qq.com\r\n";
  const std::string command =
      std::string(TESSARIN_LIST_TOOL) + " --config " + config.string() +
      " --connect-to roll.news.qq.com:80:127.0.0.1:" + std::to_string(server.port()) + " 4 1 '" +
      utf8("‘4’{2}[tengxunxiangmu]()") + path + "' 2>&1";
  std::string output;
  EXPECT_EQ(run_command(command, output), 0);
  EXPECT_EQ(output.substr(0, output.find('\n')),
            utf8("主队“逆转”取胜\t‘4’!@@!【腾讯网】<12-19 10:05>{2}[step8]()"
                 "http://sports.qq.com/a/20261219/000101.htm"));
  EXPECT_NE(output.find(utf8("#翻页专用#\t‘4’{2}[tengxunxiangmu]()") +
                        "/interface/roll.php?site=news&mode=1&of=json&page=2\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(server.last_request().header("Host"), "roll.news.qq.com");
}

}  // namespace
