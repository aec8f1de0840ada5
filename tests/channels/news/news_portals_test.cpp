// The portals 人民网, 东方网 and 中新网 and the last article rules of the rolling news, end to
// end through the fixture server under the portals' own host names.
#include "tests/channels/news/portal_test.h"

namespace {

using tessarin::test::FixtureAnswer;

// Adds only the portals' host names and site settings to the fixture. The server, model, view,
// host and reader used below are inherited.
class NewsPortalsTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    set_up_portals({"www.people.com.cn", "news.people.com.cn", "world.people.com.cn",
                    "finance.people.com.cn", "news.eastday.com", "world.eastday.com",
                    "www.chinanews.com", "www.todayhistory.example", "bbs.qingyan.example"},
                   {
                       {site_setting::news_people, "http://www.people.com.cn"},
                       {site_setting::news_people_news, "news.people.com.cn"},
                       {site_setting::news_people_domain, "people.com.cn"},
                       {site_setting::news_eastday, "http://news.eastday.com"},
                       {site_setting::news_eastday_domain, "eastday.com"},
                       {site_setting::news_chinanews, "http://www.chinanews.com"},
                       {site_setting::news_chinanews_domain, "chinanews.com"},
                       {site_setting::news_history_domain, "todayhistory.example"},
                       {site_setting::news_history_watermark, "www.todayhistory.example"},
                       {site_setting::news_qingyan_domain, "qingyan.example"},
                   });
  }
};

// Only the site address of 东方网 is taken away. Its menu row must stay, and the missing setting
// shows up only when the row is opened.
TEST_F(NewsPortalsTest, APortalWithoutItsHostNamesTheSettingInPlaceOfItsFailure) {
  // Has to come before the run that builds the menu, so that the menu is built without the address
  // too.
  write_site_setting(site_setting::news_eastday);
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[7], "东方网");
  const Strings menu = names();
  // Drops whatever building the menu left, so that the single box counted below belongs to opening
  // the row.
  host.boxes.clear();
  open_row(7);
  // The check for the address comes before any fetch, so nothing reaches the server.
  EXPECT_EQ(server.request_count(), 0u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "“东方网”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 news_eastday。");
  EXPECT_EQ(host.spoken_notices, Strings{host.boxes[0].text});
  EXPECT_EQ(names(), menu);  // the menu stays on show
}

// 人民网.

TEST_F(NewsPortalsTest, ThePeopleMenuComesFromTheRollingNewsMenu) {
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[6], "人民网");
  open_row(6);
  EXPECT_EQ(names(), (Strings{"即时新闻", "24小时滚动"}));
  // The query is part of the address: the next test serves the instant news under the same path
  // with the same "?_=" value, so changing it here alone would leave that route unmatched.
  EXPECT_EQ(
      model.row_entries(),
      (Strings{"$111${2}[step9]()http://news.people.com.cn/210801/211150/index.js?_=1372522559",
               "$111${2}[step7]()http://www.people.com.cn/GB/24hour/"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 160}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), 0u);
}

// Follows the instant news from its menu row through the fetch to the cut list, then back to the
// menu.
TEST_F(NewsPortalsTest, TheInstantNewsIsFetchedWithoutASchemeOverHttpAndReadAsUtf8) {
  serve("/210801/211150/index.js?_=1372522559", "people", "instant.js");
  // Opens the portal's own menu directly, without going through the rolling-news menu first. Row 0
  // is then 即时新闻 and row 1 is 24小时滚动.
  run(1, "{2}$111$[step4]()http://www.people.com.cn/GB/24hour/", "人民网");
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "news.people.com.cn");
  EXPECT_EQ(cells(), (Cells{{"两会 开幕\"要闻\"", "2026-12-19 10:05:00"},
                            {"世界快讯", "2026-12-19 09:00:00"}}));
  // A site path gets the site's address; a full address stays; no page rows.
  EXPECT_EQ(
      model.row_entries(),
      (Strings{"‘4’!@@!【人民网】<2026-12-19 10:05:00>{2}[step8]()http://www.people.com.cn/n1/"
               "2026/1219/c1001-1.html",
               "‘4’!@@!【人民网】<2026-12-19 09:00:00>{2}[step8]()http://world.people.com.cn/"
               "n1/2026/1219/c1002-2.html"}));
  // The list replaces the menu's single nameless column by two named ones, which is why the header
  // is shown here and hidden on the menu.
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}, {"时间", 150}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("instant");

  // Back to the menu and in again: the list is cut again from the history, no request.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (Strings{"即时新闻", "24小时滚动"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), requests);
}

// The page is cut down to one block for the rows, while the history needs the page uncut, because
// Back runs the same cut again.
TEST_F(NewsPortalsTest, TheDayListCutsOnlyTheLastResultBlock) {
  serve("/GB/24hour/", "people", "24hour.html");
  run(1, "{2}$111$[step4]()http://www.people.com.cn/GB/24hour/", "人民网");
  open_row(1);
  EXPECT_EQ(server.last_request().header("Host"), "www.people.com.cn");
  // "&nbsp;" is a blank here, "&quot;" stays.
  EXPECT_EQ(cells(),
            (Cells{{"国务院 常务会议", "12-19 10:05"}, {"&quot;财经&quot;快讯", "12-19 09:30"}}));
  // An article row carries the portal's name, the time from its second cell between "<" and ">",
  // and the step and address that open it. The article tests below leave "<>" empty, so opening
  // does not depend on the time.
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【人民网】<12-19 10:05>{2}[step8]()http://www.people.com.cn/n1/2026/1219/"
            "c1004-3.html");
  // page_text holds just the cut block, with the text that opens it and the text that closes it
  // still in place.
  EXPECT_TRUE(model.page_text.starts_with("Searchresult"));
  EXPECT_TRUE(model.page_text.ends_with("<div style=\""));
  // The history keeps the whole page, and Back from an article's list re-cuts it.
  const std::string whole = channel_fixture("news", "people", "24hour.html");
  EXPECT_EQ(model.history.top().page_text, whole);
  // Puts another list on top of the day list, so that Back has the day list to return to.
  run(1, "{2}[step1]()", "实时滚动");
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (Strings{"国务院 常务会议", "&quot;财经&quot;快讯"}));
  EXPECT_EQ(server.request_count(), requests);
}

// A page without the expected markers and a server error end in the same message for the day list.
// The first entry has no scheme in its address and must still reach its route.
TEST_F(NewsPortalsTest, PeopleListsWithoutTheirMarkersGiveTheirMessages) {
  struct Case {
    std::string target, entry, message;
    FixtureAnswer answer;
  } cases[] = {
      {"/210801/211150/index.js", "$111${2}[step9]()news.people.com.cn/210801/211150/index.js",
       "获取“人民网”即时新闻数据失败。",
       FixtureAnswer::ok(channel_fixture("news", "people", "instant_none.js"))},
      {"/GB/24hour/", "$111${2}[step7]()http://www.people.com.cn/GB/24hour/",
       "获取“人民网”24小时滚动新闻数据失败。",
       FixtureAnswer::ok(channel_fixture("news", "people", "24hour_none.html"))},
      {"/GB/24hour/", "$111${2}[step7]()http://www.people.com.cn/GB/24hour/",
       "获取“人民网”24小时滚动新闻数据失败。", FixtureAnswer::status_only(500)},
  };
  for (const Case& c : cases) {
    server.route(c.target, c.answer);
    // Hidden again before each case, so that no case starts from the state the one before it left
    // behind.
    host.show_menu_item(ListMenuItem::copy_title, false);
    run(1, c.entry);
    expect_list_failure(c.message);
  }
}

TEST_F(NewsPortalsTest, APeopleArticleGoesToTheReader) {
  serve("/n1/2026/1219/c1004-3.html", "people", "article.html");
  HeadlessStep& step =
      run(1, "‘4’!@@!【人民网】<>{2}[step8]()http://www.people.com.cn/n1/2026/1219/c1004-3.html");
  EXPECT_EQ(reader.reader_title, "标题：副 题");
  EXPECT_EQ(reader.reader_text, "第一段正文。\r\n第二段正文。\r\n");
  // Exactly one event is expected: the article is handed to the reader and nothing else is
  // reported.
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  const Article a = people_article_text(channel_fixture("news", "people", "article.html"));
  // The body is the form the reader's text is made from: each "<P>" or "<p>" has become a line
  // break and "<>", so "<P>第一段正文。" turns into "\r\n<>第一段正文。". The page form keeps the tags as they
  // came, and that is the one stored in page_text.
  EXPECT_EQ(a.body, "<DIV id=\"p_content\">\r\n<>第一段正文。</P>\r\n<>第二段正文。</p></DIV>");
  EXPECT_EQ(a.page, "<DIV id=\"p_content\"><P>第一段正文。</P><p>第二段正文。</p></DIV>");
  EXPECT_EQ(model.page_text, a.page);
}

// 东方网.

TEST_F(NewsPortalsTest, TheEastdayListPagesByItsIndexNumber) {
  // The number in the address runs one behind the page: the first page is index.html, the second
  // index1.html, the third index2.html.
  for (const char* page : {"index", "index1", "index2"})
    serve(std::string("/gd2008/news/") + page + ".html", "eastday", std::string(page) + ".html");
  run(1, "{2}[step1]()", "实时滚动");
  open_row(7);
  EXPECT_EQ(server.last_request().header("Host"), "news.eastday.com");
  const std::string p = "{2}[step5]()http://news.eastday.com/gd2008/news/index";
  // The backslashes of the page are gone before it is cut.
  EXPECT_EQ(cells(), (Cells{{"上海新闻一", "12-19 10:05"},
                            {"世界新闻二", "12-19 09:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(
      model.row_entries(),
      (Strings{"‘4’!@@!【东方网】<12-19 10:05>{2}[step8]()http://news.eastday.com/c/20261219/"
               "u1a1.html",
               "‘4’!@@!【东方网】<12-19 09:00>{2}[step8]()http://world.eastday.com/w/20261219/"
               "u1a2.html",
               p + "1.html", "{2}[step32]()fanyezhuanyong"}));
  expect_list_frame("eastday");
  // Paging and jumping must leave this depth unchanged. A page takes the place of the one before
  // it, so a single Back at the end leaves the whole paged list.
  const int depth = model.history.depth();

  // Page 1 (its next link in lower case) goes back to the first page's own address.
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/gd2008/news/index1.html");
  EXPECT_EQ(cells(),
            (Cells{{"昨日新闻", "12-18 22:00"}, {"下一页"}, {"上一页"}, {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[1], p + "2.html");
  // The row before index1 is index.html, not "index0.html": the first page has no number.
  EXPECT_EQ(model.row_entries()[2], p + ".html");
  // Page 2 has no next page and goes back to page 1.
  open_row(1);
  // The last page has one article and no next row, so the previous row moves up to position 1.
  EXPECT_EQ(cells(), (Cells{{"前日新闻", "12-17 22:00"}, {"上一页"}, {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[1], p + "1.html");
  EXPECT_EQ(model.history.depth(), depth);

  // The jump: "1" is the first page, 3 the page numbered 2.
  for (const auto& [typed, target] :
       {std::pair{"1", "/gd2008/news/index.html"}, std::pair{"3", "/gd2008/news/index2.html"}}) {
    page_number = typed;
    // The jump row is the last one on every page here, while its position changes with the number
    // of articles and page rows.
    open_row(model.row_count() - 1);
    EXPECT_EQ(server.last_request().target, target) << typed;
    EXPECT_EQ(model.history.depth(), depth);
  }

  // Back from the paged list is the rolling-news menu, without a request.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names().size(), 8u);
  // The selection returns to the row the portal was opened from.
  EXPECT_EQ(view.selected, 7);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NewsPortalsTest, AnEastdayPageWithoutRowsOrNextPage) {
  // A first page without its next link has no page rows at all.
  server.route("/gd2008/news/index.html",
               FixtureAnswer::ok("<a href=/>首页</a><a href=http://news.eastday.com/c/1.html "
                                 "target='_blank'>唯一</a><span class='hui12'>10:00</span>"));
  run(1, "{2}[step5]()http://news.eastday.com/gd2008/news/index.html");
  // The link to "/" makes no row, and without a next link even the jump row is left out.
  EXPECT_EQ(cells(), (Cells{{"唯一", "10:00"}}));

  // Replaces the answer for the same address by a page that yields no list.
  serve("/gd2008/news/index.html", "eastday", "index_none.html");
  run(1, "{2}[step5]()http://news.eastday.com/gd2008/news/index.html");
  expect_list_failure("获取“东方网”滚动新闻数据失败。");
}

TEST_F(NewsPortalsTest, EastdayArticlesAndTheirFailure) {
  serve("/c/20261219/u1a1.html", "eastday", "article.html");
  serve("/c/none.html", "eastday", "article_none.html");
  run(1, "‘4’!@@!【东方网】<>{2}[step8]()http://news.eastday.com/c/20261219/u1a1.html");
  EXPECT_EQ(reader.reader_title, "上海：新闻一");
  EXPECT_EQ(reader.reader_text, "第一段。\r\n第二段。\r\n");

  // Without the body the title is already set; the browser is offered.
  host.box_answers = {box_yes};
  run(1, "‘4’!@@!【东方网】<>{2}[step8]()http://news.eastday.com/c/none.html");
  EXPECT_EQ(reader.reader_title, "东方：无正文");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取项目正文失败。\r\n是否需要使用浏览器查看？");
  EXPECT_EQ(host.browser_opened, 1);
  // The same failing article, now run for the queue: the failure is reported as an event and no
  // question is asked, so the box count below stays at the one from before.
  HeadlessStep& queued = run(channel_mode::save_own_file,
                             "‘4’!@@!【东方网】<>{2}[step8]()http://news.eastday.com/c/none.html");
  EXPECT_EQ(queued.events, (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, 7}}));
  EXPECT_EQ(host.boxes.size(), 1u);
}

// 中新网.

TEST_F(NewsPortalsTest, TheChinanewsListHasTenPages) {
  // The four pages share one fixture, so their articles are equal and only the page rows tell them
  // apart.
  for (int n : {1, 2, 9, 10})
    serve("/scroll-news/news" + std::to_string(n) + ".html", "chinanews", "news.html");
  run(1, "{2}[step1]()", "实时滚动");
  open_row(5);
  EXPECT_EQ(server.last_request().header("Host"), "www.chinanews.com");
  const std::string p = "{2}[step14]()http://www.chinanews.com/scroll-news/news";
  EXPECT_EQ(cells(), (Cells{{"国内新闻一", "12-19 10:05"},
                            {"图片新闻二", "12-19 09:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【中新网】<12-19 09:00>{2}[step8]()http://www.chinanews.com/tp/2026/12-19/"
            "2.shtml");
  EXPECT_EQ(model.row_entries()[2], p + "2.html");
  EXPECT_EQ(model.row_entries()[3], "{2}[step35]()fanyezhuanyong");
  // The header is left as the menu set it: hidden.
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 360}, {"时间", 150}}));
  EXPECT_FALSE(view.header_visible);
  expect_list_frame("chinanews");

  // The jump builds the typed number into the address.
  page_number = "9";
  // Row 3 is the jump row of page 1, after two articles and the next row. From page 9 on there is
  // a previous row as well, which makes five.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/scroll-news/news9.html");
  EXPECT_EQ(cells().size(), 5u);
  EXPECT_EQ(model.row_entries()[2], p + "10.html");
  EXPECT_EQ(model.row_entries()[3], p + "8.html");
  open_row(2);
  // Page 10 has the same content as page 9 and yet no next row, so the end of the list follows
  // from the number in the address, not from the page.
  EXPECT_EQ(cells(), (Cells{{"国内新闻一", "12-19 10:05"},
                            {"图片新闻二", "12-19 09:00"},
                            {"上一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[2], p + "9.html");

  // After a list with a shown header the header stays shown.
  view.set_header_visible(true);
  run(1, p + "2.html");
  EXPECT_TRUE(view.header_visible);

  serve("/scroll-news/news1.html", "chinanews", "news_none.html");
  run(1, p + "1.html");
  expect_list_failure("获取“中新网”滚动新闻数据失败。");
}

// The address selects the rule; the file only supplies the page to cut.
TEST_F(NewsPortalsTest, EachArticleRuleCutsItsPage) {
  struct Case {
    const char* url;
    const char* file;
    std::string title, text;
  } cases[] = {
      // The picture and video pages have rules of their own, before the agency's.
      {"http://www.chinanews.com/tp/2026/12-19/2.shtml", "picture.html", "图片：新闻二",
       "图说一\r\n图说二\r\n"},
      // The line break before "<p>" goes with it.
      {"http://www.chinanews.com/shipin/2026/12-19/3.shtml", "video.html", "视频：新闻三",
       "视频说明一说明二\r\n"},
      // One line per paragraph, without the ideographic spaces and line breaks between.
      {"http://www.chinanews.com/gn/2026/12-19/1.shtml", "article.html", "国内新闻：一",
       "第一段正文。\r\n第二段。\r\n"},
      // The site's notes go, in any letter case.
      {"http://www.todayhistory.example/1219.html", "history.html", "历史：今天",
       "1949年某事发生。\r\n又一事结束。\r\n"},
      // Up to the last "</span></font>", without its tabs.
      {"http://bbs.qingyan.example/read.php?tid=1", "qingyan.html", "晴砚：资讯",
       "第一段第二段第三段\r\n"},
  };
  // The fixtures of the other two sites lie in the chinanews folder as well, hence the fixed first
  // argument.
  for (const Case& c : cases) expect_read("chinanews", c.url, c.file, c.title, c.text);
}

// The last address contains neither "/tp/" nor "/shipin/", so it reaches the agency's general
// article rule.
TEST_F(NewsPortalsTest, ArticleRulesWithoutTheirBody) {
  const std::pair<const char*, const char*> pages[] = {
      {"http://www.people.com.cn/n1/none.html", "people/article_none.html"},
      {"http://www.chinanews.com/tp/none.html", "chinanews/none.html"},
      {"http://www.chinanews.com/shipin/none.html", "chinanews/none.html"},
      {"http://www.todayhistory.example/none.html", "chinanews/none.html"},
      {"http://bbs.qingyan.example/none.html", "chinanews/none.html"},
      {"http://www.chinanews.com/none.html", "chinanews/none.html"}};
  for (const auto& [url, file] : pages) {
    // Split at the slash: "people/article_none.html" gives the folder "people" and the file
    // "article_none.html".
    const std::string_view name(file);
    // Set anew for each page, so that finding it afterwards means this page's rule left the title
    // alone.
    reader.reader_title = "之前";
    expect_article_failure(name.substr(0, name.find('/')), url, name.substr(name.find('/') + 1));
    // The history rule cuts the title after the body: without it the title stays.
    EXPECT_EQ(reader.reader_title == "之前",
              std::string(url).find("todayhistory") != std::string::npos)
        << url;
  }
  // Checked once after the loop: none of the six failures may have put text into the reader.
  EXPECT_TRUE(reader.reader_text.empty());
}

// The rules are called directly on pages that open the body but never close it. The body must come
// out empty instead of running to the end of the page, and the title is still cut, as in "甲--人民网"
// to "甲".
TEST_F(NewsPortalsTest, AMissingClosingTextGivesAnEmptyText) {
  const std::pair<Article (*)(std::string_view), const char*> cases[] = {
      {people_article_text, "<title>甲--人民网</title><div id=\"P_CONTENT\"><p>正文"},
      {eastday_article_text, "<title>甲</title><!--enpcontent--><p>正文"},
      {chinanews_picture_text, "<title>甲-</title>'articleTitle':'正文"},
      {chinanews_article_text, "<title>甲-</title><!--正文start--><p>正文"},
  };
  for (const auto& [cut, page] : cases) {
    const Article a = cut(page);
    EXPECT_EQ(a.body, "") << page;
    EXPECT_EQ(a.title, "甲") << page;
  }
}

TEST_F(NewsPortalsTest, AQueuedArticleFetchesTheQueueItemNotTheSelectedRow) {
  serve("/gn/2026/12-19/1.shtml", "chinanews", "article.html");
  model.append_list_row(
      "别的", "‘4’!@@!【中新网】<>{2}[step8]()http://www.chinanews.com/gn/x.shtml", "别的");
  // The selected row points to a different article that has no route here. Fetching it would show
  // in the request target below.
  view.select_row(0);
  queue.lines = {"国内新闻一，‘4’x"};
  run(channel_mode::continuous_reading,
      "‘4’!@@!【中新网】<>{2}[step8]()http://www.chinanews.com/gn/2026/12-19/1.shtml");
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().target, "/gn/2026/12-19/1.shtml");
  // The spoken text starts with six spaces and the title from the fetched page, "国内新闻：一", not the
  // name in the queue line, "国内新闻一".
  EXPECT_EQ(state.speech_text, "      国内新闻：一\r\n第一段正文。\r\n第二段。\r\n");
}

TEST_F(NewsPortalsTest, AnAddressOfNoPortalIsStillUnknown) {
  // Without their settings no address belongs to a portal.
  for (const SiteSetting* key :
       {&site_setting::news_people_domain, &site_setting::news_eastday_domain,
        &site_setting::news_chinanews_domain, &site_setting::news_history_domain,
        &site_setting::news_qingyan_domain})
    write_site_setting(*key);
  // The site addresses such as news_chinanews are still set. Only the domains were removed, so it
  // is the domain that ties an article's address to its portal.
  run(1, "‘4’{2}[step8]()http://www.chinanews.com/gn/1.shtml");
  run(1, "‘4’{2}[step8]()http://www.people.com.cn/n1/1.html");
  // One box for each of the two runs, and no request for either.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "尚未支持此新闻地址。");
  EXPECT_EQ(server.request_count(), 0u);
}

// A zero byte inside a GBK page reads as a blank: the row after it stays (a UTF-8 page:
// NewsThreePortalsTest).
TEST_F(NewsPortalsTest, AZeroByteInAGbkListKeepsTheRowsAfterIt) {
  std::string page = channel_fixture("news", "chinanews", "news.html");
  const size_t at = page.find("</li>");
  // Must stop the test here: npos + 5 would wrap round to 4 and put the byte into the start of the
  // page.
  ASSERT_NE(at, std::string::npos);
  // "</li>" is five characters long, so the byte lands right behind the first row. The
  // count-and-character form is needed, because a "\0" literal would be taken as an empty string.
  page.insert(at + 5, 1, '\0');
  server.route("/scroll-news/news1.html", FixtureAnswer::ok(page));
  run(1, "{2}[step14]()http://www.chinanews.com/scroll-news/news1.html");
  // The second article and both page rows come after the zero byte. names() gives "#翻页专用#" for
  // page rows, where cells() gives their captions.
  EXPECT_EQ(names(), (Strings{"国内新闻一", "图片新闻二", "#翻页专用#", "#翻页专用#"}));
}

}  // namespace
