/*
 * Drives one novel site through its steps against a test server: category menu, works list,
 * download links, introduction, search and home page. Each test routes stored pages by path,
 * starts a step with run or opens a row with open_row, and then checks the rows, controls and
 * requests that result. An entry holds the site number in braces, the step in square brackets and
 * then a path or address, so the rows one step writes are the input of the next. A route must be
 * in place before the step that requests it.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "zhixuan", name);
}

constexpr std::string_view site = "http://www.zhixuan.com";
// The entry of a work as the works list writes it, with the author between the angle brackets. It
// is both the expected output of the list and the input of later steps, so a change of format has
// to be made here for both uses.
const std::string work = "‘8’#$$#【知轩藏书】!@@!<李白>{12}[step3]()/book/1001/index.html";
// The keyword is 星 as percent-encoded UTF-8. The page number goes last, right after an equals
// sign, which is where the paging reads and replaces it.
const std::string search_path = "/index.php?keyword=%E6%98%9F&page=";

class ZhixuanTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    // The 12 is the number that this site's entries carry in braces.
    start_site(site_setting::novel_zhixuan, "www.zhixuan.com", "知轩藏书", 12);
  }
  // Search entries hold the full address with its host, unlike those of the works list, which hold
  // a path alone.
  std::string search(std::string_view page) {
    return "‘8’{12}[sousuo]()" + std::string(site) + search_path + std::string(page);
  }
};

TEST_F(ZhixuanTest, TheCategoryMenuHasNoSearchKinds) {
  // Switched on beforehand so that the check for a disabled control below proves the step turned
  // it off.
  host.set_enabled(HostControl::搜索站点, true);
  run(1, "{12}[step1]()", "知轩藏书");
  ASSERT_EQ(model.row_count(), 7);
  EXPECT_EQ(names()[0], "玄幻奇幻");
  EXPECT_EQ(entries()[0], "‘8’{12}[step2]()/list/1/1");
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::copy_title,
                            ListMenuItem::add_to_favourites, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(ZhixuanTest, TheWorksListCutsItsUtf8RowsAndPagesBySlash) {
  // The page number is the last part of the path, so page 3 must yield links to 4 and 2.
  server.route("/list/1/3", FixtureAnswer::ok(fixture("list.htm")));
  run(1, "‘8’{12}[step2]()/list/1/3", "玄幻奇幻");
  EXPECT_EQ(server.last_request().header("Host"), "www.zhixuan.com");
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(names()[0], "星河帝国");
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星河帝国", "李白", "2026-12-01", "3.5 MB"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"剑来", "杜甫", "2026-11-20", "12.0 MB"}));
  // Rows 0 and 1 are the works; the page rows follow in the order next, previous, jump, which
  // makes up the five rows counted above.
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(entries()[2], "‘8’{12}[step2]()/list/1/4");
  EXPECT_EQ(shown_texts()[3], "上一页");
  EXPECT_EQ(entries()[3], "‘8’{12}[step2]()/list/1/2");
  EXPECT_EQ(entries()[4], "{12}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  for (ListMenuItem item :
       {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_TRUE(shown(item));

  // A typed page 7 opens /7 in place; page 1 gets no page rows.
  const int depth = model.history.depth();
  server.route("/list/1/7", FixtureAnswer::ok(fixture("list_last.htm")));
  page_number = "7";
  // Row 4 is the jump row. It takes its target from page_number, so that has to be set before the
  // row is opened.
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/list/1/7");
  EXPECT_EQ(model.history.depth(), depth);
  // The stored page offers no next page, so page 7 keeps only the way back and the jump. The same
  // stored page served as page 1 has no previous page either, and then the jump row goes too.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一本", "上一页", "输入页数跳转"}));
  server.route("/list/1/1", FixtureAnswer::ok(fixture("list_last.htm")));
  run(1, "‘8’{12}[step2]()/list/1/1", "玄幻奇幻");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一本"}));
}

TEST_F(ZhixuanTest, AFailedWorksPage) {
  // A page without works and a server error must end alike: an empty list and one message. The
  // second round routes the same path again to replace the first answer.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("list_none.htm")), FixtureAnswer::status_only(500)}) {
    server.route("/list/1/1", answer);
    run(1, "‘8’{12}[step2]()/list/1/1", "玄幻奇幻");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box_text(), "获取“知轩藏书”作品数据失败。");
  }
}

TEST_F(ZhixuanTest, AWorkOpensItsDownloadLinksWhichOpenInTheBrowser) {
  server.route("/list/1/1", FixtureAnswer::ok(fixture("list.htm")));
  // The entry of the work ends in index.html, but the download step asks for txt.html in the same
  // folder.
  server.route("/book/1001/txt.html", FixtureAnswer::ok(fixture("download.htm")));
  run(1, "{12}[step1]()", "知轩藏书");
  // The first call opens the first category, which requests /list/1/1; the second opens the first
  // work of that list.
  open_row(0);
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/book/1001/txt.html");
  EXPECT_EQ(names(), (std::vector<std::string>{"星河帝国 TXT 下载", "星河帝国 RAR 下载"}));
  // The links stay as the page gave them, one a full address and one a bare path, and the angle
  // brackets are empty because no author is passed on. The host is added only when a link is
  // opened.
  EXPECT_EQ(entries(),
            (std::vector<std::string>{
                "‘8’#$$#【知轩藏书】!@@!<>{12}[step5](-1)http://dl.zhixuan.com/down/1001.txt",
                "‘8’#$$#【知轩藏书】!@@!<>{12}[step5](-1)/down/1001.rar"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  for (ListMenuItem item :
       {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_FALSE(shown(item));
  // Three levels: categories, works list, download links.
  EXPECT_EQ(model.history.depth(), 3);

  // A link opens in the browser in every mode, a queue's too; a path gets the site's host.
  const size_t requests = server.request_count();
  open_row(0);
  open_row(1, channel_mode::continuous_reading);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>{"http://dl.zhixuan.com/down/1001.txt",
                                      std::string(site) + "/down/1001.rar"}));
  EXPECT_EQ(model.row_count(), 2);

  // Back twice: the works list, then the categories, from the stored pages.
  back();
  EXPECT_EQ(names()[0], "星河帝国");
  back();
  EXPECT_EQ(model.row_count(), 7);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(ZhixuanTest, ADownloadPageWithoutLinksAndAWorkAddressWithoutIndex) {
  server.route("/book/1001/txt.html", FixtureAnswer::ok(fixture("download_none.htm")));
  run(1, work, "星河帝国");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取下载地址失败。");
  // A path that does not end in index.html is requested unchanged; there is nothing to swap for
  // txt.html.
  server.route("/book/1005.html", FixtureAnswer::ok(fixture("download.htm")));
  run(1, "‘8’#$$#【知轩藏书】!@@!<x>{12}[step3]()/book/1005.html", "书");
  EXPECT_EQ(server.last_request().target, "/book/1005.html");
  EXPECT_EQ(model.row_count(), 2);
}

TEST_F(ZhixuanTest, TheIntroductionAndThenTheDownloadRowsOfTheSameWork) {
  server.route("/book/1001/index.html", FixtureAnswer::ok(fixture("book.htm")));
  // The work is put in the list and selected by hand, as no works list has been loaded in this
  // test.
  model.append_list_row("星河帝国", work, "星河帝国");
  view.select_row(0);
  // The introduction uses the work's own entry with only the step replaced, so path and author
  // stay the same.
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  HeadlessStep& step = run(1, rewritten, "星河帝国");
  EXPECT_EQ(server.last_request().target, "/book/1001/index.html");
  EXPECT_EQ(reader.reader_text, "这是一部好书。\r\n简介第二行。\r\n");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  // The current entry is back to the download step, not the introduction step. The run below
  // relies on this to reach the download rows from it.
  EXPECT_EQ(model.current_entry, work);

  // The download rows that follow carry nothing of the introduction and open the browser.
  server.route("/book/1001/txt.html", FixtureAnswer::ok(fixture("download.htm")));
  run(1, model.current_entry, model.current_display_name);
  for (const std::string& entry : entries())
    EXPECT_TRUE(entry.find("<>{12}[step5](-1)") != std::string::npos) << entry;
  open_row(0);
  EXPECT_EQ(host.browser_addresses.size(), 1u);
  EXPECT_EQ(reader.reader_text, "这是一部好书。\r\n简介第二行。\r\n");

  server.route("/book/1001/index.html", FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, rewritten, "星河帝国");
  EXPECT_EQ(box_text(), "获取当前作品简介内容失败。");
}

TEST_F(ZhixuanTest, SearchResultsPageUpToTheHighestPage) {
  // A new search starts at page 1.
  EXPECT_EQ(search_entry(12, "星"), search("1"));
  server.route(search_path + std::string("2"), FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search("2"), "星");
  // Results move the focus with the value 1; the empty search at the end of this test reports -1
  // instead.
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"星辰变", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星辰变", "孟浩然", "2026-12-18", "5.1 MB"}));
  EXPECT_EQ(entries()[0], "‘8’#$$#【知轩藏书】!@@!<孟浩然>{12}[step3]()/book/2001/index.html");
  EXPECT_EQ(entries()[1], search("3"));
  EXPECT_EQ(entries()[2], search("1"));
  // Site 1's equals rule serves the jump.
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // The last page of five, reached by the jump: no next page.
  server.route(search_path + std::string("5"), FixtureAnswer::ok(fixture("search.htm")));
  page_number = "5";
  open_row(3);
  EXPECT_EQ(server.last_request().target, search_path + std::string("5"));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"星辰变", "上一页", "输入页数跳转"}));

  // One page only, in capitals: no page rows.
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_one.htm")));
  // The step name is matched without regard to letter case.
  run(1, "‘8’{12}[SOUSUO]()" + std::string(site) + search_path + "1", "星");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"星辰诀"}));

  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_none.htm")));
  EXPECT_EQ(run(1, search("1"), "星").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(ZhixuanTest, TheHomePageOpensInTheBrowser) {
  // The step hands the address straight to the browser, so no route is needed.
  run(1, "{12}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
