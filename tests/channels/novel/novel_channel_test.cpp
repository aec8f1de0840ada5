/*
 * Runs the novel channel against a fixture server, mainly on site 1, and checks what each run
 * leaves behind: rows, requests, events, boxes and stored lists. A work is followed from the
 * category menu through works list and chapter list to its text, and the mode given to a run
 * decides whether that text is shown, spoken or saved. Reading also changes shared state: the
 * history, the recent list (101), the bookshelf (100), the speech queue and the host's item lines.
 * A chapter takes its work's title from that state, so a test opens the work or fills the history
 * first. The last tests cover closed sites, finding a site by its mark and the channel's place in
 * the table.
 */
#include "channels/novel/novel_channel.h"

#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "channels/table/channel_table.h"
#include "core/settings.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "suimeng", name);
}

constexpr std::string_view site = "http://www.suimeng.com";
constexpr std::string_view book_path = "/files/article/html/1/1234/";
const std::string book_url = std::string(site) + std::string(book_path);
// An unread work: the bookmark between #$ and $# and the time between !@ and @! are empty, and the
// row is (-1). Reading a chapter fills in these three places. The address ends in a slash, so
// chapter links can be appended directly.
const std::string work = "‘8’#$$#【随梦小说网】!@@!<张三>{1}[step3](-1)" + book_url;
// The keyword is 星辰 in percent-encoded GBK, two bytes for each character. Tests append the page
// number, so "page=" has to come last.
const std::string search_path =
    "/modules/article/search.php?searchkey=%D0%C7%B3%BD&searchtype=articlename&x=-1&y=-1&page=";

class NovelTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_suimeng, "www.suimeng.com", "随梦小说网", 1);
  }
  // The category menu, then 玄幻魔法 page 1, then the first work's chapters.
  void open_book() {
    // The two routes serve the two rows opened below. Afterwards the history holds the menu, the
    // works list and the chapter list, which the tests that go back rely on.
    server.route("/list/1-1.html", FixtureAnswer::ok(fixture("list.htm")));
    server.route(std::string(book_path), FixtureAnswer::ok(fixture("book.htm")));
    run(1, "{1}[step1]()", "随梦小说网");
    open_row(0);
    open_row(0);
  }
};

TEST_F(NovelTest, TheCategoryMenuOffersTheSearchKindsAndTheCategories) {
  // A column left over from another list; the menu must hide the header even so.
  model.view().insert_column("旧", 10);
  run(1, "{1}[step1]()", "随梦小说网");
  ASSERT_EQ(model.row_count(), 8);
  EXPECT_EQ(names()[0], "玄幻魔法");
  EXPECT_EQ(model.row_entries()[0], "‘8’{1}[step2]()/list/1-1.html");
  EXPECT_FALSE(view.header_visible);
  const auto& kinds = host.controls[HostControl::搜索站点];
  // The values select the kind of search: 1 searches by title and is preselected, 2 searches by
  // author.
  EXPECT_EQ(kinds.items, (std::vector<std::pair<std::string, int>>{{"按名称", 1}, {"按作者", 2}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::标签5));
  // A category is neither a work nor a chapter, so the commands for opening with, copying, saving
  // and deleting are hidden.
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::play_all, ListMenuItem::details,
                            ListMenuItem::ctrl_enter, ListMenuItem::batch, ListMenuItem::copy_title,
                            ListMenuItem::copy_url, ListMenuItem::add_to_favourites,
                            ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  // The menu is built by the channel itself and must work without the site.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NovelTest, TheWorksListCutsItsRowsAndPages) {
  // Page 3 has a neighbour on both sides. Only the number after the dash moves: 1-3.html gives
  // 1-4.html as the next page and 1-2.html as the previous one.
  server.route("/list/1-3.html", FixtureAnswer::ok(fixture("list.htm")));
  run(1, "‘8’{1}[step2]()/list/1-3.html", "玄幻魔法");
  // The request goes to the fixture server, but its Host header must still name the site.
  EXPECT_EQ(server.last_request().header("Host"), "www.suimeng.com");
  // Two works and three page rows: next, previous and jump.
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(names()[0], "星辰之主");
  EXPECT_EQ(model.row_entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星辰之主", "张三", "连载中"}));
  // Markers in capitals match too.
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"剑道独尊", "李四", "已完成"}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(model.row_entries()[2], "‘8’{1}[step2]()/list/1-4.html");
  EXPECT_EQ(shown_texts()[3], "上一页");
  EXPECT_EQ(model.row_entries()[3], "‘8’{1}[step2]()/list/1-2.html");
  EXPECT_EQ(shown_texts()[4], "输入页数跳转");
  // The row carries a marker instead of an address; opening it puts the typed number into the
  // address of the current list.
  EXPECT_EQ(model.row_entries()[4], "{1}[step5]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{{"书名", 270}, {"作者", 200}, {"状态", 90}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  for (ListMenuItem item : {ListMenuItem::open_with, ListMenuItem::play_all, ListMenuItem::copy_url,
                            ListMenuItem::batch, ListMenuItem::ctrl_enter})
    EXPECT_FALSE(shown(item));
  for (ListMenuItem item :
       {ListMenuItem::details, ListMenuItem::copy_title, ListMenuItem::add_to_favourites})
    EXPECT_TRUE(shown(item));

  // A typed page 7 opens -7.html in place.
  const int depth = model.history.depth();
  server.route("/list/1-7.html", FixtureAnswer::ok(fixture("list_last.htm")));
  page_number = "7";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/list/1-7.html");
  // The jump replaces the list in place. If it added a level, going back would lead to page 3
  // instead of the menu.
  EXPECT_EQ(model.history.depth(), depth);
  // The last page: no next page.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一本", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[1], "‘8’{1}[step2]()/list/1-6.html");
}

TEST_F(NovelTest, AWorksPageOfOnePageOrNoneAndAFailedOne) {
  server.route("/list/1-1.html", FixtureAnswer::ok(fixture("list_last.htm")));
  run(1, "‘8’{1}[step2]()/list/1-1.html", "玄幻魔法");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一本"}));  // page 1: no page rows
  // This page gives no rows and no box, while the answers in the loop below give a failure box.
  // The channel tells a list without works from a page it cannot use.
  server.route("/list/1-1.html", FixtureAnswer::ok(fixture("list_empty.htm")));
  run(1, "‘8’{1}[step2]()/list/1-1.html", "玄幻魔法");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());

  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("list_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/list/1-1.html", answer);
    // Cleared for each answer, so that the unusable page and the 404 must each raise exactly one
    // box.
    host.boxes.clear();
    run(1, "‘8’{1}[step2]()/list/1-1.html", "玄幻魔法");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取“随梦小说网”作品数据失败。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  }
  // Without the host setting nothing is fetched, and the box names the setting.
  write_site_setting(site_setting::novel_suimeng);
  const size_t requests = server.request_count();
  // The host setting is checked before anything is sent. The box names the key to fill in, so a
  // missing setting does not look like a failure of the site.
  run(1, "‘8’{1}[step2]()/list/1-1.html", "玄幻魔法");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(host.boxes.back().text,
            "“随梦小说网”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 novel_suimeng。");
}

TEST_F(NovelTest, TheChapterListNumbersItsRowsAndBackNeedsNoRequest) {
  open_book();
  EXPECT_EQ(server.last_request().target, std::string(book_path));
  EXPECT_EQ(names(), (std::vector<std::string>{"第一章 开始", "第二章 (上)", "第三章 归来"}));
  // The (1) is the chapter's row, counted from 0. Reading the chapter copies it into the work's
  // entry as the reading position.
  EXPECT_EQ(model.row_entries()[1], "‘8’{1}[step8](1)" + book_url + "1002.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制章节名称");
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::add_to_favourites,
                            ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::play_all, ListMenuItem::ctrl_enter,
        ListMenuItem::copy_title, ListMenuItem::copy_url, ListMenuItem::batch})
    EXPECT_TRUE(shown(item));
  EXPECT_EQ(view.selected, 0);  // a new work opens on row 0
  // One level each for the menu, the works list and the chapter list; the steps back below take
  // off two of them.
  EXPECT_EQ(model.history.depth(), 3);

  // Back twice: the works list, then the categories, from the stored pages.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "星辰之主");
  EXPECT_EQ(view.selected, 0);
  back();
  EXPECT_EQ(model.row_count(), 8);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NovelTest, AWorkReadBeforeOpensOnItsLastChapter) {
  // The bookmark's ")" does not disturb the address.
  write_list(
      "Recently-Novel",
      "星辰之主，‘8’#$第二章 (上)$#!@t@!【随梦小说网】!@@!<张三>{1}[step3](1)" + book_url + "\r\n");
  server.route(std::string(book_path), FixtureAnswer::ok(fixture("book.htm")));
  // The title in the bookmark has parentheses of its own, (上), ahead of the (1) after [step3].
  // Cutting at the first ")" would start the address in the middle of the bookmark.
  run(1, "‘8’#$第二章 (上)$#!@t@!<张三>{1}[step3](1)" + book_url, "星辰之主");
  EXPECT_EQ(model.row_entries()[0], "‘8’{1}[step8](0)" + book_url + "1001.html");
  // The prefix belongs to the shown text only; the row's name, checked next, stays the plain
  // title.
  EXPECT_EQ(shown_texts()[1], "上次读到：第二章 (上)");
  EXPECT_EQ(names()[1], "第二章 (上)");
  EXPECT_EQ(view.selected, 1);
}

// A chapter link without its title gives no row, and the next chapter keeps its own.
TEST_F(NovelTest, AChapterWithoutATitleLeavesTheNextItsOwnRow) {
  server.route(std::string(book_path),
               FixtureAnswer::ok("<table><tr><td class=\"ccss\"><a href=\"1.html\">第一章</a></td>"
                                 "<td class=\"ccss\"><a href=\"2.html\"></a></td>"
                                 "<td class=\"ccss\"><a href=\"3.html\">第三章</a></td></tr>"
                                 "</table>"));
  run(1, work, "星辰之主");
  EXPECT_EQ(names(), (std::vector<std::string>{"第一章", "第三章"}));
  // The link without a title uses up no number: 3.html is the third link but gets (1), the row it
  // really stands in. A saved position would otherwise select the wrong chapter.
  EXPECT_EQ(model.row_entries()[1], "‘8’{1}[step8](1)" + book_url + "3.html");
}

TEST_F(NovelTest, AChapterListWithoutChapters) {
  // The request succeeds, but a work without chapters counts as a failure, whereas a works list
  // may be empty without a message.
  server.route(std::string(book_path), FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, work, "星辰之主");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“随梦”小说网章节数据失败。");
}

TEST_F(NovelTest, AChapterGoesToTheReaderAndTheReadingPositionIsKept) {
  const std::string other = "别的书，‘8’#$$#!@@!{1}[step3](-1)http://www.suimeng.com/b/";
  // The shelf is filled before the chapter is read, because reading updates the line already
  // stored there. The other book shows that only the matching line changes and that the order is
  // kept.
  write_list("Novel", other + "\r\n星辰之主，‘8’#$$#【随梦小说网】!@@!<张三>{1}[step3](-1)" +
                          book_url + "\r\n");
  open_book();
  server.route(std::string(book_path) + "1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  HeadlessStep& step = open_row(1);
  EXPECT_EQ(server.last_request().target, std::string(book_path) + "1002.html");
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段 链接 正文。\r\n");
  // The reader's title joins the chapter and the work with an underscore. The work's part comes
  // from the list the chapter was opened from.
  EXPECT_EQ(reader.reader_title, "第二章 (上)_星辰之主");
  // A link is stored as its words, the mark <link> and its address; only the words remain in the
  // text.
  EXPECT_EQ(host.links, (std::vector<std::string>{"链接<link>http://www.suimeng.com/x.html"}));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(host.items.item_title, "第二章 (上)");
  EXPECT_EQ(host.items.item_row_text, "1");
  // The opened item is the work as its row held it, with the empty bookmark and (-1), and not the
  // updated line that goes into the lists.
  EXPECT_EQ(host.items.opened_item_line, "星辰之主，" + work);
  const std::string time = host.items.access_time_text;
  // The time is built into the lines expected below, so an empty one would match there without
  // notice. It is checked here first.
  ASSERT_FALSE(time.empty());
  // The work was not in the recent list before. Its line has the bookmark, the time and the row
  // filled in, so (-1) has become (1).
  EXPECT_EQ(lines_of(101),
            (std::vector<std::string>{"星辰之主，‘8’#$第二章 (上)$#【随梦小说网】!@" + time +
                                      "@!<张三>{1}[step3](1)" + book_url}));
  // The bookshelf's line changes in place.
  EXPECT_EQ(lines_of(100),
            (std::vector<std::string>{other, "星辰之主，‘8’#$第二章 (上)$#【随梦小说网】!@" + time +
                                                 "@!<张三>{1}[step3](1)" + book_url}));
  // The list stays the chapter list, the chapter row selected.
  EXPECT_EQ(model.current_display_name, "第二章 (上)");
  EXPECT_EQ(model.row_count(), 3);
}

TEST_F(NovelTest, TheModesOfTheItemAction) {
  open_book();
  server.route(std::string(book_path) + "1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  const std::string text = "第一段正文。\r\n第二段 链接 正文。\r\n";
  // Saving and mode 3 record nothing; saving leaves the text for the save queue.
  for (int mode :
       {channel_mode::context_variant, channel_mode::save_own_file, channel_mode::append_to_file}) {
    // The chapter list stays open after each run, so the same row can be opened again in the next
    // mode.
    HeadlessStep& step = open_row(1, mode);
    EXPECT_TRUE(step.events.empty()) << mode;
    EXPECT_EQ(host.texts[static_cast<size_t>(HostText::item_text)], text);
  }
  // Checked before the spoken runs below, which write the first record.
  EXPECT_TRUE(lines_of(101).empty());
  EXPECT_TRUE(host.items.opened_item_line.empty());

  // Mode 2 empties the queue and reads the chapter as an item of its work.
  queue.lines = {"一，‘8’x"};
  // For a chapter this mode means reading aloud; for a list the same mode shows the stored page
  // again.
  HeadlessStep& spoken = open_row(1, channel_mode::back);
  EXPECT_EQ(spoken.events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
  EXPECT_TRUE(queue.lines.empty());
  EXPECT_EQ(state.speech_text, text);
  // The work, not the chapter, is kept as the item being read and also as the point the queue
  // returns to.
  EXPECT_EQ(host.items.reading_item_line, "星辰之主，" + work);
  EXPECT_EQ(queue.return_point, "星辰之主，" + work);
  EXPECT_EQ(state.reading_title, "第二章 (上)_星辰之主");
  ASSERT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].starts_with("星辰之主，‘8’#$第二章 (上)$#"));

  // Mode 4 keeps the queue and speaks the title first.
  queue.lines = {"第三章 归来，‘8’{1}[step8](2)" + book_url + "1003.html"};
  // Set by hand together with the queued line, in the state mode 2 would leave it: the point to
  // return to is the work the queued chapter belongs to.
  queue.return_point = "星辰之主，" + work;
  server.route(std::string(book_path) + "1003.html", FixtureAnswer::ok(fixture("chapter.htm")));
  open_row(2, channel_mode::continuous_reading);
  EXPECT_EQ(queue.lines.size(), 1u);
  // The title comes first on a line of its own, indented by six spaces. In mode 2 the spoken text
  // was the chapter alone.
  EXPECT_EQ(state.speech_text, "      第三章 归来\r\n" + text);
  EXPECT_EQ(state.reading_title, "第三章 归来_星辰之主");
  EXPECT_TRUE(lines_of(101)[0].starts_with("星辰之主，‘8’#$第三章 归来$#"));
  // None of the modes run in this test sets the opened item; opening a chapter in the reader does.
  EXPECT_TRUE(host.items.opened_item_line.empty());
}

TEST_F(NovelTest, AWorkTitleWithACommaIsReadWhole) {
  choose_site("最近阅读", 101);
  // The full-width comma also separates title and entry in stored lines, so cutting at the first
  // one would leave only 书名. The selection starts at 4 so that a reset to 0 can be seen.
  model.history.push({work, {}, 4, "书名，带逗号"});
  model.last_list_link = work;
  server.route(std::string(book_path) + "1002.html", FixtureAnswer::ok(fixture("chapter.htm")));
  const std::string chapter = "‘8’{1}[step8](1)" + book_url + "1002.html";
  run(channel_mode::back, chapter, "第二章");
  EXPECT_EQ(state.reading_title, "第二章_书名，带逗号");
  // From the recent view, Back selects its first row.
  EXPECT_EQ(model.history.top().selection, 0);
  // The first run has already left 0 here. Without setting 4 again, the last check would pass even
  // if the second run changed nothing.
  model.history.top().selection = 4;
  run(1, chapter, "第二章");
  EXPECT_EQ(reader.reader_title, "第二章_书名，带逗号");
  EXPECT_EQ(model.history.top().selection, 0);
}

TEST_F(NovelTest, AChapterWithoutItsTextOffersTheBrowserOrFailsTheQueueItem) {
  server.route("/c/1.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  const std::string entry = "‘8’{1}[step8](0)http://www.suimeng.com/c/1.html";
  host.box_answers = {box_no, box_yes};
  // The answers are used in order, No and then Yes, so the loop counter is also the expected
  // number of browser openings: 0, then 1.
  for (int answer = 0; answer < 2; ++answer) {
    HeadlessStep& step = run(1, entry);
    ASSERT_EQ(host.boxes.size(), static_cast<size_t>(answer + 1));
    EXPECT_EQ(host.boxes.back().text, "获取章节正文失败。\r\n是否需要使用浏览器查看？");
    EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::question);
    EXPECT_EQ(host.browser_opened, answer);
    EXPECT_TRUE(step.events.empty());
  }
  // These modes must not stop at a question. They report the failure in an event that carries the
  // mode, and the box count stays at the two from above.
  for (int mode : {channel_mode::continuous_reading, channel_mode::download,
                   channel_mode::save_own_file, channel_mode::append_to_file}) {
    HeadlessStep& step = run(mode, entry);
    EXPECT_EQ(step.events,
              (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
  }
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(NovelTest, TheIntroductionGoesToTheReaderFromTheRowsOwnEntry) {
  open_book();
  // Returns to the works list, so that row 0 is the work and not its first chapter.
  back();
  view.select_row(0);
  // The introduction step fills in the text but leaves the title alone, so a title set before the
  // run must still be there afterwards.
  reader.reader_title = "作品简介_《星辰之主》";
  const std::string rewritten = "‘8’#$$#【随梦小说网】!@@!<张三>{1}[zuopinjianjie](-1)" + book_url;
  HeadlessStep& step = run(1, rewritten, "星辰之主");
  EXPECT_EQ(server.last_request().target, std::string(book_path));
  EXPECT_EQ(reader.reader_text, "这是一部好小说。\r\n简介第二行。\r\n");
  EXPECT_EQ(reader.reader_title, "作品简介_《星辰之主》");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  // The run used the rewritten label, but the current entry is the row's own again, so opening the
  // row leads to the chapters.
  EXPECT_EQ(model.current_entry, work);

  server.route(std::string(book_path), FixtureAnswer::ok(fixture("book_none.htm")));
  run(1, rewritten, "星辰之主");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取当前作品简介内容失败。");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
}

TEST_F(NovelTest, SearchResultsWithAndWithoutHits) {
  // The search kind changes only the searchtype value: 1 gives articlename and 2 gives author. A
  // new search starts at page 1.
  EXPECT_EQ(search_entry(1, "星辰", 1), "{1}[step4]()" + std::string(site) + search_path + "1");
  EXPECT_EQ(search_entry(1, "星辰", 2),
            "{1}[step4]()" + std::string(site) +
                "/modules/article/search.php?searchkey=%D0%C7%B3%BD&searchtype=author&x=-1&y=-1&"
                "page=1");
  server.route(search_path + std::string("2"), FixtureAnswer::ok(fixture("search.htm")));
  // Page 2 is used so that both neighbours appear, page=3 and page=1.
  HeadlessStep& step = run(1, "{1}[step4]()" + std::string(site) + search_path + "2", "星辰");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星辰变", "李四", "26-12-18", "连载"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"星辰诀", "赵六", "26-11-02", "完成"}));
  EXPECT_EQ(model.row_entries()[0], "‘8’#$$#【随梦小说网】!@@!<李四>{1}[step3](-1)" +
                                        std::string(site) + "/files/article/html/2/2001/");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 90}}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(model.row_entries()[2], "{1}[step4]()" + std::string(site) + search_path + "3");
  EXPECT_EQ(shown_texts()[3], "上一页");
  EXPECT_EQ(model.row_entries()[3], "{1}[step4]()" + std::string(site) + search_path + "1");
  // A search jumps with step6, which changes the number after the equals sign; the works list uses
  // step5, which changes the number in the file name.
  EXPECT_EQ(model.row_entries()[4], "{1}[step6]()fanyezhuanyong");
  EXPECT_TRUE(shown(ListMenuItem::play_all));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // The jump by the equals rule.
  server.route(search_path + std::string("9"), FixtureAnswer::ok(fixture("search_none.htm")));
  page_number = "9";
  HeadlessStep& none = open_row(4);
  EXPECT_EQ(server.last_request().target, search_path + std::string("9"));
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  (void)none;
  // The events are read from the latest step and not from the one open_row returned, since the
  // jump row leads on to the run of the new page.
  EXPECT_EQ(steps.back()->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

TEST_F(NovelTest, OtherSitesPageJumpRowsLandOnTheEqualsRule) {
  // The row is marked {1}, yet the address and the {10} come from the list it stands in: page=2
  // becomes page=5 and the site stays the same.
  EXPECT_TRUE(jump_from("‘8’{10}[step4]()http://other.example/s.php?k=x&page=2",
                        "{1}[step6]()fanyezhuanyong", "5"));
  EXPECT_EQ(model.current_entry, "‘8’{10}[step4]()http://other.example/s.php?k=x&page=5");
}

TEST_F(NovelTest, TheHomePageOpensInTheBrowser) {
  run(1, "{1}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NovelTest, ClosedSitesAskToDeleteTheSavedLineOrFailTheQueueItem) {
  struct Case {
    int site;
    const char* text;
  } cases[] = {{4, "“蜗牛电子书”站点已经关闭，是否需要删除当前项目。"},
               {7, "“啃文书库”站点已经关闭，是否需要删除当前项目。"}};
  for (const Case& c : cases) {
    const std::string entry = "‘8’#$$#!@@!{" + std::to_string(c.site) + "}[step3](-1)http://x/";
    host.boxes.clear();
    // No keeps the saved line, so the deletion count must stay 0; the answer Yes has its own test
    // below.
    host.box_answers = {box_no};
    run(1, entry);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.text);
    EXPECT_EQ(host.boxes[0].title, "询问：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
    EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
    EXPECT_EQ(host.deleted_entries, 0);
    // In these modes nobody is asked: each run sends its failure event, and the box from the run
    // before the loop remains the only one.
    for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file,
                     channel_mode::append_to_file}) {
      HeadlessStep& step = run(mode, entry);
      EXPECT_EQ(step.events,
                (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
    }
    EXPECT_EQ(host.boxes.size(), 1u);
  }
  // Site 8 says it is unavailable, and fails a queue item too.
  host.boxes.clear();
  run(1, "‘8’#$$#!@@!{8}[step3](-1)http://x/");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "75小说网暂不可用。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(run(7, "‘8’#$$#!@@!{8}[step3](-1)http://x/").events,
            (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, 7}}));
}

TEST_F(NovelTest, YesDeletesTheLineTheRowCameFromInAViewsSearchResults) {
  choose_site("我的书架", 100);
  const std::string a = "甲书，‘8’#$$#!@@!{1}[step3](-1)http://www.suimeng.com/a/";
  const std::string b = "乙书，‘8’#$$#!@@!{4}[step3](-1)http://woniu.example/b/";
  const std::string c = "丙书，‘8’#$$#!@@!{4}[step3](-1)http://woniu.example/c/";
  // Two lines belong to the same closed site, so the site alone is not enough to tell which of
  // them to delete.
  write_list("Novel", a + "\r\n" + b + "\r\n" + c + "\r\n");
  // A search of the view shows only the third line, as row 0.
  model.append_list_row("丙书", c.substr(c.find("，") + std::string("，").size()), "丙书");
  view.select_row(0);
  host.box_answers = {box_yes};
  // The selected row is 0, but its line is the third one stored. Deleting by row number would
  // remove 甲书, so the line has to be found by what it holds.
  run(1, model.current_entry, "丙书");
  EXPECT_EQ(host.deleted_entries, 1);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(lines_of(100), (std::vector<std::string>{a, b}));
}

TEST_F(NovelTest, SitesAreFoundByTheirWholeMark) {
  // {1} must not match inside a longer mark such as {10} or {100}, nor further on in the entry:
  // "{13}[step4]()key={1}" belongs to site 13.
  const struct {
    const char* entry;
    int site;
  } cases[] = {{"‘8’{10}[step4]()x", 10},    {"‘8’{11}[step2]()x", 11}, {"{12}[sousuo]()x", 12},
               {"{13}[step4]()key={1}", 13}, {"{1}[step2]()x", 1},      {"{100}[step2](){1}", 100},
               {"{101}[step2]()x", 101}};
  for (const auto& c : cases) {
    const SiteDef* found = find_site(novel_channel_def, c.entry);
    ASSERT_NE(found, nullptr) << c.entry;
    EXPECT_EQ(found->value, c.site) << c.entry;
  }
  // An entry without a mark gives a null pointer and no default site, so a caller has to check the
  // result.
  EXPECT_EQ(find_site(novel_channel_def, "[step2]()x"), nullptr);
}

TEST(NovelTable, TheChannelIsTheNovelCategorysRoutine) {
  EXPECT_EQ(channel_def(category::novel), &novel_channel_def);
  // target gives a non-null pointer only if the stored callable has exactly this function pointer
  // type, so a lambda in its place would fail the test.
  EXPECT_NE(channel_for_category(category::novel).target<void (*)(ChannelStep&)>(), nullptr);
}

}  // namespace
