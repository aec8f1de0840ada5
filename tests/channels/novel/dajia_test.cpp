/*
 * Drives one novel site, number 5, from its category menu to the text of a chapter, with fixture
 * pages in place of the site. Each row's entry names the step that opens it: [step1] the menu,
 * [step2] a works list, [step3] a work's chapters, [step8] a chapter, while [step4] is a search.
 * The tests compare these entries, the visible cells, the menu items and the requests that reached
 * the server. A page must be routed before the run or the opened row that fetches it. The
 * addresses and the first work's entry are shared constants, so the lists, the chapters, the
 * introduction and the search are all held to the same work.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "dajia", name);
}

// The host's name holds "info", as the book pages' paths do.
constexpr std::string_view site = "http://www.dajiadu.info";
const std::string book_url = std::string(site) + "/info/8/8123.html";
// Built from the same "8/8123" as the book page above; the page's name without ".html" is the
// folder's name.
const std::string chapter_folder = std::string(site) + "/html/8/8123/";
// The entry of a work not yet read: no chapter title between "#$" and "$#", no time between "!@"
// and "@!", and -1 as the chapter position. Reading a chapter fills all three.
const std::string work = "‘8’#$$#【大家读书】!@@!<张三>{5}[step3](-1)" + book_url;
// The key is "星辰" percent-encoded from its GBK bytes, two for each character. The page number
// comes last, so a test appends it.
const std::string search_path =
    "/modules/article/searcha.php?searchtype=articlename&searchkey=%D0%C7%B3%BD&page=";

class DajiaTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    // The 5 is the site number that stands in braces in this site's entries.
    start_site(site_setting::novel_dajia, "www.dajiadu.info", "大家读书", 5);
  }
  // The category menu, then page 1 of its first category, then the first work's chapters.
  void open_book() {
    // Both pages are routed before the first row is opened. The three lists opened in turn are
    // what the chapter test later walks back through.
    server.route("/class/1/1.htm", FixtureAnswer::ok(fixture("list.htm")));
    server.route("/html/8/8123/index.html", FixtureAnswer::ok(fixture("index.htm")));
    run(1, "{5}[step1]()", "大家读书");
    open_row(0);
    open_row(0);
  }
  std::string search(std::string_view page) {
    return "{5}[step4]()" + std::string(site) + search_path + std::string(page);
  }
};

TEST_F(DajiaTest, TheCategoryMenuOffersTheSearchKinds) {
  run(1, "{5}[step1]()", "大家读书");
  ASSERT_EQ(model.row_count(), 8);
  // A category holds only a path; the host is added when the list is fetched.
  EXPECT_EQ(entries()[0], "‘8’{5}[step2]()/class/1/1.htm");
  // The values 1 and 2 are the kinds that the search entries are built from: by name and by
  // author.
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"按名称", 1}, {"按作者", 2}}));
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::标签5));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  // The menu is built without asking the site.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(DajiaTest, TheWorksListCutsItsCellsAndPagesBySlash) {
  // Page 3 is used because it has a page on either side, so both page rows appear.
  server.route("/class/1/3.htm", FixtureAnswer::ok(fixture("list.htm")));
  run(1, "‘8’{5}[step2]()/class/1/3.htm", "玄幻魔法");
  EXPECT_EQ(server.last_request().header("Host"), "www.dajiadu.info");
  // Two works, then the next page, the previous page and the jump.
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"星辰之主", "张三", "26-12-18", "1234K", "连载"}));
  EXPECT_EQ(view.rows[1],
            (std::vector<std::string>{"剑道独尊", "李四", "26-11-02", "880K", "完成"}));
  EXPECT_EQ(entries()[2], "‘8’{5}[step2]()/class/1/4.htm");
  EXPECT_EQ(entries()[3], "‘8’{5}[step2]()/class/1/2.htm");
  EXPECT_EQ(entries()[4], "{5}[step5]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}, {"状态", 88}}));
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::play_all, ListMenuItem::copy_url,
                            ListMenuItem::batch, ListMenuItem::ctrl_enter})
    EXPECT_FALSE(shown(item));
  for (ListMenuItem item :
       {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_TRUE(shown(item));

  // The same fixture answers for page 12, yet the previous page is now 11. The page rows are
  // therefore counted from the address requested and not read from the page: 3 gives 4 and 2, 12
  // gives 11.
  server.route("/class/1/12.htm", FixtureAnswer::ok(fixture("list.htm")));
  page_number = "12";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/class/1/12.htm");
  EXPECT_EQ(entries()[3], "‘8’{5}[step2]()/class/1/11.htm");
}

TEST_F(DajiaTest, AWorksPageWithLinksButNoTableAndAFailedOne) {
  server.route("/class/1/1.htm", FixtureAnswer::ok(fixture("list_links.htm")));
  run(1, "‘8’{5}[step2]()/class/1/1.htm", "玄幻魔法");
  // Links alone are enough for a list without works: the page rows stand and no message comes. On
  // page 1 there is no previous page.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"下一页", "输入页数跳转"}));
  EXPECT_TRUE(host.boxes.empty());
  // A page with neither table nor links and a failed request end alike, with no rows and the same
  // message.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("list_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/class/1/1.htm", answer);
    run(1, "‘8’{5}[step2]()/class/1/1.htm", "玄幻魔法");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box_text(), "获取“大家读书”作品数据失败。");
  }
}

TEST_F(DajiaTest, ThePageJumpServesAnotherSitesWorksList) {
  // The jump row belongs to site 5 but the list it is opened from to site 9. The new address is
  // made from the current entry, where 12 replaces the 3 before ".htm" and the site number stays
  // 9.
  EXPECT_TRUE(jump_from("‘8’{9}[step2]()http://www.xunshu.example/list/3.htm",
                        "{5}[step5]()fanyezhuanyong", "12"));
  EXPECT_EQ(model.current_entry, "‘8’{9}[step2]()http://www.xunshu.example/list/12.htm");
}

TEST_F(DajiaTest, TheChapterListLivesInTheFolderNamedAfterTheBookPage) {
  // Only the path's "info" becomes "html".
  EXPECT_EQ(dajia_chapter_folder(book_url), chapter_folder);
  // A path without a host is changed the same way and gains no host here.
  EXPECT_EQ(dajia_chapter_folder("/info/9/9001.html"), "/html/9/9001/");
  open_book();
  EXPECT_EQ(server.last_request().target, "/html/8/8123/index.html");
  EXPECT_EQ(server.last_request().header("Host"), "www.dajiadu.info");
  EXPECT_EQ(names(), (std::vector<std::string>{"第一章 开始", "第二章 (上)", "第三章 归来"}));
  // The number in brackets is the chapter's position counted from 0, so the third chapter carries
  // 2.
  EXPECT_EQ(entries()[0], "‘8’{5}[step8](0)" + chapter_folder + "1001.html");
  EXPECT_EQ(entries()[2], "‘8’{5}[step8](2)" + chapter_folder + "1003.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制章节名称");
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::add_to_favourites,
                            ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::play_all,
                            ListMenuItem::ctrl_enter, ListMenuItem::ctrl_shift_enter,
                            ListMenuItem::copy_title, ListMenuItem::copy_url, ListMenuItem::batch})
    EXPECT_TRUE(shown(item));
  // The work's entry carried -1, no chapter read yet, so the first row is selected.
  EXPECT_EQ(view.selected, 0);

  // Counted after the chapters are loaded: both steps back must show their lists without another
  // request.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "星辰之主");
  back();
  EXPECT_EQ(model.row_count(), 8);
  EXPECT_EQ(server.request_count(), requests);

  // A book page given as a path: its folder is on the site's host.
  server.route("/html/9/9001/index.html", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1, "‘8’#$$#【大家读书】!@@!<李四>{5}[step3](-1)/info/9/9001.html", "剑道独尊");
  EXPECT_EQ(server.last_request().target, "/html/9/9001/index.html");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“大家读书”章节数据失败。");
}

TEST_F(DajiaTest, AChapterGoesToTheReaderAndItsPositionIsKept) {
  open_book();
  server.route("/html/8/8123/1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  HeadlessStep& step = open_row(1);
  EXPECT_EQ(server.last_request().target, "/html/8/8123/1002.html");
  // The link's words stay in the text, while its address goes to the host's list of links.
  EXPECT_EQ(reader.reader_text, "  第一段正文。\r\n  第二段 链接 正文。\r\n");
  EXPECT_EQ(reader.reader_title, "第二章 (上)_星辰之主");
  EXPECT_EQ(host.links, (std::vector<std::string>{"链接<link>http://www.dajiadu.info/x.html"}));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(host.items.item_row_text, "1");
  // Taken from the host after the chapter was opened, so the line expected below carries the very
  // time that was saved.
  const std::string time = host.items.access_time_text;
  // The recent list keeps the work and not the chapter: its name, then its entry with the
  // chapter's title, the time and position 1 filled in. The address is still the book page, from
  // which the chapter list can be opened again.
  EXPECT_EQ(lines_of(101), (std::vector<std::string>{"星辰之主，‘8’#$第二章 (上)$#【大家读书】!@" +
                                                     time + "@!<张三>{5}[step3](1)" + book_url}));

  // Opened again, the work's chapter list selects the chapter last read.
  server.route("/html/8/8123/index.html", FixtureAnswer::ok(fixture("index.htm")));
  // The saved entry is opened as the recent list would hold it. Position 1 selects the second row,
  // and that row's text names the chapter last read.
  run(1, "‘8’#$第二章 (上)$#!@" + time + "@!<张三>{5}[step3](1)" + book_url, "星辰之主");
  EXPECT_EQ(shown_texts()[1], "上次读到：第二章 (上)");
  EXPECT_EQ(view.selected, 1);
}

TEST_F(DajiaTest, AChapterWithoutItsEndOrWithoutItsText) {
  const std::string entry = "‘8’{5}[step8](0)" + chapter_folder + "1001.html";
  // The start of the text is there but its end is not. That counts as a chapter with empty text,
  // which goes to the reader without a message.
  server.route("/html/8/8123/1001.html", FixtureAnswer::ok(fixture("chapter_open.htm")));
  HeadlessStep& open = run(1, entry, "第一章");
  EXPECT_EQ(open.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "");
  EXPECT_TRUE(host.boxes.empty());

  server.route("/html/8/8123/1001.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  // The answer is laid ready before the run, since the question is asked during it. Yes opens the
  // browser once.
  host.box_answers = {box_yes};
  run(1, entry, "第一章");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取章节正文失败。\r\n是否需要使用浏览器查看？");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
  EXPECT_EQ(host.browser_opened, 1);
  // These modes work through a queue, so they ask nothing and report the failure with their own
  // mode. The box count after the loop is still the 1 from the question above.
  for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file,
                   channel_mode::append_to_file}) {
    HeadlessStep& step = run(mode, entry, "第一章");
    EXPECT_EQ(step.events,
              (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
  }
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(DajiaTest, TheIntroductionEvenWhenEmpty) {
  // The introduction is asked for from a selected work, so the row must exist and be selected
  // before the run.
  model.append_list_row("星辰之主", work, "星辰之主");
  view.select_row(0);
  // The introduction uses the work's own entry with only the step's label exchanged.
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  const struct {
    const char* page;
    const char* text;
  } cases[] = {{"book.htm", "这是一部好小说。\r\n简介第二行。\r\n"}, {"book_empty.htm", ""}};
  for (const auto& c : cases) {
    server.route("/info/8/8123.html", FixtureAnswer::ok(fixture(c.page)));
    // Old text is put in first, so the empty introduction proves that the reader was really
    // overwritten.
    reader.reader_text = "旧";
    HeadlessStep& step = run(1, rewritten, "星辰之主");
    EXPECT_EQ(reader.reader_text, c.text) << c.page;
    EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
    // After the run the current entry is the work's own again, with [step3] back in place of the
    // introduction's label.
    EXPECT_EQ(model.current_entry, work);
  }
  server.route("/info/8/8123.html", FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, rewritten, "星辰之主");
  EXPECT_EQ(box_text(), "获取当前作品简介内容失败。");
}

TEST_F(DajiaTest, SearchResultsAsATable) {
  EXPECT_EQ(search_entry(5, "星辰", 1), search("1"));
  // A search by author also sends the button's field, but the page number still comes last, so
  // paging works as in a search by name.
  EXPECT_EQ(search_entry(5, "星辰", 2),
            "{5}[step4]()" + std::string(site) +
                "/modules/article/searcha.php?searchtype=author&searchkey=%D0%C7%B3%BD&Submit=+%CB%"
                "D1+%CB%F7+&page=1");
  server.route(search_path + std::string("2"), FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search("2"), "星辰");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // Two works and three page rows. Page 2 was asked for, so the next is 3 and the previous 1.
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"星辰变", "王五", "26-12-01", "2100K", "连载"}));
  EXPECT_EQ(entries()[1], "‘8’#$$#【大家读书】!@@!<赵六>{5}[step3](-1)" + std::string(site) +
                              "/info/2/2002.html");
  EXPECT_EQ(entries()[2], search("3"));
  EXPECT_EQ(entries()[3], search("1"));
  EXPECT_EQ(entries()[4], "{1}[step6]()fanyezhuanyong");
  // Not the widths of the works list: size and state are 100 and 90 here, 90 and 88 there.
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 100}, {"状态", 90}}));
  EXPECT_FALSE(shown(ListMenuItem::play_all));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // Site 1's equals rule serves the jump; the label is found in capitals too.
  server.route(search_path + std::string("6"), FixtureAnswer::ok(fixture("search.htm")));
  page_number = "6";
  open_row(4);
  EXPECT_EQ(server.last_request().target, search_path + std::string("6"));
  run(1, "{5}[STEP4]()" + std::string(site) + search_path + "2", "星辰");
  EXPECT_EQ(model.row_count(), 5);
}

TEST_F(DajiaTest, ASearchAnsweredWithOneBookOrWithNothing) {
  // The site may answer a search with the book's page itself. It becomes one row with the same
  // entry as in the works list, though its date has a year of four digits.
  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_book.htm")));
  HeadlessStep& step = run(1, search("1"), "星辰");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(entries(), (std::vector<std::string>{work}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"星辰之主", "张三", "2026-12-18", "1234K", "连载"}));

  // A book page without its link mark gives no row, not one on the site's bare address.
  server.route(search_path + std::string("1"),
               FixtureAnswer::ok(text_replace(fixture("search_book.htm"), "</div> <a href=\"",
                                              "</div> <a title=\"")));
  run(1, search("1"), "星辰");
  EXPECT_EQ(model.row_count(), 0);
  // Clears what the searches before may have left, so the message checked below belongs to the
  // last one.
  host.boxes.clear();

  server.route(search_path + std::string("1"), FixtureAnswer::ok(fixture("search_none.htm")));
  // The focus event carries -1 when nothing was found and 1 when there are rows.
  EXPECT_EQ(run(1, search("1"), "星辰").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(DajiaTest, TheHomePageOpensInTheBrowser) {
  // This step fetches no list; it hands the site's address with a closing slash to the browser.
  run(1, "{5}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

}  // namespace
