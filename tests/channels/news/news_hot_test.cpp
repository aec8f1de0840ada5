// The hot-news sub-site: its menu page, the portals' category menus and hot lists, and the
// blind readers' news with its paging, end to end through the fixture server.
#include <gtest/gtest.h>

#include "channels/frame/escape_decode.h"
#include "core/dates.h"
#include "core/escapes.h"
#include "core/text.h"
#include "tests/channels/news/portal_test.h"

namespace {

// These tests drive a channel's list pages the way a user would: run an entry, open rows, go Back,
// and compare the rows, the cells and the request the fixture server last saw. An entry names its
// step in brackets, often followed by the address or path to fetch, so a test can start from a
// menu row or run an entry directly. Routes have to be served before the step that fetches them.
// Each portal's list is checked for its rows and for its failure box. Most tests share one model,
// host and server through the fixture, so counts and recorded boxes or cues carry over within a
// test.
constexpr std::string_view qingyan_list =
    "{3}[step21]()http://www.qingyan.example/xinwen/mangrenzixun/";

// Sets up the portals' hosts and addresses, selects the hot-news site and offers the two walks
// that the portal tests repeat: down through a category menu, and back up to the menu page.
class NewsHotTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The first list names the hosts, the second the site settings from which the steps build
    // their addresses. The history site has a setting but no host here, because the tests only
    // compare its menu row and do not open it.
    set_up_portals({"news.163.com", "top.news.sina.com.cn", "www.chinanews.com", "mood.huanqiu.com",
                    "world.huanqiu.com", "news.ifeng.com", "www.qingyan.example"},
                   {
                       {site_setting::news_163, "http://news.163.com"},
                       {site_setting::news_sina_top, "http://top.news.sina.com.cn"},
                       {site_setting::news_chinanews, "http://www.chinanews.com"},
                       {site_setting::news_chinanews_domain, "chinanews.com"},
                       {site_setting::news_huanqiu_ranking, "http://mood.huanqiu.com"},
                       {site_setting::news_huanqiu_domain, "huanqiu.com"},
                       {site_setting::news_ifeng, "http://news.ifeng.com"},
                       {site_setting::news_qingyan, "http://www.qingyan.example"},
                       {site_setting::news_qingyan_domain, "qingyan.example"},
                       {site_setting::news_history, "http://www.todayhistory.example"},
                   });
    choose_site("热点新闻", 3);
    // Records every cue in place of playing it. The view is copied into a string, so the record
    // does not depend on the caller's buffer.
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
  }
  HeadlessStep& menu() { return run(1, "{3}[step1]()", "热点新闻"); }
  // The menu page, then the portal's row: its category menu, the menu file's rows.
  void open_category(int menu_row, std::string_view key) {
    menu();
    // Shown on purpose before the row is opened: the menu page has already hidden this item, so
    // without this line the check below would pass even if the category menu did not hide it.
    host.show_menu_item(ListMenuItem::copy_title, true);
    open_row(menu_row);
    // Guards the index on the next line. A fatal assertion leaves only this helper, so the calling
    // test still goes on after it.
    ASSERT_GE(model.row_count(), 1);
    EXPECT_TRUE(model.row_entries()[0].starts_with(key)) << key;
    EXPECT_FALSE(shown(ListMenuItem::copy_title)) << key;
  }
  // Back twice from a list: its category menu, then the menu page, with no request.
  void expect_back_to_menu(int menu_row, std::string_view category) {
    const size_t requests = server.request_count();
    back();
    EXPECT_EQ(names()[0], category);
    back();
    EXPECT_EQ(names().size(), 7u);
    // The menu page selects the row the walk started from, so menu_row must be the same index that
    // was opened.
    EXPECT_EQ(view.selected, menu_row);
    EXPECT_EQ(server.request_count(), requests);
  }
  using Columns = std::vector<std::pair<std::string, int>>;
  // Grows with every step of a test; clear it before the step whose cues are to be compared.
  Strings cues;
};

// The page is built from constants and settings alone, so its rows, column, hidden menu items and
// search kinds are all checked without any route.
TEST_F(NewsHotTest, TheMenuPageShowsItsSevenRowsAndTheTwoSearchKinds) {
  // Disabled beforehand so that the loop over the controls proves the step enables it again.
  host.set_enabled(HostControl::搜索, false);
  menu();
  EXPECT_EQ(names(), (Strings{"新浪网", "中新网", "网易网", "凤凰网", "环球网", "晴砚网 - 视障资讯",
                              "历史上的今天"}));
  // The four entries with "$111$" open a category menu first; 环球网 and the blind readers' site go
  // straight to their list. The expected order matters, as the other tests open these rows by
  // index.
  EXPECT_EQ(model.row_entries(),
            (Strings{"$111${3}[step4]()", "$111${3}[step6]()", "$111${3}[step2]()",
                     "$111${3}[fenghuangfenlei]()http://news.ifeng.com/hotnews/",
                     "{3}[step10]()http://mood.huanqiu.com/mood/index.html",
                     std::string(qingyan_list), "{3}[step22]()http://www.todayhistory.example/"}));
  EXPECT_EQ(view.columns, (Columns{{"", 160}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items, (Columns{{"搜新闻", 1}, {"搜历史", 2}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  for (HostControl c : {HostControl::搜索站点, HostControl::标签5, HostControl::用户名,
                        HostControl::标签2, HostControl::搜索})
    EXPECT_TRUE(host.enabled(c));
  for (ListMenuItem item :
       {ListMenuItem::copy_title, ListMenuItem::add_to_favourites, ListMenuItem::details,
        ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(server.request_count(), 0u);
}

// An unknown label must leave the rows alone and send nothing, even though its entry carries an
// address. The page jump is still found when its label has further characters behind it.
TEST_F(NewsHotTest, TheDispatchFindsStep33WithoutBracketsAndIgnoresUnknownLabels) {
  menu();
  const Strings rows = names();
  run(1, "{3}[step99]()http://www.qingyan.example/xinwen/");
  EXPECT_EQ(names(), rows);
  EXPECT_EQ(server.request_count(), 0u);

  server.route("/xinwen/mangrenzixun/7.html",
               tessarin::test::FixtureAnswer::ok(channel_fixture("news", "qingyan", "list.html")));
  page_number = "7";
  // The entry holds no address at all: the target is the list's address plus the typed number, so
  // "7" gives /xinwen/mangrenzixun/7.html.
  run(1, "{3}[step33x]()", "#翻页专用#");
  EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/7.html");
  EXPECT_EQ(server.last_request().header("Host"), "www.qingyan.example");
}

// 网易网.

TEST_F(NewsHotTest, TheNeteaseHotListCutsUpToTheLastChannelEnd) {
  open_category(2, "‘4’{3}[wangyixiangmu]()");
  EXPECT_EQ(names()[0], "全站");
  // Only the category menu has been opened so far, which needs no route; the list's route must
  // stand before its row is opened.
  serve("/special/0001386F/rank_whole.html", "netease", "rank.html");
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "news.163.com");
  EXPECT_EQ(cells(), (Cells{{"网易热点一", "12345"}, {"网易热点二", "678"}}));
  // The brackets are empty because this list has clicks and no time. The click count appears only
  // as a cell, not in the entry.
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【网易网】<>{2}[step8]()http://money.163.com/26/1219/09/B2.html");
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}, {"点击数", 150}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("netease");
  // The list keeps its part; the history keeps the page.
  EXPECT_TRUE(model.page_text.starts_with(">点击数</th>"));
  EXPECT_FALSE(text_contains(model.page_text, "关于网易"));
  EXPECT_EQ(model.history.top().page_text, channel_fixture("news", "netease", "rank.html"));

  // Back onto the list cuts the history's page again.
  menu();
  // Counted after the menu page is open, so the comparison covers just the Back steps and shows
  // that the list is rebuilt from the history.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(cells(), (Cells{{"网易热点一", "12345"}, {"网易热点二", "678"}}));
  EXPECT_EQ(server.request_count(), requests);
  expect_back_to_menu(2, "全站");

  expect_list_failures("/special/0001386F/rank_whole.html",
                       "‘4’{3}[wangyixiangmu]()/special/0001386F/rank_whole.html", "netease",
                       "rank_none.html", "获取“网易网”热点新闻数据失败。");
}

// 新浪网.

TEST_F(NewsHotTest, TheSinaHotListDecodesItsTitlesAndSourcesOnTheWindowsThread) {
  open_category(0, "‘4’{3}[xinlangxiangmu]()");
  const std::string target =
      "/ws/GetTopDataList.php?top_type=day&top_cat=www_www_all_suda_suda&top_show_num=20"
      "&top_time=" +
      format_date(now_datetime(), 3);
  serve(target, "sina", "top.js");
  // The step is kept because its recorded events are compared below.
  HeadlessStep& step = open_row(0);
  EXPECT_EQ(server.last_request().target, target);
  EXPECT_EQ(server.last_request().header("Host"), "top.news.sina.com.cn");
  // Quotes, a dangling backslash, line breaks and "%u" survive as text: nothing runs.
  EXPECT_EQ(cells(), (Cells{{"新浪热点一", "2026-12-19 10:05:00", "新华网"},
                            {"it's 二');alert('x\\", "2026-12-18 09:00:00", "AP\r\nwire"},
                            {"三\r\n四", "2026-12-17 08:00:00", "中新网"}}));
  // Three rows with two decoded texts each, the title and the source, make six calls. The time is
  // not decoded this way, so a new decoded column would change the count.
  EXPECT_EQ(step.events, (Events(6, {feedback_label::unescape, 1})));
  // The last "url" of the item, without its backslashes.
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【新浪网】<2026-12-19 10:05:00>{2}[step8]()http://news.sina.com.cn/c/"
            "2026-12-19/doc-1.shtml");
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}, {"时间", 150}, {"来源", 120}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("sina");
  expect_back_to_menu(0, "新闻总排行");

  // The entry ends at "top_show_num=20" while the awaited target also has "&top_time=" and today's
  // date: the step appends the day itself, and the category rows need not carry it.
  expect_list_failures(target,
                       "‘4’{3}[xinlangxiangmu]()/ws/GetTopDataList.php?top_type=day&top_cat="
                       "www_www_all_suda_suda&top_show_num=20",
                       "sina", "top_none.js", "获取“新浪网”热点新闻数据失败。");
}

// The text is wrapped as a quoted literal, then decoded in place in the same slot. The result is
// the text with its escapes resolved, not always the input: "two" with two backslashes comes back
// with one, while a single backslash at the end has nothing to escape and stays.
TEST_F(NewsHotTest, AQuotedLiteralReadsBackAsTheText) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\u4e2d'x'", "中'x'"},
      {"a\\'b", "a'b"},
      {"end\\", "end\\"},
      {"two\\\\", "two\\"},
      {"l1\r\nl2\n", "l1\r\nl2\n"},
      {"%u56db%41", "四A"},
      {"');throw 1;('", "');throw 1;('"},
      // A backslash as the second byte of a two-byte character escapes nothing.
      {"\x95\x5c'", "\x95\x5c'"},
  };
  for (const auto& [text, value] : cases) {
    std::string slot = as_quoted_literal(text);
    // The slot is both input and output: it goes in as the literal and holds the decoded value
    // afterwards.
    label4_feedback(1, slot);
    EXPECT_EQ(slot, value) << text;
  }
}

// 中新网.

// The agency's site goes in front of a path only: an absolute address stays as it is,
// inside the agency's domain or outside it, and also while the domain setting is empty.
TEST_F(NewsHotTest, AChinanewsAddressGetsTheSiteOnlyWhenItIsAPath) {
  // Turns the first link into an absolute address outside the agency's domain; the second is
  // already absolute and inside it. Neither may get the site in front. Plain paths are covered by
  // the hot-list test that follows.
  const std::string page = text_replace(channel_fixture("news", "chinanews", "paihang.html"),
                                        "<a href=\"/gn/2026/12-19/1.shtml\">",
                                        "<a href=\"http://other.example/1.shtml\">");
  server.route("/paihang/gn.html", tessarin::test::FixtureAnswer::ok(page));
  for (const char* domain : {"chinanews.com", ""}) {
    // Both passes expect the same addresses, so the trace is what tells which domain setting
    // failed.
    SCOPED_TRACE(domain);
    write_site_setting(site_setting::news_chinanews_domain, domain);
    run(1, "‘4’{3}[zhongxinxiangmu]()/paihang/gn.html", "国内");
    std::vector<std::string> urls;
    for (const std::string& entry : model.row_entries()) urls.push_back(entry_url(entry));
    EXPECT_EQ(urls, (Strings{"http://other.example/1.shtml",
                             "http://www.chinanews.com/gj/2026/12-19/2.shtml"}));
  }
}

// The page is cut into pieces at its items and the last piece is dropped, so a page gives one row
// fewer than it has pieces. The test also checks that the model's text is altered while the
// history keeps the page as it came.
TEST_F(NewsHotTest, TheChinanewsHotListLeavesOutItsLastPiece) {
  open_category(1, "‘4’{3}[zhongxinxiangmu]()");
  serve("/paihang/index.html", "chinanews", "paihang.html");
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "www.chinanews.com");
  EXPECT_EQ(cells(), (Cells{{"中新热点一（图）", "12-19 10:05"}, {"中新热点二", "12-19 09:00"}}));
  // A path of the agency's site gets its address; one in its domain stays.
  EXPECT_EQ(model.row_entries(),
            (Strings{"‘4’!@@!【中新网】<12-19 10:05>{2}[step8]()http://www.chinanews.com/gn/2026/"
                     "12-19/1.shtml",
                     "‘4’!@@!【中新网】<12-19 09:00>{2}[step8]()http://www.chinanews.com/gj/2026/"
                     "12-19/2.shtml"}));
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}, {"时间", 150}}));
  EXPECT_FALSE(text_contains(model.page_text, "target=_blank>"));
  EXPECT_TRUE(text_contains(model.history.top().page_text, "target=_blank>"));
  expect_list_frame("chinanews");
  expect_back_to_menu(1, "总排行");

  // A single item piece is the last one: no row, and no failure either.
  serve("/paihang/gn.html", "chinanews", "paihang_single.html");
  // The earlier steps of this test have left their cues; without clearing, the comparison with a
  // single finish cue would fail.
  cues.clear();
  run(1, "‘4’{3}[zhongxinxiangmu]()/paihang/gn.html", "国内");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(cues, (Strings{"\\sound\\finish.wav"}));

  expect_list_failures("/paihang/index.html", "‘4’{3}[zhongxinxiangmu]()/paihang/index.html",
                       "chinanews", "paihang_none.html", "获取“中新网”热点新闻数据失败。");
}

// A piece whose link lacks its "\">" has no address: no row with a title cut from its head
// and the site's own address.
TEST_F(NewsHotTest, AChinanewsPieceWithoutItsLinkEndGivesNoRow) {
  // Three items give one row: the first has no link end, and the third is dropped as the last
  // piece. The time class of the first item is unquoted on purpose. With quotes, its tag would
  // supply a "\">" after the link, and the piece would no longer lack one.
  server.route("/paihang/gn.html",
               tessarin::test::FixtureAnswer::ok(
                   "<ul><li><div class=\"dd_bt\"><a href=\"/gn/1.shtml lone</a></div>"
                   "<div class=dd_time>12-19 10:05</div></li>"
                   "<li><div class=\"dd_bt\"><a href=\"/gj/2.shtml\">good</a></div>"
                   "<div class=\"dd_time\">12-19 09:00</div></li>"
                   "<li><div class=\"dd_bt\"><a href=\"/sh/3.shtml\">last</a></div></li></ul>"));
  run(1, "‘4’{3}[zhongxinxiangmu]()/paihang/gn.html", "国内");
  EXPECT_EQ(
      model.row_entries(),
      (Strings{"‘4’!@@!【中新网】<12-19 09:00>{2}[step8]()http://www.chinanews.com/gj/2.shtml"}));
}

// 环球网.

TEST_F(NewsHotTest, TheHuanqiuHotListReadsTheRankingRootWithTheNewsMark) {
  serve("/", "huanqiu", "mood.html");
  menu();
  open_row(4);
  // The row's entry names /mood/index.html, yet the root is requested: the address comes from the
  // ranking setting and not from the entry.
  EXPECT_EQ(server.last_request().target, "/");
  EXPECT_EQ(server.last_request().header("Host"), "mood.huanqiu.com");
  EXPECT_EQ(cells(), (Cells{{"环球热点一", "9876"}, {"环球热点二", "543"}}));
  // The mark makes the rows recorded and queued as news.
  EXPECT_EQ(model.row_entries(),
            (Strings{"‘4’【环球网】!@@!<>{2}[step8]()http://world.huanqiu.com/a/1.html",
                     "‘4’【环球网】!@@!<>{2}[step8]()http://china.huanqiu.com/a/2.html"}));
  EXPECT_EQ(view.columns, (Columns{{"新闻", 100}, {"人气", 100}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("huanqiu");

  // A row opens its article through the portal's article rule.
  serve("/a/1.html", "huanqiu", "article.html");
  open_row(0);
  // The article's host differs from the list's host, which is why the fixture registers both.
  EXPECT_EQ(server.last_request().header("Host"), "world.huanqiu.com");
  EXPECT_FALSE(reader.reader_text.empty());
  const size_t requests = server.request_count();
  // One Back is enough to reach the menu page, since this portal has no category menu and the
  // opened article adds no level of its own.
  back();
  EXPECT_EQ(names().size(), 7u);
  EXPECT_EQ(view.selected, 4);
  EXPECT_EQ(server.request_count(), requests);

  // One match is the list's head alone: no row, no failure.
  serve("/", "huanqiu", "mood_single.html");
  run(1, "{3}[step10]()http://mood.huanqiu.com/mood/index.html", "环球网");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());

  // The entry points to another site, and the request is still expected at the ranking root, which
  // confirms that its address is not used.
  expect_list_failures("/", "{3}[step10]()http://elsewhere.example/", "huanqiu", "mood_none.html",
                       "获取“环球网”热点新闻数据失败。");
}

// 凤凰网.

TEST_F(NewsHotTest, TheIfengHotListTakesItsCellsWhereTheRowHasThem) {
  open_category(3, "‘4’{3}[fenghuangxiangmu]()");
  serve("/hotnews/news.shtml", "ifeng", "hotnews.shtml");
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "news.ifeng.com");
  // A missing time leaves an empty cell, so that the clicks of the second row stay in the third
  // column. Missing clicks at the end add no cell, so the third row has just two.
  EXPECT_EQ(cells(), (Cells{{"凤凰热点一", "2026-12-19 10:05", "4321"},
                            {"凤凰热点二", "", "87"},
                            {"凤凰热点三", ""}}));
  // Here, as for 环球网, the portal's name stands before "!@@!"; the other lists of this sub-site put
  // it behind.
  EXPECT_EQ(model.row_entries()[0],
            "‘4’【凤凰网】!@@!<2026-12-19 10:05>{2}[step8]()http://news.ifeng.com/a/20261219/"
            "1.shtml");
  EXPECT_EQ(model.row_entries()[1],
            "‘4’【凤凰网】!@@!<>{2}[step8]()http://news.ifeng.com/a/20261219/2.shtml");
  EXPECT_EQ(view.columns, (Columns{{"标题", 360}, {"时间", 150}, {"点击", 120}}));
  expect_list_frame("ifeng");
  expect_back_to_menu(3, "资讯");

  expect_list_failures("/hotnews/news.shtml", "‘4’{3}[fenghuangxiangmu]()/hotnews/news.shtml",
                       "ifeng", "hotnews_none.shtml", "获取“凤凰网”热点新闻数据失败。");
}

// The blind readers' site.

TEST_F(NewsHotTest, TheBlindReadersNewsPagesAndJumps) {
  for (const char* page :
       {"/xinwen/mangrenzixun/", "/xinwen/mangrenzixun/2.html", "/xinwen/mangrenzixun/3.html",
        "/xinwen/mangrenzixun/5.html", "/xinwen/mangrenzixun/7.html"})
    serve(page, "qingyan", "list.html");
  // A string is needed because the page addresses are built by appending to it: the first page has
  // the bare address, page 2 has "2.html" behind it.
  const std::string first(qingyan_list);
  menu();
  open_row(5);
  EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/");
  // All five routes serve the same page file, so differences in the paging rows come from the
  // requested address alone. The two articles take rows 0 and 1, and the paging rows start at 2.
  EXPECT_EQ(cells(), (Cells{{"晴砚资讯一", "2026-12-19 10:05"},
                            {"晴砚资讯二", "2026-12-18 09:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【晴砚网视障资讯】<2026-12-19 10:05>{2}[step8]()http://www.qingyan.example/"
            "xinwen/mangrenzixun/101.html");
  EXPECT_EQ(model.row_entries()[2], first + "2.html");
  EXPECT_EQ(model.row_entries()[3], "{3}[step33]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (Columns{{"标题", 400}, {"时间", 200}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("qingyan");

  // Page 2: back to the first page without a number; page 3: back to 2.
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/2.html");
  EXPECT_EQ(model.row_entries()[2], first + "3.html");
  // With a previous page the order is next at 2, previous at 3 and the jump at 4; on the first
  // page the jump moves up to 3.
  EXPECT_EQ(model.row_entries()[3], first);
  open_row(2);
  EXPECT_EQ(model.row_entries()[3], first + "2.html");

  // The last page has no next page.
  page_number = "5";
  // Page 3 has both neighbours, so its jump row is at index 4.
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/5.html");
  // Two articles, the previous page and the jump: without a next page the previous one takes row 2
  // and the jump row 3, which is the index opened next.
  EXPECT_EQ(names().size(), 4u);
  EXPECT_EQ(model.row_entries()[2], first + "4.html");
  EXPECT_EQ(model.row_entries()[3], "{3}[step33]()fanyezhuanyong");

  // Beyond the last page is fetched as asked; 1 and below open the first page.
  page_number = "7";
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/7.html");
  for (const char* typed : {"1", "0"}) {
    page_number = typed;
    // The jump is the last row however many paging rows there are, so this index holds on page 7
    // as well as on the first page, where the second pass starts.
    open_row(model.row_count() - 1);
    EXPECT_EQ(server.last_request().target, "/xinwen/mangrenzixun/") << typed;
    EXPECT_EQ(model.row_entries()[2], first + "2.html") << typed;
  }

  // An article row goes to the site's article rule.
  serve("/xinwen/mangrenzixun/101.html", "chinanews", "qingyan.html");
  open_row(0);
  EXPECT_EQ(reader.reader_title, "晴砚：资讯");

  // Back onto the list: the same rows and paging rows without a request; then the menu.
  menu();
  const size_t requests = server.request_count();
  back();
  // Two articles and two paging rows: the paging rows are rebuilt for the first page too, not lost
  // on the way through the history.
  EXPECT_EQ(cells().size(), 4u);
  EXPECT_EQ(model.row_entries()[2], first + "2.html");
  back();
  EXPECT_EQ(names().size(), 7u);
  EXPECT_EQ(view.selected, 5);
  EXPECT_EQ(server.request_count(), requests);
}

// A page that names no last page gives its articles without paging rows. A page without articles
// and a failed request must end alike, with one box and an empty list.
TEST_F(NewsHotTest, TheBlindReadersNewsWithoutPagesOrArticles) {
  serve("/xinwen/mangrenzixun/", "qingyan", "list_nolast.html");
  run(1, std::string(qingyan_list), "晴砚网 - 视障资讯");
  EXPECT_EQ(cells(),
            (Cells{{"晴砚资讯一", "2026-12-19 10:05"}, {"晴砚资讯二", "2026-12-18 09:00"}}));

  // The failure box is the main window's, in the queue modes too, and tells no queue.
  for (const tessarin::test::FixtureAnswer& answer :
       {tessarin::test::FixtureAnswer::ok(channel_fixture("news", "qingyan", "list_none.html")),
        tessarin::test::FixtureAnswer::status_only(500)}) {
    server.route("/xinwen/mangrenzixun/", answer);
    for (int mode : {channel_mode::open, channel_mode::continuous_reading}) {
      // Hidden before each run, so the later check proves that the step shows it even when it
      // fails.
      host.show_menu_item(ListMenuItem::copy_title, false);
      HeadlessStep& step = run(mode, std::string(qingyan_list), "晴砚网 - 视障资讯");
      EXPECT_EQ(model.row_count(), 0);
      // Fatal, because the lines below read the first box. It also proves that a failure is
      // reported once and not twice.
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, "获取“晴砚网 - 视障资讯”数据失败。");
      EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
      // No event means that the queue is not told of the failure, in continuous reading as well.
      EXPECT_TRUE(step.events.empty());
      EXPECT_EQ(model.open_caption, "阅读\tEnter");
      EXPECT_TRUE(shown(ListMenuItem::copy_title));
      // The count of one box is checked on each of the four passes, two answers in two modes, so
      // the box must not carry over.
      host.boxes.clear();
    }
  }
}

}  // namespace
