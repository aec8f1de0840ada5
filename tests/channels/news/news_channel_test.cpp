/*
 * Drives the news channel end to end: a test runs an entry line or opens a listed row, the
 * channel's steps fetch from a local fixture server, and the checks read the list model, the view,
 * the recorded host calls and the requests that arrived. The set-up has to map the portal host
 * names to that server and write the site settings before a step runs, since the entries and
 * requests are built from them. Routes must stand before the step that fetches them, and box or
 * input answers before the step that asks. A few tests skip the run and call the parsers or the
 * channel table directly.
 */
#include "channels/news/news_channel.h"

#include <gtest/gtest.h>

#include "channels/frame/list_step.h"
#include "channels/news/news_steps.h"
#include "channels/table/channel_table.h"
#include "core/dates.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/page_body_peer.h"
#include "userlists/saved_list_file.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::page_body_of;

std::string fixture(std::string_view name) {
  return channel_fixture("news", "tengxun", name);
}

// Ends in the page parameter so that a test can append a number: with "1" it is the request target
// of page 1. A page jump depends on this order too, as it replaces what follows the last equals
// sign.
constexpr std::string_view roll_path = "/interface/roll.php?site=sports&mode=1&of=json&page=";
// Joined with roll_path and a page number, this makes a whole list entry. The address in it has no
// host, yet the request arrives with the Host header of the news_qq setting.
constexpr std::string_view list_head = "‘4’{2}[tengxunxiangmu]()";
// The host lies inside the domain written to news_qq_domain. Without that setting the same address
// is refused as unsupported.
constexpr std::string_view article_url = "http://sports.qq.com/a/20261219/000101.htm";

// Fixture for the news category with the site 实时滚动 chosen. Its value 2 is the number in braces at
// the head of most entries here; another number in the braces leads to another site.
class NewsTest : public ChannelRunTest {
 protected:
  NewsTest() : ChannelRunTest(category::news, news_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The portal's real host names, sent to the fixture server.
    for (const char* name : {"roll.news.qq.com", "sports.qq.com"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    // This setting gives list requests the scheme and host that their entries leave out; the
    // domain setting after it decides which article addresses are accepted.
    write_site_setting(site_setting::news_qq, "http://roll.news.qq.com");
    write_site_setting(site_setting::news_qq_domain, "qq.com");
    start_speech(host);
    choose_site("实时滚动", 2);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "新闻") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }

  // The rolling list of 体育, page 1, opened from the category menu.
  void open_sports_list() {
    // Of the three steps that follow, just the last sends a request, so one route is enough.
    // Afterwards the history is three deep: portals, categories, list.
    server.route(std::string(roll_path) + "1", FixtureAnswer::ok(fixture("roll.json")));
    run(1, "{2}[step1]()");
    open_row(1);  // 腾讯网
    open_row(1);  // 体育
  }
  // Needs recent_file to hold a value, because the result is dereferenced unchecked. A test that
  // can't count on that asks recent_file first.
  std::vector<std::string> recent_lines() { return read_list_lines(*recent_file(category::news)); }

  // Built on the base fixture's reader, which already exists when this member is initialised.
  ReaderHost host{reader};
};

TEST_F(NewsTest, TheRollingNewsMenuOffersTheEightPortals) {
  // Written before the run, because the menu puts the hosts it finds in the settings into its
  // entries. Portals without one keep a bare path, as rows 0 and 7 show.
  write_site_setting(site_setting::news_ifeng, "http://news.ifeng.com");
  // A leftover column: the later check for a single column of width 160 then proves that the menu
  // replaces the old columns instead of adding to them.
  model.view().insert_column("旧", 10);
  run(1, "{2}[step1]()", "实时滚动");
  EXPECT_EQ(names(), (std::vector<std::string>{"新浪网", "腾讯网", "环球网", "网易网", "凤凰网",
                                               "中新网", "人民网", "东方网"}));
  EXPECT_EQ(
      model.row_entries()[1],
      "$111${2}[tengxunfenlei]()http://roll.news.qq.com/interface/roll.php?site=sports&mode=1&"
      "of=json&page=1");
  EXPECT_EQ(model.row_entries()[0], "{2}$111$[step2]()/?sa=d1t110v414&vt=1");  // no host set
  // The address contains the current day, so the expected text is made from the clock with the
  // same date format.
  EXPECT_EQ(model.row_entries()[4], "{2}[step13]()http://news.ifeng.com/listpage/11502/" +
                                        format_date(now_datetime(), 3) + "/1/rtlist.shtml");
  EXPECT_EQ(model.row_entries()[7], "{2}[step5]()/gd2008/news/index.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 160}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::open_in_browser, ListMenuItem::add_to_favourites,
        ListMenuItem::details, ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_FALSE(shown(item));
  // The search kinds of the news search, the first chosen.
  const auto& kinds = host.controls[HostControl::搜索站点];
  EXPECT_EQ(kinds.items, (std::vector<std::pair<std::string, int>>{{"按全文", 1}, {"按标题", 2}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  for (HostControl c : {HostControl::搜索站点, HostControl::标签5, HostControl::用户名,
                        HostControl::标签2, HostControl::搜索})
    EXPECT_TRUE(host.enabled(c));
  // Mode 1 leaves the page unfinished: no row is selected.
  EXPECT_EQ(view.selected, -1);
  // The menu becomes the first page of the history and is built from the settings without asking
  // the server.
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NewsTest, TheCategoryMenuAndBackToThePortalsWithTheRowLeft) {
  run(1, "{2}[step1]()", "实时滚动");
  open_row(1);
  ASSERT_EQ(model.row_count(), 9);
  EXPECT_EQ(names()[1], "体育");
  EXPECT_EQ(model.row_entries()[1], std::string(list_head) + std::string(roll_path) + "1");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  EXPECT_EQ(model.history.depth(), 2);

  back();
  EXPECT_EQ(model.row_count(), 8);
  // Row 1 was the one opened, so Back selects it again. A menu shown for the first time selects
  // nothing and leaves -1.
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(server.request_count(), 0u);
}

// The three pages are served with the same body, so the differences in their page rows come from
// the number in the requested address. Three articles plus the page rows make five rows on page 1,
// six on page 2, which has both neighbours, and five on page 3.
TEST_F(NewsTest, TheRollingListCutsItsRowsAndPages) {
  open_sports_list();
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(server.last_request().header("Host"), "roll.news.qq.com");
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "1");
  EXPECT_EQ(names()[0], "主队“逆转”取胜");
  EXPECT_EQ(names()[1], "教练称\"还有机会\"");
  // The entry has nothing between "!@" and "@!". When the article is opened, the line for the
  // recent list gets the access time there.
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【腾讯网】<12-19 10:05>{2}[step8]()" + std::string(article_url));
  EXPECT_EQ(view.rows[2], (std::vector<std::string>{"联赛第十轮前瞻", "12-19 08:12"}));
  // Page 1 of 3: the next page and the jump, no previous page.
  EXPECT_EQ(view.rows[3][0], "下一页");
  // The entry is that of the page on show with its number raised by one: "page=1" gives "page=2".
  EXPECT_EQ(model.row_entries()[3], std::string(list_head) + std::string(roll_path) + "2");
  EXPECT_EQ(view.rows[4][0], "输入页数跳转");
  EXPECT_EQ(model.row_entries()[4], "{2}[step31]()fanyezhuanyong");
  // The model's name for a page row is one fixed marker, while the view shows the label 下一页. Code
  // that needs to recognise page rows can't go by the visible text.
  EXPECT_EQ(names()[3], "#翻页专用#");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}, {"时间", 150}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::copy_title));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  EXPECT_EQ(view.selected, 0);
  // Kept for the paging checks that follow: portals, categories and list make 3, and neither a
  // page change nor a jump may add to it.
  const int depth = model.history.depth();
  EXPECT_EQ(depth, 3);

  // The next page replaces the list in place.
  server.route(std::string(roll_path) + "2", FixtureAnswer::ok(fixture("roll.json")));
  open_row(3);
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "2");
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(view.rows[3][0], "下一页");
  EXPECT_EQ(view.rows[4][0], "上一页");
  EXPECT_EQ(model.row_entries()[4], std::string(list_head) + std::string(roll_path) + "1");

  // The jump to page 3, the last: previous page and jump, no next page.
  server.route(std::string(roll_path) + "3", FixtureAnswer::ok(fixture("roll.json")));
  // The number the jump will be given, so it has to be set before the row is opened. The jump is
  // row 5 here because page 2 has three articles, a next row and a previous row before it.
  page_number = "3";
  open_row(5);
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "3");
  // A further jump cuts its address from last_list_link, so the link has to follow the page now on
  // show.
  EXPECT_EQ(model.last_list_link, std::string(list_head) + std::string(roll_path) + "3");
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(view.rows[3][0], "上一页");
  EXPECT_EQ(model.row_entries()[3], std::string(list_head) + std::string(roll_path) + "2");
  EXPECT_EQ(view.rows[4][0], "输入页数跳转");
  EXPECT_EQ(model.history.depth(), depth);

  // Back from page 3 is the category menu, built again without a request.
  const size_t requests = server.request_count();
  // The three pages shared one place in the history, so a single Back leaves them together.
  back();
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_count(), 9);
  EXPECT_EQ(view.selected, 1);
}

TEST_F(NewsTest, APageJumpPutsTheTypedNumberAfterTheLastEquals) {
  // Set by hand, so the jump can be tried with no list on show: the link ending in "page=2" must
  // be requested as "page=7". The served page has no articles, which is enough because only the
  // request is checked.
  model.last_list_link = std::string(list_head) + std::string(roll_path) + "2";
  server.route(std::string(roll_path) + "7", FixtureAnswer::ok(fixture("roll_none.json")));
  page_number = "7";
  run(1, "{2}[step31]()fanyezhuanyong", "#翻页专用#");
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "7");
}

TEST_F(NewsTest, AListOfOnePageHasNoPageRowsAndAFailedOneItsMessage) {
  server.route(std::string(roll_path) + "1", FixtureAnswer::ok(fixture("roll_single.json")));
  run(1, std::string(list_head) + std::string(roll_path) + "1", "体育");
  // With a single page even the jump row is left out, so the article is the sole row.
  EXPECT_EQ(names(), (std::vector<std::string>{"今日天气晴好"}));
  EXPECT_TRUE(host.boxes.empty());

  struct Case {
    const char* what;
    FixtureAnswer answer;
  } cases[] = {
      {"no t-time", FixtureAnswer::ok(fixture("roll_none.json"))},
      {"failed fetch", FixtureAnswer::status_only(404)},
  };
  for (const Case& c : cases) {
    server.route(std::string(roll_path) + "1", c.answer);
    // Cleared for each case, since exactly one new box is expected from each run.
    host.boxes.clear();
    // Hidden by hand, so that the check after the run proves the step shows the item even when the
    // list could not be filled.
    host.show_menu_item(ListMenuItem::copy_title, false);
    run(1, std::string(list_head) + std::string(roll_path) + "1", "体育");
    EXPECT_EQ(model.row_count(), 0) << c.what;
    ASSERT_EQ(host.boxes.size(), 1u) << c.what;
    EXPECT_EQ(host.boxes[0].text, "获取“腾讯网”滚动新闻数据失败。");
    // This title ends in a full stop, while the question for an article without a body has a
    // colon. The comparison is exact, so the two can't share one constant.
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您。");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    EXPECT_EQ(model.open_caption, "阅读\tEnter");
    EXPECT_TRUE(shown(ListMenuItem::copy_title)) << c.what;
  }
}

TEST_F(NewsTest, AnArticleGoesToTheReaderAndTheRecentList) {
  open_sports_list();
  server.route("/a/20261219/000101.htm", FixtureAnswer::ok(fixture("article.htm")));
  HeadlessStep& step = open_row(0);
  // Routes are set by path alone, so the Host header is what shows that the request went to the
  // article's own site and not to the list's.
  EXPECT_EQ(server.last_request().header("Host"), "sports.qq.com");
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段 相关 正文。\r\n");
  EXPECT_EQ(reader.reader_title, "主队“逆转”取胜");
  // The words of the link stay in the reader text; its address is moved out to this list, joined
  // to the words by "<link>".
  EXPECT_EQ(host.links, (std::vector<std::string>{"相关<link>http://sports.qq.com/a/1.htm"}));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(host.items.item_row_text, "0");
  const std::string entry = "‘4’!@@!【腾讯网】<12-19 10:05>{2}[step8]()" + std::string(article_url);
  EXPECT_EQ(host.texts[static_cast<size_t>(HostText::item_entry)], entry);
  // Name and entry are joined by the full-width comma. This line keeps the empty "!@@!", unlike
  // the one written to the recent list.
  EXPECT_EQ(host.items.opened_item_line, "主队“逆转”取胜，" + entry);
  // Checked before the time goes into the expected recent line, where an empty time would let an
  // unstamped line pass.
  EXPECT_FALSE(host.items.access_time_text.empty());
  const std::vector<std::string> recent = recent_lines();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0], "主队“逆转”取胜，‘4’!@" + host.items.access_time_text +
                           "@!【腾讯网】<12-19 10:05>{2}[step8]()" + std::string(article_url));
  // The rolling list is no saved view: no row is marked.
  EXPECT_EQ(view.rows[0].size(), 2u);
  EXPECT_EQ(view.rows[0][1], "12-19 10:05");
}

TEST_F(NewsTest, TheArticleRuleCutsTitleAndBody) {
  struct Case {
    const char* file;
    // nullopt means that the rule did not find the piece, which is not the same as finding it
    // empty.
    std::optional<std::string> title, body;
  } cases[] = {
      // The body ends at the related articles; the script block for other browsers goes.
      {"article.htm", "主队“逆转”取胜",
       "\r\n<>第一段正文。</p><![endif]-->\r\n<>第二段 <a href=\"http://sports.qq.com/a/1.htm\">"
       "相关</a> 正文。</p></div>"},
      // Without the related articles it ends at the closing words; markers in capitals.
      {"article_end.htm", "教练称还有机会", "\r\n<>只有一段。</P></div>\r\n<>"},
      {"article_none.htm", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The body is still markup at this point, with tags and "\r\n" line ends, so the expected
    // texts hold them as well. The plain reader text is a later product.
    const Article a =
        tengxun_article_text(page_text_of(page_body_of(fixture(c.file)), Charset::gbk, "\r\n"));
    EXPECT_EQ(a.title, c.title) << c.file;
    EXPECT_EQ(a.body, c.body) << c.file;
  }
}

TEST_F(NewsTest, AnArticleWithoutItsBodyOffersTheBrowserOrFailsTheQueueItem) {
  server.route("/a/1.htm", FixtureAnswer::ok(fixture("article_none.htm")));
  const std::string entry = "‘4’!@@!【腾讯网】<>{2}[step8]()http://sports.qq.com/a/1.htm";
  // The answers are used in order: "no" opens nothing, then "yes" opens the browser once. That is
  // why browser_opened equals the loop counter, 0 and then 1.
  host.box_answers = {box_no, box_yes};
  for (int answer = 0; answer < 2; ++answer) {
    HeadlessStep& step = run(1, entry);
    ASSERT_EQ(host.boxes.size(), static_cast<size_t>(answer + 1));
    EXPECT_EQ(host.boxes.back().text, "获取项目正文失败。\r\n是否需要使用浏览器查看？");
    EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::question);
    EXPECT_EQ(host.browser_opened, answer);
    EXPECT_TRUE(step.events.empty());
  }
  // No row was selected.
  EXPECT_EQ(host.items.item_row_text, "-1");
  // The queue modes do not ask. The failure goes out as an event that carries the mode, and the
  // box count stays at the two from the loop before.
  for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file}) {
    HeadlessStep& step = run(mode, entry);
    EXPECT_EQ(step.events,
              (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
  }
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_TRUE(reader.reader_text.empty());
  // The recent file may not exist here, so that is tested before its lines are read. In both cases
  // nothing may have been recorded.
  EXPECT_FALSE(recent_file(category::news) && !recent_lines().empty());
}

TEST_F(NewsTest, TheModesOfTheItemAction) {
  server.route("/a/1.htm", FixtureAnswer::ok(fixture("article_end.htm")));
  const std::string entry = "‘4’!@@!【腾讯网】<>{2}[step8]()http://sports.qq.com/a/1.htm";
  // The recorded name is the title cut from the article, not the 新闻 that run passes as the item's
  // name.
  const std::string line = "教练称还有机会，" + entry;

  // Mode 3 does nothing; mode 7 records nothing.
  for (int mode : {channel_mode::context_variant, channel_mode::save_own_file}) {
    HeadlessStep& step = run(mode, entry);
    EXPECT_TRUE(step.events.empty()) << mode;
    EXPECT_TRUE(host.items.opened_item_line.empty());
    EXPECT_TRUE(host.items.reading_item_line.empty());
  }
  EXPECT_TRUE(recent_lines().empty());

  // Mode 2 empties the reading queue and speaks the text.
  queue.lines = {"一，‘4’x"};
  HeadlessStep& spoken = run(channel_mode::back, entry);
  EXPECT_EQ(spoken.events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
  EXPECT_TRUE(queue.lines.empty());
  EXPECT_EQ(state.speech_text, "只有一段。\r\n");
  EXPECT_EQ(state.reading_title, "教练称还有机会");
  EXPECT_EQ(host.items.reading_item_line, line);
  EXPECT_EQ(recent_lines().size(), 1u);

  // Mode 4 keeps the queue and speaks the title first; what is being read is the article's
  // title alone, not joined to the list that reading began from.
  queue.lines = {"一，‘4’x"};
  queue.return_point = "滚动新闻，‘4’{2}[step1]()";
  // The mode 2 run left this very title here, so without clearing it the later check would pass
  // even if mode 4 wrote nothing.
  state.reading_title.clear();
  run(channel_mode::continuous_reading, entry);
  EXPECT_EQ(queue.lines.size(), 1u);
  // The title comes first on an indented line of its own, then the body; mode 2 spoke the body
  // alone.
  EXPECT_EQ(state.speech_text, "      教练称还有机会\r\n只有一段。\r\n");
  EXPECT_EQ(state.reading_title, "教练称还有机会");
  EXPECT_EQ(queue.return_point, "滚动新闻，‘4’{2}[step1]()");
  EXPECT_EQ(host.items.reading_item_line, line);
  // Speaking fills reading_item_line. The opened line stays empty because it belongs to opening an
  // article in the reader.
  EXPECT_TRUE(host.items.opened_item_line.empty());
}

TEST_F(NewsTest, FromARecentViewTheOpenedRowIsMarkedReadJustNow) {
  // Puts the view box on 最近阅览 with value 101, so that the list counts as a recent view. Opening a
  // row of the rolling list, by contrast, marks nothing.
  host.clear_items(HostControl::检索框);
  host.add_item(HostControl::检索框, "最近阅览", 101);
  host.set_current(HostControl::检索框, 0);
  server.route("/a/1.htm", FixtureAnswer::ok(fixture("article_end.htm")));
  view.insert_column("标题", 100);
  view.insert_column("时间", 100);
  // The rows start with their title cell alone. A second cell in row 1 can therefore come only
  // from opening it, and row 0 must still have one cell.
  model.append_list_row("甲", "‘4’!@@!【腾讯网】<>{2}[step8]()http://sports.qq.com/a/0.htm", "甲");
  model.append_list_row("乙", "‘4’!@@!【腾讯网】<>{2}[step8]()http://sports.qq.com/a/1.htm", "乙");
  open_row(1);
  EXPECT_EQ(host.items.item_row_text, "1");
  EXPECT_EQ(view.rows[1],
            (std::vector<std::string>{"乙", "刚刚(" + host.items.access_time_text + ")"}));
  EXPECT_EQ(view.rows[0].size(), 1u);
}

TEST_F(NewsTest, ClosedSitesAskToDeleteTheRowOrFailTheQueueItem) {
  host.box_answers = {box_no, box_yes};
  for (int answer = 0; answer < 2; ++answer) {
    run(1, "‘4’{1}[step8]()http://paper.example/1.htm");
    EXPECT_EQ(host.boxes.back().text, "报刊网站以关闭，是否删除当前项目？");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::question);
    // "No" leaves the count at 0 and "yes" raises it to 1, in step with the loop counter.
    EXPECT_EQ(host.deleted_entries, answer);
  }
  for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file}) {
    HeadlessStep& step = run(mode, "‘4’{1}[step8]()http://paper.example/1.htm");
    EXPECT_EQ(step.events,
              (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
  }
  // Still the two questions of the first loop, because the queue modes report by event instead of
  // asking.
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(NewsTest, AnAddressNoRuleKnowsIsSaidInEveryMode) {
  for (int mode : {1, 4}) {
    run(mode, "‘4’{2}[step8]()http://elsewhere.example/a/1.htm");
    // The boxes are not cleared between the two runs, so the count goes from 1 to 2. Unlike a
    // closed site, an unknown address shows its box in mode 4 too.
    ASSERT_EQ(host.boxes.size(), mode == 1 ? 1u : 2u);
    EXPECT_EQ(host.boxes.back().text, "尚未支持此新闻地址。");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::warning);
  }
  // Without the domain setting no address is a 腾讯网 article.
  write_site_setting(site_setting::news_qq_domain);
  run(1, "‘4’{2}[step8]()" + std::string(article_url));
  EXPECT_EQ(host.boxes.back().text, "尚未支持此新闻地址。");
  // The address is judged before a fetch, so a refused one costs no request.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NewsTest, TheTypedNewsAddressIsAskedUntilItIsLongEnough) {
  host.clipboard = "http://剪贴板";
  // "ab" is too short and is asked for again; "abc" passes, as only the length is checked here.
  // The article rules then refuse it, which gives the second box.
  host.input_answers = {"ab", "abc"};
  run(1, "{3}[step201]()");
  ASSERT_EQ(host.inputs.size(), 2u);
  EXPECT_EQ(host.inputs[0].prompt, "页面地址：");
  EXPECT_EQ(host.inputs[0].title, "新闻阅览");
  EXPECT_EQ(host.inputs[0].initial, "http://剪贴板");
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的新闻页面地址。");
  EXPECT_EQ(host.boxes[1].text, "尚未支持此新闻地址。");
  // The accepted text becomes an ordinary article entry: the {3} of the prompt has turned into
  // {2}.
  EXPECT_EQ(model.current_entry, "{2}[step8]()abc");

  // Cancel ends the run.
  host.inputs.clear();
  // With no answer left, the input counts as cancelled.
  host.input_answers.clear();
  run(1, "{3}[step201]()");
  EXPECT_EQ(host.inputs.size(), 1u);
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(NewsTest, TypedTextNeverChoosesTheStep) {
  // A typed address holding "{1}" reaches the article rules, not the closed sites.
  host.input_answers = {"http://elsewhere.example/{1}"};
  run(1, "{3}[step201]()");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "尚未支持此新闻地址。");
  // Nor does a search word of a saved view.
  EXPECT_EQ(find_site(news_channel_def, "{100}[step2](){1}")->value, 100);
  // A step name inside the typed word is passed over as well: the braces at the head decide,
  // giving 101.
  EXPECT_EQ(find_site(news_channel_def, "{101}[step2]()[step1](")->value, 101);
}

TEST(NewsTable, TheChannelIsTheNewsCategorysRoutine) {
  // Compared by address: the table has to hand out this very definition, not an equal copy.
  EXPECT_EQ(channel_def(category::news), &news_channel_def);
  // target returns null unless the stored callable is a plain function of exactly this type, so an
  // empty entry fails here too.
  EXPECT_NE(channel_for_category(category::news).target<void (*)(ChannelStep&)>(), nullptr);
}

// A list piece that lacks the mark its title or address is cut from, and the empty piece
// after a row marker at the very end of the page, give no row once the frame has checked
// them; whole pieces keep theirs.
TEST(NewsListPieces, APieceWithoutItsTitleOrAddressGivesNoRow) {
  struct Case {
    const char* name;
    Rows (*parse)(std::string_view, const StepInput&);
    std::string page;
    std::vector<std::string> titles;
  };
  // Each page starts with one whole piece, followed by damaged ones. The 凤凰网 page, for example,
  // has a piece without a link, one whose link is not closed, one with an empty address, and a
  // bare row marker at the end.
  const Case cases[] = {
      {"凤凰网",
       ifeng_rows,
       "<ul><li><h4>12/19 10:05</h4><a href=\"http://news.ifeng.com/a/1.shtml\">新闻一</a></li>"
       "<li><h4>12/19 10:04</h4>没有链接</a></li>"
       "<li><h4>12/19 10:03</h4><a href=\"http://news.ifeng.com/a/3.shtml\">没有结束"
       "<li><h4>12/19 10:02</h4><a href=\"\">空地址</a></li>"
       "<li><h4>",
       {"新闻一"}},
      {"腾讯网",
       tengxun_rows,
       "{\"list\":<li><span class=\"t-time\">12-19</span><a href=\"http://sports.qq.com/a/1.htm\">"
       "一</a></li><li><span class=\"t-time\">12-19</span>无链接</li>"
       "<li><span class=\"t-time\">12-19</span><a href=\"http://sports.qq.com/a/3.htm\"></a></li>"
       "<li>",
       {"一"}},
      {"新浪网",
       sina_search_rows,
       "<div>1.<a href=\"http://search.sina.com.cn/r?url=http%3A%2F%2Fnews.sina.com.cn%2F1.shtml"
       "&amp;vt=1\">国内新闻一</a><br/>\r\n摘要一<br/> 2026-12-19 10:05<br/></div>"
       "<div>2.<a href=\"http://search.sina.com.cn/r?vt=1\">无地址</a><br/>\r\n摘要<br/> 时间<br/>"
       "</div><div>3.<a href=\"",
       {"国内新闻一"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> titles;
    for (const Row& row : c.parse(c.page, StepInput{})) {
      // The frame's row hand-over leaves the row out.
      if (!row_passes(row, RowCheck::title_and_address)) continue;
      titles.push_back(row.name);
      // An entry that stops right after the step has no address to open, so no row that passed the
      // check may end there.
      EXPECT_FALSE(row.entry.ends_with("[step8]()")) << row.entry;
    }
    EXPECT_EQ(titles, c.titles);
  }
}

}  // namespace
