/*
 * Drives the video channel through its steps without a window, against a loopback server that
 * answers with saved portal pages. A step is given as an entry, either written out or taken from a
 * row that an earlier step listed, and its effects are read back from the model, the headless
 * view, the host's records and the server's request count. The tests share one fixture, so the
 * order within a test matters: an address needs its route before the row holding it is opened, and
 * history depths and request counts are compared with values noted just before the action.
 */
#include "channels/video/video_channel.h"

#include <gtest/gtest.h>

#include "channels/video/video_steps.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/saved_list_file.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;
using enum ListMenuItem;
using Strings = std::vector<std::string>;

// Has no port, so requests to it go to port 80, which the fixture's set-up maps to the loopback
// server. Rows built by the steps are expected to begin their addresses with exactly this text.
constexpr std::string_view portal = "http://v.example.cn";
constexpr std::string_view parse_site = "http://jx.example.net";
// What a work row of a category list holds before its address. The parentheses after the step
// label hold the episode place, here -1; once an episode has been played, the saved line holds its
// place there instead, such as 11.
constexpr std::string_view work_head = "‘6’【全网视频】!@@!#$$#<>{1}[step4](-1)";
// The same step reached from a search row: its parentheses are empty, and the markers in front of
// the label stand in another order than in a category row.
constexpr std::string_view found_work_head = "‘6’【普通 - 全网】<>!@@!#$$#{1}[step4]()";
constexpr std::string_view episode_head = "‘6’【全网视频】<>$111$!@@!#$$#{1}[step8](";
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// Answers with status 200 whatever the page holds, so a page such as busy.htm tests a failure
// found in the content, as opposed to the status_only answers.
FixtureAnswer page(std::string_view name) {
  return FixtureAnswer::ok(channel_fixture("video", "portal", name), "text/html; charset=utf-8");
}

// Adds the video category's settings, host and readers of the view to the common channel fixture.
// The helpers return copies, except sides(), which refers to the host's own array and so changes
// with the next step that fills it.
class VideoTest : public ChannelRunTest {
 protected:
  VideoTest() : ChannelRunTest(category::video, video_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The base set-up has to run first, and the mapping has to stand before a step fetches from
    // the portal: it turns the made-up host into the fixture server's own port on 127.0.0.1.
    platform::inet::map_host("v.example.cn", 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::video_portal, portal);
    write_site_setting(site_setting::video_parse, parse_site);
    start_speech(host);
    // Site value 1 is the channel's own site. Tests that move to 100 or 101 to play from a saved
    // view choose it again before going on with portal rows.
    choose_site("全网视频", 1);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "全网视频") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  static std::string at_portal(std::string_view path) {
    return std::string(portal) + std::string(path);
  }
  // The search button's entry for a word.
  static std::string search_entry(std::string_view word) {
    // The word is percent-encoded from its UTF-8 bytes: "青山" becomes %E9%9D%92%E5%B1%B1, and the
    // address ends in "/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1". Routes in the tests must be
    // written in that encoded form to match.
    return "{1}[step6]()" + at_portal("/v?keyword=") + url_encode_utf8(word) + "&curpage=1";
  }
  // Reads the first cell of the view, which can differ from the model's name of the same row: a
  // paging row is named "#翻页专用#" but shows "下一页", and a work named "青山" shows "青山【更新至12集】".
  Strings shown_texts() const {
    Strings texts;
    for (const auto& row : view.rows) texts.push_back(row.at(0));
    return texts;
  }
  // A row with fewer cells gives an empty string instead of being skipped, so that the result
  // keeps one element per row and an index in it is the row's index.
  Strings column(size_t c) const {
    Strings texts;
    for (const auto& row : view.rows) texts.push_back(c < row.size() ? row[c] : "");
    return texts;
  }
  // Slot 0 of this array is an empty string, so the entry of side list item n, counted from 0,
  // stands at n + 1: the first filter or source is sides()[1].
  Strings& sides() { return host.arrays[static_cast<size_t>(RowArray::side_entries)]; }
  Strings side_texts() {
    Strings texts;
    for (const auto& item : host.controls[HostControl::超级列表框2].items)
      texts.push_back(item.first);
    return texts;
  }
  int row_of(std::string_view shown) const {
    for (size_t r = 0; r < view.rows.size(); ++r)
      if (view.rows[r].at(0) == shown) return static_cast<int>(r);
    return -1;
  }
  // Gives an empty list when the category has no recent file, so a test can compare sizes without
  // checking for the file first.
  Strings recent_lines() {
    const std::optional<ListFile> file = recent_file(category::video);
    return file ? read_list_lines(*file) : Strings{};
  }
  // The category menu, then the film category's first page.
  void open_film_category() {
    // The category menu is built without a request; opening its row 1, the films, is what fetches
    // this address, so the route only has to stand before that.
    server.route("/channel/movielist_____1.html", page("category_1.htm"));
    run(1, "$111${1}[fenlei]()", "视频分类");
    open_row(1);
  }
  // The film category, then the work 青山 with its three sources.
  void open_three_source_work() {
    // Goes through the category list so that the work is opened from a real row and Back has a
    // category list to return to. Opening row 0 fetches the work page routed here.
    open_film_category();
    server.route("/detail/qingshan.html", page("work_three.htm"));
    open_row(0);
  }

  VideoHost host{reader};
};

TEST_F(VideoTest, TheMainMenuAndItsTwoMenus) {
  run(1, "{1}[step1]()");
  EXPECT_EQ(names(), (Strings{"搜索排行", "视频分类"}));
  EXPECT_EQ(model.row_entries(), (Strings{"$111${1}[bangdan]()", "$111${1}[fenlei]()"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 120}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);  // mode 1 selects no row
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  // None of these commands applies to a menu row, which neither plays nor can be saved, so the
  // step has to hide what another list may have left showing.
  for (ListMenuItem item : {open_with, play_all, details, ctrl_enter, batch, copy_title, copy_url,
                            add_to_favourites, delete_row, delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_FALSE(host.enabled(HostControl::超级列表框2));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));

  open_row(0);
  EXPECT_EQ(names(), (Strings{"电视剧", "电影", "综艺", "动漫", "音乐", "体育", "纪录片"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step2]()" + at_portal("/newtop/teleplay.html"));
  EXPECT_EQ(model.row_entries()[6], "{1}[step2]()" + at_portal("/newtop/documentary.html"));
  EXPECT_EQ(view.selected, 0);

  // Back to the main menu restores the row that was selected.
  back();
  EXPECT_EQ(names(), (Strings{"搜索排行", "视频分类"}));
  EXPECT_EQ(view.selected, 0);
  open_row(1);
  EXPECT_EQ(names(), (Strings{"电视剧", "电影", "综艺", "动漫"}));
  EXPECT_EQ(model.row_entries()[1], "{1}[step3]()" + at_portal("/channel/movielist_____1.html"));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 110}}));
  // Both menus and the way back are built from the settings alone; a request here would mean that
  // a menu had started to depend on the portal.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(VideoTest, AChartListsItsWordsWithTheirPopularity) {
  server.route("/newtop/movie.html", page("chart.htm"));
  run(1, "{1}[step2]()" + at_portal("/newtop/movie.html"), "电影");
  // The third title has no popularity on the page. It must still become a row, with an empty
  // second cell, so that the other figures stay beside their own titles.
  EXPECT_EQ(names(), (Strings{"青山", "大江", "无人气"}));
  EXPECT_EQ(model.row_entries()[0],
            "‘6’【】<>{1}[step6]()" + at_portal("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1"));
  EXPECT_EQ(column(1), (Strings{"98万", "6.5万", ""}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"名称", 270}, {"人气", 150}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.last_request().header("Accept-Language"), "zh-cn");

  // A chart row searches for its own title.
  server.route("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1", page("search_works.htm"));
  open_row(0);
  EXPECT_EQ(shown_texts().back(), "查看关于“青山”的其他搜索结果");
  // Back to the chart shows its verb again, from its kept page.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(VideoTest, AChartOrCategoryThatFailsShowsItsMessage) {
  // All cases use one path, routed anew in each turn, so that only the step label and the answer
  // differ: a page without the data and an error status must end in the same message for that
  // step.
  struct Case {
    std::string entry;
    FixtureAnswer answer;
    std::string message;
  };
  const Case cases[] = {
      {"{1}[step2]()" + at_portal("/x.html"), page("busy.htm"), "获取榜单数据失败。"},
      {"{1}[step2]()" + at_portal("/x.html"), FixtureAnswer::status_only(500),
       "获取榜单数据失败。"},
      {"{1}[step3]()" + at_portal("/x.html"), page("busy.htm"), "获取分类数据失败。"},
      {"{1}[step3]()" + at_portal("/x.html"), FixtureAnswer::status_only(404),
       "获取分类数据失败。"},
  };
  for (const Case& c : cases) {
    server.route("/x.html", c.answer);
    host.boxes.clear();
    const int depth = model.history.depth();
    run(1, c.entry, "电影");
    EXPECT_EQ(model.row_count(), 0) << c.entry;
    // The failed step still sets up its columns, although it leaves no rows.
    EXPECT_FALSE(view.columns.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.message);
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    EXPECT_EQ(model.history.depth(), depth + 1);  // Back works from it
  }
  // Without the portal's host setting nothing is fetched, and the box names the setting.
  write_site_setting(site_setting::video_portal);
  const size_t requests = server.request_count();
  host.boxes.clear();
  run(1, "{1}[step2]()" + at_portal("/x.html"), "电影");
  EXPECT_EQ(server.request_count(), requests);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "“全网视频”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 video_portal。");
}

TEST_F(VideoTest, ACategoryListWithItsFiltersAndPaging) {
  run(1, "{1}[step1]()");
  open_row(1);
  server.route("/channel/movielist_____1.html", page("category_1.htm"));
  HeadlessStep& step = open_row(1);
  // Both paging rows share one name, so they can be told apart only by their shown text and their
  // entries. Page 1 has a next page but no previous one.
  EXPECT_EQ(names(), (Strings{"青山", "大江", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(shown_texts(),
            (Strings{"青山【更新至12集】", "大江【完结】", "下一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[0], std::string(work_head) + at_portal("/detail/qingshan.html"));
  EXPECT_EQ(model.row_entries()[2], "{1}[step3]()" + at_portal("/channel/movielist_____2.html"));
  EXPECT_EQ(model.row_entries()[3], "{1}[step11]()fanyezhuanyong");
  EXPECT_EQ(side_texts(), (Strings{"爱情", "动作", "更早"}));
  // Three filters give four elements, since slot 0 stays empty. Each address is the category's own
  // with one field filled in and page 1 at its end.
  EXPECT_EQ(sides(), (Strings{"", "{1}[step3]()" + at_portal("/channel/movielist_2_____1.html"),
                              "{1}[step3]()" + at_portal("/channel/movielist_3_____1.html"),
                              "{1}[step3]()" + at_portal("/channel/movielist__1999____1.html")}));
  EXPECT_TRUE(host.enabled(HostControl::超级列表框2));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{5, 1}}));
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  for (ListMenuItem item : {details, copy_title, add_to_favourites}) EXPECT_TRUE(shown(item));
  for (ListMenuItem item : {open_with, copy_url, ctrl_enter}) EXPECT_FALSE(shown(item));
  const int depth = model.history.depth();

  // Page 3 of a category pages both ways.
  server.route("/channel/movielist_____3.html", page("category_3.htm"));
  // The name passed is what marks this as paging. Run under a work's or menu's name, the same
  // entry would push the history, and the single Back further down would not reach the category
  // menu.
  run(1, "{1}[step3]()" + at_portal("/channel/movielist_____3.html"), "#翻页专用#");
  EXPECT_EQ(shown_texts(), (Strings{"远方【正片】", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[1], "{1}[step3]()" + at_portal("/channel/movielist_____4.html"));
  EXPECT_EQ(model.row_entries()[2], "{1}[step3]()" + at_portal("/channel/movielist_____2.html"));
  EXPECT_EQ(model.history.depth(), depth);  // a paging row replaces the list in place

  // The page jump: 5 typed at its row.
  server.route("/channel/movielist_____5.html", page("category_last.htm"));
  // The answer to the jump's question has to be set before its row is opened. From page 3, row 3
  // is the jump row, and typing 5 puts that number before ".html" in the category's address.
  page_number = "5";
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/channel/movielist_____5.html");
  // The fixture page has no next page, so only the previous page, 5 - 1 = 4, and the jump remain.
  EXPECT_EQ(shown_texts(), (Strings{"末时【正片】", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[1], "{1}[step3]()" + at_portal("/channel/movielist_____4.html"));
  EXPECT_TRUE(side_texts().empty());  // the page has no filter region
  EXPECT_EQ(model.history.depth(), depth);

  // One Back leads to the category menu, without a request.
  const size_t requests = server.request_count();
  back();
  // Pages 1, 3 and 5 were all shown at one history level, so a single Back passes them together
  // and selects row 1, from which the category was opened.
  EXPECT_EQ(names(), (Strings{"电视剧", "电影", "综艺", "动漫"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(server.request_count(), requests);

  // Page 1 without a next page has no paging rows.
  server.route("/channel/animelist_____1.html", page("category_last.htm"));
  run(1, "{1}[step3]()" + at_portal("/channel/animelist_____1.html"), "动漫");
  // The same fixture gave two paging rows as page 5; as page 1 it has neither neighbour, and the
  // jump row is left out as well.
  EXPECT_EQ(shown_texts(), (Strings{"末时【正片】"}));
  back();

  // A filter row from the side list pushes the history like any forward step.
  server.route("/channel/movielist_2_____1.html", page("category_3.htm"));
  open_film_category();
  const int before = model.history.depth();
  // The entry is passed by value, so the step may refill the side list while it runs without
  // changing the entry it was given.
  run(1, sides()[1], model.current_display_name);
  EXPECT_EQ(model.history.depth(), before + 1);
  EXPECT_EQ(shown_texts()[0], "远方【正片】");
}

TEST_F(VideoTest, ASearchThatNamesWorks) {
  server.route("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1", page("search_works.htm"));
  HeadlessStep& step = run(1, search_entry("青山"), "青山");
  EXPECT_EQ(names(), (Strings{"青山 - 2026 电视剧  - 主演：甲 乙", "青山 第二季 - 2027 - 更新至8集",
                              "青山电影版", "#翻页专用#"}));
  // The fixture's advertising text must not find its way into the names built from a work's
  // details.
  for (const std::string& name : names()) EXPECT_FALSE(text_contains(name, "独家冠名"));
  EXPECT_EQ(model.row_entries()[0],
            std::string(found_work_head) + at_portal("/detail/qingshan.html"));
  EXPECT_EQ(model.row_entries()[1],
            std::string(found_work_head) + at_portal("/detail/qingshan2.html"));
  // The last row keeps the address of the search itself and changes only the label, from step6 to
  // step7, so one portal page is read in two ways.
  EXPECT_EQ(model.row_entries()[3],
            "{1}[step7]()" + at_portal("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1"));
  EXPECT_EQ(shown_texts()[3], "查看关于“青山”的其他搜索结果");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 270}}));
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  for (ListMenuItem item : {details, copy_title, add_to_favourites}) EXPECT_TRUE(shown(item));
  for (ListMenuItem item : {open_with, ctrl_enter, copy_url}) EXPECT_FALSE(shown(item));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{5, 1}}));

  // The all-web results push one element although their row is a paging row's.
  const int depth = model.history.depth();
  // Both lists are fetched from the same address, so the route is replaced before the last row is
  // opened. From here on a fresh search would get the all-web page, not the works.
  server.route("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1", page("allweb_1.htm"));
  open_row(3);
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(names(), (Strings{"青山 第1集 全网", "青山 第2集 全网", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(model.row_entries()[0],
            "‘6’【普通 - 全网】<>$111${1}[step8]()https://v.host.example/qs/1.html");
  EXPECT_EQ(column(1)[0], "45:00");
  EXPECT_EQ(column(2)[1], "视频站乙");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"名称", 370}, {"时长", 150}, {"来源", 120}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制项目标题");
  for (ListMenuItem item : {open_with, ctrl_enter, copy_title, copy_url, add_to_favourites})
    EXPECT_TRUE(shown(item));
  EXPECT_FALSE(shown(details));

  // Its paging rows replace it in place.
  server.route("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=2", page("allweb_2.htm"));
  open_row(2);
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(shown_texts(), (Strings{"青山 第3集 全网", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[1],
            "{1}[step7]()" + at_portal("/v?keyword=%E9%9D%92%E5%B1%B1&curpage=1"));
  // Asks for page 2 while page 2 is on show: the jump still sends its request and replaces the
  // list in place.
  page_number = "2";
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/v?keyword=%E9%9D%92%E5%B1%B1&curpage=2");
  EXPECT_EQ(model.history.depth(), depth + 1);

  // An all-web video plays in the video window.
  open_row(0);
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0],
            (std::pair<std::string, std::string>{"青山 第3集 全网 - Tessarin",
                                                 "http://www.video.example.com/qs/3.html"}));

  // Back returns to the works list from its kept page, with its last row.
  const size_t requests = server.request_count();
  // The route now answers this address with the all-web page, so the works list can only come back
  // from the page kept in the history; the unchanged request count shows the same.
  back();
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts().back(), "查看关于“青山”的其他搜索结果");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(VideoTest, ASearchOfSingleVideosAndPlayingOne) {
  server.route("/v?keyword=abc&curpage=1", page("search_videos.htm"));
  HeadlessStep& step = run(1, search_entry("abc"), "abc");
  EXPECT_EQ(names(), (Strings{"青山花絮 第一段", "青山片尾曲", "#翻页专用#", "#翻页专用#"}));
  // The https address of the hosting site stays https.
  EXPECT_EQ(model.row_entries()[0],
            "‘6’【普通 - 全网】<>$111$!@@!#$$#{1}[step9]()https://v.host.example/play/1.html");
  // The paging rows have no duration or source; column() fills their missing cells with empty
  // strings.
  EXPECT_EQ(column(1), (Strings{"12:30", "03:05", "", ""}));
  EXPECT_EQ(column(2), (Strings{"视频站甲", "视频站乙", "", ""}));
  EXPECT_EQ(model.row_entries()[2], "{1}[step6]()" + at_portal("/v?keyword=abc&curpage=2"));
  EXPECT_EQ(model.row_entries()[3], "{1}[step12]()fanyezhuanyong");
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制视频标题");
  for (ListMenuItem item : {open_with, copy_url, ctrl_enter, copy_title, add_to_favourites})
    EXPECT_TRUE(shown(item));
  EXPECT_FALSE(shown(details));
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{5, 1}}));

  // Playing a result: the video window and the recent list, no row changed.
  open_row(0);
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0],
            (std::pair<std::string, std::string>{"青山花絮 第一段 - Tessarin",
                                                 "https://v.host.example/play/1.html"}));
  // The saved line is the row's name, "，" and the row's entry, with the access time put between
  // "!@" and "@!", which were adjacent in the row.
  const std::string line = "青山花絮 第一段，‘6’【普通 - 全网】<>$111$!@" +
                           host.items.access_time_text +
                           "@!#$$#{1}[step9]()https://v.host.example/play/1.html";
  EXPECT_EQ(recent_lines(), (Strings{line}));
  EXPECT_EQ(column(2)[0], "视频站甲");

  // From the favourites view the row's last column tells when.
  choose_site(" 我的收藏", 100);
  // Plays the second video, so the recent list grows to two lines instead of moving the first one.
  // Only in a saved view does playing rewrite the row's last cell; under the channel's own site it
  // kept its source.
  open_row(1);
  EXPECT_EQ(column(2)[1], "刚刚(" + host.items.access_time_text + ")");
  EXPECT_EQ(recent_lines().size(), 2u);

  // Page 2 through "下一页".
  choose_site("全网视频", 1);
  server.route("/v?keyword=abc&curpage=2", page("search_none.htm"));
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/v?keyword=abc&curpage=2");
}

// Every piece of a search is a row, one without its title or its "?url=" too.
TEST_F(VideoTest, AVideoPieceWithoutItsTitleOrAddressIsStillARow) {
  std::string videos = channel_fixture("video", "portal", "search_videos.htm");
  // The literal is converted because the page is UTF-8 and the program's strings are GBK;
  // unconverted bytes would not match the title in the page. The first piece loses its title and
  // the second its address.
  videos = text_replace(videos, " title=\"" + platform::gbk_to_utf8("青山花絮 第一段") + "\"", "");
  videos = text_replace(videos, "?url=http://www.video.example.com/v/2.html", "");
  server.route("/v?keyword=abc&curpage=1", FixtureAnswer::ok(videos, "text/html; charset=utf-8"));
  run(1, search_entry("abc"), "abc");
  // Two sources and two paging rows: neither damaged piece was dropped, and each source still
  // stands in its own row.
  EXPECT_EQ(column(2), (Strings{"视频站甲", "视频站乙", "", ""}));
}

// A source's links "1.html", "" and "3.html" give three episodes on the work page, as the
// source switch gives them, each with its own place.
TEST_F(VideoTest, AnEpisodeWithoutItsLinkIsStillARowOfTheWorkPage) {
  open_film_category();
  std::string work = channel_fixture("video", "portal", "work_three.htm");
  // Empties the link of the second episode only. Its place must be kept, because the number in the
  // entry is what a bookmark later points to.
  work = text_replace(work, "<a href=\"http://a.example/qs/2.html\">", "<a href=\"\">");
  server.route("/detail/qingshan.html", FixtureAnswer::ok(work, "text/html; charset=utf-8"));
  open_row(0);
  EXPECT_EQ(names()[1], "2 集");
  EXPECT_EQ(model.row_entries()[1], std::string(episode_head) + "1)");
  // The third episode keeps place 2, counted from 0; had the empty link been skipped, it would
  // have become 1.
  EXPECT_EQ(model.row_entries()[2], std::string(episode_head) + "2)http://a.example/qs/3.html");
}

TEST_F(VideoTest, ASearchWithoutResults) {
  const std::pair<std::string, FixtureAnswer> pages[] = {
      {"step6", page("search_none.htm")},
      {"step6", FixtureAnswer::status_only(503)},
      {"step7", page("search_none.htm")},
  };
  for (const auto& [label, answer] : pages) {
    server.route("/v?keyword=%E6%97%A0&curpage=1", answer);
    // An old column is put in first so that the check below can tell a step that clears the
    // columns from one that finds none.
    view.insert_column("旧", 100);
    host.boxes.clear();
    const int depth = model.history.depth();
    std::string entry = search_entry("无");
    // Reuses the search address under the all-web label, as the last row of a works list does.
    if (label == "step7") entry = text_replace(entry, "[step6]", "[step7]");
    // The all-web results are opened from a row named as a paging row.
    HeadlessStep& step = run(1, entry, label == "step6" ? "无" : "#翻页专用#");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The search results put a blank before the message; the all-web results do not.
    EXPECT_EQ(host.boxes[0].text, label == "step6" ? " " + std::string(no_result) : no_result);
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    // The second value is -1 here, against 1 for a search that lists something.
    EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{5, -1}}));
    // An empty result still pushes one element, also for the all-web step run under a paging row's
    // name, so Back leaves it like any other list.
    EXPECT_EQ(model.history.depth(), depth + 1);
    if (label == "step6") {
      EXPECT_TRUE(view.columns.empty());
    }
    EXPECT_TRUE(shown(copy_title));
    EXPECT_TRUE(shown(add_to_favourites));
  }
}

TEST_F(VideoTest, AWorkPageWithThreeSourcesAndTheSourceSwitch) {
  open_three_source_work();
  // Twelve numbered episodes, one titled by the page and two extras make fifteen rows, with places
  // 0 to 14.
  Strings expected;
  for (int n = 1; n <= 12; ++n) expected.push_back(std::to_string(n) + " 集");
  for (const char* name : {"第13集", "预告", "播放“青山”"}) expected.push_back(name);
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(model.row_entries()[0], std::string(episode_head) + "0)http://a.example/qs/1.html");
  EXPECT_EQ(model.row_entries()[14],
            std::string(episode_head) + "14)http://a.example/qs/extra.html");
  EXPECT_EQ(side_texts(),
            (Strings{"视频站甲 - 高清(已选择)", "视频站乙 - 超清", "视频站丙 - 标清"}));
  EXPECT_EQ(sides(), (Strings{"", "$111${1}[step5]()site1", "$111${1}[step5]()site2",
                              "$111${1}[step5]()site3"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 170}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  for (ListMenuItem item : {open_with, copy_title, copy_url, ctrl_enter}) EXPECT_TRUE(shown(item));
  for (ListMenuItem item : {details, add_to_favourites, delete_row, delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(view.selected, 0);

  // The second source from the side list: no fetch, no history change.
  const int depth = model.history.depth();
  const size_t requests = server.request_count();
  // Item 1 of the side list is the second source, whose entry is sides()[2] because slot 0 is
  // empty. The selection is set by hand, as a click would, and must survive the list being
  // refilled with the mark moved.
  host.set_current(HostControl::超级列表框2, 1);
  run(1, sides()[2], model.current_display_name);
  EXPECT_EQ(side_texts(),
            (Strings{"视频站甲 - 高清", "视频站乙 - 超清(已选择)", "视频站丙 - 标清"}));
  EXPECT_EQ(host.controls[HostControl::超级列表框2].current, 1);
  EXPECT_EQ(names(), (Strings{"1 集", "2 集"}));
  // Rows written by the switch carry the same label and place as those of the work page, but their
  // markers stand in another order, so episode_head cannot be used for them.
  EXPECT_EQ(model.row_entries()[1],
            "‘6’【全网视频】<>!@@!#$$#$111${1}[step8](1)https://b.example/qs/2.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(host.focus, HostControl::超级列表框1);
  // The switch works from the page already fetched and pushes nothing. Were it to push, the one
  // Back below would show the first source again instead of the category list.
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(server.request_count(), requests);

  // One Back returns to the category list.
  back();
  EXPECT_EQ(shown_texts()[0], "青山【更新至12集】");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(VideoTest, AWorkWithOneSourceAndAWorkPageThatFails) {
  server.route("/detail/yuanfang.html", page("work_one.htm"));
  run(1, std::string(found_work_head) + at_portal("/detail/yuanfang.html"), "远方");
  // A work with a single video still lists it as one row named after the work, and its one source
  // is shown as the selected one.
  EXPECT_EQ(names(), (Strings{"播放“远方”"}));
  EXPECT_EQ(side_texts(), (Strings{"视频站甲 - 超清(已选择)"}));
  EXPECT_EQ(sides(), (Strings{"", "$111${1}[step5]()site7"}));

  for (FixtureAnswer answer : {page("busy.htm"), FixtureAnswer::status_only(404)}) {
    server.route("/detail/yuanfang.html", answer);
    host.boxes.clear();
    run(1, std::string(found_work_head) + at_portal("/detail/yuanfang.html"), "远方");
    EXPECT_EQ(model.row_count(), 0);
    // The side list must be emptied too, or the sources of the previous work would remain beside
    // an empty list.
    EXPECT_TRUE(side_texts().empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取作品数据失败。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(model.open_caption, "播放\tEnter");
  }
  // A queue mode cuts the page on show and tells its failure in the box, not through "标签7".
  host.boxes.clear();
  HeadlessStep& queued =
      run(6, std::string(found_work_head) + at_portal("/detail/yuanfang.html"), "远方");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取作品数据失败。");
  EXPECT_TRUE(queued.events.empty());
}

TEST_F(VideoTest, PlayingAnEpisodeRecordsTheWorkWithItsBookmark) {
  open_three_source_work();
  // Row 11 is the twelfth episode. The window title joins the episode's name and the work's, and
  // the address is the episode's own.
  HeadlessStep& step = open_row(11);
  EXPECT_TRUE(step.events.empty());
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0], (std::pair<std::string, std::string>{"12 集_青山 - Tessarin",
                                                                "http://a.example/qs/12.html"}));
  const Strings recent = recent_lines();
  ASSERT_EQ(recent.size(), 1u);
  // What is saved is the work, not the episode: the address is the work page's, "12 集" is the
  // bookmark, and the place 11 fills the parentheses where the category row had -1.
  EXPECT_EQ(recent[0], "青山，‘6’【全网视频】!@" + host.items.access_time_text +
                           "@!#$12 集$#<>{1}[step4](11)" + at_portal("/detail/qingshan.html"));

  // Reopening the work marks the episode last watched.
  back();
  open_row(0);
  // The place saved in the recent line selects the row and puts the mark before its text, although
  // the work is opened again from a category row that itself still holds -1.
  EXPECT_EQ(view.selected, 11);
  EXPECT_EQ(shown_texts()[11], "上次看到：12 集");

  // From the recent view, Back selects its first row, where the work now stands.
  choose_site("最近观看", 101);
  // Set to a row other than 0 beforehand, so that the 0 checked below must have been written by
  // playing the episode.
  model.history.top().selection = 4;
  open_row(2);
  EXPECT_EQ(model.history.top().selection, 0);
  // Playing row 2 replaces the bookmark of the work's line, which now names the third episode and
  // stands first.
  EXPECT_EQ(entry_bookmark(recent_lines()[0]), "3 集");
}

TEST_F(VideoTest, TheIntroductionInTheReaderOrAloudAndItsFailure) {
  open_film_category();
  server.route("/detail/qingshan.html", page("work_three.htm"));
  // The introduction has no row of its own: its entry is the work's with the label exchanged, and
  // it is read from the same work page.
  const std::string entry = text_replace(model.row_entries()[0], "[step4]", "[zuopinjianjie]");
  host.host_text(HostText::reader_title) = "作品简介_青山";
  const int depth = model.history.depth();
  HeadlessStep& shown_step = run(1, entry, "青山");
  EXPECT_EQ(host.host_text(HostText::item_text), "青山讲述了一座小城的故事。\r\n第二段 更多\r\n");
  // A link in the introduction stays in the text as plain words, and its address is kept apart,
  // joined to those words by "<link>".
  EXPECT_EQ(host.links, (Strings{"更多<link>http://www.example.cn/more.html"}));
  EXPECT_EQ(shown_step.events, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(names().size(), 4u);  // the list stays

  HeadlessStep& aloud = run(2, entry, "青山");
  ASSERT_FALSE(aloud.events.empty());
  EXPECT_EQ(aloud.events[0].first, 2);

  for (FixtureAnswer answer : {page("busy.htm"), FixtureAnswer::status_only(500)}) {
    server.route("/detail/qingshan.html", answer);
    host.boxes.clear();
    HeadlessStep& failed = run(1, entry, "青山");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取当前作品简介内容失败。");
    // A failure is told by the box alone; an event as in the successful runs would announce a text
    // that was not loaded.
    EXPECT_TRUE(failed.events.empty());
  }
}

TEST_F(VideoTest, TheDownloadOpensTheParsingSiteWithTheWholeAddress) {
  run(1, "‘6’{1}[xiazaishipin]()https://b.example/qs/1.html?a=1&b=中", "1 集");
  EXPECT_EQ(
      host.browser_addresses,
      (Strings{std::string(parse_site) +
               "/parse.php?kw=https%3A%2F%2Fb%2Eexample%2Fqs%2F1%2Ehtml%3Fa%3D1%26b%3D%D6%D0"}));
  EXPECT_EQ(server.request_count(), 0u);
  // Without the parsing site nothing opens.
  write_site_setting(site_setting::video_parse);
  run(1, "‘6’{1}[xiazaishipin]()http://b.example/1.html", "1 集");
  // The count still includes the address opened above, so 1 means that the second run opened
  // nothing.
  EXPECT_EQ(host.browser_addresses.size(), 1u);
}

TEST_F(VideoTest, AnHttpsPortalIsFetchedOverHttps) {
  FixtureServer secure(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  secure.route("/channel/movielist_____1.html", page("category_1.htm"));
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  // An https address without a port goes to 443, which needs a mapping of its own; the set-up maps
  // only port 80 of the other host.
  platform::inet::map_host("v.example.test", 443, "127.0.0.1", secure.port());
  write_site_setting(site_setting::video_portal, "https://v.example.test");
  run(1, "{1}[step3]()https://v.example.test/channel/movielist_____1.html", "电影");
  // Reset before the first ASSERT, which leaves the test on failure and would otherwise keep the
  // fixture's certificate authority for later tests.
  platform::inet::set_ca_file({});
  ASSERT_EQ(secure.request_count(), 1u);
  ASSERT_EQ(names().size(), 4u);
  EXPECT_EQ(names()[0], "青山");
  // The work's address takes its scheme from the setting, so opening the row stays on https.
  EXPECT_EQ(model.row_entries()[0],
            std::string(work_head) + "https://v.example.test/detail/qingshan.html");
}

TEST_F(VideoTest, EntriesWithoutAStepDoNothing) {
  run(1, "{1}[step1]()");
  // In turn: a label without a step, a known label under another site's mark, and a known label
  // without a mark. The main menu is listed first so that an emptied or changed list would be
  // noticed.
  for (std::string entry : {"{1}[step10]()x", "{2}[step1]()", "[step1]()"}) {
    run(1, entry);
    EXPECT_EQ(names(), (Strings{"搜索排行", "视频分类"})) << entry;
  }
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
