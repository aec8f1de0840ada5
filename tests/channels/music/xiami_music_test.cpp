/*
 * Runs the music channel's steps for site {3} headless and checks what they leave behind: rows,
 * entries, columns, menu items, message boxes, events and the requests that a local server
 * received. The fixture maps the site's host names to that server, writes the settings and chooses
 * the site. A test then serves pages, runs an entry by its label and often goes on from the rows
 * it got. Model, view, host and request log carry over from one run to the next, so the order of
 * the calls within a test matters, and old boxes are cleared where a later check compares them
 * all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/music/music_channel.h"
#include "channels/music/xiami_music.h"
#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "platform/inet/inet.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"
#include "tests/support/fixture_server.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;
using Events = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

const std::string page_row(page_row_name);

// The texts after the two album rows of a page.
Texts tail(const Texts& texts) {
  // A list of fewer than two texts gives an empty result, since begin() + 2 would otherwise pass
  // the end. A list of exactly two gives an empty one as well, which means that the page has no
  // paging rows.
  return texts.size() < 2 ? Texts{} : Texts(texts.begin() + 2, texts.end());
}
// The site's host name is longer than the site's own, so a song id cut at a fixed length
// would be wrong.
constexpr std::string_view site = "http://www.xiami.example";
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// Builds the whole entry of a song row, so that a test compares singer, label and address at once.
// A song without a singer keeps the empty brackets: song_row("", "/song/1003") starts with
// "‘5’<>【虾米音乐】".
std::string song_row(std::string_view singer, std::string_view path) {
  return "‘5’<" + std::string(singer) + ">【虾米音乐】!@@!{3}[step7]()" + std::string(site) +
         std::string(path);
}

// Site {3} against its fixture pages, its host names mapped to the fixture server; the
// song-address service there knows the locations of the fixture songs.
class XiamiMusicTest : public ChannelRunTest {
 protected:
  XiamiMusicTest() : ChannelRunTest(category::music, music_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    for (const char* name : {"www.xiami.example", "service.xiami.example"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_config_value("hosts", "music3", "www.xiami.example");
    write_config_value("hosts", "music3_service", "http://service.xiami.example/");
    start_speech(host);
    choose_site("虾米音乐", 3);
    // The service answers with a file address only to a POST whose body is exactly the escaped
    // code of song 1001 or 1002. Anything else gets a text without ".mp3", which the song step
    // takes as no address, so a wrongly built code shows up as a song that does not play.
    server.route("/xiami1.php", [](const RecordedRequest& request) {
      for (const char* id : {"1001", "1002"})
        if (request.method == "POST" &&
            request.body == "code=" + url_encode_alnum(std::string("4h%2FtF%mp3_") + id))
          return FixtureAnswer::ok(std::string(site) + "/files/" + id + ".mp3", "text/plain");
      return FixtureAnswer::ok("error: unknown code", "text/plain");
    });
  }
  void serve(std::string_view target, std::string_view name) {
    // Serving a target a second time replaces its page. Tests use this to give the same address
    // another content later on.
    server.route(std::string(target),
                 FixtureAnswer::ok(channel_fixture("music", "site3", name), "text/html"));
  }
  HeadlessStep& open(std::string_view label, std::string_view path, std::string_view name = "") {
    return run(1, "{3}[" + std::string(label) + "]()" + std::string(site) + std::string(path),
               std::string(name));
  }
  static std::string search_entry(std::string_view word, int kind) {
    // Kinds count from 1 and positions in the box from 0, so the album search, kind 2, is at
    // position 1.
    return worker_search_entry({.category = category::music,
                                .site = 3,
                                .word = std::string(word),
                                .option_value = kind,
                                .option_position = kind - 1});
  }
  Texts column(int c) const {
    Texts texts;
    for (const auto& row : view.rows)
      texts.push_back(c < static_cast<int>(row.size()) ? row[c] : "");
    return texts;
  }
  Texts captions() const {
    Texts texts;
    for (const auto& [title, width] : view.columns) texts.push_back(title);
    return texts;
  }
  // Element 0 of both arrays is an empty filler, so the entry for row n is at n + 1. The tests
  // select row 3 and then run singers()[4].
  Texts singers() { return host.row_array(RowArray::singer_entries); }
  Texts albums() { return host.row_array(RowArray::album_entries); }
  std::vector<std::string> targets() const {
    std::vector<std::string> t;
    for (const RecordedRequest& r : server.requests()) t.push_back(r.target);
    return t;
  }

  ReaderHost host{reader};
};

TEST_F(XiamiMusicTest, TheHomeListsItsSevenListsAndLabelsMatchInTheirOwnLetterCase) {
  model.clear_history(3);
  run(1, model.current_entry, "");
  EXPECT_EQ(names(), (Texts{"最新专辑", "热门专辑", "最新精选集", "热门精选集", "48小时热听排行榜",
                            "华语歌曲排行榜", "歌曲下载排行榜"}));
  const std::string s(site);
  EXPECT_EQ(
      entries(),
      (Texts{"{3}[step12]()" + s + "/music/newalbum/page/1",
             "{3}[step2]()" + s + "/music/hotalbums/page/1",
             "{3}[step4]()" + s + "/collect/orinew/page/1",
             "{3}[step5]()" + s + "/collect/popular/page/1", "{3}[step3]()" + s + "/music/hotplay",
             "{3}[step3]()" + s + "/music/hothuayu", "{3}[step3]()" + s + "/music/hotdown"}));
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"歌曲", 1}, {"专辑", 2}}));
  EXPECT_EQ(host.menu_caption(ListMenuItem::ctrl_enter), "下载\tCtrl+Enter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_url), "复制歌曲地址");
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  // The home list is built from the settings alone. A request here would mean that choosing the
  // site already goes out to the network.
  EXPECT_TRUE(server.requests().empty());

  // "[step3](" in any letter case; "}[step2](" exactly; a label of no step runs nothing.
  serve("/music/hotplay", "hotplay.html");
  run(1, "{3}[STEP3]()" + s + "/music/hotplay", "榜");
  EXPECT_EQ(model.row_count(), 4);
  EXPECT_EQ(server.request_count(), 1u);
  run(1, "{3}[Step2]()" + s + "/music/hotalbums/page/1", "热门专辑");
  run(1, "{3}[step99]()" + s + "/x", "");
  // The four rows and the single request are still those of the chart opened before. Had one of
  // the two entries run, the list or the count would have changed.
  EXPECT_EQ(model.row_count(), 4);
  EXPECT_EQ(server.request_count(), 1u);

  run(1, "{3}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (Texts{s + "/"}));
}

TEST_F(XiamiMusicTest, AChartsSongsCarryTheirSingersAndTheSingerMenuComesBackOnBack) {
  serve("/music/hotplay", "hotplay.html");
  serve("/artist/top/id/204/page/1", "artist_top_204_1.html");
  open("step3", "/music/hotplay", "48小时热听排行榜");
  EXPECT_EQ(names(), (Texts{"月光", "晴天", "无名", "夜曲"}));
  EXPECT_EQ(captions(), (Texts{"歌曲", "歌手"}));
  EXPECT_EQ(column(1), (Texts{"张三", "李四", "", "王五"}));
  EXPECT_EQ(entries(), (Texts{song_row("张三", "/song/1001"), song_row("李四", "/song/1002"),
                              song_row("", "/song/1003"), song_row("王五", "/song/1004")}));
  // A singer search link gives the name but no id.
  EXPECT_EQ(singers(), (Texts{"", "{3}[geshouzuopin]()201", "{3}[geshouzuopin]()",
                              "{3}[geshouzuopin]()", "{3}[geshouzuopin]()204"}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::album));

  // The singer menu of row 4, then the singer's songs with that singer.
  view.select_row(3);
  run(1, singers()[4], "夜曲");
  const std::string s(site);
  EXPECT_EQ(names(), (Texts{"TA的歌曲", "TA的专辑"}));
  EXPECT_EQ(entries(), (Texts{"{3}[step10]()" + s + "/artist/top/id/204/page/1",
                              "{3}[step6]()" + s + "/artist/album/id/204/page/1"}));
  open_row(0);
  EXPECT_EQ(names(), (Texts{"歌一", "歌二", page_row, page_row}));
  EXPECT_EQ(entries()[0], song_row("王五", "/song/2041"));
  // The page number is the last part of the path, so "/page/1" becomes "/page/2". The first page
  // gets no row for a page before it.
  EXPECT_EQ(entries()[2], "{3}[step10]()" + s + "/artist/top/id/204/page/2");
  EXPECT_EQ(entries()[3], "{3}[step31]()fanyezhuanyong");
  EXPECT_FALSE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::album));

  // Back twice, without a request: the menu of row 4's singer, then the chart on row 4.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(entries()[0], "{3}[step10]()" + s + "/artist/top/id/204/page/1");
  back();
  EXPECT_EQ(names(), (Texts{"月光", "晴天", "无名", "夜曲"}));
  EXPECT_EQ(view.selected_row(), 3);
  EXPECT_EQ(server.request_count(), requests);

  // A chart page without songs brings up one message and empties both the rows and the singer
  // entries, so no singer of the chart before can be opened from an empty list.
  serve("/music/hotdown", "no_songs.html");
  host.boxes.clear();
  open("step3", "/music/hotdown", "歌曲下载排行榜");
  EXPECT_EQ(box_texts(), (Texts{"获取“虾米音乐”作品数据失败。"}));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(singers().empty());
  // The page test ignores letter case.
  server.route("/music/hothuayu", FixtureAnswer::ok("<td class=\"SONG_NAME\"></td>"));
  host.boxes.clear();
  open("step3", "/music/hothuayu", "华语歌曲排行榜");
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(XiamiMusicTest, HotAlbumsArePagedByTheirPathAndJumpToATypedPage) {
  serve("/music/hotalbums/page/1", "hotalbums_1.html");
  serve("/music/hotalbums/page/3", "hotalbums_3.html");
  serve("/music/hotalbums/page/5", "hotalbums_5.html");
  // Page 7 gets the content of page 5. The jump below is therefore told apart by the requested
  // target and the stored link, not by its rows.
  serve("/music/hotalbums/page/7", "hotalbums_5.html");
  serve("/album/11", "album_11.html");
  const std::string list = "{3}[step2]()" + std::string(site) + "/music/hotalbums/page/";
  run(1, list + "1", "热门专辑");
  EXPECT_EQ(names(), (Texts{"专辑11", "专辑12", page_row, page_row}));
  EXPECT_EQ(captions(), (Texts{"专辑", "歌手", "发行公司", "发行时间"}));
  EXPECT_EQ(column(1)[1], "歌手2");
  EXPECT_EQ(column(2)[1], "公司2");
  EXPECT_EQ(column(3)[1], "2013-02-01");
  EXPECT_EQ(entries()[0], "{3}[zhuanjiqumu]()" + std::string(site) + "/album/11");
  EXPECT_EQ(singers()[2], "{3}[geshouzuopin]()202");
  EXPECT_EQ(column(0)[2], "下一页");
  EXPECT_EQ(entries()[2], list + "2");
  EXPECT_EQ(column(0)[3], "输入页数跳转");
  EXPECT_EQ(entries()[3], "{3}[step31]()fanyezhuanyong");
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(shown(ListMenuItem::singer));

  // The songs of an album carry the singer of its row.
  open_row(0);
  EXPECT_EQ(names(), (Texts{"潮汐", "海风"}));
  EXPECT_EQ(entries()[1], song_row("歌手1", "/song/112"));
  EXPECT_FALSE(shown(ListMenuItem::singer));
  back();

  run(1, list + "3", "#翻页专用#");
  // Page 3 has a next link and a page before it, so both rows appear, next first, with the jump
  // last. Page 5 below has no next link, which leaves 4 and the jump.
  EXPECT_EQ(tail(entries()), (Texts{list + "4", list + "2", "{3}[step31]()fanyezhuanyong"}));
  EXPECT_EQ(tail(column(0)), (Texts{"下一页", "上一页", "输入页数跳转"}));
  run(1, list + "5", "#翻页专用#");
  EXPECT_EQ(tail(entries()), (Texts{list + "4", "{3}[step31]()fanyezhuanyong"}));

  // The jump replaces the page number and keeps the history as it is.
  const int depth = model.history.depth();
  page_number = "7";
  // The list of page 5 has two albums, the page before and the jump, which puts the jump at row 3.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/music/hotalbums/page/7");
  EXPECT_EQ(model.last_list_link, list + "7");
  EXPECT_EQ(model.history.depth(), depth);

  // A single page without a next link has no page row.
  serve("/music/hotalbums/page/1", "hotalbums_5.html");
  run(1, list + "1", "热门专辑");
  EXPECT_EQ(names(), (Texts{"专辑51", "专辑52"}));

  serve("/music/hotalbums/page/9", "no_songs.html");
  host.boxes.clear();
  run(1, list + "9", "热门专辑");
  EXPECT_EQ(box_texts(), (Texts{"获取“虾米音乐”专辑数据失败。"}));
}

TEST_F(XiamiMusicTest, NewAlbumsAndCollectionsListTheirRowsAndBackRecutsTheCachedPage) {
  serve("/music/newalbum/page/1", "newalbum.html");
  open("step12", "/music/newalbum/page/1", "最新专辑");
  EXPECT_EQ(names(), (Texts{"新碟", "旧梦"}));
  EXPECT_EQ(captions(), (Texts{"专辑", "歌手", "发行时间"}));
  EXPECT_EQ(column(1), (Texts{"李四", "赵六"}));
  EXPECT_EQ(column(2), (Texts{"2014-05-06", "2014-04-01"}));
  EXPECT_EQ(entries()[1], "{3}[zhuanjiqumu]()" + std::string(site) + "/album/402");
  // One filler and two albums make three entries. The collections below are checked against this
  // number.
  EXPECT_EQ(singers(), (Texts{"", "{3}[geshouzuopin]()202", "{3}[geshouzuopin]()203"}));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));
  EXPECT_TRUE(shown(ListMenuItem::singer));

  // The newest collections take their addresses as the page gives them.
  serve("/collect/orinew/page/1", "orinew.html");
  open("step4", "/collect/orinew/page/1", "最新精选集");
  EXPECT_EQ(names(), (Texts{"夜曲精选", page_row, page_row}));
  EXPECT_EQ(captions(), (Texts{"专辑", "制作人", "发布时间"}));
  // The entry carries the label step3, the same as a chart, so a collection opens as a list of
  // songs.
  EXPECT_EQ(entries()[0], "{3}[step3]()http://www.xiami.example/collect/501");
  EXPECT_EQ(column(1)[0], "小明");
  EXPECT_EQ(column(2)[0], "2013-03-03");
  EXPECT_TRUE(shown(ListMenuItem::copy_title));
  EXPECT_FALSE(shown(ListMenuItem::details));
  // Collections leave the row lists of the page before.
  EXPECT_EQ(singers().size(), 3u);

  serve("/collect/popular/page/1", "popular.html");
  serve("/collect/601", "collect_601.html");
  open("step5", "/collect/popular/page/1", "热门精选集");
  EXPECT_EQ(names(), (Texts{"热歌", "老歌"}));
  EXPECT_EQ(column(1), (Texts{"小红", "小刚"}));
  EXPECT_EQ(column(2), (Texts{"2013-04-04", "2013-04-05"}));
  open_row(0);
  EXPECT_EQ(names(), (Texts{"热歌一", "热歌二"}));
  // The count is taken after the collection was opened and before Back. The rows, columns and
  // captions checked next are therefore cut again from the kept page and not fetched.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (Texts{"热歌", "老歌"}));
  EXPECT_EQ(column(2), (Texts{"2013-04-04", "2013-04-05"}));
  EXPECT_EQ(captions(), (Texts{"专辑", "制作人", "发布时间"}));
  EXPECT_EQ(server.request_count(), requests);

  // The three labels share one failure message, and each round clears the boxes first because
  // box_texts() compares all boxes since the last clearing.
  for (std::string_view label : {"step12", "step4", "step5"}) {
    SCOPED_TRACE(label);
    host.boxes.clear();
    serve("/none", "no_songs.html");
    open(label, "/none");
    EXPECT_EQ(box_texts(), (Texts{"获取“虾米音乐”专辑数据失败。"}));
  }
}

TEST_F(XiamiMusicTest, ASingersAlbumsOpenSongsWithTheSingerOfTheMenu) {
  serve("/music/hotplay", "hotplay.html");
  serve("/artist/album/id/204/page/1", "artist_album_204_1.html");
  // Album 701 is served the page of album 11, which is why its first song below is 111.
  serve("/album/701", "album_11.html");
  open("step3", "/music/hotplay", "48小时热听排行榜");
  // The singer is settled here, by the row selected when the menu opens. The album list has no
  // singer column, so the name has to last through the menu and that list until the album's songs
  // are made: row 3, 王五, "<王五>" in the entry.
  view.select_row(3);
  run(1, singers()[4], "夜曲");
  open_row(1);
  EXPECT_EQ(names(), (Texts{"专辑甲"}));
  EXPECT_EQ(captions(), (Texts{"专辑", "发行公司", "发行时间"}));
  EXPECT_EQ(column(1), (Texts{"华纳"}));
  EXPECT_EQ(column(2), (Texts{"2011-01-01"}));
  EXPECT_FALSE(shown(ListMenuItem::singer));
  open_row(0);
  EXPECT_EQ(entries()[0], song_row("王五", "/song/111"));

  // This list has a failure message of its own, which names the current singer. The other album
  // lists use the shorter one.
  serve("/artist/album/id/9/page/1", "no_songs.html");
  host.boxes.clear();
  open("step6", "/artist/album/id/9/page/1");
  EXPECT_EQ(box_texts(), (Texts{"获取“虾米音乐”当前歌手专辑数据失败。"}));
}

TEST_F(XiamiMusicTest, TheSongSearchListsSingersAndAlbumsAndPagesByItsQuery) {
  const std::string entry = search_entry("爱", 1);
  const std::string link = std::string(site) + "/search/song/page/";
  // The word is escaped as UTF-8, 爱 being E7 88 B1. The page number stands in the path before the
  // question mark, so paging has to change "1?key=" to "2?key=" and leave the query as it is.
  EXPECT_EQ(entry, "{3}[step0]()" + link + "1?key=%E7%88%B1&is_pub=y");
  serve("/search/song/page/1?key=%E7%88%B1&is_pub=y", "search_song.html");
  HeadlessStep& found = run(1, entry, "爱");
  EXPECT_EQ(found.events, (Events{{5, 1}}));
  EXPECT_EQ(names(), (Texts{"爱的路", "无专辑", page_row, page_row}));
  EXPECT_EQ(captions(), (Texts{"歌曲", "歌手", "专辑", "专辑"}));
  EXPECT_EQ(column(1), (Texts{"张三", "李四", "", ""}));
  EXPECT_EQ(column(2), (Texts{"《海》", "", "", ""}));
  EXPECT_EQ(entries()[0], song_row("张三", "/song/901"));
  EXPECT_EQ(entries()[2], "{3}[step0]()" + link + "2?key=%E7%88%B1&is_pub=y");
  // The label is step32 here and step31 on the charts and album lists, because in a search address
  // the number is not at the end.
  EXPECT_EQ(entries()[3], "{3}[step32]()fanyezhuanyong");
  EXPECT_EQ(singers(), (Texts{"", "{3}[geshouzuopin]()201", "{3}[geshouzuopin]()202"}));
  // The second song has no album, and its entry is the bare label. It keeps its place for the same
  // reason as a singer without an id.
  EXPECT_EQ(albums(), (Texts{"", "{3}[zhuanjiqumu]()" + std::string(site) + "/album/11",
                             "{3}[zhuanjiqumu]()"}));
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_TRUE(shown(ListMenuItem::album));

  // The album songs of a search row carry its singer.
  serve("/album/11", "album_11.html");
  // The row is selected before its album is opened, because the album's entry does not name the
  // singer; 张三 is read from the selected row.
  view.select_row(0);
  run(1, albums()[1], "爱的路");
  EXPECT_EQ(entries()[0], song_row("张三", "/song/111"));
  // Back brings the search list up again, which the next part needs: row 3 has to be its jump row,
  // not a row of the album.
  back();

  // The jump keeps the word and "&is_pub=y".
  serve("/search/song/page/5?key=%E7%88%B1&is_pub=y", "search_none.html");
  page_number = "5";
  host.boxes.clear();
  const int depth = model.history.depth();
  // The step returned is that of the jump row and posts nothing itself. The search it starts is
  // the last one in steps, and the {5, -1} of an empty result is found there.
  HeadlessStep& none = open_row(3);
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(server.last_request().target, "/search/song/page/5?key=%E7%88%B1&is_pub=y");
  // That page has no hits: the message, and the focus into the search box.
  EXPECT_EQ(box_texts(), (Texts{std::string(no_result)}));
  EXPECT_EQ(steps.back()->events, (Events{{5, -1}}));
  EXPECT_TRUE(none.events.empty());
  EXPECT_EQ(model.row_count(), 0);
}

TEST_F(XiamiMusicTest, TheAlbumSearchListsTitlesWithoutTheirMarkupOrSaysItFoundNothing) {
  const std::string entry = search_entry("海", 2);
  // An album search has no "&is_pub=y", unlike the song search, and a label of its own. Kind 2
  // alone makes the difference.
  EXPECT_EQ(entry,
            "{3}[zhuanjisousuo]()" + std::string(site) + "/search/album/page/1?key=%E6%B5%B7");
  serve("/search/album/page/1?key=%E6%B5%B7", "search_album.html");
  HeadlessStep& found = run(1, entry, "海");
  EXPECT_EQ(found.events, (Events{{5, 1}}));
  EXPECT_EQ(names(), (Texts{"海之歌"}));
  EXPECT_EQ(captions(), (Texts{"歌曲", "歌手", "发行时间", "总体评分", "专辑"}));
  EXPECT_EQ(column(1), (Texts{"张三"}));
  EXPECT_EQ(column(2), (Texts{"2013"}));
  EXPECT_EQ(column(3), (Texts{"9.1"}));
  EXPECT_EQ(entries(), (Texts{"{3}[zhuanjiqumu]()" + std::string(site) + "/album/11"}));
  EXPECT_EQ(singers(), (Texts{"", "{3}[geshouzuopin]()201"}));

  serve("/search/album/page/1?key=x", "search_none.html");
  host.boxes.clear();
  // The search is run directly here, so its {5, -1} is in the returned step. After a jump it would
  // be in the last of steps.
  HeadlessStep& none = open("zhuanjisousuo", "/search/album/page/1?key=x", "x");
  EXPECT_EQ(none.events, (Events{{5, -1}}));
  EXPECT_EQ(box_texts(), (Texts{std::string(no_result)}));
  // An empty search also drops the singer entry left by the search for 海.
  EXPECT_TRUE(singers().empty());
}

TEST_F(XiamiMusicTest, ASongPlaysTheServicesAddressOrAsksOrTellsTheQueue) {
  serve("/song/gethqsong/sid/1001", "gethqsong_1001.txt");
  serve("/song/gethqsong/sid/1003", "gethqsong_none.txt");
  serve("/song/gethqsong/sid/1004", "gethqsong_1002.txt");
  // This replaces the route of SetUp, which knows the codes of 1001 and 1002. Now any request
  // without 1001 gets an empty text, so song 1004, served gethqsong_1002.txt, ends without a file
  // address.
  server.route("/xiami1.php", [](const RecordedRequest& request) {
    return text_contains(request.body, "1001")
               ? FixtureAnswer::ok(std::string(site) + "/files/1001.mp3", "text/plain")
               : FixtureAnswer::ok("", "text/plain");
  });
  HeadlessStep& played = run(1, song_row("张三", "/song/1001"), "月光");
  EXPECT_EQ(played.events, (Events{{3, 1}}));
  EXPECT_EQ(host.host_text(HostText::media_url), std::string(site) + "/files/1001.mp3");
  EXPECT_EQ(host.host_text(HostText::item_title), "月光");
  const std::vector<RecordedRequest> requests = server.requests();
  // An assertion and not an expectation, since the lines after it index the first two requests.
  // The order is fixed too: the location has to be fetched before its code can be sent to the
  // service.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/song/gethqsong/sid/1001");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/xiami1.php");
  // The code is escaped once more as a form value: each "%" becomes "%25" and "_" becomes "%5F".
  // Sent as it is, the service would read another code.
  EXPECT_EQ(requests[1].body, "code=4h%252FtF%25mp3%5F1001");

  // No location, or an answer of the service without ".mp3": the question in mode 1, the
  // queue told in mode 6.
  for (std::string_view path : {"/song/1003", "/song/1004"}) {
    SCOPED_TRACE(path);
    host.boxes.clear();
    // The answer is set again in each round, before the run that asks. The run in mode 6 needs
    // none, because it shows no box.
    host.box_answers = {box_no};
    run(1, song_row("", path), "无");
    EXPECT_EQ(box_texts(), (Texts{"解析歌曲地址失败。\r\n是否需要使用浏览器播放？"}));
    host.boxes.clear();
    HeadlessStep& queued = run(6, song_row("", path), "无");
    EXPECT_EQ(queued.events, (Events{{7, 6}}));
    EXPECT_TRUE(host.boxes.empty());
  }
}

// The id is the text after "/song/", whatever host, scheme or "www." the row's address has
// beside the setting; the player page is under the setting's address.
TEST_F(XiamiMusicTest, TheSongIdIsTheTextAfterTheSongPath) {
  struct Case {
    std::string_view host, address, site;
  } cases[] = {
      {"www.xiami.com", "http://www.xiami.com/song/1769", "http://www.xiami.com"},
      {"http://www.xiami.example/", "http://www.xiami.example/song/1769",
       "http://www.xiami.example"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/song/1769", "http://127.0.0.1:8080"},
      {"xiami.example", "http://www.xiami.example/song/1769", "http://xiami.example"},
      {"http://xiami.example", "https://xiami.example/song/1769", "http://xiami.example"},
      {"http://a.xiami.example", "http://other.example/song/1769", "http://a.xiami.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + std::string(c.address));
    write_config_value("hosts", "music3", c.host);
    EXPECT_EQ(xiami_song_id(c.address), "1769");
    EXPECT_EQ(
        xiami_player_page(c.address),
        std::string(c.site) + "/play?ids=/song/playlist/id/1769/object_name/default/object_id/0");
  }
  // An address without "/song/" gives an empty id and not a piece of the address, so an album
  // number is not taken for a song.
  EXPECT_EQ(xiami_song_id("http://www.xiami.com/album/12"), "");
}

TEST_F(XiamiMusicTest, TheQualityListOffersTheStandardFileAlsoForATypedAddress) {
  serve("/widget/xml-single/uid/0/sid/1001", "xml_single_1001.xml");
  serve("/widget/xml-single/uid/0/sid/1002", "gethqsong_none.txt");
  // The size in the row texts is the length of this body: 3670016 / 1048576 = 3.5 MB.
  server.route("/files/1001.mp3", FixtureAnswer::ok(std::string(3670016, 'x'), "audio/mpeg"));
  run(1, "‘5’<张三>【虾米音乐】!@@!{3}[weisuxiazai]()" + std::string(site) + "/song/1001", "月光");
  // All three rows are named after the song; what each one does stands only in the shown text and
  // in the label of its entry.
  EXPECT_EQ(names(), (Texts{"月光", "月光", "月光"}));
  EXPECT_EQ(column(0), (Texts{"试听【标准品质 3.5 MB(MP3)】", "下载【标准品质 3.5 MB(MP3)】",
                              "复制【标准品质 3.5 MB(MP3)】外链地址到剪贴板"}));
  EXPECT_EQ(entries()[1], "‘5’$111${4}[xiazaiwenjian]()" + std::string(site) + "/files/1001.mp3");
  EXPECT_EQ(model.open_caption, "执行\tEnter");

  host.boxes.clear();
  open("weisuxiazai", "/song/1002", "晴天");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (Texts{"解析“虾米音乐”作品地址失败。"}));

  // The song-address command with a typed address of the site.
  host.boxes.clear();
  // The answer has to wait before the command runs, since the command asks for the address. The
  // typed address then becomes an entry of site 3 with the quality label, as last_list_link shows,
  // and lists the same three rows.
  host.input_answers = {std::string(site) + "/song/1001"};
  run(1, "{4}[step201]()", "");
  EXPECT_EQ(model.last_list_link, "{3}[weisuxiazai]()" + std::string(site) + "/song/1001");
  EXPECT_EQ(model.row_count(), 3);
  EXPECT_TRUE(host.boxes.empty());
}

// The quality list leaves open in browser, delete and delete all as the list before it did,
// so Ctrl+3 still opens the song's page there.
TEST_F(XiamiMusicTest, TheQualityListLeavesOpenInBrowserAndTheDeleteItemsAsTheyAre) {
  serve("/widget/xml-single/uid/0/sid/1001", "xml_single_1001.xml");
  server.route("/files/1001.mp3", FixtureAnswer::ok(std::string(1024, 'x'), "audio/mpeg"));
  // Each item is tried on and off, with delete all set opposite to the other two. A list that
  // switched the three together, or to a fixed state, would fail in at least one round.
  for (bool on : {true, false}) {
    host.show_menu_item(ListMenuItem::open_in_browser, on);
    host.show_menu_item(ListMenuItem::delete_row, on);
    host.show_menu_item(ListMenuItem::delete_all, !on);
    // Switched on before each run, so finding it hidden afterwards is the work of the quality list
    // and not a leftover of the round before.
    host.show_menu_item(ListMenuItem::copy_url, true);
    run(1, "‘5’<张三>【虾米音乐】!@@!{3}[weisuxiazai]()" + std::string(site) + "/song/1001",
        "月光");
    ASSERT_EQ(model.row_count(), 3) << on;
    EXPECT_EQ(shown(ListMenuItem::open_in_browser), on);
    EXPECT_EQ(shown(ListMenuItem::delete_row), on);
    EXPECT_EQ(shown(ListMenuItem::delete_all), !on);
    EXPECT_FALSE(shown(ListMenuItem::copy_url)) << on;
    EXPECT_FALSE(shown(ListMenuItem::details)) << on;
  }
}

TEST_F(XiamiMusicTest, LyricsAndAlbumIntroductionsAreShownOrSpokenOrSaidToBeMissing) {
  serve("/song/1001", "song_1001.html");
  serve("/song/1002", "no_songs.html");
  serve("/album/11", "album_11.html");
  const std::string lyrics = "‘5’<张三>【虾米音乐】!@@!{3}[gequgeci]()" + std::string(site);
  // The mode decides where the text goes: in mode 1 it reaches the reader with the event {1, 0},
  // in mode 2 the first event is of kind 2. Lines are joined by a carriage return and line feed,
  // with one after the last.
  HeadlessStep& shown_step = run(1, lyrics + "/song/1001", "月光");
  EXPECT_EQ(shown_step.events, (Events{{1, 0}}));
  EXPECT_EQ(reader.reader_text, "第一行\r\n第二行\r\n");
  EXPECT_EQ(host.host_text(HostText::item_entry), lyrics + "/song/1001");
  HeadlessStep& spoken = run(2, lyrics + "/song/1001", "月光");
  ASSERT_FALSE(spoken.events.empty());
  EXPECT_EQ(spoken.events[0].first, 2);

  open("zhuanjijianjie", "/album/11", "专辑11");
  EXPECT_EQ(reader.reader_text, "第一张专辑。\r\n全新录制。\r\n");

  // Cleared once for both runs, so the two messages must appear in this order and the steps before
  // must not add a third.
  host.boxes.clear();
  run(1, lyrics + "/song/1002", "晴天");
  open("zhuanjijianjie", "/song/1002", "专辑");
  EXPECT_EQ(box_texts(), (Texts{"获取当前歌曲歌词内容失败。", "获取当前专辑简介内容失败。"}));
}

}  // namespace
