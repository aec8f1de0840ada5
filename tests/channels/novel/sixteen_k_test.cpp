/*
 * Checks the steps of novel site 6 from its menu to the reader, with stored pages in place of the
 * site. SetUp starts the base class first and then the site, and a test routes the answers it
 * needs before a step asks for them. Control passes through entries: a row's string names the
 * site, the step and the address, and opening the row runs it. What the step leaves in model,
 * view, host and reader is then compared, and server.request_count() tells a fresh request from a
 * list rebuilt by going back.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "sixteen_k", name);
}

constexpr std::string_view site = "http://www.16k.cn";
const std::string book_url = std::string(site) + "/book/12345/index.html";
const std::string chapter_folder = std::string(site) + "/Html/Book/12/12345/";
const std::string work = "‘8’#$$#【16K小说网】!@@!<白起>{6}[step3]()" + book_url;
const std::string list_path = "/BookList.aspx?class=1&page=";

class SixteenKTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_16k, "www.16k.cn", "16K小说网", 6);
  }
  // The category menu, then page 1 of its first category, then the first work's chapters.
  void open_book() {
    server.route(list_path + std::string("1"), FixtureAnswer::ok(fixture("list.htm")));
    server.route("/Html/Book/12/12345/", FixtureAnswer::ok(fixture("index_dd.htm")));
    run(1, "{6}[step1]()", "16K小说网");
    open_row(0);
    open_row(0);
  }
};

TEST_F(SixteenKTest, TheWorksListAndItsPagesUpToTheLastPage) {
  run(1, "{6}[step1]()", "16K小说网");
  // The second number of each pair is the kind that search_entry takes as its last argument; it is
  // not yet the number sent to the site.
  EXPECT_EQ(
      host.controls[HostControl::搜索站点].items,
      (std::vector<std::pair<std::string, int>>{{"按名称", 1}, {"按作者", 2}, {"按主角", 3}}));
  EXPECT_EQ(entries()[0], "‘8’{6}[step2]()" + list_path + "1");
  server.route(list_path + std::string("3"), FixtureAnswer::ok(fixture("list.htm")));
  run(1, "‘8’{6}[step2]()" + list_path + "3", "玄幻奇幻");
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"仙路", "白起", "12-18", "连载中"}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"仙路", "短篇", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "‘8’{6}[step2]()" + list_path + "4");
  EXPECT_EQ(entries()[3], "‘8’{6}[step2]()" + list_path + "2");
  EXPECT_EQ(entries()[4], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 90}}));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // Site 1's jump lands here; the last page has no next page.
  server.route(list_path + std::string("9"), FixtureAnswer::ok(fixture("list_last.htm")));
  // The jump reads the typed page while its row is opened, so it has to be set before open_row.
  // "9" takes the place of "3" at the end of the list address.
  page_number = "9";
  open_row(4);
  EXPECT_EQ(server.last_request().target, list_path + std::string("9"));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"终篇", "上一页", "输入页数跳转"}));

  server.route(list_path + std::string("1"), FixtureAnswer::ok(fixture("list_none.htm")));
  run(1, "‘8’{6}[step2]()" + list_path + "1", "玄幻奇幻");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“16K小说网”作品数据失败。");
}

TEST_F(SixteenKTest, TheChapterListByBookIdWithItsDownloadRow) {
  open_book();
  // The entry holds /book/12345/index.html, but the chapters are asked for by id: 12345 without
  // its last three digits is folder 12.
  EXPECT_EQ(server.last_request().target, "/Html/Book/12/12345/");
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"进入下载列表", "第一章 出山", "第二章 (下)"}));
  EXPECT_EQ(names()[0], "#翻页专用#特殊");
  EXPECT_EQ(entries()[0], text_replace(work, "[step3]", "[step5]"));
  // Chapter entries begin with "，"; chapter j stands in row j.
  EXPECT_EQ(entries()[2], "，‘8’{6}[step8](2)" + chapter_folder + "1002.html");
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::batch));
  // Counted once the chapters are on show: both steps back must do without a request and end at
  // the menu with its 6 rows.
  const size_t requests = server.request_count();
  back();
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);

  // A short id, and a page of "<li>" links.
  server.route("/Html/Book/0/77/", FixtureAnswer::ok(fixture("index_li.htm")));
  // Id 77 has no thousands, which gives folder 0. "Book" and "Index.html" with capitals are read
  // like the lower-case address further down.
  run(1, "‘8’#$$#【16K小说网】!@@!<韩信>{6}[step3]()" + std::string(site) + "/Book/77/Index.html",
      "短篇");
  EXPECT_EQ(server.last_request().target, "/Html/Book/0/77/");
  EXPECT_EQ(entries()[1], "，‘8’{6}[step8](1)" + std::string(site) + "/Html/Book/0/77/2001.html");
  server.route("/Html/Book/0/77/", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1, "‘8’#$$#【16K小说网】!@@!<韩信>{6}[step3]()" + std::string(site) + "/book/77/index.html",
      "短篇");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“16K小说网”章节数据失败。");
}

TEST_F(SixteenKTest, TheTxtPageAndItsLinksInTheBrowser) {
  open_book();
  server.route("/book/12345/txt.html", FixtureAnswer::ok(fixture("download.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/book/12345/txt.html");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"下载全本TXT到电脑", "下载单章TXT到电脑"}));
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"{6}[step6]()http://down.16k.cn/txt/12345.txt",
                                      "{6}[step6]()http://down.16k.cn/txt/12345_1.txt"}));
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  // Depth and request count are taken before the row is opened; a download handed to the browser
  // must leave the two rows, the way back and the server untouched.
  const int depth = model.history.depth();
  const size_t requests = server.request_count();
  open_row(1);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>{"http://down.16k.cn/txt/12345_1.txt"}));
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(model.row_count(), 2);
  EXPECT_EQ(server.request_count(), requests);

  // One link gives both rows; none gives the message.
  const std::string downloads = text_replace(work, "[step3]", "[step5]");
  server.route("/book/12345/txt.html", FixtureAnswer::ok(fixture("download_one.htm")));
  run(1, downloads, "#翻页专用#特殊");
  // The count constructor gives two equal entries. Their file is 77.txt although the book is
  // 12345, so the address comes from the page and not from the id.
  EXPECT_EQ(entries(), (std::vector<std::string>(2, "{6}[step6]()http://down.16k.cn/txt/77.txt")));
  server.route("/book/12345/txt.html", FixtureAnswer::ok(fixture("download_none.htm")));
  run(1, downloads, "#翻页专用#特殊");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取下载地址失败。");
}

TEST_F(SixteenKTest, ChapterTextsByEitherMarker) {
  // Each page marks its text in another way, and both must come out as plain lines ending in
  // "\r\n". They are served at one address, so the page's name is printed when a text differs.
  const struct {
    const char* page;
    const char* text;
  } cases[] = {{"chapter.htm", "第一段正文。\r\n第二段\r\n第三段\r\n"},
               {"chapter_booktext.htm", "别的正文。\r\n下一行\r\n"}};
  const std::string entry = "，‘8’{6}[step8](1)" + chapter_folder + "1001.html";
  for (const auto& c : cases) {
    server.route("/Html/Book/12/12345/1001.html", FixtureAnswer::ok(fixture(c.page)));
    EXPECT_EQ(run(1, entry, "第一章").events,
              (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
    EXPECT_EQ(reader.reader_text, c.text) << c.page;
  }
  // The 1 in the entry's parentheses is handed on as the row last read.
  EXPECT_EQ(host.items.item_row_text, "1");
  server.route("/Html/Book/12/12345/1001.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  host.box_answers = {box_no};
  run(1, entry, "第一章");
  EXPECT_EQ(box_text(), "获取章节正文失败。\r\n是否需要使用浏览器查看？");
  // In these modes a failing chapter becomes an event that carries the mode, and no box may
  // appear.
  for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file})
    EXPECT_EQ(run(mode, entry, "第一章").events,
              (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(SixteenKTest, TheIntroductionOrItsMessage) {
  model.append_list_row("仙路", work, "仙路");
  // No list was opened here, so the row is added and selected by hand before the introduction step
  // runs.
  view.select_row(0);
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  // Only the step word is replaced in the entry, so the request goes to the book's own address and
  // not to the chapter folder.
  server.route("/book/12345/index.html", FixtureAnswer::ok(fixture("book.htm")));
  run(1, rewritten, "仙路");
  EXPECT_EQ(reader.reader_text, "第一句。\r\n第二句\r\n第三行\r\n");
  for (const char* page : {"book_empty.htm", "book_none.htm"}) {
    server.route("/book/12345/index.html", FixtureAnswer::ok(fixture(page)));
    run(1, rewritten, "仙路");
    EXPECT_EQ(box_text(), "获取当前作品简介内容失败。") << page;
  }
}

TEST_F(SixteenKTest, SearchResultsWithoutPageRows) {
  // 仙 goes out as its two GBK bytes, CF C9. Kinds 1, 2 and 3 become searchclass 1, 0 and 2.
  EXPECT_EQ(search_entry(6, "仙", 3), "{6}[step7]()" + std::string(site) +
                                          "/book/search2.aspx?searchkey=%CF%C9&searchclass=2");
  EXPECT_TRUE(search_entry(6, "仙", 2).ends_with("&searchclass=0"));
  const std::string search = search_entry(6, "仙", 1);
  server.route("/book/search2.aspx?searchkey=%CF%C9&searchclass=1",
               FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search, "仙");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"仙路", "仙剑"}));
  EXPECT_EQ(entries()[0], work);
  // A search row has no status: three texts for the three columns, and the date comes with its
  // year.
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"仙剑", "项羽", "2026-11-11"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}}));
  run(1, text_replace(search, "[step7]", "[STEP7]"), "仙");
  EXPECT_EQ(model.row_count(), 2);
  server.route("/book/search2.aspx?searchkey=%CF%C9&searchclass=1",
               FixtureAnswer::ok(fixture("search_none.htm")));
  EXPECT_EQ(run(1, search, "仙").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(SixteenKTest, TheHomePageOpensInTheBrowser) {
  run(1, "{6}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

// Chapter j stands in row j also when a chapter before it has no title.
TEST_F(SixteenKTest, AChapterWithoutItsTitleLeavesTheOthersTheirPlaces) {
  server.route("/Html/Book/12/12345/",
               FixtureAnswer::ok("<dd><a href=\"1001.html\">第一章</a></dd>"
                                 "<dd><a href=\"1002.html\"></a></dd>"
                                 "<dd><a href=\"1003.html\">第三章</a></dd>"));
  // A link without a title gets no row and uses up no number: after the download row come 第一章 in
  // row 1 and 第三章 in row 2, so 1003.html carries (2) and not (3).
  run(1, work, "白起传");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"进入下载列表", "第一章", "第三章"}));
  EXPECT_EQ(entries()[2], "，‘8’{6}[step8](2)" + chapter_folder + "1003.html");
}

}  // namespace
