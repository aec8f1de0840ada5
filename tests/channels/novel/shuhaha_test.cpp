/*
 * Runs the steps of novel site 11 against a test server and checks what the user would see. A test
 * routes a path to a stored page, runs an entry such as "{11}[step2]()" plus an address, and
 * compares rows, entries, reader text, boxes and requests. The entry of a row is the input of the
 * next step, so open_row leads from the category menu to the works, the chapters and the download
 * rows. Routing a path again replaces its answer, which lets one test serve the good page and then
 * the failing one.
 */
#include <gtest/gtest.h>

#include "channels/novel/novel_steps.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("novel", "shuhaha", name);
}

constexpr std::string_view site = "http://www.shuhaha.com";
// Objects at namespace scope in one file are initialised from top to bottom, so book_url has to
// stay above work, which is built from it.
const std::string book_url = std::string(site) + "/book/1234/Index.shtml";
const std::string chapter_folder = std::string(site) + "/Html/Book/1/1234/";
// The number in braces picks the site and the word in square brackets the step; the author stands
// between "<" and ">", and the book's address ends the entry.
const std::string work = "‘8’#$$#【书哈哈小说网】!@@!<张三>{11}[step3](-1)" + book_url;
const std::string list_path = "/Book/List.aspx?ClassID=1&Page=";

class ShuhahaTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_site(site_setting::novel_shuhaha, "www.shuhaha.com", "书哈哈小说网", 11);
  }
  void open_book() {
    server.route(list_path + std::string("1"), FixtureAnswer::ok(fixture("list.htm")));
    // The folder above the id is the id without its last three digits: book 1234 lies in folder 1,
    // book 56 further down in folder 0.
    server.route("/Html/Book/1/1234/Index.html", FixtureAnswer::ok(fixture("index.htm")));
    run(1, "{11}[step1]()", "书哈哈小说网");
    open_row(0);
    open_row(0);
  }
};

TEST_F(ShuhahaTest, TheWorksListCutByPlainText) {
  run(1, "{11}[step1]()", "书哈哈小说网");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items.size(), 3u);
  EXPECT_EQ(entries()[0], "‘8’{11}[step2]()" + list_path + "1");
  server.route(list_path + std::string("3"), FixtureAnswer::ok(fixture("list.htm")));
  run(1, "‘8’{11}[step2]()" + list_path + "3", "玄幻奇幻");
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星辰之主", "张三", "12-18", "连载"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"短歌", "李四", "11-02", "完成"}));
  // Page 3 offers page 4 in the row after the works and page 2 in the next; the jump row behind
  // them carries site 1's number, not 11.
  EXPECT_EQ(entries()[2], "‘8’{11}[step2]()" + list_path + "4");
  EXPECT_EQ(entries()[3], "‘8’{11}[step2]()" + list_path + "2");
  EXPECT_EQ(entries()[4], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"状态", 88}}));

  // The last page; a page of the marker without works; a page without the marker.
  server.route(list_path + std::string("1"), FixtureAnswer::ok(fixture("list_last.htm")));
  // Page 1 has no previous page and this answer offers no next one, so the jump row goes too and
  // the work stands alone.
  run(1, "‘8’{11}[step2]()" + list_path + "1", "玄幻奇幻");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"终章"}));
  server.route(list_path + std::string("2"), FixtureAnswer::ok(fixture("list_bare.htm")));
  run(1, "‘8’{11}[step2]()" + list_path + "2", "玄幻奇幻");
  // A page with the marker but no works keeps its way back and shows no box; the failure message
  // comes with the next answer, which lacks the marker.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"上一页", "输入页数跳转"}));
  EXPECT_TRUE(host.boxes.empty());
  server.route(list_path + std::string("2"), FixtureAnswer::ok(fixture("list_none.htm")));
  run(1, "‘8’{11}[step2]()" + list_path + "2", "玄幻奇幻");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“书哈哈小说网”作品数据失败。");
}

TEST_F(ShuhahaTest, TheChapterListAndItsTxtPageWhoseRowsSite6Opens) {
  open_book();
  EXPECT_EQ(server.last_request().target, "/Html/Book/1/1234/Index.html");
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"进入下载列表", "第一章 开始", "第二章 (上)"}));
  EXPECT_EQ(entries()[0], text_replace(work, "[step3]", "[step4]"));
  // The parentheses hold the chapter's row. Row 0 is the download row, so 1002.html, the second
  // chapter, gets 2.
  EXPECT_EQ(entries()[2], "‘8’{11}[step8](2)" + chapter_folder + "1002.html");

  server.route("/book/1234/txt.shtml", FixtureAnswer::ok(fixture("download.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/book/1234/txt.shtml");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"下载全本TXT到电脑", "下载单章TXT到电脑"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "{6}[step6]()" + std::string(site) + "/Down/Txt/1234.txt",
                           "{6}[step6]()" + std::string(site) + "/Down/Txt/1234_2.txt"}));
  // Taken before the browser opens: neither that nor the three steps back (chapters, works, menu
  // of 6 rows) may send a request.
  const size_t requests = server.request_count();
  open_row(0);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>{std::string(site) + "/Down/Txt/1234.txt"}));
  back();
  back();
  back();
  EXPECT_EQ(model.row_count(), 6);
  EXPECT_EQ(server.request_count(), requests);

  server.route("/book/1234/txt.shtml", FixtureAnswer::ok(fixture("download_none.htm")));
  run(1, text_replace(work, "[step3]", "[step4]"), "#翻页专用#特殊");
  EXPECT_EQ(box_text(), "获取下载地址失败。");
  server.route("/Html/Book/0/56/Index.html", FixtureAnswer::ok(fixture("index_none.htm")));
  run(1,
      "‘8’#$$#【书哈哈小说网】!@@!<李四>{11}[step3](-1)" + std::string(site) +
          "/book/56/index.shtml",
      "短歌");
  EXPECT_EQ(server.last_request().target, "/Html/Book/0/56/Index.html");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_text(), "获取“书哈哈小说网”章节数据失败。");
}

TEST_F(ShuhahaTest, AChapterLosesTheSitesNameButNotItsLinks) {
  const std::string entry = "‘8’{11}[step8](1)" + chapter_folder + "1001.html";
  server.route("/Html/Book/1/1234/1001.html", FixtureAnswer::ok(fixture("chapter.htm")));
  EXPECT_EQ(run(1, entry, "第一章").events,
            (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  // The link's words stay in the text, while its address goes to host.links, joined to the words
  // by "<link>".
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段  正文，链接\r\n");
  EXPECT_EQ(host.links, (std::vector<std::string>{"链接<link>http://www.shuhaha.com/x.html"}));
  server.route("/Html/Book/1/1234/1001.html", FixtureAnswer::ok(fixture("chapter_none.htm")));
  // The answer has to be in place before run, because the question about the browser is asked
  // while the step runs.
  host.box_answers = {box_yes};
  run(1, entry, "第一章");
  EXPECT_EQ(box_text(), "获取章节正文失败。\r\n是否需要使用浏览器查看？");
  EXPECT_EQ(host.browser_opened, 1);
  // The same failing page, met while appending to a file, comes back as a queue_failed event.
  EXPECT_EQ(run(channel_mode::append_to_file, entry, "第一章").events,
            (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, 8}}));
}

TEST_F(ShuhahaTest, TheIntroductionOrItsMessage) {
  model.append_list_row("星辰之主", work, "星辰之主");
  view.select_row(0);
  const std::string rewritten = text_replace(work, "[step3]", "[zuopinjianjie]");
  server.route("/book/1234/Index.shtml", FixtureAnswer::ok(fixture("book.htm")));
  run(1, rewritten, "星辰之主");
  EXPECT_EQ(reader.reader_text, "这是一部好小说。\r\n简介第二行。\r\n");
  for (const char* page : {"book_empty.htm", "book_none.htm"}) {
    server.route("/book/1234/Index.shtml", FixtureAnswer::ok(fixture(page)));
    run(1, rewritten, "星辰之主");
    EXPECT_EQ(box_text(), "获取当前作品简介内容失败。") << page;
  }
}

TEST_F(ShuhahaTest, SearchResultsWithTheirIntroductions) {
  const std::string search = search_entry(11, "星辰", 1);
  // The words travel as percent-encoded GBK, two bytes a character: 星 is D0 C7 and 辰 is B3 BD.
  // Kinds 1, 2 and 3 become SearchClass 1, 0 and 2, so the kind can't be passed on as it is.
  EXPECT_EQ(search, "{11}[sousuo]()" + std::string(site) +
                        "/Book/Search.aspx?SearchKey=%D0%C7%B3%BD&SearchClass=1");
  EXPECT_TRUE(search_entry(11, "x", 2).ends_with("&SearchClass=0"));
  EXPECT_TRUE(search_entry(11, "x", 3).ends_with("&SearchClass=2"));
  server.route("/Book/Search.aspx?SearchKey=%D0%C7%B3%BD&SearchClass=1",
               FixtureAnswer::ok(fixture("search.htm")));
  HeadlessStep& step = run(1, search, "星辰");
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"星辰之主", "星辰"}));
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"星辰之主", "张三", "2026-12-18", "一部好书"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"书名", 270}, {"作者", 200}, {"更新", 110}, {"简介", 2000}}));
  server.route("/Book/Search.aspx?SearchKey=%D0%C7%B3%BD&SearchClass=1",
               FixtureAnswer::ok(fixture("search_none.htm")));
  // [SouSuo] must reach the same step as [sousuo]. Without results the focus event carries -1,
  // where the filled list gave 1.
  EXPECT_EQ(run(1, text_replace(search, "[sousuo]", "[SouSuo]"), "星辰").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(box_text(), "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
}

TEST_F(ShuhahaTest, TheHomePageOpensInTheBrowser) {
  run(1, "{11}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(site) + "/"}));
}

}  // namespace
