// The software downloads of the reference channel end to end: the set-up row, the latest
// updates and the search results with their paging and page jumps, the download links and
// a program's introduction.
#include "channels/reference/software.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "software", name);
}

class SoftwareTest : public ChannelRunTest {
 protected:
  SoftwareTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The software host is the fixture server itself, so paging addresses built on this setting
    // can be opened by the tests.
    write_config_value("hosts", "software", server.url(""));
    start_speech(host);
    choose_site("软件搜索", 17);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "软件搜索") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }

  ReaderHost host{reader};
};

TEST_F(SoftwareTest, TheLatestUpdatesArePagedByTheirAddressAndJumpToATypedPage) {
  // One page answers three addresses, so differing paging rows must come from the number in the
  // address and not from the page.
  server.route("/new/0_1.html", FixtureAnswer::ok(fixture("latest.html")));
  server.route("/new/0_2.html", FixtureAnswer::ok(fixture("latest.html")));
  server.route("/new/0_5.html", FixtureAnswer::ok(fixture("latest.html")));
  run(1, "{17}[step1]()");
  EXPECT_EQ(names(), (std::vector<std::string>{"最近更新"}));
  EXPECT_EQ(entries()[0], "{17}[step4]()" + server.url("/new/0_1.html"));
  EXPECT_EQ(host.text(HostControl::标签2), "输入搜索内容");
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "软件简介\tShift+Enter");
  EXPECT_EQ(host.search_kind, "software");
  EXPECT_FALSE(shown(ListMenuItem::details));
  // The set-up row is neither selected nor fetched; the first request waits until it is opened.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(server.request_count(), 0u);

  open_row(0);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"看图工具 3.0", "压缩软件", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"看图工具 3.0", "2023-01-05", "12.5 MB", "图形图像"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"压缩软件", "2023-01-06", "3 MB", "系统工具"}));
  EXPECT_EQ(entries()[0], "‘9’{17}[step6]()http://soft.example/soft/1.html");
  EXPECT_EQ(entries()[2], "{17}[step4]()" + server.url("/new/0_2.html"));
  EXPECT_EQ(entries()[3], "{17}[step11]()fanyezhuanyong");
  EXPECT_EQ(view.columns.size(), 4u);
  EXPECT_TRUE(shown(ListMenuItem::details));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));

  // Row 2 is "下一页". From 0_2.html the next address is 0_3.html and the previous 0_1.html; the
  // added "上一页" row moves the page jump from row 3 to row 4.
  open_row(2);
  EXPECT_EQ(entries()[2], "{17}[step4]()" + server.url("/new/0_3.html"));
  EXPECT_EQ(entries()[3], "{17}[step4]()" + server.url("/new/0_1.html"));
  page_number = "5";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/new/0_5.html");

  // ".htm" in capitals still marks the page number.
  server.route("/new/0_3.HTM", FixtureAnswer::ok(fixture("latest.html")));
  run(1, "{17}[step4]()" + server.url("/new/0_3.HTM"), "#翻页专用#");
  // The number 3 gives 4 and 2, and the new addresses end in ".html" although the opened one ended
  // in ".HTM".
  EXPECT_EQ(entries()[2], "{17}[step4]()" + server.url("/new/0_4.html"));
  EXPECT_EQ(entries()[3], "{17}[step4]()" + server.url("/new/0_2.html"));

  // Replaces the route used at the start, so the same address now gives a page without data.
  server.route("/new/0_1.html", FixtureAnswer::ok(fixture("latest_failed.html")));
  HeadlessStep& failed = run(1, "{17}[step4]()" + server.url("/new/0_1.html"), "最近更新");
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取软件数据失败。");
  // A failed update page sends no focus event, while a search without results sends -1.
  EXPECT_TRUE(failed.events.empty());
}

TEST_F(SoftwareTest, TheSearchResultsArePagedAfterTheirLastEquals) {
  server.route("/search.asp", FixtureAnswer::ok(fixture("results.html")));
  const std::string search = query_search_entry(17, "看图 a&b");
  // The word is escaped in GBK: "看图" becomes %BF%B4%CD%BC. The blank and the "&" become %20 and
  // %26, so an "&" in a word cannot start a new parameter.
  EXPECT_EQ(search, "{17}[step5]()" +
                        server.url("/search.asp?action=s&sType=ResName&catalog=&keyword=%BF%B4%"
                                   "CD%BC%20a%26b&page=1"));
  HeadlessStep& s = run(1, search);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"看图工具 3.0", "压缩软件", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"看图工具 3.0", "2023-01-05", "12.5 MB", "图形图像"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"压缩软件", "2023-01-06", "3 MB", "系统工具"}));
  EXPECT_EQ(entries()[1], "‘9’{17}[step6]()http://soft.example/soft/2.html");
  // The page number has to stay at the end of the address: paging keeps the text up to the last
  // "=" and puts the new number behind it, here 2 for 1.
  EXPECT_EQ(entries()[2], text_left(search, static_cast<int>(search.size()) - 1) + "2");
  // The search results jump through "[step12]" and the latest updates through "[step11]", as the
  // page number sits in a different place in their addresses.
  EXPECT_EQ(entries()[3], "{17}[step12]()fanyezhuanyong");
  EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // Set before the jump row is opened. Page 1 has no "上一页", so that row is row 3, behind two
  // programs and "下一页".
  page_number = "5";
  open_row(3);
  EXPECT_TRUE(server.last_request().target.ends_with("&page=5")) << server.last_request().target;

  server.route("/search.asp", FixtureAnswer::ok(fixture("results_none.html")));
  HeadlessStep& none = run(1, search);
  EXPECT_TRUE(names().empty());
  // The step still reports focus, with -1 for the empty list, and shows one box.
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  ASSERT_EQ(host.boxes.size(), 1u);
}

TEST_F(SoftwareTest, TheDownloadLinksOpenInTheBrowserAndTheIntroductionIsRead) {
  server.route("/soft/1.html", FixtureAnswer::ok(fixture("program.html")));
  server.route("/soft/2.html", FixtureAnswer::ok(fixture("program_plain.html")));
  server.route("/soft/3.html", FixtureAnswer::ok(fixture("program_none.html")));
  // Built on the server's address, unlike the soft.example entries of the lists above, because
  // this test does fetch the program pages.
  const std::string program = "‘9’{17}[step6]()" + server.url("/soft/1.html");
  run(1, program, "看图工具 3.0");
  EXPECT_EQ(names(), (std::vector<std::string>{"电信下载", "联通下载"}));
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"{17}[step7](software)http://thunder.example/1.exe",
                                      "{17}[step7](software)http://dl2.example/1.exe"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  // The menu is the reverse of the program list's: a download link can be copied but has no
  // introduction.
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_FALSE(shown(ListMenuItem::details));
  open_row(0);
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://thunder.example/1.exe"}));

  run(1, "‘9’{17}[step6]()" + server.url("/soft/2.html"), "压缩软件");
  EXPECT_EQ(names(), (std::vector<std::string>{"本地下载", "迅雷下载"}));
  EXPECT_EQ(entries()[1], "{17}[step7](software)http://thunder.example/3.exe");

  run(1, "‘9’{17}[step6]()" + server.url("/soft/3.html"), "x");
  // Looks at the newest box, the one for a program page without download links.
  EXPECT_EQ(host.boxes.back().text, "获取软件下载地址数据失败。");

  // The introduction keeps the title the details item set, and the row's entry.
  reader.reader_title = "软件简介_看图工具 3.0";
  // Sets the current entry by hand, as selecting a program's row would, before the same entry is
  // run.
  model.current_entry = "‘9’{17}[zuopinjianjie]()" + server.url("/soft/1.html");
  run(1, model.current_entry, "看图工具 3.0");
  EXPECT_EQ(reader.reader_title, "软件简介_看图工具 3.0");
  EXPECT_TRUE(text_contains(reader.reader_text, "看图工具是一款看图软件。\r\n"))
      << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "支持多种格式。")) << reader.reader_text;
  // The page's keywords must stay out of the text that is read.
  EXPECT_FALSE(text_contains(reader.reader_text, "关键字")) << reader.reader_text;
  // The introduction step also hands links to the host, apart from the text in the reader.
  EXPECT_FALSE(host.links.empty());
  // Emptied so that box 0 below belongs to the introduction and not to the missing download links
  // above.
  host.boxes.clear();
  run(1, "‘9’{17}[zuopinjianjie]()" + server.url("/soft/3.html"), "x");
  EXPECT_EQ(host.boxes.at(0).text, "获取当前软件简介内容失败。");
}

}  // namespace
