/*
 * Drives the novel channel for site 3, 奇书网, against a local fixture server, from the category menu
 * through works lists, page jumps and search results to the ebook and its introduction. A test
 * routes a saved page to a path, runs an entry or opens a row, then checks the request sent, the
 * rows built and what the host was told. Both the site and its search service are mapped to that
 * one server. Row numbers follow from the fixtures: works come first, then the page rows, with the
 * jump row last.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "qishu", name);
}

constexpr std::string_view site = "http://www.qishu.com";
constexpr std::string_view service = "http://www.sitesearch.com";
// Stops before the page number, so a test appends "3.html" for page 3. Page 1 is the exception:
// its entry says index_1.html, but the request goes to index.html.
const std::string category_entry = "‘8’{3}[step2]()/soft/sort01/index_";
// The word 星辰 percent-encoded at two bytes a character, where UTF-8 would need three. The page
// index goes on the end and counts from 0, so result page 2 is p=1.
const std::string search_path = "/cse/search?s=2672242722776283010&q=%D0%C7%B3%BD&p=";

class QishuTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    // Maps only the site's own host; the search service is a second host and needs the mapping on
    // the next line, or searches would not reach the fixture server.
    start_site(site_setting::novel_qishu, "www.qishu.com", "奇书网", 3);
    platform::inet::map_host("www.sitesearch.com", 80, "127.0.0.1", server.port());
    // The two labels let a result link on the mirror's host be rewritten to the site's own.
    write_site_setting(site_setting::novel_qishu_label, "qishu");
    write_site_setting(site_setting::novel_qishu_mirror_label, "qisuu");
    write_site_setting(site_setting::novel_qishu_search, service);
  }
  std::string search(std::string_view index) {
    return "{3}[step4]()" + std::string(service) + search_path + std::string(index);
  }
};

TEST_F(QishuTest, TheCategoryMenuHasNoSearchKinds) {
  // Switched on first, so that finding it off after the run shows that the menu did it.
  host.set_enabled(HostControl::标签5, true);
  run(1, "{3}[step1]()", "奇书网");
  ASSERT_EQ(model.row_count(), 7);
  EXPECT_EQ(entries()[0], category_entry + "1.html");
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(QishuTest, TheFirstPageIsTheIndexThroughTheFullerRequest) {
  server.route("/soft/sort01/index.html", FixtureAnswer::ok(fixture("list.htm")));
  run(1, "{3}[step1]()", "奇书网");
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/soft/sort01/index.html");
  // The browser version in the User-Agent tells the two ways of fetching apart: 9.0 here for the
  // index, 6.0 for page 2 below.
  EXPECT_NE(server.last_request().header("User-Agent").find("MSIE 9.0"), std::string::npos);
  ASSERT_EQ(model.row_count(), 4);
  EXPECT_EQ(names()[0], "天书奇谈");
  // The work's entry carries its author between the angle brackets and a full address built on the
  // site's host, ready for step3 to fetch.
  EXPECT_EQ(entries()[0],
            "‘8’#$$#【奇书网】!@@!<王五>{3}[step3]()" + std::string(site) + "/Shtml1001.html");
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"天书奇谈", "王五", "2026-12-10", "12.3 MB"}));
  // A plain-text author.
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"山海经异", "赵六", "2026-11-11", "3.1 MB"}));
  // The fixture holds two works, so row 2 is the next page and row 3 the jump. From page 2 on, the
  // previous page takes row 3 and the jump moves to row 4.
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(entries()[2], category_entry + "2.html");
  EXPECT_EQ(entries()[3], "{3}[step5]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  for (ListMenuItem item :
       {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_TRUE(shown(item));

  // Page 2 through the everyday fetch; its previous page is the index.
  server.route("/soft/sort01/index_2.html", FixtureAnswer::ok(fixture("list.htm")));
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/soft/sort01/index_2.html");
  EXPECT_NE(server.last_request().header("User-Agent").find("MSIE 6.0"), std::string::npos);
  EXPECT_EQ(entries()[2], category_entry + "3.html");
  EXPECT_EQ(shown_texts()[3], "上一页");
  EXPECT_EQ(entries()[3], "‘8’{3}[step2]()/soft/sort01/index.html");

  // Back returns to the categories without a request: paging replaced the list in place.
  const size_t requests = server.request_count();
  // The menu is one step back although two works pages were opened since.
  back();
  EXPECT_EQ(model.row_count(), 7);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(QishuTest, PageRowsOfTheLaterPagesAndOfTheIndexReachedAsSuch) {
  // Page 3 has neighbours 4 and 2. The index entered by its own name counts as page 1: its next
  // page is 2 and it gets no previous row.
  const struct {
    std::string entry;
    const char* page;
    std::vector<std::string> rows;  // entries of the page rows
  } cases[] = {
      {category_entry + "3.html",
       "/soft/sort01/index_3.html",
       {category_entry + "4.html", category_entry + "2.html", "{3}[step5]()fanyezhuanyong"}},
      {"‘8’{3}[step2]()/soft/sort01/index.html",
       "/soft/sort01/index.html",
       {category_entry + "2.html", "{3}[step5]()fanyezhuanyong"}},
  };
  for (const auto& c : cases) {
    server.route(c.page, FixtureAnswer::ok(fixture("list.htm")));
    run(1, c.entry, "玄幻奇幻");
    EXPECT_EQ(server.last_request().target, c.page);
    const std::vector<std::string> all = entries();
    // Skips the two works of the fixture, leaving the page rows.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.end()), c.rows) << c.entry;
  }
  server.route("/soft/sort01/index_9.html", FixtureAnswer::ok(fixture("list_last.htm")));
  run(1, category_entry + "9.html", "玄幻奇幻");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"末卷", "上一页", "输入页数跳转"}));
}

TEST_F(QishuTest, TheCategoryPageJump) {
  // The link is built from the list's own link and the page typed: page 1 gives index.html, never
  // index_1.html, and a list link without a number still yields index_5.html.
  EXPECT_EQ(qishu_works_jump_link(category_entry + "3.html", "1"),
            "‘8’{3}[step2]()/soft/sort01/index.html");
  EXPECT_EQ(qishu_works_jump_link("‘8’{3}[step2]()/soft/sort01/index.html", "5"),
            category_entry + "5.html");
  server.route("/soft/sort01/index.html", FixtureAnswer::ok(fixture("list.htm")));
  server.route("/soft/sort01/index_5.html", FixtureAnswer::ok(fixture("list_last.htm")));
  run(1, category_entry + "1.html", "玄幻奇幻");
  page_number = "5";
  // Row 3 is the jump after two works and the next page. The page it leads to has one work and a
  // previous page, so the second jump below is row 2.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/soft/sort01/index_5.html");
  EXPECT_EQ(names()[0], "末卷");
  page_number = "1";
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/soft/sort01/index.html");
  // The list jumped to becomes the last list link, which the next jump starts from.
  EXPECT_EQ(model.last_list_link, "‘8’{3}[step2]()/soft/sort01/index.html");
}

TEST_F(QishuTest, AFailedWorksPage) {
  // A page that arrives but lists no works and a page that fails with 404 end alike: no rows and
  // the same message.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("list_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/soft/sort01/index_2.html", answer);
    run(1, category_entry + "2.html", "玄幻奇幻");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box_text(), "获取“奇书网”作品数据失败。");
  }
}

TEST_F(QishuTest, EnterOnAWorkOpensItsEbookInTheBrowser) {
  server.route("/soft/sort01/index.html", FixtureAnswer::ok(fixture("list.htm")));
  server.route("/Shtml1001.html", FixtureAnswer::ok(fixture("book.htm")));
  run(1, category_entry + "1.html", "玄幻奇幻");
  // Opening a work hands its download address to the browser and leaves the list and the history
  // depth as they were, since no new view is built.
  const int depth = model.history.depth();
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/Shtml1001.html");
  // Continuous reading has no chapters to queue here, so it does the same as Enter: the address is
  // expected twice.
  open_row(0, channel_mode::continuous_reading);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>(2, "http://down.qishu.com/txt/1001.txt")));
  EXPECT_EQ(model.row_count(), 4);
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_TRUE(host.boxes.empty());

  // Without a download link on the page there is a message, and the count of browser addresses
  // stays at 2.
  server.route("/Shtml1001.html", FixtureAnswer::ok(fixture("book_none.htm")));
  open_row(0);
  EXPECT_EQ(box_text(), "获取当前电子书下载地址失败。");
  EXPECT_EQ(host.browser_addresses.size(), 2u);
}

// A download link the browser must not get is said with the invalid-address warning, not
// dropped in silence.
TEST_F(QishuTest, ADownloadLinkTheBrowserMayNotGetIsSaid) {
  server.route("/soft/sort01/index.html", FixtureAnswer::ok(fixture("list.htm")));
  run(1, category_entry + "1.html", "玄幻奇幻");
  // The empty link differs from a page with no link at all: the surrounding markup is still found,
  // so the address warning appears, not the download failure.
  for (const char* link : {"file:///etc/passwd", "", "javascript:alert(1)"}) {
    SCOPED_TRACE(link);
    server.route("/Shtml1001.html",
                 FixtureAnswer::ok(text_replace(fixture("book.htm"),
                                                "http://down.qishu.com/txt/1001.txt", link)));
    host.boxes.clear();
    open_row(0);
    EXPECT_TRUE(host.browser_addresses.empty());
    EXPECT_EQ(box_text(), "输入内容不正确！请输入一个正确的网站地址。");
  }
}

TEST_F(QishuTest, TheIntroduction) {
  server.route("/Shtml1001.html", FixtureAnswer::ok(fixture("book.htm")));
  // The work's own entry with step3 replaced by zuopinjianjie. The same page is fetched, but its
  // text goes to the reader and the browser is left alone.
  const std::string rewritten =
      "‘8’#$$#【奇书网】!@@!<王五>{3}[zuopinjianjie]()" + std::string(site) + "/Shtml1001.html";
  HeadlessStep& step = run(1, rewritten, "天书奇谈");
  EXPECT_EQ(reader.reader_text, "简介第一行。\r\n简介第二行。\r\n");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_TRUE(host.browser_addresses.empty());
  server.route("/Shtml1001.html", FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, rewritten, "天书奇谈");
  EXPECT_EQ(box_text(), "获取当前作品简介内容失败。");
}

TEST_F(QishuTest, SearchResultsThroughTheSearchService) {
  // The search button's entry must match the helper's exactly, which also pins the encoding of the
  // word and the starting index 0.
  EXPECT_EQ(search_entry(3, "星辰"), search("0"));
  server.route(search_path + std::string("0"), FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search("0"), "星辰");
  // Both hosts lead to the same server, so only the Host header shows that the search service was
  // asked.
  EXPECT_EQ(server.last_request().header("Host"), "www.sitesearch.com");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // The highlight marks are gone; the first result page has no previous page.
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"星辰变", "星辰诀TXT下载", "下一页", "输入页数跳转"}));
  // Search results give no author, so the angle brackets stay empty and the list has a single
  // column.
  EXPECT_EQ(entries()[0], "‘8’#$$#【奇书网】!@@!<>{3}[step3]()http://www.qishu.com/Shtml2001.html");
  EXPECT_EQ(entries()[2], search("1"));
  EXPECT_EQ(entries()[3], "{3}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"书名", 270}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "下载\tEnter");

  // The jump to page 1 asks for index 0; index 1 has a previous page.
  page_number = "1";
  open_row(3);
  EXPECT_EQ(server.last_request().target, search_path + std::string("0"));
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_last.htm")));
  // Row 2 is still the next page, because the jump reloaded the first result page with its two
  // works.
  open_row(2);
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"末一个", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], search("0"));

  // Replaces the answer for index 0. With no results the focus event carries -1 instead of 1, and
  // the message is shown.
  server.route(search_path + std::string("0"), FixtureAnswer::ok(fixture("search_none.htm")));
  EXPECT_EQ(run(1, search("0"), "星辰").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(QishuTest, AResultLinkWithoutAMirrorLabelStaysAsItIs) {
  // The mirror label in the host is swapped for the site's: qisuu becomes qishu and the rest of
  // the address is kept.
  EXPECT_EQ(qishu_result_link("http://www.qisuu.com/a.html", "qishu", "qisuu"),
            "http://www.qishu.com/a.html");
  EXPECT_EQ(qishu_result_link("http://www.qisuu.com/a.html", "", ""),
            "http://www.qisuu.com/a.html");
}

TEST_F(QishuTest, TheHomePageOpensInTheBrowser) {
  // The address is the host setting with a slash added, and it goes to the browser.
  run(1, "{3}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

}  // namespace
