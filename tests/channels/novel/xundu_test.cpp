/*
 * Covers novel site 13, whose works pages are named index.shtml, 2.shtml and so on, and whose
 * search is a POST. The flow runs through entries: the menu's rows open works pages, a work opens
 * its chapters, and a chapter fills the reader. The page jump is a step of this site itself, not
 * one borrowed from another site. The model's history and the server's request count show whether
 * a step added a level or asked the server again.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "xundu", name);
}

constexpr std::string_view site = "http://www.xundu.net";
// The address is already the folder of the chapters, so the step requests it as it stands, and the
// chapter files are appended to it.
const std::string book_url = std::string(site) + "/book/12/12345/";
const std::string work = "‘8’#$$#【迅读网】!@@!<孙悟>{13}[step3](-1)" + book_url;
const std::string list_link = "‘8’{13}[step2]()/xuanhuan/";

class XunduTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_xundu, "www.xundu.net", "迅读网", 13);
  }
  // Page name of the first category on show, from the menu.
  void open_list(std::string_view page_name, std::string_view fixture_name) {
    server.route("/xuanhuan/" + std::string(page_name), FixtureAnswer::ok(fixture(fixture_name)));
    run(1, "{13}[step1]()", "迅读网");
    open_row(0);
  }
};

TEST_F(XunduTest, TheCategoryMenuLeavesTheSearchKindsDisabled) {
  // Put in by hand, so that there is an item the menu could enable or drop: afterwards the control
  // must be disabled and still hold one.
  host.add_item(HostControl::搜索站点, "按名称", 1);
  run(1, "{13}[step1]()", "迅读网");
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(entries()[0], list_link + "index.shtml");
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_EQ(host.controls[HostControl::搜索站点].items.size(), 1u);
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::batch})
    EXPECT_FALSE(shown(item));
}

TEST_F(XunduTest, WorksPagesAreNamedIndexThenByTheirNumber) {
  open_list("index.shtml", "list.htm");
  EXPECT_EQ(server.last_request().target, "/xuanhuan/index.shtml");
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"小楼", "猪能"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"书名", 270}, {"作者", 200}}));
  // Page 1: the next page is 2.shtml; no previous page.
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"大道朝天", "小楼", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], list_link + "2.shtml");
  EXPECT_EQ(entries()[3], "{13}[step31]()fanyezhuanyong");
  EXPECT_TRUE(shown(ListMenuItem::copy_title));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));

  // Page 2 goes back to index.shtml, page 3 to 2.shtml and on to 4.shtml.
  server.route("/xuanhuan/2.shtml", FixtureAnswer::ok(fixture("list.htm")));
  // The same stored page answers for pages 1, 2 and 3, so the numbers in the page rows come from
  // the requested name and not from the page's text.
  open_row(2);
  // The page before 2 has to be written index.shtml and not 1.shtml.
  EXPECT_EQ(entries()[3], list_link + "index.shtml");
  EXPECT_EQ(entries()[2], list_link + "3.shtml");
  server.route("/xuanhuan/3.shtml", FixtureAnswer::ok(fixture("list.htm")));
  open_row(2);
  EXPECT_EQ(entries()[2], list_link + "4.shtml");
  EXPECT_EQ(entries()[3], list_link + "2.shtml");

  // A page without the next-page link: a lone page 1 has no page rows at all.
  server.route("/xuanhuan/index.shtml", FixtureAnswer::ok(fixture("list_last.htm")));
  run(1, list_link + "index.shtml", "玄幻奇幻");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"终章"}));

  server.route("/xuanhuan/index.shtml", FixtureAnswer::ok(fixture("list_none.htm")));
  run(1, list_link + "index.shtml", "玄幻奇幻");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“迅读网”作品数据失败。");
}

// The jump goes on inside the step that opened its row: no further step takes its place.
TEST_F(XunduTest, ThePageJumpRunsTheNewPageInItsOwnStep) {
  const struct {
    // The typed page is compared as text: "1" turns into index.shtml, but "01" is kept and asks
    // for 01.shtml.
    std::string typed, page;
  } cases[] = {{"1", "index.shtml"}, {"01", "01.shtml"}, {"7", "7.shtml"}};
  for (const auto& c : cases) {
    // Opened anew in each round, since the jump replaces the list; with two works and the
    // next-page row before it, the jump stands in row 3.
    open_list("index.shtml", "list.htm");
    server.route("/xuanhuan/" + c.page, FixtureAnswer::ok(fixture("list_last.htm")));
    const int depth = model.history.depth();
    page_number = c.typed;
    const size_t before = steps.size();
    open_row(3);
    // One opened row may add one step; a second would mean that the jump had started another for
    // the new page.
    EXPECT_EQ(steps.size(), before + 1) << c.typed;
    EXPECT_EQ(server.last_request().target, "/xuanhuan/" + c.page);
    EXPECT_EQ(model.last_list_link, list_link + c.page);
    EXPECT_EQ(names()[0], "终章");
    // The page replaces the list in place.
    EXPECT_EQ(model.history.depth(), depth);
  }
}

TEST_F(XunduTest, TheSearchIsPostedAndAnsweredOnOnePage) {
  server.route("/search.aspx", FixtureAnswer::ok(fixture("search.htm")));
  run(1, "{13}[step1]()", "迅读网");
  // What follows the step's parentheses is the request body, not an address; 星辰 stands in it as
  // GBK bytes.
  HeadlessStep& step = run(1, "{13}[step4]()key=%D0%C7%B3%BD", "星辰");
  EXPECT_EQ(server.last_request().method, "POST");
  EXPECT_EQ(server.last_request().body, "key=%D0%C7%B3%BD");
  EXPECT_EQ(server.last_request().header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"星辰变", "星辰诀"}));
  EXPECT_EQ(entries()[1],
            "‘8’#$$#【迅读网】!@@!<赵六>{13}[step3](-1)" + std::string(site) + "/book/5/5002/");
  EXPECT_FALSE(shown(ListMenuItem::details));

  // Back cuts the answer again, without posting.
  const size_t requests = server.request_count();
  // The back mode runs the same entry on the kept answer, so both results return without a second
  // POST.
  run(channel_mode::back, "{13}[step4]()key=%D0%C7%B3%BD", "星辰");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_count(), 2);

  server.route("/search.aspx", FixtureAnswer::ok(fixture("search_none.htm")));
  EXPECT_EQ(run(1, "{13}[STEP4]()key=%D0%C7", "星").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(XunduTest, TheChapterListKeepsItsTitlesAndTheReadingPosition) {
  open_list("index.shtml", "list.htm");
  server.route("/book/12/12345/", FixtureAnswer::ok(fixture("index.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/book/12/12345/");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"第一章 开始", "第二章 归来\r（上）"}));
  // There is no download row here, so rows and numbers start at 0 and the second chapter gets 1.
  EXPECT_EQ(entries()[1], "‘8’{13}[step8](1)" + book_url + "1002.html");
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::batch));
  EXPECT_FALSE(shown(ListMenuItem::add_to_favourites));
  EXPECT_EQ(view.selected, 0);

  server.route("/book/12/12345/1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  open_row(1);
  // The time left by the chapter just read goes into the work's entry between "!@" and "@!"; the
  // title read stands before it, and the row, 1, in the parentheses. The list then marks and
  // selects row 1, showing its own full title and not the short one from the entry.
  const std::string time = host.items.access_time_text;
  run(1, "‘8’#$第二章$#!@" + time + "@!<孙悟>{13}[step3](1)" + book_url, "大道朝天");
  EXPECT_EQ(shown_texts()[1], "上次读到：第二章 归来\r（上）");
  EXPECT_EQ(view.selected, 1);

  const size_t requests = server.request_count();
  // The chapter list was opened twice, so two steps back lead to the works and the third to the
  // menu.
  back();
  back();
  EXPECT_EQ(names()[0], "大道朝天");
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);

  server.route("/book/12/12345/", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1, work, "大道朝天");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“迅读”章节数据失败。");
}

TEST_F(XunduTest, AChapterIsReadOrFails) {
  const std::string entry = "‘8’{13}[step8](0)" + book_url + "1001.html";
  server.route("/book/12/12345/1001.html", FixtureAnswer::ok(fixture("chapter.htm")));
  run(1, entry, "第一章");
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段链接正文。\r\n");
  EXPECT_EQ(host.items.item_row_text, "0");

  // This page still counts as read: the reader event is sent as usual, but the text is empty.
  server.route("/book/12/12345/1001.html", FixtureAnswer::ok(fixture("chapter_open.htm")));
  EXPECT_EQ(run(1, entry, "第一章").events,
            (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "");

  server.route("/book/12/12345/1001.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  expect_chapter_failures(entry, "第一章", box_no);
}

TEST_F(XunduTest, TheHomePageOpensInTheBrowser) {
  run(1, "{13}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

}  // namespace
