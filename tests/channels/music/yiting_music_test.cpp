/*
 * Runs the music channel's steps for site {7} headless against pages from a local server and
 * checks the lists, entries, menu items, messages, events and requests that result. The settings
 * point straight at that server, and links in the pages are rewritten to it as they are served. A
 * test usually opens the site's menu, goes on by row or by a built entry, and may page, jump or go
 * back. Reading the requested targets also empties the log, so each look covers only what happened
 * since the last one, and the singer of the last opened row is carried along between steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/frame/list_step.h"
#include "channels/music/music_channel.h"
#include "channels/table/search_entries.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/music/music_test_host.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;
using Events = std::vector<std::pair<int, int>>;

constexpr std::string_view works_failed = "获取“一听音乐”作品数据失败。";
// The head of a song without a singer; the address of its player page follows. Rows that know a
// singer have the name between the angle brackets and need their own text.
constexpr std::string_view song_head = "‘5’<>【一听音乐】!@@!{7}[step7]()";

class YitingMusicTest : public ChannelRunTest {
 protected:
  YitingMusicTest() : ChannelRunTest(category::music, music_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    site = server.url("/");
    // The server's address ends in a slash, and the paths in the tests begin with one. Without
    // this cut the two would meet as a double slash.
    site.pop_back();
    write_config_value("hosts", "music7", site.substr(std::string_view("http://").size()));
    write_config_value("hosts", "music7_search", site);
    write_config_value("hosts", "music7_files", site + "/files");
    choose_site("一听音乐", 7);
  }
  // The pages are UTF-8, as the site sends them; absolute links point at the server.
  void serve(std::string target, std::string_view name) {
    std::string page = channel_fixture("music", "site7", name);
    // The links in the pages name a fixed host, while the server's address is known only at run
    // time. Without this step a followed link would leave the fixture server, and the expected
    // entries would not match.
    page = text_replace(page, "http://www.yiting.example", site);
    server.route(std::move(target), FixtureAnswer::ok(std::move(page), "text/html; charset=utf-8"));
  }
  HeadlessStep& select_site() {
    model.clear_history(7);
    return run(1, model.current_entry, model.current_display_name);
  }
  // The entry the search button makes for the word and the kind of "搜索站点".
  static std::string search_entry(std::string_view word, int kind) {
    // The kind counts from 1 and the position in the box from 0: albums are kind 2 at position 1.
    return music_search_entry(7, word, kind, kind - 1);
  }
  std::vector<std::string> column(int c) const { return column_texts(view, c); }
  // A search page without hits: the message, the focus sent to the search box, no rows.
  void expect_no_result(const std::string& target, std::string_view label) {
    serve(target, "search_none.html");
    // Earlier boxes are dropped because the check compares the whole list of messages. The helper
    // can then be called at the end of a test that has already shown some.
    host.boxes.clear();
    HeadlessStep& none = run(1, "{7}" + std::string(label) + "()" + site + target, "x");
    EXPECT_EQ(none.events, (Events{{5, -1}}));
    EXPECT_EQ(box_texts(), (std::vector<std::string>{std::string(no_search_result)}));
    EXPECT_EQ(model.row_count(), 0);
  }
  std::vector<std::string> singers() { return host.row_array(RowArray::singer_entries); }
  std::vector<std::string> albums() { return host.row_array(RowArray::album_entries); }
  std::string caption(ListMenuItem item) const { return host.menu_caption(item); }
  // The targets asked for since the last look.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& request : server.requests()) out.push_back(request.target);
    // The log is emptied once it has been read. A bare targets() in a test therefore only discards
    // what came before, so that the next check sees just the requests of its own step.
    server.clear_requests();
    return out;
  }

  MusicHost host{reader};
  std::string site;
};

const std::string page_row(page_row_name);

TEST_F(YitingMusicTest, TheTopMenuListsTheChartsAndAlbumListsAndTheSearchKinds) {
  select_site();
  // An assertion, because the lines below index up to row 20 and would read past the end of a
  // shorter menu.
  ASSERT_EQ(model.row_count(), 21);
  EXPECT_EQ(names()[0], "最新专辑");
  EXPECT_EQ(names()[10], "Indie流行歌曲");
  EXPECT_EQ(names()[14], "民谣、乡村");
  EXPECT_EQ(names()[20], "新媒体流行榜");
  EXPECT_EQ(entries()[0], "{7}[step3]()" + site + "/album_n.html");
  EXPECT_EQ(entries()[1], "{7}[step3]()" + site + "/album_t.html");
  EXPECT_EQ(entries()[2], "{7}[step2]()" + site + "/song_n.html");
  EXPECT_EQ(entries()[20], "{7}[step2]()" + site + "/rank/netpop.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 150}}));
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"歌曲", 1}, {"专辑", 2}}));
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::用户名));
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::open_with));
  EXPECT_EQ(caption(ListMenuItem::ctrl_enter), "下载\tCtrl+Enter");
  EXPECT_EQ(caption(ListMenuItem::copy_url), "复制歌曲地址");
  EXPECT_EQ(server.request_count(), 0u);

  // The home page; a singer's entry, which the site has no step for, does nothing.
  run(1, "{7}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{site + "/"}));
  run(1, "{7}[geshouzuopin]()31", "");
  // The 21 rows are still those of the menu, so the singer entry neither failed loudly nor emptied
  // the list.
  EXPECT_EQ(model.row_count(), 21);
}

TEST_F(YitingMusicTest, AChartListsItsSongsWithAnEmptySingerOrSaysItHasNone) {
  serve("/rank/pop.html", "chart.html");
  serve("/rank/tv.html", "chart_empty.html");
  select_site();
  open_row(4);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/rank/pop.html"}));
  // The chart gives song and singer as one text, such as "月光 张三". It is kept whole as the name,
  // and the singer's place in the entry stays empty.
  EXPECT_EQ(names(), (std::vector<std::string>{"月光 张三", "晴天 李四 现场"}));
  EXPECT_EQ(entries()[0], std::string(song_head) + site + "/player_101.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 350}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(caption(ListMenuItem::details), "歌词\tShift+Enter");
  EXPECT_EQ(caption(ListMenuItem::copy_title), "复制歌曲名称");
  EXPECT_TRUE(shown(ListMenuItem::play_all));
  EXPECT_FALSE(shown(ListMenuItem::singer));

  // Row 8 is meant as a row of the menu, so the chart has to be left first.
  back();
  open_row(8);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/rank/tv.html"}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{std::string(works_failed)}));

  // No site address: nothing is fetched, and the box names the setting.
  write_config_value("hosts", "music7", "");
  host.boxes.clear();
  run(1, "{7}[step2]()" + site + "/rank/pop.html", "经典老歌");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "“一听音乐”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 music7。"}));
  EXPECT_TRUE(targets().empty());
}

TEST_F(YitingMusicTest, AlbumListsPageByTheirAddressEndAndJumpToATypedPage) {
  // Four addresses share one page that has a next link. The neighbours in the checks below can
  // therefore differ only through the number in the address.
  for (const char* page : {"/album_n.html", "/album_n2.html", "/album_n12.html", "/album_n5.html"})
    serve(page, "album_list.html");
  serve("/album_n3.html", "album_list_last.html");
  serve("/album_t.html", "album_list_empty.html");
  select_site();
  open_row(0);
  ASSERT_EQ(names(), (std::vector<std::string>{"海", "山", page_row, page_row}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三", "李四", "", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"2014-05-01", "2013-02-02", "", ""}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(shown_texts()[3], "输入页数跳转");
  EXPECT_EQ(entries()[0], "{7}[zhuanjiqumu]()" + site + "/album_501.html");
  // The first page has no number in its address, so the page after album_n.html is album_n2.html.
  EXPECT_EQ(entries()[2], "{7}[step3]()" + site + "/album_n2.html");
  EXPECT_EQ(entries()[3], "{7}[step31]()fanyezhuanyong");
  EXPECT_EQ(singers(),
            (std::vector<std::string>{"", "{7}[geshouzuopin]()31", "{7}[geshouzuopin]()32"}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(caption(ListMenuItem::details), "专辑简介\tShift+Enter");
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::play_all));

  // Page 2: the next page and page 1 before it.
  open_row(2);
  ASSERT_EQ(shown_texts(),
            (std::vector<std::string>{"海", "山", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "{7}[step3]()" + site + "/album_n3.html");
  // The way back follows the same rule: before page 2 comes album_n.html and not album_n1.html, an
  // address that is not served here.
  EXPECT_EQ(entries()[3], "{7}[step3]()" + site + "/album_n.html");
  // The menu and the album list make the two levels. Page 2 took the place of page 1 and added
  // none.
  EXPECT_EQ(model.history.depth(), 2);

  // Jumps: to 12 (next 13, previous 11), back to page 1, then to 5.
  targets();
  // The jump row is last, so its index depends on the neighbours: row 4 on pages 2 and 12, which
  // have both, but row 3 on page 1, which has no page before it.
  page_number = "12";
  open_row(4);
  EXPECT_EQ(entries()[2], "{7}[step3]()" + site + "/album_n13.html");
  EXPECT_EQ(entries()[3], "{7}[step3]()" + site + "/album_n11.html");
  page_number = "1";
  open_row(4);
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"海", "山", "下一页", "输入页数跳转"}));
  page_number = "5";
  open_row(3);
  // The typed 1 is requested as album_n.html, without a number, while 12 and 5 go into the address
  // as they are.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/album_n12.html", "/album_n.html", "/album_n5.html"}));
  // A last page without a next link: only the page before it.
  run(1, "{7}[step3]()" + site + "/album_n3.html", page_row);
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"林", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], "{7}[step3]()" + site + "/album_n2.html");

  // Paged in place: Back returns to the menu without a request.
  targets();
  back();
  EXPECT_EQ(model.row_count(), 21);
  EXPECT_TRUE(targets().empty());

  open_row(1);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“一听音乐”专辑数据失败。"}));
  // The failed list also drops the singer entries of the list before, which would otherwise belong
  // to rows no longer there.
  EXPECT_TRUE(singers().empty());
}

TEST_F(YitingMusicTest, AlbumSongsCarryTheSingerOfTheRowTheAlbumWasOpenedFrom) {
  serve("/album_n.html", "album_list.html");
  serve("/album_502.html", "album.html");
  serve("/album_9.html", "album_empty.html");
  serve("/player_201.html", "player_none.html");
  serve("/rank/pop.html", "chart.html");
  select_site();
  open_row(0);
  // Row 1 is the album 山 of 李四. The album page is not asked for the singer; the name comes from
  // the second column of this row and goes into each song's entry.
  open_row(1);
  ASSERT_EQ(names(), (std::vector<std::string>{"一", "二"}));
  const std::string with_singer = "‘5’<李四>【一听音乐】!@@!{7}[step7]()" + site;
  EXPECT_EQ(entries()[0], with_singer + "/player_201.html");
  EXPECT_EQ(entries()[1], with_singer + "/player_202.html");
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "播放\tEnter");

  // Two levels on (the quality list), Back twice without a request keeps the singer.
  view.select_row(0);
  // The player page of this song has no file, so the quality list comes out empty and shows a
  // message. It still counts as a level, and the first Back leads from it to the album's songs.
  run(1, "‘5’<李四>【一听音乐】!@@!{7}[weisuxiazai]()" + site + "/player_201.html", "一");
  targets();
  back();
  EXPECT_EQ(entries()[1], with_singer + "/player_202.html");
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"海", "山", page_row, page_row}));
  EXPECT_TRUE(targets().empty());

  // From a chart, whose second column names no singers, the last singer stays.
  back();
  open_row(4);
  // The album is opened from a chart this time, whose rows have no singer column to read. The name
  // kept from before, 李四, is used again.
  run(1, "{7}[zhuanjiqumu]()" + site + "/album_502.html", "山");
  EXPECT_EQ(entries()[0], with_singer + "/player_201.html");

  run(1, "{7}[zhuanjiqumu]()" + site + "/album_9.html", "无");
  EXPECT_EQ(model.row_count(), 0);
  // Only the last message is checked, because the failed quality list earlier in this test left
  // its own box in the list.
  EXPECT_EQ(box_texts().back(), works_failed);
}

TEST_F(YitingMusicTest, TheSongSearchListsSingersAndAlbumsAndPagesByItsQuery) {
  const std::string entry = search_entry("爱", 1);
  // The page number is the last value of the query here, so paging and the jump change what
  // follows "page=" and keep the escaped word.
  ASSERT_EQ(entry, "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=1");
  serve("/song?q=%E7%88%B1&page=1", "song_search.html");
  HeadlessStep& found = run(1, entry, "爱");
  EXPECT_EQ(found.events, (Events{{5, 1}}));
  // The list of hot songs before the results' table is no result.
  ASSERT_EQ(names(), (std::vector<std::string>{"爱的路", "爱你", page_row, page_row}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"李四", "王五", "", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"路", "你", "", ""}));
  EXPECT_EQ(entries()[0], "‘5’<李四>【一听音乐】!@@!{7}[step7]()" + site + "/player_301.html");
  EXPECT_EQ(entries()[2], "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=2");
  // The search list hands its jump to site {2}, whose step changes the number in the query. The
  // album lists use the site's own step31, which changes the end of the file name.
  EXPECT_EQ(entries()[3], "{2}[step32]()fanyezhuanyong");
  EXPECT_EQ(singers(),
            (std::vector<std::string>{"", "{7}[geshouzuopin]()41", "{7}[geshouzuopin]()42"}));
  EXPECT_EQ(albums(), (std::vector<std::string>{"", "{7}[zhuanjiqumu]()" + site + "/album_601.html",
                                                "{7}[zhuanjiqumu]()" + site + "/album_602.html"}));
  // The kept page text begins inside the tag of the results' table. Everything before it is cut
  // off, so the links of the hot songs cannot be taken for rows, neither now nor when the list is
  // made again from this text.
  EXPECT_TRUE(model.page_text.starts_with("tbody>"));
  EXPECT_FALSE(text_contains(model.page_text, "推荐"));
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_TRUE(shown(ListMenuItem::album));

  // An album of a result row carries that row's singer.
  serve("/album_602.html", "album.html");
  // The selected row supplies the singer: row 1 is 王五, and its album is at index 2 because the
  // array begins with an empty entry.
  view.select_row(1);
  run(1, albums()[2], "你");
  EXPECT_EQ(entries()[0], "‘5’<王五>【一听音乐】!@@!{7}[step7]()" + site + "/player_201.html");

  // Page 3 offers pages 4 and 2; a jump typed as 7 opens page 7 through site {2}'s jump.
  for (const char* page : {"3", "7"})
    serve("/song?q=%E7%88%B1&page=" + std::string(page), "song_search.html");
  run(1, "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=3", "爱");
  ASSERT_EQ(shown_texts(),
            (std::vector<std::string>{"爱的路", "爱你", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=4");
  EXPECT_EQ(entries()[3], "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=2");
  targets();
  page_number = "7";
  open_row(4);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/song?q=%E7%88%B1&page=7"}));
  // The stored link is that of page 7 and not the jump row's own entry, so a further step from
  // this list starts from the page really shown.
  EXPECT_EQ(model.last_list_link, "{7}[step0]()" + site + "/song?q=%E7%88%B1&page=7");

  expect_no_result("/song?q=x&page=1", "[step0]");
}

TEST_F(YitingMusicTest, TheAlbumSearchListsAlbumsUnderTheSitesAlbumPath) {
  const std::string entry = search_entry("海", 2);
  ASSERT_EQ(entry, "{7}[step15]()" + site + "/album?q=%E6%B5%B7&page=1");
  serve("/album?q=%E6%B5%B7&page=1", "album_search.html");
  HeadlessStep& found = run(1, entry, "海");
  EXPECT_EQ(found.events, (Events{{5, 1}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"海"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"2014-05-01"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"专辑", 350}, {"歌手", 200}, {"发行时间", 120}}));
  // This address has the part "/album/d3/", unlike the "/album_601.html" of the song search. The
  // album is opened by the same label in both cases.
  EXPECT_EQ(entries()[0], "{7}[zhuanjiqumu]()" + site + "/album/d3/album_601.html");
  EXPECT_EQ(singers(), (std::vector<std::string>{"", "{7}[geshouzuopin]()31"}));

  expect_no_result("/album?q=x&page=1", "[step15]");
}

TEST_F(YitingMusicTest, ASongPlaysTheLastAddressOfItsPlayerPageOrAsksOrTellsTheQueue) {
  serve("/player_101.html", "player.html");
  serve("/player_102.html", "player_none.html");
  const std::string song = std::string(song_head) + site + "/player_101.html";
  // The address is made of the files setting, which ends in "/files", and the path of the song
  // within it.
  const std::string file = site + "/files/song/2014/101.wma";
  HeadlessStep& played = run(1, song, "月光");
  EXPECT_EQ(host.host_text(HostText::media_url), file);
  EXPECT_EQ(played.events, (Events{{3, 1}}));
  EXPECT_EQ(host.host_text(HostText::item_title), "月光");
  // The mode decides who gets the same address: mode 1 sets it as the media address, mode 2 hands
  // it to the external program, and mode 5 starts a download.
  run(2, song, "月光");
  EXPECT_EQ(host.external, (std::vector<std::string>{file}));
  run(5, song, "月光");
  EXPECT_EQ(host.download_starts, (std::vector<std::string>{file}));

  const std::string missing = std::string(song_head) + site + "/player_102.html";
  // These modes work without asking. The failure goes out as an event with the mode in it, such as
  // {7, 5}, and no box may appear in any of the rounds.
  for (int mode : {5, 6, 7}) {
    SCOPED_TRACE(mode);
    HeadlessStep& queued = run(mode, missing, "晴天");
    EXPECT_EQ(queued.events, (Events{{7, mode}}));
  }
  EXPECT_TRUE(host.boxes.empty());
  // The two answers are used in order, one for each run in mode 1. After the no, the browser count
  // is still 0; after the yes it is 1.
  host.box_answers = {box_no, box_yes};
  run(1, missing, "晴天");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"解析歌曲地址失败。\r\n是否需要使用浏览器播放？"}));
  EXPECT_EQ(host.browser_opened, 0);
  run(1, missing, "晴天");
  EXPECT_EQ(host.browser_opened, 1);
}

TEST_F(YitingMusicTest, TheQualityListOffersTheOneFileWithItsSize) {
  serve("/player_101.html", "player.html");
  serve("/player_102.html", "player_none.html");
  // One megabyte and a half, 1572864 bytes, which the list has to show as 1.5 MB. The WMA in the
  // text matches the ending of the address.
  server.route("/files/song/2014/101.wma",
               FixtureAnswer::ok(std::string(1048576 + 524288, 'x'), "audio/x-ms-wma"));
  HeadlessStep& listed =
      run(1, "‘5’<>【一听音乐】!@@!{7}[weisuxiazai]()" + site + "/player_101.html", "月光");
  const std::string file = site + "/files/song/2014/101.wma";
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{
                               "试听【标准品质 1.5 MB(WMA)】", "下载【标准品质 1.5 MB(WMA)】",
                               "复制【标准品质 1.5 MB(WMA)】外链地址到剪贴板"}));
  EXPECT_EQ(names(), std::vector<std::string>(3, "月光"));
  // The three rows differ only in their labels, for playing, downloading and copying. They belong
  // to {4} and carry the file's address, so the player page is not needed again.
  EXPECT_EQ(entries(), (std::vector<std::string>{"‘5’$111${4}[bofangwenjian]()" + file,
                                                 "‘5’$111${4}[xiazaiwenjian]()" + file,
                                                 "‘5’$111${4}[fuzhiwenjian]()" + file}));
  EXPECT_EQ(model.open_caption, "执行\tEnter");
  EXPECT_TRUE(listed.events.empty());
  EXPECT_FALSE(shown(ListMenuItem::copy_title));

  // A server that gives no length: a size of 0.
  server.route("/files/song/2014/101.wma", FixtureAnswer::status_only(404));
  run(1, "{7}[weisuxiazai]()" + site + "/player_101.html", "月光");
  EXPECT_EQ(shown_texts()[0], "试听【标准品质 0 MB(WMA)】");

  run(1, "{7}[weisuxiazai]()" + site + "/player_102.html", "晴天");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"解析“一听音乐”作品地址失败。"}));
}

TEST_F(YitingMusicTest, LyricsAndAlbumIntroductionsAreShownOrSaidToBeMissing) {
  serve("/geci101.html", "lyrics.html");
  serve("/geci102.html", "player_none.html");
  serve("/album_501.html", "album.html");
  serve("/album_9.html", "album_empty.html");
  run(1, "‘5’<>【一听音乐】!@@!{7}[gequgeci]()" + site + "/player_101.html", "月光");
  // The lyrics have a page of their own, and its address is made from the song's: player_101.html
  // leads to geci101.html. The player page itself is not requested.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/geci101.html"}));
  // The text "<完>" belongs to the lyrics and has to survive the removal of the markup around them.
  EXPECT_EQ(reader.reader_text, "第一行\r\n第二行\r\n<完>\r\n");
  EXPECT_EQ(host.host_text(HostText::item_entry),
            "‘5’<>【一听音乐】!@@!{7}[gequgeci]()" + site + "/player_101.html");

  run(1, "{7}[zhuanjijianjie]()" + site + "/album_501.html", "海");
  EXPECT_EQ(reader.reader_text, "第一张专辑。\r\n全新录制。\r\n");

  // Kept for the last check: a failure shows its message and must leave the text in the reader as
  // it was. The lyrics are tried in mode 2 here, which still reports the failure by a box.
  const std::string shown_before = reader.reader_text;
  run(2, "‘5’<>【一听音乐】!@@!{7}[gequgeci]()" + site + "/player_102.html", "晴天");
  run(1, "{7}[zhuanjijianjie]()" + site + "/album_9.html", "无");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"获取当前歌曲歌词内容失败。", "获取当前专辑简介内容失败。"}));
  EXPECT_EQ(reader.reader_text, shown_before);
}

}  // namespace
