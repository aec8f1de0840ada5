// The portals 网易网, 环球网 and 凤凰网: rolling lists, their page rows and page jumps, and
// their articles, end to end through the fixture server.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/escapes.h"
#include "tests/channels/news/portal_test.h"

namespace {

class NewsThreePortalsTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    set_up_portals(
        {"news.163.com", "money.163.com", "www.huanqiu.com", "world.huanqiu.com", "news.ifeng.com"},
        {
            {site_setting::news_163, "http://news.163.com"},
            {site_setting::news_163_domain, "163.com"},
            {site_setting::news_huanqiu, "http://www.huanqiu.com"},
            {site_setting::news_huanqiu_domain, "huanqiu.com"},
            {site_setting::news_ifeng, "http://news.ifeng.com"},
            {site_setting::news_ifeng_domain, "ifeng.com"},
        });
  }
};

// 网易网.

TEST_F(NewsThreePortalsTest, TheNeteaseListHasNoPageRows) {
  serve("/special/0001220O/news_json.js", "netease", "news_json.js");
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[3], "网易网");
  open_row(3);
  EXPECT_EQ(server.last_request().header("Host"), "news.163.com");
  // The script's own "下一页" makes no page row.
  EXPECT_EQ(cells(), (Cells{{"要闻一", "2026-12-19 10:05:00"}, {"财经二", "2026-12-19 09:00:00"}}));
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【网易网】<2026-12-19 09:00:00>{2}[step8]()http://money.163.com/26/1219/09/"
            "B2.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}, {"时间", 200}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("netease");

  serve("/special/0001220O/news_json.js", "netease", "news_single.js");
  run(1, "{2}[step10]()http://news.163.com/special/0001220O/news_json.js");
  EXPECT_EQ(cells(), (Cells{{"唯一", "12-19 08:00"}}));

  // A record without its link and a record marker at the very end give no row.
  server.route("/special/0001220O/news_json.js",
               tessarin::test::FixtureAnswer::ok(
                   "var newsList={\"news\":[[{\"c\":0,\"t\":\"无链接\",\"p\":\"10:00\"},"
                   "{\"c\":1,\"t\":\"有链接\",\"l\":\"http://news.163.com/a.html\",\"p\":"
                   "\"09:00\"},{\"c\":2,\"t\":\""));
  run(1, "{2}[step10]()http://news.163.com/special/0001220O/news_json.js");
  EXPECT_EQ(cells(), (Cells{{"有链接", "09:00"}}));

  expect_list_failures("/special/0001220O/news_json.js",
                       "{2}[step10]()http://news.163.com/special/0001220O/news_json.js", "netease",
                       "news_none.js", "获取“网易网”滚动新闻数据失败。");
}

TEST_F(NewsThreePortalsTest, AnOpenMarkedElementEndsTheRemoval) {
  const Article a = netease_article_text(
      "<title>甲_</title><div id=\"endText\"><p>一<i title=\"x\">注</i>二<i title=\"y\">三"
      "<!-- 分页 -->");
  EXPECT_EQ(a.body, "<div id=\"endText\">\r\n  一二<i title=\"y\">三");
}

// 环球网.

TEST_F(NewsThreePortalsTest, TheHuanqiuListPagesByUnderscore) {
  for (const char* page : {"/world/roll.html", "/world/roll_2.html", "/world/roll_7.html"})
    serve(page, "huanqiu", "roll.html");
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[2], "环球网");
  open_row(2);
  ASSERT_GE(model.row_count(), 1);
  EXPECT_EQ(names()[0], "国际");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "www.huanqiu.com");
  EXPECT_EQ(server.last_request().target, "/world/roll.html");
  const std::string p = "‘4’{2}[huanqiuxiangmu]()/world/roll";
  // Only the part after the last "部分 begin"; the time in "<em>" or in "<h6>".
  EXPECT_EQ(cells(), (Cells{{"国际新闻一", "2026-12-19 10:05"},
                            {"国际新闻二", "2026-12-19 09:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【环球网】<2026-12-19 10:05>{2}[step8]()http://world.huanqiu.com/a/1.html");
  EXPECT_EQ(model.row_entries()[2], p + "_2.html");
  EXPECT_EQ(model.row_entries()[3], "{2}[step33]()fanyezhuanyong");
  EXPECT_TRUE(model.page_text.starts_with("部分 begin"));
  EXPECT_EQ(model.history.top().page_text.size(),
            utf8_to_ansi(channel_fixture("news", "huanqiu", "roll.html")).size());
  // The header stays as the menu left it.
  EXPECT_FALSE(view.header_visible);
  expect_list_frame("huanqiu");

  open_row(2);
  EXPECT_EQ(server.last_request().target, "/world/roll_2.html");
  EXPECT_EQ(model.row_entries()[2], p + "_3.html");
  EXPECT_EQ(model.row_entries()[3], p + ".html");

  page_number = "7";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/world/roll_7.html");
  EXPECT_EQ(model.row_entries()[2], p + "_8.html");
  EXPECT_EQ(model.row_entries()[3], p + "_6.html");
  for (const char* typed : {"1", "0"}) {
    page_number = typed;
    open_row(model.row_count() - 1);
    EXPECT_EQ(server.last_request().target, "/world/roll.html") << typed;
    EXPECT_EQ(cells().size(), 4u);
  }
  // From page 1 the jump to 7 builds its page.
  page_number = "7";
  open_row(model.row_count() - 1);
  EXPECT_EQ(server.last_request().target, "/world/roll_7.html");

  // An article, then Back twice without a request: the category menu, then the portals.
  serve("/a/1.html", "huanqiu", "article.html");
  open_row(0);
  EXPECT_EQ(reader.reader_title, "国际：新闻一");
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "国际");
  back();
  EXPECT_EQ(names().size(), 8u);
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NewsThreePortalsTest, HuanqiuPagesWithoutANextPage) {
  struct Case {
    const char* link;
    PageLinks links;
  } cases[] = {
      {"x/roll.html", {"", ""}},
      {"x/roll_2.html", {"", "x/roll.html"}},
      {"x/roll_5.html", {"", "x/roll_4.html"}},
  };
  // The last page, and one whose navigation before the list holds a next link of its own.
  for (const char* file : {"roll_last.html", "roll_nav_next.html"}) {
    const std::string page = utf8_to_ansi(channel_fixture("news", "huanqiu", file));
    for (const Case& c : cases) {
      StepInput in;
      in.entry = c.link;
      const PageLinks links = huanqiu_pages(page, in);
      EXPECT_EQ(links.next, c.links.next) << file << " " << c.link;
      EXPECT_EQ(links.previous, c.links.previous) << file << " " << c.link;
    }
    serve("/world/roll.html", "huanqiu", file);
    run(1, "‘4’{2}[huanqiuxiangmu]()/world/roll.html", "国际");
    EXPECT_EQ(cells(),
              (Cells{{"国际新闻一", "2026-12-19 10:05"}, {"国际新闻二", "2026-12-19 09:00"}}))
        << file;
  }

  // Back rebuilds the list from the whole page in the history, cut again.
  run(1, "{2}[step1]()", "实时滚动");
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(cells(),
            (Cells{{"国际新闻一", "2026-12-19 10:05"}, {"国际新闻二", "2026-12-19 09:00"}}));
  EXPECT_EQ(server.request_count(), requests);

  expect_list_failures("/world/roll.html", "‘4’{2}[huanqiuxiangmu]()/world/roll.html", "huanqiu",
                       "roll_none.html", "获取“环球网”滚动新闻数据失败。");
}

// 凤凰网.

TEST_F(NewsThreePortalsTest, TheIfengListPagesByItsPageSegment) {
  const std::string day = "/listpage/11502/" + format_date(now_datetime(), 3);
  for (int n : {1, 2, 5})
    serve(day + "/" + std::to_string(n) + "/rtlist.shtml", "ifeng", "rtlist.shtml");
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[4], "凤凰网");
  open_row(4);
  EXPECT_EQ(server.last_request().header("Host"), "news.ifeng.com");
  EXPECT_EQ(server.last_request().target, day + "/1/rtlist.shtml");
  const std::string p = "{2}[step13]()http://news.ifeng.com" + day + "/";
  EXPECT_EQ(cells(), (Cells{{"凤凰新闻一", "12/19 10:05"},
                            {"凤凰新闻二", "12/19 09:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【凤凰网】<12/19 09:00>{2}[step8]()http://news.ifeng.com/a/20261219/"
            "2_0.shtml");
  EXPECT_EQ(model.row_entries()[2], p + "2/rtlist.shtml");
  EXPECT_EQ(model.row_entries()[3], "{2}[step34]()fanyezhuanyong");
  EXPECT_FALSE(view.header_visible);
  expect_list_frame("ifeng");
  const int depth = model.history.depth();

  open_row(2);
  EXPECT_EQ(server.last_request().target, day + "/2/rtlist.shtml");
  EXPECT_EQ(model.row_entries()[3], p + "1/rtlist.shtml");

  // The jump changes only the page segment; the date stays.
  page_number = "5";
  open_row(4);
  EXPECT_EQ(server.last_request().target, day + "/5/rtlist.shtml");
  EXPECT_EQ(model.row_entries()[2], p + "6/rtlist.shtml");
  EXPECT_EQ(model.row_entries()[3], p + "4/rtlist.shtml");
  EXPECT_EQ(model.history.depth(), depth);

  // A first page without a next page has no page rows; a later one only goes back.
  serve(day + "/1/rtlist.shtml", "ifeng", "rtlist_last.shtml");
  serve(day + "/2/rtlist.shtml", "ifeng", "rtlist_last.shtml");
  run(1, p + "1/rtlist.shtml");
  EXPECT_EQ(cells().size(), 2u);
  run(1, p + "2/rtlist.shtml");
  EXPECT_EQ(cells()[2], Strings{"上一页"});
  EXPECT_EQ(cells().size(), 4u);

  expect_list_failures(day + "/1/rtlist.shtml", p + "1/rtlist.shtml", "ifeng", "rtlist_none.shtml",
                       "获取“凤凰网”新闻数据失败。");
}

// The articles of the three portals.

TEST_F(NewsThreePortalsTest, EachArticleRuleCutsItsPage) {
  struct Case {
    const char *portal, *url, *file;
    std::string title, text;
  } cases[] = {
      // Up to the source line though a page mark stands earlier; the marked elements go
      // wherever they stand, the text between them stays.
      {"netease", "http://news.163.com/26/1219/10/A1.html", "article.html", "要闻：一",
       "  第一段中间。\r\n  第二段\r\n续行网易\r\n"},
      // Without the source line up to the page mark.
      {"netease", "http://money.163.com/26/1219/09/B2.html", "article_page.html", "财经：二",
       "  只有一段\r\n"},
      // Up to the notice; the advertisement goes, "&lsquo;" is read as "·".
      {"huanqiu", "http://world.huanqiu.com/a/1.html", "article.html", "国际：新闻一",
       "  第一段·引语&rsquo;。\r\n  第二段。\r\n"},
      // Without the notice up to the first comment.
      {"huanqiu", "http://world.huanqiu.com/a/2.html", "article_comment.html", "国际：新闻二",
       "  只有一段。\r\n"},
      {"ifeng", "http://news.ifeng.com/a/20261219/1_0.shtml", "article.html", "凤凰：新闻一",
       "  第一段。\r\n  第二段。\r\n"},
  };
  for (const Case& c : cases) expect_read(c.portal, c.url, c.file, c.title, c.text);
}

TEST_F(NewsThreePortalsTest, ArticlesWithoutTheirBodyFail) {
  struct Case {
    const char *portal, *url, *file;
    std::string title;
  } cases[] = {
      {"netease", "http://news.163.com/26/none.html", "article_none.html", "无：正文"},
      {"huanqiu", "http://world.huanqiu.com/a/none.html", "article_none.html", "国际：无正文"},
      // The begin marker in capitals, without a paragraph after it.
      {"ifeng", "http://news.ifeng.com/a/none.shtml", "article_none.html", "凤凰：无正文"},
  };
  for (const Case& c : cases) {
    expect_article_failure(c.portal, c.url, c.file);
    EXPECT_EQ(reader.reader_title, c.title) << c.portal;
  }
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(NewsThreePortalsTest, AQueuedIfengArticleFetchesTheQueueItemNotTheSelectedRow) {
  serve("/a/20261219/1_0.shtml", "ifeng", "article.html");
  model.append_list_row("别的", "‘4’!@@!【凤凰网】<>{2}[step8]()http://news.ifeng.com/a/x.shtml",
                        "别的");
  view.select_row(0);
  queue.lines = {"凤凰新闻一，‘4’x"};
  run(channel_mode::continuous_reading,
      "‘4’!@@!【凤凰网】<>{2}[step8]()http://news.ifeng.com/a/20261219/1_0.shtml");
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().target, "/a/20261219/1_0.shtml");
  EXPECT_EQ(reader.reader_title, "凤凰：新闻一");
}

// A zero byte inside a UTF-8 page reads as a blank: the article keeps its text, the list the
// rows after it (a GBK page: NewsPortalsTest).
TEST_F(NewsThreePortalsTest, AZeroByteInAUtf8PageCutsNothing) {
  const auto with_zero_after = [](std::string page, std::string_view mark) {
    const size_t at = page.find(mark);
    EXPECT_NE(at, std::string::npos) << mark;
    return page.insert(at + mark.size(), 1, '\0');
  };
  server.route("/a/1.html",
               tessarin::test::FixtureAnswer::ok(with_zero_after(
                   channel_fixture("news", "huanqiu", "article.html"), "id=\"text\">")));
  run(1, "‘4’!@@!【】<>{2}[step8]()http://world.huanqiu.com/a/1.html");
  EXPECT_EQ(reader.reader_title, "国际：新闻一");
  EXPECT_EQ(reader.reader_text, "  第一段·引语&rsquo;。\r\n  第二段。\r\n");

  server.route("/world/roll.html", tessarin::test::FixtureAnswer::ok(with_zero_after(
                                       channel_fixture("news", "huanqiu", "roll.html"), "</li>")));
  run(1, "‘4’{2}[huanqiuxiangmu]()/world/roll.html", "国际");
  EXPECT_EQ(names(), (Strings{"国际新闻一", "国际新闻二", "#翻页专用#", "#翻页专用#"}));
}

}  // namespace
