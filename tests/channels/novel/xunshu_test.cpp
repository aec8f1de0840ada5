/*
 * Tests novel site 9 on stored pages, from works lists and searches to chapters, downloads and
 * introductions. Its steps have a retry: when the works, the chapter list or the introduction's
 * mark is missing from a page, a fixed search is requested as a warm-up and the page is fetched
 * once more before the message is shown. targets() holds the requests in order, so the tests can
 * tell one fetch from the three of a retry. Steps are chained by entries, and page jumps are
 * passed to the steps of sites 5 and 1.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "xunshu", name);
}

constexpr std::string_view site = "http://www.xunshu.org";
const std::string book_url = std::string(site) + "/shu/45678.htm";
// Folder 45 is the id 45678 without its last three digits, which is how the step has to build it
// from book_url.
const std::string chapter_folder = std::string(site) + "/xunshu/45/45678/";
const std::string work = "‘8’#$$#【寻书网】!@@!<孙悟>{9}[step3](-1)" + book_url;
// The warm-up searches for a fixed word, whatever page is wanted. No test routes an answer to it;
// only its place among the requests is checked.
const std::string warm_up =
    "/modules/article/search.php?searchkey=%CE%D2%C3%C7&searchtype=articlename&page=1";
const std::string search_path =
    "/modules/article/search.php?searchkey=%D0%C7%B3%BD&searchtype=articlename&page=";

class XunshuTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_xunshu, "www.xunshu.org", "寻书网", 9);
  }
  // The category menu, then page 1 of its first category, then the first work's chapters.
  void open_book() {
    server.route("/sort/1/1.htm", FixtureAnswer::ok(fixture("list.htm")));
    server.route("/xunshu/45/45678/index.html", FixtureAnswer::ok(fixture("index.htm")));
    run(1, "{9}[step1]()", "寻书网");
    open_row(0);
    open_row(0);
  }
  std::string search(std::string_view page) {
    return "{9}[step4]()" + std::string(site) + search_path + std::string(page);
  }
};

TEST_F(XunshuTest, TheWorksListPagesBySlashAndJumpsThroughSite5) {
  run(1, "{9}[step1]()", "寻书网");
  // ASSERT stops the test here if the menu has the wrong length, before entries()[0] could read
  // past an empty vector.
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(entries()[0], "‘8’{9}[step2]()/sort/1/1.htm");
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));

  server.route("/sort/1/1.htm", FixtureAnswer::ok(fixture("list.htm")));
  open_row(0);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/sort/1/1.htm"}));
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"大道朝天", "孙悟", "26-12-18", "2100K", "连载"}));
  // Page 1: the next page and the jump, which site 5's step serves.
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"大道朝天", "小楼", "下一页", "输入页数跳转"}));
  // In /sort/1/1.htm the first 1 stays as it is; only the number before ".htm" grows to 2.
  EXPECT_EQ(entries()[2], "‘8’{9}[step2]()/sort/1/2.htm");
  EXPECT_EQ(entries()[3], "{5}[step5]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}, {"状态", 88}}));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(shown(ListMenuItem::details));

  server.route("/sort/1/7.htm", FixtureAnswer::ok(fixture("list_last.htm")));
  page_number = "7";
  // The jump stands behind two works and the next-page row, so its index is 3. Page 7 then has no
  // next row, and its previous row, 7 - 1 = 6, moves up to index 1.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/sort/1/7.htm");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"终章", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], "‘8’{9}[step2]()/sort/1/6.htm");
}

TEST_F(XunshuTest, AnEmptyWorksPageIsFetchedAgainAfterTheWarmUp) {
  // The same answer comes both times, so the retry finds nothing either, and the step gives up
  // after it with the message.
  server.route("/sort/1/1.htm", FixtureAnswer::ok(fixture("list_none.htm")));
  run(1, "‘8’{9}[step2]()/sort/1/1.htm", "玄幻奇幻");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/sort/1/1.htm", warm_up, "/sort/1/1.htm"}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“寻书网”作品数据失败。");
  // Back cuts the stored page again, without a request.
  const size_t requests = server.request_count();
  // Going back cuts a page as empty as before: the message is the same, but neither the warm-up
  // nor the page is requested.
  run(channel_mode::back, "‘8’{9}[step2]()/sort/1/1.htm", "玄幻奇幻");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(box_text(), "获取“寻书网”作品数据失败。");
}

TEST_F(XunshuTest, SearchResultsKeepTheirLinksWithoutTheScheme) {
  EXPECT_EQ(search_entry(9, "星辰", 1), search("1"));
  EXPECT_EQ(search_entry(9, "星辰", 2),
            "{9}[step4]()" + std::string(site) +
                "/modules/article/search.php?searchkey=%D0%C7%B3%BD&searchtype=author&page=1");
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search("1"), "星辰");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"星辰变", "星辰诀", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], "‘8’#$$#【寻书网】!@@!<王五>{9}[step3](-1)www.xunshu.org/shu/2001.htm");
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"星辰诀", "赵六", "26-10-12", "990K", "完成"}));
  EXPECT_EQ(entries()[2], search("2"));
  // The jump of a search goes to site 1, while the jump of a works list goes to site 5.
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}}));

  // A row without the scheme opens its chapters all the same.
  server.route("/xunshu/2/2001/index.html", FixtureAnswer::ok(fixture("index.htm")));
  // The id is cut from "/shu/2001.htm", and 2001 gives folder 2. The 4 rows are the download row
  // and three chapters.
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/xunshu/2/2001/index.html");
  EXPECT_EQ(model.row_count(), 4);
}

TEST_F(XunshuTest, ASearchAnsweredWithOneBookOrWithNothing) {
  // A search may be answered with the page of a single book. It becomes one row whose entry equals
  // work, so the book's address must come from the page, as the address of the search has no id in
  // it.
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_book.htm")));
  HeadlessStep& step = run(1, search("1"), "大道");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(entries(), (std::vector<std::string>{work}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"大道朝天", "孙悟", "2026-12-18", "2100K", "连载"}));

  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_none.htm")));
  EXPECT_EQ(run(1, search("1"), "大道").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(XunshuTest, TheChapterListOpensWithItsDownloadRow) {
  const SiteHost h = site_host(site_setting::novel_xunshu);
  // The part from "/shu/" on decides, in capitals or not, and the "x" before it doesn't count. 123
  // has no thousands and gives folder 0, while 1234 gives 1.
  EXPECT_EQ(xunshu_chapter_folder({.entry = "x/SHU/123.HTM", .host = h}),
            std::string(site) + "/xunshu/0/123/");
  EXPECT_EQ(xunshu_chapter_folder({.entry = "x/shu/1234.htm", .host = h}),
            std::string(site) + "/xunshu/1/1234/");
  open_book();
  EXPECT_EQ(server.last_request().target, "/xunshu/45/45678/index.html");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"进入下载列表", "第一章 开始", "第二章 (上)",
                                                     "第三章 归来"}));
  EXPECT_EQ(names()[0], "#翻页专用#特殊");
  EXPECT_EQ(entries()[0], text_replace(work, "[step3]", "[step5]"));
  EXPECT_EQ(entries()[2], "‘8’{9}[step8](2)" + chapter_folder + "1002.html");
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::batch));
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_EQ(view.selected, 0);

  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "大道朝天");
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);

  server.route("/xunshu/45/45678/index.html", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1, work, "大道朝天");
  EXPECT_EQ(targets().back(), "/xunshu/45/45678/index.html");
  // The chapter list retries as the works list does: the warm-up is the last request but one, then
  // the same address is asked for again.
  EXPECT_EQ(targets()[targets().size() - 2], warm_up);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“寻书网”章节数据失败。");
}

TEST_F(XunshuTest, AChapterIsReadAndItsRowIsTheReadingPosition) {
  open_book();
  server.route("/xunshu/45/45678/1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  // Row 2 is the second chapter, 1002.html, as the download row holds row 0. The same 2 is then
  // recorded as the row read, put into the work's entry, and used to mark and select that row.
  open_row(2);
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段 链接 正文。\r\n");
  EXPECT_EQ(reader.reader_title, "第二章 (上)_大道朝天");
  EXPECT_EQ(host.items.item_row_text, "2");
  const std::string time = host.items.access_time_text;
  server.route("/xunshu/45/45678/index.html", FixtureAnswer::ok(fixture("index.htm")));
  run(1, "‘8’#$第二章 (上)$#!@" + time + "@!<孙悟>{9}[step3](2)" + book_url, "大道朝天");
  EXPECT_EQ(shown_texts()[2], "上次读到：第二章 (上)");
  EXPECT_EQ(view.selected, 2);
}

TEST_F(XunshuTest, AChapterWithoutItsEndOrWithoutItsText) {
  const std::string entry = "‘8’{9}[step8](1)" + chapter_folder + "1001.html";
  server.route("/xunshu/45/45678/1001.html", FixtureAnswer::ok(fixture("chapter_open.htm")));
  // A chapter whose end isn't found opens an empty reader and isn't reported as a failure.
  EXPECT_EQ(run(1, entry, "第一章").events,
            (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "");
  server.route("/xunshu/45/45678/1001.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  expect_chapter_failures(entry, "第一章", box_no);
}

TEST_F(XunshuTest, TheDownloadListAndItsLinks) {
  open_book();
  server.route("/shu/45678.htm", FixtureAnswer::ok(fixture("book.htm")));
  // The download links stand on the book's own page, so this step requests book_url and not the
  // chapter folder.
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/shu/45678.htm");
  EXPECT_EQ(names(), (std::vector<std::string>{"TXT下载", "ZIP下载"}));
  EXPECT_EQ(entries()[0], "‘8’{9}[step6]()http://down.xunshu.org/txt/45678.txt");
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::details,
                            ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_FALSE(shown(item));
  const int depth = model.history.depth();
  const size_t requests = server.request_count();
  open_row(1);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>{"http://down.xunshu.org/zip/45678.zip"}));
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(server.request_count(), requests);

  server.route("/shu/45678.htm", FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, text_replace(work, "[step3]", "[step5]"), "#翻页专用#特殊");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取下载地址失败。");
}

TEST_F(XunshuTest, TheIntroductionAfterTheWarmUpWhenItsMarkIsMissing) {
  model.append_list_row("大道朝天", work, "大道朝天");
  view.select_row(0);
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  server.route("/shu/45678.htm", FixtureAnswer::ok(fixture("book.htm")));
  run(1, rewritten, "大道朝天");
  EXPECT_EQ(reader.reader_text, "简介第一行。\r\n简介第二行。\r\n");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/shu/45678.htm"}));
  for (const char* page : {"book_empty.htm", "book_none.htm"}) {
    server.route("/shu/45678.htm", FixtureAnswer::ok(fixture(page)));
    run(1, rewritten, "大道朝天");
    EXPECT_EQ(box_text(), "获取当前作品简介内容失败。") << page;
  }
  // Counted over the three runs: 1 request for the good page, 1 for the page with an empty
  // introduction and 3 for the page without the mark (page, warm-up, page), 5 in all. An empty
  // introduction thus gives the message without a retry.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/shu/45678.htm", "/shu/45678.htm",
                                                 "/shu/45678.htm", warm_up, "/shu/45678.htm"}));
}

TEST_F(XunshuTest, TheHomePageOpensInTheBrowser) {
  // The entry carries no address, so the step has to supply the site's own, ending in "/".
  run(1, "{9}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

}  // namespace
