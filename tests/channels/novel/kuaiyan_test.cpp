/*
 * Feeds canned pages of site 10 to the novel channel through a fixture server and checks the rows,
 * menus, boxes, reader text and requests that come out. Control travels in the entries: step1
 * builds the category menu, step2 a works list, step3 a chapter list, step4 a search and step8 a
 * chapter, and opening a row runs the entry that row holds. Server, model, view and host keep
 * their state through a test, so later checks depend on earlier runs and routes. The order of
 * requests matters as well, because a page without its expected content leads to a warm-up request
 * and a second fetch.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "kuaiyan", name);
}

constexpr std::string_view site = "http://www.kuaiyankanshu.net";
const std::string book_url = std::string(site) + "/book/3/3456/index.html";
const std::string book_folder = std::string(site) + "/book/3/3456/";
// The entry of a work not yet read: #$$# is an empty bookmark, !@@! an empty time, and (-1) stands
// where the row of the last chapter read will go. It uses book_url, so it must stay below it:
// strings at namespace scope are initialised in the order they are defined.
const std::string work = "‘8’#$$#【快眼看书】!@@!<孙悟>{10}[step3](-1)" + book_url;
// Expected between the first and the second fetch of a page that lacks its content. The tests here
// give it no route and check only its place among the requests.
const std::string warm_up = "/modules/article/authorarticle.php?author=%CE%D2%C3%C7&page=1";
// The keyword is percent-encoded GBK, not UTF-8: %D0%C7 is the 星 of the search test. The page
// number is appended, so "page=" must stay last.
const std::string search_path = "/modules/article/search.php?t=articlename&searchkey=%D0%C7&page=";
// "（ky.net 快眼看书）" as the site writes it.
constexpr std::string_view watermark =
    "&#65288;&#107;&#121;&#46;&#110;&#101;&#116;&#32;&#24555;&#30524;&#30475;&#20070;&#65289;";

class KuaiyanTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_kuaiyan, "www.kuaiyankanshu.net", "快眼看书", 10);
    // The channel gets the watermark as a setting, in the form of the page source: decimal
    // character references, where 107 and 121 are k and y. Plain text here would not match that
    // source.
    write_site_setting(site_setting::novel_kuaiyan_watermark, watermark);
  }
  // The category menu, then page 1 of its first category, then the first work's chapters.
  void open_book() {
    // Both pages are routed before the first run because opening a row fetches at once. The menu
    // itself needs no route.
    server.route("/fenlei/1/1.html", FixtureAnswer::ok(fixture("list.htm")));
    server.route("/book/3/3456/index.html", FixtureAnswer::ok(fixture("index.htm")));
    run(1, "{10}[step1]()", "快眼看书");
    open_row(0);
    open_row(0);
  }
  // Builds the entry to run as well as the entry expected in a page row. Unlike a works list, a
  // search holds the full address and has no ‘8’ in front.
  std::string search(std::string_view page) {
    return "{10}[step4]()" + std::string(site) + search_path + std::string(page);
  }
};

TEST_F(KuaiyanTest, TheWorksListPagesByItsPageNameAndJumps) {
  run(1, "{10}[step1]()", "快眼看书");
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(entries()[0], "‘8’{10}[step2]()/fenlei/1/1.html");
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"按名称", 1}, {"按作者", 2}}));
  EXPECT_FALSE(shown(ListMenuItem::details));

  server.route("/fenlei/1/1.html", FixtureAnswer::ok(fixture("list.htm")));
  open_row(0);
  // A page that holds its works is fetched once.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/fenlei/1/1.html"}));
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"大道朝天", "孙悟", "26-12-18", "连载"}));
  // Page 1: the next page and the jump, no previous page.
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"大道朝天", "小楼", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "‘8’{10}[step2]()/fenlei/1/2.html");
  // The jump row holds no address. When it is opened, the number comes from page_number and the
  // rest from the entry of the current list.
  EXPECT_EQ(entries()[3], "{10}[step5]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 88}}));
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  EXPECT_FALSE(shown(ListMenuItem::batch));
  EXPECT_TRUE(shown(ListMenuItem::details));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // The last page, by the jump: the previous page and the jump, no next page.
  server.route("/fenlei/1/6.html", FixtureAnswer::ok(fixture("list_last.htm")));
  // Has to be set before the row is opened. Row 3 is the jump, after two works and the next page.
  page_number = "6";
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/fenlei/1/6.html");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"终章", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], "‘8’{10}[step2]()/fenlei/1/5.html");
  // Back from a paged list goes to the menu, without a request.
  const size_t requests = server.request_count();
  // One step back is enough although two pages were shown, because the jump put page 6 in the
  // place of page 1.
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);
}

// A page without works costs three requests: the page, the warm-up and the page again. If the
// second copy has no works either, the channel gives up and shows its box instead of trying on.
TEST_F(KuaiyanTest, AWorksPageWithoutWorksIsFetchedAgainAfterTheWarmUp) {
  server.route("/fenlei/1/1.html", FixtureAnswer::ok(fixture("list_none.htm")));
  run(1, "‘8’{10}[step2]()/fenlei/1/1.html", "玄幻奇幻");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/fenlei/1/1.html", warm_up, "/fenlei/1/1.html"}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“快眼看书”作品数据失败。");
  // Back cuts the stored page again, without a request.
  const size_t requests = server.request_count();
  // The stored page is the one without works, so the box comes again; a new warm-up would raise
  // the request count.
  run(channel_mode::back, "‘8’{10}[step2]()/fenlei/1/1.html", "玄幻奇幻");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(box_text(), "获取“快眼看书”作品数据失败。");

  // The second answer is the page, whatever the first held.
  int answers = 0;
  server.route("/fenlei/1/1.html", [&](const tessarin::test::RecordedRequest&) {
    return FixtureAnswer::ok(fixture(++answers == 1 ? "list_none.htm" : "list.htm"));
  });
  // The route counts its calls: call 1 gives the page without works, call 2 the full list. The
  // lambda holds the counter by reference, so the counter must outlive the requests.
  run(1, "‘8’{10}[step2]()/fenlei/1/1.html", "玄幻奇幻");
  EXPECT_EQ(names()[0], "大道朝天");
  // A first answer without works is not reported when the second one has them.
  EXPECT_EQ(host.boxes.size(), 0u);
}

// Here the page is the number after "page=", so page=1 offers page=2, and a jump to 4 offers
// page=3 as the previous page.
TEST_F(KuaiyanTest, SearchResultsPageByTheEqualsRule) {
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search("1"), "星");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // No warm-up for a search.
  EXPECT_EQ(targets(), (std::vector<std::string>{search_path + "1"}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"星辰变", "星辰诀", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], "‘8’#$$#【快眼看书】!@@!<王五>{10}[step3](-1)" + std::string(site) +
                              "/book/5/5001/index.html");
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"星辰诀", "赵六", "26-10-12", "990K", "完成"}));
  EXPECT_EQ(entries()[2], search("2"));
  // The jump row is marked {1} although the results belong to site 10. The rows after the jump
  // carry {10} again, because the address and site come from the current entry and not from this
  // row.
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}}));

  // Site 1's jump serves the rows; the entry's label is found whatever its letter case.
  server.route(search_path + std::string("4"), FixtureAnswer::ok(fixture("search.htm")));
  page_number = "4";
  open_row(3);
  EXPECT_EQ(server.last_request().target, search_path + "4");
  EXPECT_EQ(entries()[3], search("3"));
  EXPECT_EQ(entries()[4], "{1}[step6]()fanyezhuanyong");
  // The last request was for page 4, so a target ending in 1 shows that the capital label was
  // really run.
  run(1, text_replace(search("1"), "[step4]", "[STEP4]"), "星");
  EXPECT_EQ(server.last_request().target, search_path + "1");
}

// A search can be answered with a single work's page. It becomes one row with the same entry a
// works list would give, so it opens the same way.
TEST_F(KuaiyanTest, ASearchAnsweredWithTheWorksOwnPageOrWithNothing) {
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_book.htm")));
  HeadlessStep& step = run(1, search("1"), "大道");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // One row, its name ending before "下载", and no page rows.
  EXPECT_EQ(entries(), (std::vector<std::string>{work}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"大道朝天", "孙悟", "2026-12-18", "2100K", "连载"}));

  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_none.htm")));
  // Without hits the focus event carries -1 instead of 1, and the list stays empty.
  EXPECT_EQ(run(1, search("1"), "大道").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(KuaiyanTest, TheChapterListCleansItsTitlesAndKeepsTheReadingPosition) {
  open_book();
  EXPECT_EQ(server.last_request().target, "/book/3/3456/index.html");
  // A title cut at its line break; one that begins with a carriage return loses them all.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"第一章 开始", "第二章 归来", "第三章 终局"}));
  // The number in parentheses is the chapter's row, counted from 0. The link 1002.html is joined
  // to the work's folder, with index.html dropped from the address.
  EXPECT_EQ(entries()[1], "‘8’{10}[step8](1)" + book_folder + "1002.html");
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制章节名称");
  EXPECT_FALSE(view.header_visible);
  EXPECT_TRUE(shown(ListMenuItem::batch));
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_EQ(view.selected, 0);

  // A chapter read is where the list opens next time.
  server.route("/book/3/3456/1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  open_row(1);
  // The time is set when the chapter is read, so the test takes it from the host instead of
  // writing a fixed text.
  const std::string time = host.items.access_time_text;
  // The work's entry now carries the chapter's title and its row, (1). On opening, that row is
  // selected and shown with a prefix.
  run(1, "‘8’#$第二章 归来$#!@" + time + "@!<孙悟>{10}[step3](1)" + book_url, "大道朝天");
  EXPECT_EQ(shown_texts()[1], "上次读到：第二章 归来");
  EXPECT_EQ(view.selected, 1);

  // Back to the works list and to the menu, without a request.
  const size_t requests = server.request_count();
  // Opening the work a second time put another chapter list on the history, so it takes two steps
  // back to reach the works list.
  back();
  back();
  EXPECT_EQ(names()[0], "大道朝天");
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);

  // An address without "index.htm": the chapters hold the bare links.
  server.route("/book/3/3456/", FixtureAnswer::ok(fixture("index.htm")));
  run(1, "‘8’#$$#【快眼看书】!@@!<孙悟>{10}[step3](-1)" + book_folder, "大道朝天");
  EXPECT_EQ(entries()[0], "‘8’{10}[step8](0)1001.html");

  server.route("/book/3/3456/index.html", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1, work, "大道朝天");
  // The requests add up over the whole test, so only the last three are compared. The fetches
  // above guarantee that there are at least three.
  const std::vector<std::string> all = targets();
  const std::vector<std::string> last(all.end() - 3, all.end());
  EXPECT_EQ(last, (std::vector<std::string>{"/book/3/3456/index.html", warm_up,
                                            "/book/3/3456/index.html"}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“快眼看书”章节数据失败。");
}

TEST_F(KuaiyanTest, AChapterLosesTheSitesSignOff) {
  const std::string entry = "‘8’{10}[step8](1)" + book_folder + "1002.html";
  server.route("/book/3/3456/1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  run(1, entry, "第二章 归来");
  // The words of a link stay in the paragraph, while the link itself goes to host.links, which is
  // why one link is expected below.
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段链接正文。\r\n第三段正文。\r\n");
  EXPECT_FALSE(text_contains(reader.reader_text, "快眼看书"));
  EXPECT_EQ(host.items.item_row_text, "1");
  EXPECT_EQ(host.links.size(), 1u);

  // The opening mark without the closing one: an empty chapter.
  server.route("/book/3/3456/1002.html", FixtureAnswer::ok(fixture("chapter_open.htm")));
  // An unclosed text still counts as a chapter: the reader event is sent and the text is empty.
  EXPECT_EQ(run(1, entry, "第二章 归来").events,
            (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "");

  server.route("/book/3/3456/1002.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  expect_chapter_failures(entry, "第二章 归来", box_yes);
}

TEST_F(KuaiyanTest, TheIntroductionAfterTheWarmUpWhenItsMarkIsMissing) {
  model.append_list_row("大道朝天", work, "大道朝天");
  view.select_row(0);
  // Only the step label changes. After the run the current entry must be the row's own step3 entry
  // again, so that the row still opens its chapters.
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  server.route("/book/3/3456/index.html", FixtureAnswer::ok(fixture("book.htm")));
  run(1, rewritten, "大道朝天");
  EXPECT_EQ(reader.reader_text, "简介第一行。\r\n简介第二行。\r\n");
  EXPECT_EQ(model.current_entry, work);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/book/3/3456/index.html"}));
  // Both pages end in the same box, but only the second one sets off the warm-up. That makes one
  // request for the first and three for the second, five with the one before the loop.
  for (const char* page : {"book_open.htm", "book_none.htm"}) {
    server.route("/book/3/3456/index.html", FixtureAnswer::ok(fixture(page)));
    run(1, rewritten, "大道朝天");
    EXPECT_EQ(box_text(), "获取当前作品简介内容失败。") << page;
  }
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "/book/3/3456/index.html", "/book/3/3456/index.html",
                           "/book/3/3456/index.html", warm_up, "/book/3/3456/index.html"}));
}

TEST_F(KuaiyanTest, TheHomePageOpensInTheBrowser) {
  run(1, "{10}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

// A chapter without its title gives no row; the chapters after it keep their places, so
// reading one marks its own row when the book opens again.
TEST_F(KuaiyanTest, AChapterWithoutItsTitleLeavesTheOthersTheirPlaces) {
  server.route("/book/3/3456/index.html",
               FixtureAnswer::ok("<dd><a href=\"1001.html\">第一章</a></dd>"
                                 "<dd><a href=\"1002.html\"></a></dd>"
                                 "<dd><a href=\"1003.html\">第三章</a></dd>"
                                 "<dd><a href=\"1004.html\">第四章</a></dd>"));
  run(1, work, "大道朝天");
  EXPECT_EQ(names(), (std::vector<std::string>{"第一章", "第三章", "第四章"}));
  // The number counts the rows added and not the links on the page: 1003.html is the third link
  // but gets (1).
  EXPECT_EQ(entries()[1], "‘8’{10}[step8](1)" + book_folder + "1003.html");
  EXPECT_EQ(entries()[2], "‘8’{10}[step8](2)" + book_folder + "1004.html");
  server.route("/book/3/3456/1003.html", FixtureAnswer::ok(fixture("chapter.htm")));
  open_row(1);
  const std::string time = host.items.access_time_text;
  // A number counted over the links would be (2) here and would mark 第四章 instead.
  run(1, "‘8’#$第三章$#!@" + time + "@!<孙悟>{10}[step3](1)" + book_url, "大道朝天");
  EXPECT_EQ(shown_texts()[1], "上次读到：第三章");
}

}  // namespace
