// The portal 新浪网: category menu, rolling lists, the news search as the search button
// builds it, and the four kinds of its articles, end to end through the fixture server.
#include <gtest/gtest.h>

#include "channels/table/search_entries.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/news/portal_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

constexpr std::string_view roll_path =
    "/interface/rollnews_ch_out_interface.php?col=90&num=80&page=";
constexpr std::string_view list_head = "‘4’{2}[xinlangxiangmu]()";
// "冬日" as the search dispatcher encodes it.
constexpr std::string_view search_path = "/search/query.php?key=%E5%86%AC%E6%97%A5";

class NewsSinaTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    set_up_portals({"roll.news.sina.com.cn", "news.sina.com.cn", "slide.news.sina.com.cn",
                    "video.sina.com.cn", "blog.sina.com.cn", "search.sina.com.cn"},
                   {
                       {site_setting::news_sina, "http://sina.cn"},
                       {site_setting::news_sina_roll, "http://roll.news.sina.com.cn"},
                       // The search host lies in the portal's domain.
                       {site_setting::news2_search, "search.sina.com.cn"},
                       {site_setting::news_sina_slide, "slide.news.sina.com.cn"},
                       {site_setting::news_sina_video, "video.sina.com.cn"},
                       {site_setting::news_sina_blog, "blog.sina.com.cn"},
                       {site_setting::news_sina_domain, "sina.com.cn"},
                   });
  }
  // The entry the search button makes current for the word "冬日" of the kind chosen.
  std::string search_entry(int kind) {
    return worker_search_entry({.category = category::news,
                                .site = 2,
                                .word = "冬日",
                                .option_value = kind,
                                .option_position = kind - 1});
  }
  void choose_search_kind(int kind) {
    host.clear_items(HostControl::搜索站点);
    host.add_item(HostControl::搜索站点, "按全文", 1);
    host.add_item(HostControl::搜索站点, "按标题", 2);
    host.set_current(HostControl::搜索站点, kind - 1);
  }
};

TEST_F(NewsSinaTest, TheCategoryMenuComesFromTheStaticMenu) {
  run(1, "{2}[step1]()", "实时滚动");
  ASSERT_EQ(names()[0], "新浪网");
  EXPECT_EQ(model.row_entries()[0], "{2}$111$[step2]()http://sina.cn/?sa=d1t110v414&vt=1");
  open_row(0);
  ASSERT_GE(model.row_count(), 2);
  EXPECT_EQ(names()[1], "国内");
  EXPECT_EQ(model.row_entries()[1], std::string(list_head) + std::string(roll_path) + "1");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NewsSinaTest, TheRollingListCutsItsRowsAndPagesAndBackNeedsNoRequest) {
  for (int n : {1, 2, 3}) serve(std::string(roll_path) + std::to_string(n), "sina", "roll.js");
  run(1, "{2}[step1]()", "实时滚动");
  open_row(0);
  open_row(1);  // 国内
  EXPECT_EQ(server.last_request().header("Host"), "roll.news.sina.com.cn");
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "1");
  const std::string p = std::string(list_head) + std::string(roll_path);
  // Times in China time without leading zeros; the escaped quote ends its title.
  EXPECT_EQ(cells(), (Cells{{"凌晨要闻", "2026-12-19 0:0:00"},
                            {"他说", "2026-12-18 23:30:00"},
                            {"图集一", "2026-12-19 10:5:00"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【新浪网】<2026-12-19 0:0:00>{2}[step8]()http://news.sina.com.cn/c/2026-12-19/"
            "1.shtml");
  EXPECT_EQ(model.row_entries()[3], p + "2");
  EXPECT_EQ(model.row_entries()[4], "{2}[step31]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}, {"时间", 150}}));
  EXPECT_TRUE(view.header_visible);
  expect_list_frame("sina");
  const int depth = model.history.depth();

  // The jump to page 3 of 3: previous page and jump only.
  page_number = "3";
  open_row(4);
  EXPECT_EQ(server.last_request().target, std::string(roll_path) + "3");
  EXPECT_EQ(cells().size(), 5u);
  EXPECT_EQ(cells()[3], Strings{"上一页"});
  EXPECT_EQ(model.row_entries()[3], p + "2");
  EXPECT_EQ(model.history.depth(), depth);

  // An article, then Back twice: the category menu and the portals, without requests.
  serve("/c/2026-12-19/1.shtml", "sina", "article.html");
  open_row(0);
  EXPECT_EQ(reader.reader_title, "国内:新闻一");
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[1], "国内");
  EXPECT_EQ(view.selected, 1);
  back();
  EXPECT_EQ(names().size(), 8u);
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NewsSinaTest, PagesOfEightyArticles) {
  struct Case {
    const char* count;
    int page;
    PageLinks links;
  } cases[] = {
      {"160", 1, {"x?page=2", ""}},
      {"160", 2, {"", "x?page=1"}},
      {"161", 2, {"x?page=3", "x?page=1"}},
      {"161", 3, {"", "x?page=2"}},
      {"80", 1, {"", ""}},
      {"0", 1, {"", ""}},
  };
  for (const Case& c : cases) {
    StepInput in;
    in.entry = "x?page=" + std::to_string(c.page);
    const PageLinks links =
        sina_rolling_pages("{count : " + std::string(c.count) + ", list : []}", in);
    EXPECT_EQ(links.next, c.links.next) << c.count << " " << c.page;
    EXPECT_EQ(links.previous, c.links.previous) << c.count << " " << c.page;
  }
}

TEST_F(NewsSinaTest, ARollingListOfOnePageOrWithoutArticles) {
  serve(std::string(roll_path) + "1", "sina", "roll_single.js");
  run(1, std::string(list_head) + std::string(roll_path) + "1", "国内");
  EXPECT_EQ(cells().size(), 3u);
  EXPECT_EQ(names().back(), "图集一");
  EXPECT_TRUE(host.boxes.empty());

  expect_list_failures(std::string(roll_path) + "1",
                       std::string(list_head) + std::string(roll_path) + "1", "sina",
                       "roll_none.js", "获取“新浪网”滚动新闻数据失败。");
}

TEST_F(NewsSinaTest, AFullTextSearchHasTheSummaryColumn) {
  choose_search_kind(1);
  const std::string entry = search_entry(1);
  EXPECT_EQ(entry, "{2}[step0]()http://search.sina.com.cn" + std::string(search_path) +
                       "&vt=1&force_pg=1");
  serve(std::string(search_path) + "&vt=1&force_pg=1", "sina", "search.html");
  HeadlessStep& step = run(1, entry, "冬日");
  EXPECT_EQ(server.last_request().header("Host"), "search.sina.com.cn");
  ASSERT_EQ(model.row_count(), 4);
  // The percent-encoded address of a result is stored decoded.
  EXPECT_EQ(cells(), (Cells{{"国内新闻一", "2026-12-19 10:05", "摘要一"},
                            {"博客一", "2026-12-18 09:00", "摘要二"},
                            {"下一页"},
                            {"输入页数跳转"}}));
  EXPECT_EQ(model.row_entries()[0],
            "‘4’!@@!【新浪网】<2026-12-19 10:05>{2}[step8]()http://news.sina.com.cn/c/2026-12-19/"
            "1.shtml");
  EXPECT_EQ(model.row_entries()[2], "{2}[step0]()http://search.sina.com.cn" +
                                        std::string(search_path) + "&vt=1&force_pg=2");
  EXPECT_EQ(model.row_entries()[3], "{2}[step31]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"标题", 350}, {"时间", 200}, {"摘要", 3000}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_FALSE(shown(ListMenuItem::details));

  // Page 2 by its row: the previous page is page 1.
  serve(std::string(search_path) + "&vt=1&force_pg=2", "sina", "search.html");
  open_row(2);
  EXPECT_EQ(server.last_request().target, std::string(search_path) + "&vt=1&force_pg=2");
  ASSERT_EQ(cells().size(), 5u);
  EXPECT_EQ(model.row_entries()[3], "{2}[step0]()http://search.sina.com.cn" +
                                        std::string(search_path) + "&vt=1&force_pg=1");
}

// The character skipped after the title's line break is a whole one: a summary that
// follows at once loses its first character, never half of it.
TEST_F(NewsSinaTest, TheSummarySkipsAWholeCharacterAfterTheTitle) {
  choose_search_kind(1);
  const std::string target = std::string(search_path) + "&vt=1&force_pg=1";
  // The fixture is UTF-8, as the site sends it.
  const std::string fixture = channel_fixture("news", "sina", "search.html");
  const std::string page = text_replace(fixture, platform::gbk_to_utf8("<br/>\n摘要二<br/>"),
                                        platform::gbk_to_utf8("<br/>长摘要二<br/>"));
  ASSERT_NE(page, fixture);
  server.route(target, tessarin::test::FixtureAnswer::ok(page));
  run(1, search_entry(1), "冬日");
  ASSERT_GE(cells().size(), 2u);
  EXPECT_EQ(cells()[0], (std::vector<std::string>{"国内新闻一", "2026-12-19 10:05", "摘要一"}));
  EXPECT_EQ(cells()[1], (std::vector<std::string>{"博客一", "2026-12-18 09:00", "摘要二"}));
}

TEST_F(NewsSinaTest, ATitleSearchHasTwoColumnsAndTheBatchCommandKeepsItsState) {
  choose_search_kind(2);
  const std::string entry = search_entry(2);
  const std::string target =
      std::string(search_path) + "&c=%E6%90%9C%E6%A0%87%E9%A2%98&vt=1&force_pg=1";
  EXPECT_EQ(entry, "{2}[step0]()http://search.sina.com.cn" + target);
  serve(target, "sina", "search_title.html");
  host.show_menu_item(ListMenuItem::batch, false);
  host.show_menu_item(ListMenuItem::details, true);
  run(1, entry, "冬日");
  EXPECT_EQ(server.last_request().target, target);
  ASSERT_EQ(model.row_count(), 2);
  // One page: no page rows.
  EXPECT_EQ(cells(), (Cells{{"国内新闻一", "2026-12-19 10:05"}, {"博客一", "2026-12-18 09:00"}}));
  EXPECT_EQ(model.row_entries()[1],
            "‘4’!@@!【新浪网】<2026-12-18 09:00>{2}[step8]()http://blog.sina.com.cn/s/blog_1.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 350}, {"时间", 200}}));
  EXPECT_FALSE(shown(ListMenuItem::batch));
  EXPECT_FALSE(shown(ListMenuItem::details));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
}

TEST_F(NewsSinaTest, ASearchWithoutResults) {
  choose_search_kind(1);
  serve(std::string(search_path) + "&vt=1&force_pg=1", "sina", "search_none.html");
  HeadlessStep& step = run(1, search_entry(1), "冬日");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
}

TEST_F(NewsSinaTest, EachArticleKindCutsItsPage) {
  struct Case {
    const char* url;
    const char* file;
    std::string title, text;
  } cases[] = {
      // Slides: the captions after the date, one a line.
      {"http://slide.news.sina.com.cn/c/slide_1_1.html", "slide.html", "图集：冬日",
       "第一张说明\r\n第二张\r\n"},
      // Videos: the first paragraph as it stands, not made plain text.
      {"http://video.sina.com.cn/p/news/1.html", "video.html", "视频：冬日 &amp; 雪",
       "画面说明 &amp; <b>旁白</b>\r\n"},
      // The portal's video path: the video rule before the article rule.
      {"http://news.sina.com.cn/video/2.html", "video.html", "视频：冬日 &amp; 雪",
       "画面说明 &amp; <b>旁白</b>\r\n"},
      // Blogs: full-width letters, digits and marks in their single-byte forms.
      {"http://blog.sina.com.cn/s/blog_1.html", "blog.html", "博文：冬日随笔",
       "ABC123,全角 空格$~\r\n第二段\r\n第三行\r\n"},
      // Articles: the title as it stands; the video and microblog blocks go.
      {"http://news.sina.com.cn/c/2026-12-19/1.shtml", "article.html", "国内:新闻一",
       "第一段。\r\n第二段\r\n第三段\r\n"},
      // An article in UTF-8, by its charset.
      {"http://news.sina.com.cn/w/2.shtml", "article_utf8.html", "国际:新闻二",
       "国际正文。\r\n二段\r\n"},
  };
  for (const Case& c : cases) expect_read("sina", c.url, c.file, c.title, c.text);
}

TEST_F(NewsSinaTest, ArticlesWithoutTheirBodyFail) {
  const std::pair<const char*, const char*> pages[] = {
      {"http://slide.news.sina.com.cn/c/none.html", "slide_none.html"},
      {"http://video.sina.com.cn/p/none.html", "video_none.html"},
      {"http://blog.sina.com.cn/s/none.html", "blog_none.html"},
      {"http://news.sina.com.cn/c/none.shtml", "article_none.html"},
  };
  for (const auto& [url, file] : pages) {
    reader.reader_title = "之前";
    expect_article_failure("sina", url, file);
    // The blog rule alone cuts its title after its marker.
    EXPECT_EQ(reader.reader_title == "之前", std::string_view(file) == "blog_none.html") << url;
  }
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(NewsSinaTest, TheFirstMatchingRuleCutsAnAddressOfSeveralKinds) {
  // A blog address also holds the article marker, a video address too.
  serve("/s/blog_1.html", "sina", "blog.html");
  run(1, "‘4’{2}[step8]()http://blog.sina.com.cn/s/blog_1.html");
  EXPECT_EQ(reader.reader_title, "博文：冬日随笔");
  serve("/p/1.html", "sina", "video.html");
  run(1, "‘4’{2}[step8]()http://video.sina.com.cn/p/1.html");
  EXPECT_EQ(reader.reader_text, "画面说明 &amp; <b>旁白</b>\r\n");
  // Without their settings the portal knows no address.
  for (const SiteSetting* key : {&site_setting::news_sina_slide, &site_setting::news_sina_video,
                                 &site_setting::news_sina_blog, &site_setting::news_sina_domain})
    write_site_setting(*key);
  const size_t requests = server.request_count();
  run(1, "‘4’{2}[step8]()http://news.sina.com.cn/c/2026-12-19/1.shtml");
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "尚未支持此新闻地址。");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(NewsSinaTest, HalfWidthForms) {
  EXPECT_EQ(half_width("ＡＺａｚ０９！～＄　，。￥"), "AZaz09!~$ ,。￥");
}

}  // namespace
