// The hot-news sub-site's history pages and searches, and the video news, end to end
// through the fixture server.
#include <gtest/gtest.h>

#include "channels/table/search_entries.h"
#include "core/dates.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/news/portal_test.h"
#include "tests/channels/search_button_entry.h"
#include "userlists/saved_list_file.h"

namespace {

using tessarin::test::FixtureAnswer;
using Columns = std::vector<std::pair<std::string, int>>;

// Shared by the two searches, and by an empty result and a failed fetch alike. It is compared
// whole, line break included.
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// Fixture for the history pages, the two searches and the video news. It starts on site 3, and the
// tests that open the video menu switch to site 4 first, matching the {3} and {4} of their
// entries. The helpers hold the endings that several pages share: a lone warning box, a search
// without results, and a Back that must not fetch.
class NewsHotVideoTest : public ChannelRunTest {
 protected:
  using Cells = std::vector<std::vector<std::string>>;
  using Events = std::vector<std::pair<int, int>>;

  NewsHotVideoTest() : ChannelRunTest(category::news, news_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The names lead to the same fixture server, so a test tells the sites apart by the request's
    // Host header.
    for (const char* name : {"history.example.com", "search.history.example.com",
                             "news.search.example.com", "hot.example.com", "v.example.com"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::news_history, "http://history.example.com");
    // Written by key name, where other hosts go through a site_setting value. The expected search
    // entries begin with this address and the next one.
    write_config_value("hosts", "news3_history_search", "http://search.history.example.com");
    write_config_value("hosts", "news3_search", "http://news.search.example.com");
    // The expected news query holds this address as "site%3Anews.163.com", without the scheme and
    // the closing slash.
    write_config_value("hosts", "news3_portal", "http://news.163.com/");
    write_site_setting(site_setting::news4_hot, "http://hot.example.com");
    write_site_setting(site_setting::news4_list, "http://v.example.com");
    start_speech(host);
    choose_site("热点新闻", 3);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "新闻") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // A target includes its query, so each page a test visits needs its own call. Serving a target
  // again replaces its answer, which several tests use to change a page between two runs.
  void serve(std::string target, std::string_view site, std::string_view file) {
    server.route(std::move(target), FixtureAnswer::ok(channel_fixture("news", site, file),
                                                      "text/html; charset=utf-8"));
  }
  // The search button's entry for the word, with the search-site item's value.
  std::string search_entry(int option_value, std::string_view word) {
    // The value counts from 1 and the position from 0: the portal news search is value 1 at
    // position 0, the history search value 2 at position 1.
    return worker_search_entry({.category = category::news,
                                .site = 3,
                                .word = std::string(word),
                                .option_value = option_value,
                                .option_position = option_value - 1});
  }
  // The one warning box shown, owned by the main window; then forgotten.
  void expect_box(std::string_view text) {
    // The boxes are cleared at the end, so the count of 1 holds again for the next call. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_EQ(host.boxes.size(), 1u) << text;
    EXPECT_EQ(host.boxes[0].text, text);
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    host.boxes.clear();
  }
  // A search page without results, then a failed fetch: the message, the focus on the
  // search box, no rows.
  void expect_no_results(const std::string& entry, const std::string& target,
                         std::string_view site) {
    for (const FixtureAnswer& answer :
         {FixtureAnswer::ok(channel_fixture("news", site, "search_none.html")),
          FixtureAnswer::status_only(500)}) {
      // The second pass replaces the route, so the same entry meets first a page without results
      // and then a failure. Both have to look alike to the user.
      server.route(target, answer);
      HeadlessStep& step = run(1, entry, "无");
      EXPECT_EQ(server.last_request().target, target);
      EXPECT_EQ(model.row_count(), 0) << site;
      expect_box(no_result);
      // The focus event carries -1 for the search box; a search that found something sends 1
      // instead.
      EXPECT_EQ(step.events, (Events{{feedback_label::focus, -1}})) << site;
      EXPECT_EQ(model.open_caption, "阅读\tEnter");
    }
  }
  // Back onto the page before shows the same rows without a request.
  void expect_back_without_request(const Cells& before) {
    // Counted before Back, so that a fetch made while the page is rebuilt would show. The caller
    // has to copy the rows while that page is still in the view, because the next run overwrites
    // them.
    const size_t requests = server.request_count();
    back();
    EXPECT_EQ(view.rows, before);
    EXPECT_EQ(server.request_count(), requests);
  }

  // The video tests read the windows this host collects in its video list, each as a title and an
  // address.
  VideoHost host{reader};
};

// Today in history.

TEST_F(NewsHotVideoTest, TheMenuRowListsTodaysEventsAndTheDateInputRow) {
  // The entry names only the host, and the step adds the path for today. The route is therefore
  // built from the clock with the same date format.
  serve("/code/plus/wannianli/data/" + format_date(now_datetime(), 1) + "/index.htm", "history",
        "day.htm");
  // The address ends in a slash here and has none in the next test; both must lead to the same
  // path.
  run(1, "{3}[step22]()http://history.example.com/", "历史上的今天");
  EXPECT_EQ(server.last_request().header("Host"), "history.example.com");
  // Matched without regard to case.
  EXPECT_EQ(view.rows,
            (Cells{{"1949年的今天：开国大典"}, {"1970年的今天：第一颗卫星"}, {"<输入时间查看>"}}));
  // The date row carries the marker name of the page rows, yet its entry leads to the date prompt
  // and not to a page jump.
  EXPECT_EQ(names()[2], "#翻页专用#");
  EXPECT_EQ(model.row_entries(),
            (std::vector<std::string>{
                "‘4’【历史上的今天】!@@!<>{2}[step8]()http://history.example.com/a/1.html",
                "‘4’【历史上的今天】!@@!<>{2}[step8]()http://history.example.com/a/2.html",
                "$111${3}[step23]()"}));
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(NewsHotVideoTest, TheTypedDayIsCheckedAndReplacesTheListInPlace) {
  serve("/code/plus/wannianli/data/" + format_date(now_datetime(), 1) + "/index.htm", "history",
        "day.htm");
  // Both days are served the same page, so the rows can't tell them apart; the request target
  // does. The second is no real date, which shows that the numbers pass unchecked.
  for (const char* day :
       {"/code/plus/wannianli/data/2/29/index.htm", "/code/plus/wannianli/data/13/40/index.htm"})
    serve(day, "history", "day.htm");
  run(1, "{3}[step22]()http://history.example.com", "历史上的今天");
  const Cells day_rows = view.rows;
  const int depth = model.history.depth();

  // Refused texts ask again with the message; the month and day are not checked.
  host.input_answers = {"2-29", "2/", "123/4", "", "2/29", "13/40"};
  const size_t requests = server.request_count();
  open_row(2);
  // Four refusals and the accepted "2/29" make five prompts: "2-29" has no slash, "2/" has no day,
  // "123/4" has three digits before the slash, and the fourth text is empty. "13/40" stays for the
  // next opening.
  ASSERT_EQ(host.inputs.size(), 5u);
  EXPECT_EQ(host.inputs[0].prompt, "查看时间：");
  EXPECT_EQ(host.inputs[0].title, "历史上的今天");
  EXPECT_EQ(host.inputs[0].initial, "1/1");
  EXPECT_EQ(box_texts(), std::vector<std::string>(4, "输入内容不正确！请根据所给格式书写。"));
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  host.boxes.clear();
  // The refused texts sent nothing; only the accepted day was fetched.
  EXPECT_EQ(server.request_count(), requests + 1);
  EXPECT_EQ(server.last_request().target, "/code/plus/wannianli/data/2/29/index.htm");
  EXPECT_EQ(view.rows, day_rows);
  EXPECT_EQ(model.history.depth(), depth);

  open_row(2);
  EXPECT_EQ(server.last_request().target, "/code/plus/wannianli/data/13/40/index.htm");

  // Cancel changes nothing.
  open_row(2);
  // Five prompts from the first opening, one for "13/40" and one that found no answer left and so
  // was cancelled: 5 + 1 + 1 = 7.
  EXPECT_EQ(host.inputs.size(), 7u);
  EXPECT_EQ(view.rows, day_rows);
  EXPECT_EQ(server.request_count(), requests + 2);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(NewsHotVideoTest, ADayWithoutEventsOrAFailedFetchGivesTheMessage) {
  const std::string target = "/code/plus/wannianli/data/5/12/index.htm";
  // This entry already holds the path of a day, so the step requests it as it stands instead of
  // adding today's.
  const std::string entry = "{3}[step22]()http://history.example.com" + target;
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(channel_fixture("news", "history", "day_none.htm")),
        FixtureAnswer::status_only(500)}) {
    server.route(target, answer);
    // Hidden before each run, so the last check can pass only if the step itself shows the item
    // after a failure.
    host.show_menu_item(ListMenuItem::copy_title, false);
    run(1, entry);
    EXPECT_EQ(server.last_request().target, target);
    EXPECT_EQ(model.row_count(), 0);
    expect_box("获取“历史上的今天”数据失败。");
    EXPECT_EQ(model.open_caption, "阅读\tEnter");
    EXPECT_TRUE(shown(ListMenuItem::copy_title));
  }
}

// The history site's search.

TEST_F(NewsHotVideoTest, TheHistorySearchPagesFromIndexZero) {
  const std::string entry = search_entry(2, "长城");
  // The word stands in the query as percent-coded UTF-8: 长城 becomes %E9%95%BF%E5%9F%8E, three
  // bytes for each character. The page index comes last, so a test appends it.
  const std::string base = "/cse/search?q=%E9%95%BF%E5%9F%8E&s=13760229540400167492&p=";
  ASSERT_EQ(entry, "{3}[step24]()http://search.history.example.com" + base + "0");
  for (const char* p : {"0", "1", "2"}) serve(base + p, "history", "search.html");
  HeadlessStep& step = run(1, entry, "长城");
  EXPECT_EQ(server.last_request().header("Host"), "search.history.example.com");
  EXPECT_EQ(server.last_request().target, base + "0");
  const std::string link = "{3}[step24]()http://search.history.example.com" + base;
  // The words' "<em>" removed, the summary on one line; no "上一页" on the first page.
  EXPECT_EQ(
      view.rows,
      (Cells{{"长城修建", "长城的修建历史"}, {"运河", "大运河"}, {"下一页"}, {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【历史上的今天】<>{2}[step8]()http://history.example.com/b/1.html");
  EXPECT_EQ(model.row_entries()[2], link + "1");
  // The jump of a list whose index starts at 0 is [step32], here and for the hot videos: the typed
  // number is lowered by one. The category videos count from 1 and use [step31].
  EXPECT_EQ(model.row_entries()[3], "{3}[step32]()fanyezhuanyong");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(view.columns, (Columns{{"标题", 350}, {"摘要", 3000}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_TRUE(shown(ListMenuItem::copy_title));
  const Cells first_page = view.rows;

  open_row(2);
  EXPECT_EQ(server.last_request().target, base + "1");
  EXPECT_EQ(model.row_entries()[2], link + "2");
  EXPECT_EQ(model.row_entries()[3], link + "0");
  // A jump to page 3 fetches index 2, in place.
  const int depth = model.history.depth();
  page_number = "3";
  // Page 2 has two results, a next row and a previous row, so the jump is row 4. On the first page
  // it was row 3.
  open_row(4);
  EXPECT_EQ(server.last_request().target, base + "2");
  EXPECT_EQ(model.row_entries()[3], link + "1");
  EXPECT_EQ(model.history.depth(), depth);

  // A new search pushes the page on show; Back rebuilds it from the history.
  const Cells third_page = view.rows;
  serve(base + "0", "history", "search_last.html");
  run(1, entry, "长城");
  // With neither a next nor a previous page, the jump row is left out as well.
  EXPECT_EQ(view.rows, (Cells{{"末页", "最后一条"}}));
  expect_back_without_request(third_page);
  // Guards the Back check: if page 3 had the same rows as page 1, a Back to the wrong page would
  // go unnoticed.
  EXPECT_NE(third_page, first_page);
}

TEST_F(NewsHotVideoTest, AHistorySearchWithoutResultsSendsTheFocusToTheSearchBox) {
  const std::string entry = search_entry(2, "无");
  // The request target is the entry from "/cse/" on, which saves writing out the coded word again.
  expect_no_results(entry, entry.substr(entry.find("/cse/")), "history");
}

// The portal news search.

// The summary starts past the character after "<p>", whole: a summary whose text follows
// the mark at once loses that character, never half of it.
TEST_F(NewsHotVideoTest, ThePortalNewsSummarySkipsAWholeCharacter) {
  const std::string entry = search_entry(1, "冬日");
  // The fixture is UTF-8, as the engine sends it.
  const std::string fixture = channel_fixture("news", "newssearch", "search.html");
  // The usual fixture has a space after "<p>", and that is the character skipped. Here it is 摘,
  // which takes several bytes: skipping it whole and removing the space leaves 要一, while skipping
  // a single byte would leave a broken character. Both texts are converted because the fixture is
  // UTF-8.
  const std::string page = text_replace(fixture, platform::gbk_to_utf8("<p> 没有尾注的摘要</p>"),
                                        platform::gbk_to_utf8("<p>摘 要一</p>"));
  // If the fixture no longer held the replaced text, the page would stay as it was and the test
  // would lose its case.
  ASSERT_NE(page, fixture);
  server.route(entry.substr(entry.find("/search?")), FixtureAnswer::ok(page));
  run(1, entry, "冬日");
  ASSERT_GE(view.rows.size(), 2u);
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"第二条", "2026-12-18 09:00", "要一"}));
}

TEST_F(NewsHotVideoTest, ThePortalNewsSearchPagesByTens) {
  const std::string entry = search_entry(1, "冬日");
  // The page is given as an offset in steps of ten: page n asks for (n - 1) * 10, so page 4 gives
  // start=30 and page 1 gives start=0. The word 冬日 is coded as UTF-8, like the history search's.
  const std::string base =
      "/search?q=%E5%86%AC%E6%97%A5+site%3Anews.163.com&ue=utf8&s=rank&tl=&keyfrom=news.result."
      "top&start=";
  ASSERT_EQ(entry, "{3}[step0]()http://news.search.example.com" + base + "0");
  // Offset 20 needs no route, as it is only read from a row and not opened.
  for (const char* v : {"0", "10", "30"}) serve(base + v, "newssearch", "search.html");
  HeadlessStep& step = run(1, entry, "冬日");
  EXPECT_EQ(server.last_request().target, base + "0");
  const std::string link = "{3}[step0]()http://news.search.example.com" + base;
  // Highlights, quote entities, line breaks and both kinds of space taken out.
  EXPECT_EQ(view.rows, (Cells{{"冬日暖阳\"来了\"", "2026-12-19 10:00", "今年冬日格外暖和明天"},
                              {"第二条", "2026-12-18 09:00", "没有尾注的摘要"},
                              {"下一页"},
                              {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【网易网】<2026-12-19 10:00>{2}[step8]()http://news.163.com/26/1219/a1.html");
  EXPECT_EQ(model.row_entries()[2], link + "10");
  // This is the jump step of lists that count from 1, although the address holds an offset. The
  // typed number therefore has to be converted with the step of ten and can't be put in as typed.
  EXPECT_EQ(model.row_entries()[3], "{3}[step31]()fanyezhuanyong");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}, {"时间", 150}, {"摘要", 1000}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  const Cells first_page = view.rows;

  open_row(2);
  EXPECT_EQ(server.last_request().target, base + "10");
  EXPECT_EQ(model.row_entries()[2], link + "20");
  EXPECT_EQ(model.row_entries()[3], link + "0");
  page_number = "4";
  open_row(4);
  EXPECT_EQ(server.last_request().target, base + "30");
  // Page 1 by way of the jump must be the same page as the one the search opened: offset 0 and no
  // previous row.
  page_number = "1";
  open_row(4);
  EXPECT_EQ(server.last_request().target, base + "0");
  EXPECT_EQ(view.rows, first_page);

  serve(base + "0", "newssearch", "search_last.html");
  run(1, entry, "冬日");
  EXPECT_EQ(view.rows, (Cells{{"末条", "2026-12-01 08:00", "最后"}}));
  // Page 1, reached by the jump, was on show when the new search began, so that is the page Back
  // has to bring.
  expect_back_without_request(first_page);

  // Comes last because it replaces the answer for offset 0, first with an empty page and then with
  // a failure.
  expect_no_results(entry, base + "0", "newssearch");
}

// Video news.

const std::vector<std::string> video_menu_names = {"热门", "综合", "国内", "国际", "军事",
                                                   "科技", "财经", "体育", "娱乐", "旅游",
                                                   "星尚", "社会", "生活"};

TEST_F(NewsHotVideoTest, TheVideoMenuHasThirteenRows) {
  choose_site("视频精选", 4);
  // Clears the selection first, so that the -1 checked at the end means the menu selected no row.
  view.select_row(-1);
  run(1, "{4}[step1]()", "视频精选");
  EXPECT_EQ(names(), video_menu_names);
  EXPECT_EQ(model.row_entries()[0],
            "{4}[step2]()http://hot.example.com/video/showchannel?channel1=rd&currentpage=0");
  // The page number follows "p10" directly: "p101" is segment p10 with page 1. Row 7 has nothing
  // after "p10", and that counts as page 0.
  EXPECT_EQ(model.row_entries()[2],
            "{4}[step3]()http://v.example.com/"
            "list_p1122_p2122204_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html");
  EXPECT_EQ(model.row_entries()[7],
            "{4}[step3]()http://v.example.com/"
            "list_p1197_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html");
  EXPECT_EQ(view.columns, (Columns{{"", 90}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  // This menu turns the search controls off, while the menu of the rolling news turns the same
  // five on.
  for (HostControl c : {HostControl::搜索站点, HostControl::标签5, HostControl::用户名,
                        HostControl::标签2, HostControl::搜索})
    EXPECT_FALSE(host.enabled(c));
  for (ListMenuItem item : {ListMenuItem::copy_title, ListMenuItem::batch, ListMenuItem::details,
                            ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NewsHotVideoTest, TheHotListPagesFromZeroAndItsJumpReachesTheFirstPage) {
  const std::string base = "/video/showchannel?channel1=rd&currentpage=";
  // One body serves the three pages, so the next and previous rows depend on the index in the
  // address, measured against the total in that body.
  for (const char* p : {"0", "1", "2"}) serve(base + p, "video", "hot.js");
  choose_site("视频精选", 4);
  run(1, "{4}[step1]()", "视频精选");
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "hot.example.com");
  EXPECT_EQ(server.last_request().target, base + "0");
  const std::string link = "{4}[step2]()http://hot.example.com" + base;
  EXPECT_EQ(view.rows, (Cells{{"热门视频一", "2026-12-19 10:00"},
                              {"热门视频二", "2026-12-19 09:30"},
                              {"下一页"},
                              {"输入页数跳转"}}));
  EXPECT_EQ(
      model.row_entries()[0],
      "‘4’!@@!【视频精选】$111$<2026-12-19 10:00>{4}[step7]()http://hot.example.com/v/1.html");
  EXPECT_EQ(model.row_entries()[2], link + "1");
  EXPECT_EQ(model.row_entries()[3], "{4}[step32]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (Columns{{"标题", 300}, {"时间", 90}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "观看\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_FALSE(shown(ListMenuItem::batch));
  const Cells first_page = view.rows;
  const int depth = model.history.depth();

  // The last page (total - 1) has no "下一页".
  page_number = "3";
  open_row(3);
  EXPECT_EQ(server.last_request().target, base + "2");
  // Still four rows, but not the same ones: two videos, then the previous page in place of the
  // next, then the jump.
  EXPECT_EQ(view.rows.size(), 4u);
  EXPECT_EQ(model.row_entries()[2], link + "1");
  EXPECT_EQ(model.row_entries()[3], "{4}[step32]()fanyezhuanyong");
  // Page 1 of the jump is the first page.
  page_number = "1";
  // The typed 1 is lowered to index 0, just as 3 became 2.
  open_row(3);
  EXPECT_EQ(server.last_request().target, base + "0");
  EXPECT_EQ(view.rows, first_page);
  EXPECT_EQ(model.history.depth(), depth);

  // A video opens in the video window and goes first into the recent list.
  open_row(1);
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0], (std::pair<std::string, std::string>{
                               "热门视频二 - Tessarin", "http://hot.example.com/v/2.html"}));
  const std::vector<std::string> recent = read_list_lines(*recent_file(category::news));
  ASSERT_FALSE(recent.empty());
  // The access time between "!@" and "@!" changes from run to run, so only the start and the end
  // of the line are compared.
  EXPECT_TRUE(recent[0].starts_with("热门视频二，‘4’!@")) << recent[0];
  EXPECT_TRUE(recent[0].ends_with("{4}[step7]()http://hot.example.com/v/2.html")) << recent[0];
  // The video has its own window, so the list behind it keeps its rows.
  EXPECT_EQ(view.rows, first_page);

  // Back twice: the menu, from the history, without a request.
  const size_t requests = server.request_count();
  // The page jumps took no place in the history, so this call goes from the list straight to the
  // menu.
  back();
  EXPECT_EQ(names(), video_menu_names);
  // Row 0 is the hot list, the row the menu was left by.
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NewsHotVideoTest, AVideoListWithoutItsMarkerGivesTheMessageInEveryMode) {
  const std::string hot = "/video/showchannel?channel1=rd&currentpage=0";
  const std::string list = "/list_p1122_p2_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html";
  serve(hot, "video", "hot_none.js");
  serve(list, "video", "category_none.html");
  // Both kinds of list share the message, so each is run in both modes. expect_box empties the
  // boxes after each run, which keeps the count at one.
  for (const std::string& entry :
       {"{4}[step2]()http://hot.example.com" + hot, "{4}[step3]()http://v.example.com" + list})
    for (int mode : {channel_mode::open, channel_mode::continuous_reading}) {
      // Emptied before the second mode, so that page text left by the first can't take part in it.
      if (mode != channel_mode::open) model.page_text.clear();
      HeadlessStep& step = run(mode, entry);
      EXPECT_EQ(model.row_count(), 0) << entry;
      expect_box("获取视频新闻数据失败。");
      // A failed list sends no event, not even in continuous reading, where an article without its
      // body reports queue_failed.
      EXPECT_TRUE(step.events.empty()) << entry;
      EXPECT_EQ(model.open_caption, "观看\tEnter");
    }
  server.route(hot, FixtureAnswer::status_only(500));
  run(1, "{4}[step2]()http://hot.example.com" + hot);
  expect_box("获取视频新闻数据失败。");
}

TEST_F(NewsHotVideoTest, ACategoryListPagesByItsPageSegment) {
  // The address is cut in two around its page number, the digits right after "p10". Page 2 is head
  // + "2" + tail, which reads "_p9_p102_p11_" in the middle.
  const std::string head = "/list_p1122_p2122204_p3_p40_p5_p6_p73_p8_p9_p10";
  const std::string tail = "_p11_p12_p13.html";
  for (const char* n : {"1", "2", "5"}) serve(head + n + tail, "video", "category.html");
  choose_site("视频精选", 4);
  run(1, "{4}[step1]()", "视频精选");
  open_row(2);
  EXPECT_EQ(server.last_request().header("Host"), "v.example.com");
  EXPECT_EQ(server.last_request().target, head + "1" + tail);
  const std::string link = "{4}[step3]()http://v.example.com" + head;
  EXPECT_EQ(view.rows, (Cells{{"国内视频一", "2026-12-19", "03:15", "1200"},
                              {"国内视频二", "2026-12-18", "10:02", "35"},
                              {"下一页"},
                              {"输入页数跳转"}}));
  // The angle brackets stay empty although the view has a time column; the hot videos put their
  // time there.
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【视频精选】<>$111${4}[step7]()http://v.example.com/v/12.html");
  EXPECT_EQ(model.row_entries()[2], link + "2" + tail);
  EXPECT_EQ(model.row_entries()[3], "{4}[step31]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (Columns{{"标题", 300}, {"时间", 100}, {"时长", 100}, {"点击", 100}}));
  const Cells first_page = view.rows;

  open_row(2);
  EXPECT_EQ(server.last_request().target, head + "2" + tail);
  EXPECT_EQ(model.row_entries()[3], link + "1" + tail);
  page_number = "5";
  open_row(4);
  EXPECT_EQ(server.last_request().target, head + "5" + tail);
  // Both neighbours are worked out from the typed 5, giving 6 and 4. Neither is opened, so they
  // need no route.
  EXPECT_EQ(model.row_entries()[2], link + "6" + tail);
  EXPECT_EQ(model.row_entries()[3], link + "4" + tail);

  open_row(0);
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0].first, "国内视频一 - Tessarin");
  EXPECT_EQ(host.video[0].second, "http://v.example.com/v/11.html");

  // An empty page number counts as 0: its next page is page 1, and it has no "上一页"; a
  // page without ">下一页</a>" has no "下一页".
  const std::string sport = "/list_p1197_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html";
  serve(sport, "video", "category.html");
  run(1, "{4}[step3]()http://v.example.com" + sport, "体育");
  // Two videos, the next page and the jump make four; a previous row would make five.
  ASSERT_EQ(view.rows.size(), 4u);
  EXPECT_EQ(model.row_entries()[2],
            "{4}[step3]()http://v.example.com/list_p1197_p2_p3_p4_p5_p6_p73_p8_p9_p101" + tail);
  // Page 1 now gets a body without the link to a next page. As page 1 has no previous page either,
  // the list must end up with the video alone and no jump.
  serve(head + "1" + tail, "video", "category_last.html");
  run(1, link + "1" + tail, "国内");
  EXPECT_EQ(view.rows, (Cells{{"末页视频", "2026-12-01", "01:00", "7"}}));
}

}  // namespace
