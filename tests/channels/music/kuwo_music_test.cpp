// Site {6} through the music channel against its fixture pages, on the site's host names
// mapped to the loopback fixture server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/music/music_channel.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;
using Events = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

// Paging rows (next page, previous page and page jump) share this one name, so names() cannot tell
// them apart; their visible text stands in column 0. A test that cares which paging row it sees
// has to look at column(0) or at the entry.
const std::string page_row(page_row_name);
const std::string site = "http://www.kuwo.example";
const std::string portal = "http://yinyue.kuwo.example";
const std::string search_host = "http://sou.kuwo.example";
// Head of a song entry up to the brackets after its label; a test appends the address of the song
// page. The singer 张三 is part of it, so it matches just that singer's songs. Chart songs cannot
// use it either: their entries put the "!@@!" mark before the source name instead of after it.
constexpr std::string_view song_head = "‘5’<张三>【酷我音乐】!@@!{6}[step7]()";

// Runs the music channel with site {6} chosen and its hosts set in the configuration. A test
// registers page answers with serve(), runs an entry or opens a row, and then reads the rows, the
// menu items, the message boxes and the feedback events. Boxes pile up over the runs of one test
// until host.boxes is cleared, so an exact comparison of box_texts() also shows that no earlier
// run since then said anything.
class KuwoMusicTest : public ChannelRunTest {
 protected:
  KuwoMusicTest() : ChannelRunTest(category::music, music_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The addresses under test carry no port and are therefore asked at port 80. Each host name is
    // sent from there to the port the fixture server happens to have, which lets the entries be
    // compared with fixed host names. A further host in a fixture page needs its name in this list
    // too.
    for (const char* name : {"www.kuwo.example", "yinyue.kuwo.example", "sou.kuwo.example",
                             "player.kuwo.example", "rg02.kuwo.example"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_config_value("hosts", "music6", site);
    write_config_value("hosts", "music6_portal", portal);
    write_config_value("hosts", "music6_search", search_host);
    write_config_value("hosts", "music6_player", "player.kuwo.example");
    start_speech(host);
    choose_site("酷我音乐", 6);
  }

  // A target is the path with its query and without the host. All the mapped names end at one
  // server, so the same path on two hosts gets the same answer.
  void serve(std::string_view target, std::string_view name) {
    server.route(std::string(target), FixtureAnswer::ok(channel_fixture("music", "site6", name)));
  }
  // Routes the request that turns a song id into file addresses. The id is the number in the song
  // page's address and follows "MUSIC_", whose underscore is percent-encoded: "/yinyue/3001/"
  // leads to "rid=MUSIC%5F3001".
  void serve_rid(std::string_view id, std::string_view name) {
    serve("/webmusic/st/getNewMuiseByRid?rid=MUSIC%5F" + std::string(id), name);
  }
  // A row with too few cells gives an empty text instead of being left out, so index k of the
  // result stays row k of the view.
  std::vector<std::string> column(int c) const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows)
      texts.push_back(c < static_cast<int>(row.size()) ? row[c] : "");
    return texts;
  }
  // Index 0 is a blank element, so the singer of row r stands at r + 1: singers()[1] belongs to
  // the first row. The album array is shifted in the same way, and is wholly empty where a page
  // gives no album addresses.
  std::vector<std::string> singers() { return host.row_array(RowArray::singer_entries); }
  std::vector<std::string> albums() { return host.row_array(RowArray::album_entries); }
  std::vector<std::pair<std::string, int>> columns() const { return view.columns; }
  // kind is the value of the search control, 1 for songs and 2 for albums; the last argument is
  // one less, 0 and 1.
  static std::string search_entry(std::string_view word, int kind) {
    return search_button_entry(category::music, 6, word, kind, kind - 1);
  }
  // The page-jump row opened with the number typed.
  HeadlessStep& jump(int row, std::string_view number) {
    // The number has to be in place before the row is opened, because open_row runs the jump step
    // at once.
    page_number = number;
    return open_row(row);
  }

  // Lyrics and album notes that a step hands to this host are read back by the tests from
  // reader.reader_text.
  ReaderHost host{reader};
};

TEST_F(KuwoMusicTest, TheHomeAndItsFixedMenusAreTheSitesTables) {
  // Emptying the history first makes the home the bottom of it, which the two back() calls below
  // rely on to reach the home again between the menus.
  model.clear_history(6);
  run(1, "{6}[step1]()", "酷我音乐");
  EXPECT_EQ(names(), (Texts{"榜单", "分类", "专辑"}));
  EXPECT_EQ(entries(), (Texts{"{6}[bangdan]()", "{6}[fenlei]()", "{6}[zhuanji]()"}));
  EXPECT_EQ(host.menu_caption(ListMenuItem::ctrl_enter), "下载\tCtrl+Enter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_url), "复制歌曲地址");
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::delete_row));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);

  open_row(0);
  ASSERT_EQ(model.row_count(), 20);
  EXPECT_EQ(columns(), (std::vector<std::pair<std::string, int>>{{"", 120}}));
  // Row 0 opens a page of its own name; the other addresses are built from the chart's key,
  // percent-encoded with a space as a plus sign: "Channel V" becomes "Channel+V", while the hyphen
  // of "M-net" stays.
  const std::string chart = "{6}[step10]()" + portal;
  EXPECT_EQ(entries()[0], chart + "/yy/billboard_index.htm");
  EXPECT_EQ(entries()[1], chart + "/billboard_%E9%85%B7%E6%88%91%E7%83%AD%E6%AD%8C%E6%A6%9C.htm");
  EXPECT_EQ(entries()[11], chart + "/billboard_%E9%9F%A9%E5%9B%BDM-net.htm");
  EXPECT_EQ(entries()[15], chart + "/billboard_Channel+V.htm");
  // The one row whose key is not its own text.
  EXPECT_EQ(names()[17], "雪碧音乐榜");
  EXPECT_EQ(entries()[17], chart + "/billboard_%E9%9B%AA%E7%A2%A7%E6%98%8E%E6%98%9F%E6%A6%9C.htm");
  // Only the site home touches these items.
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::details));

  back();
  open_row(1);
  ASSERT_EQ(model.row_count(), 34);
  EXPECT_EQ(names()[0], "网络");
  // The label tells how deep a category goes. A [step3] page lists song lists that open with
  // [step2], and a [step2] page lists pages of songs that open with [step11], so 评书 and the row
  // after it have one level more than 网络 and 曲风流派.
  EXPECT_EQ(entries()[0], "{6}[step2]()" + portal + "/yy/cate_27.htm");
  EXPECT_EQ(names()[18], "评书");
  EXPECT_EQ(entries()[18], "{6}[step3]()" + portal + "/yy/cate_79.htm");
  EXPECT_EQ(entries()[19], "{6}[step3]()" + portal + "/yy/cate_17250.htm");
  EXPECT_EQ(names()[33], "曲风流派");
  EXPECT_EQ(entries()[33], "{6}[step2]()" + portal + "/yy/cate_15.htm");

  back();
  open_row(2);
  ASSERT_EQ(model.row_count(), 20);
  EXPECT_EQ(entries()[0], "{6}[step4]()" + site + "/album/2948.htm?pn=1");
  EXPECT_EQ(names()[19], "民谣");
  EXPECT_EQ(entries()[19], "{6}[step4]()" + site + "/album/2960.htm?pn=1");
  // All three menus come from tables in the program. A single request here would mean that opening
  // a menu had begun to depend on the site.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(KuwoMusicTest, CategoriesListTheirSongListsAndTheSongsBesideSingersAndAlbums) {
  // Both categories get the same page on purpose: the label of the entry alone decides whether the
  // rows open with [step2] or with [step11].
  serve("/yy/cate_79.htm", "category.html");
  serve("/yy/cate_27.htm", "category.html");
  serve("/yy/st/NewListPage_120.htm", "songlist.html");
  run(1, "{6}[step3]()" + portal + "/yy/cate_79.htm", "评书");
  EXPECT_EQ(names(), (Texts{"网络歌曲(120)", "新歌速递(8)"}));
  EXPECT_EQ(entries()[0], "{6}[step2]()" + portal + "/yy/st/NewListPage_120.htm");

  run(1, "{6}[step2]()" + portal + "/yy/cate_27.htm", "网络");
  EXPECT_EQ(entries(), (Texts{"{6}[step11]()" + portal + "/yy/st/NewListPage_120.htm",
                              "{6}[step11]()" + portal + "/yy/st/NewListPage_121.htm"}));
  open_row(0);
  EXPECT_EQ(names(), (Texts{"月光", "晴天"}));
  EXPECT_EQ(column(1), (Texts{"张三", "李四"}));
  EXPECT_EQ(column(2), (Texts{"海边", "山谷"}));
  EXPECT_EQ(columns(), (std::vector<std::pair<std::string, int>>{
                           {"歌曲", 300}, {"歌手", 200}, {"专辑", 300}}));
  EXPECT_EQ(entries()[0], std::string(song_head) + site + "/yinyue/1001/");
  // Row 0 is 张三 at index 1 and row 1 is 李四 at index 2; albums()[2] below is likewise the album of
  // 晴天, the second row.
  EXPECT_EQ(singers(), (Texts{"", "{6}[step12]()张三", "{6}[step12]()李四"}));
  EXPECT_EQ(albums()[2], "{6}[zhuanjiqumu]()" + site + "/album/502/");
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "歌词\tShift+Enter");
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_TRUE(shown(ListMenuItem::album));

  // Back restores the category list from its page text.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (Texts{"网络歌曲(120)", "新歌速递(8)"}));
  EXPECT_EQ(server.request_count(), requests);

  serve("/yy/cate_28.htm", "empty.html");
  run(1, "{6}[step2]()" + portal + "/yy/cate_28.htm", "DJ");
  EXPECT_EQ(model.row_count(), 0);
  // No box was cleared in this test, so the single text also proves that the lists above came up
  // without a message.
  EXPECT_EQ(box_texts(), (Texts{"获取“酷我音乐”分类数据失败。"}));
}

// A song without its name gives no row; the songs after it keep their own singers and
// albums.
TEST_F(KuwoMusicTest, ASongWithoutItsNameLeavesTheOthersTheirSingersAndAlbums) {
  // Puts the nameless song 1009 between 月光 and 晴天. If its singer x were stored although it gives
  // no row, 李四 would move from index 2 to index 3, and the singer command on 晴天 would open x.
  const std::string songs =
      text_replace(channel_fixture("music", "site6", "songlist.html"), "{\"musicrid\":\"1002\"",
                   "{\"musicrid\":\"1009\",\"name\":\"\",\"artist\":\"x\",\"album\":\"x\","
                   "\"albumid\":\"509\"},{\"musicrid\":\"1002\"");
  server.route("/yy/st/NewListPage_120.htm", FixtureAnswer::ok(songs));
  run(1, "{6}[step11]()" + portal + "/yy/st/NewListPage_120.htm", "网络歌曲");
  EXPECT_EQ(column(0), (Texts{"月光", "晴天"}));
  EXPECT_EQ(singers(), (Texts{"", "{6}[step12]()张三", "{6}[step12]()李四"}));
  EXPECT_EQ(albums()[2], "{6}[zhuanjiqumu]()" + site + "/album/502/");
}

TEST_F(KuwoMusicTest, AChartListsItsSongsWithoutAlbumSongs) {
  serve("/yy/billboard_index.htm", "chart.html");
  run(1, "{6}[step10]()" + portal + "/yy/billboard_index.htm", "酷我新歌榜");
  EXPECT_EQ(names(), (Texts{"歌一", "歌二"}));
  EXPECT_EQ(column(1), (Texts{"王五", "赵六"}));
  EXPECT_EQ(column(2), (Texts{"专辑甲", "专辑乙"}));
  // The source name follows the "!@@!" mark in chart entries, whereas songs from a category page
  // have it before the mark. Code that cuts such entries has to cope with both orders.
  EXPECT_EQ(entries()[1], "‘5’<赵六>!@@!【酷我音乐】{6}[step7]()" + site + "/yinyue/2002/");
  EXPECT_EQ(singers(), (Texts{"", "{6}[step12]()王五", "{6}[step12]()赵六"}));
  // The chart shows album names in column 2 but has no addresses for them, so the array stays
  // empty and the album item is hidden, while the singer item is offered.
  EXPECT_EQ(albums(), Texts{});
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::album));

  serve("/billboard_x.htm", "empty.html");
  run(1, "{6}[step10]()" + portal + "/billboard_x.htm", "x");
  EXPECT_EQ(box_texts(), (Texts{"获取“酷我音乐”作品数据失败。"}));
}

TEST_F(KuwoMusicTest, AlbumListsPageByTheirNumberAfterTheLastEquals) {
  const std::string kind = "{6}[step4]()" + site + "/album/2941.htm?pn=";
  const std::string page = channel_fixture("music", "site6", "albums.html");
  // The same page answers for numbers 1 and 3. What differs between the two lists, the
  // previous-page row, can therefore come from the number in the link alone: 1 gives next 2 and no
  // previous, 3 gives next 4 and previous 2.
  server.route("/album/2941.htm?pn=1", FixtureAnswer::ok(page));
  server.route("/album/2941.htm?pn=3", FixtureAnswer::ok(page));
  serve("/album/2942.htm?pn=1", "albums_last.html");
  run(1, kind + "1", "华语");
  EXPECT_EQ(names(), (Texts{"海边", "山谷", page_row, page_row}));
  EXPECT_EQ(column(0), (Texts{"海边", "山谷", "下一页", "输入页数跳转"}));
  EXPECT_EQ(column(1)[0], "2013-05-01");
  EXPECT_EQ(column(2)[1], "第二张专辑");
  EXPECT_EQ(entries()[0], "{6}[zhuanjiqumu]()" + site + "/album/7001.htm");
  EXPECT_EQ(entries()[2], kind + "2");
  // The jump row of this list carries a label of site {2}, not of site {6}; the search test below
  // opens such a row and gets a page of site {6}.
  EXPECT_EQ(entries()[3], "{2}[step32]()fanyezhuanyong");
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "专辑简介\tShift+Enter");
  EXPECT_FALSE(shown(ListMenuItem::singer));

  run(1, kind + "3", "华语");
  EXPECT_EQ(column(0), (Texts{"海边", "山谷", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], kind + "4");
  EXPECT_EQ(entries()[3], kind + "2");

  run(1, "{6}[step4]()" + site + "/album/2942.htm?pn=1", "欧美");
  // At number 1, a page that links to no further page gets no paging rows, and then the jump row
  // is left out as well.
  EXPECT_EQ(names(), (Texts{"海边", "山谷"}));

  serve("/album/2950.htm?pn=1", "empty.html");
  run(1, "{6}[step4]()" + site + "/album/2950.htm?pn=1", "日本");
  EXPECT_EQ(box_texts(), (Texts{"获取“酷我音乐”专辑数据失败。"}));
}

TEST_F(KuwoMusicTest, ASingersSongsAndAlbumsPageByTheirNumberAfterTheLastUnderscore) {
  const std::string singer = site + "/mingxing/%E5%BC%A0%E4%B8%89/";
  serve("/mingxing/%E5%BC%A0%E4%B8%89/music_3.htm", "songs.html");
  serve("/mingxing/%E5%BC%A0%E4%B8%89/music_7.htm", "songs.html");
  serve("/mingxing/%E5%BC%A0%E4%B8%89/album_1.htm", "albums.html");
  run(1, "{6}[zhuanjiqumu]()" + singer + "music_3.htm", "TA的歌曲");
  // Two songs, then next page, previous page and jump. The number is taken after the last
  // underscore: "music_3.htm" leads to "music_4.htm" and "music_2.htm".
  EXPECT_EQ(names(), (Texts{"第一首", "第二首", page_row, page_row, page_row}));
  EXPECT_EQ(column(1), (Texts{"张三", "张三", "", "", ""}));
  EXPECT_EQ(column(2), (Texts{"海边", "", "", "", ""}));
  EXPECT_EQ(entries()[0], std::string(song_head) + site + "/yinyue/3001/");
  EXPECT_EQ(entries()[2], "{6}[zhuanjiqumu]()" + singer + "music_4.htm");
  EXPECT_EQ(entries()[3], "{6}[zhuanjiqumu]()" + singer + "music_2.htm");
  EXPECT_EQ(entries()[4], "{6}[step31]()fanyezhuanyong");
  // The second song has no album address, yet its element is there with nothing after the label.
  // Leaving it out would shift the albums of later rows.
  EXPECT_EQ(albums(),
            (Texts{"", "{6}[zhuanjiqumu]()" + site + "/album/7001/", "{6}[zhuanjiqumu]()"}));

  // The jump replaces the list in place.
  const size_t depth = model.history.depth();
  jump(4, "7");
  EXPECT_EQ(model.last_list_link, "{6}[zhuanjiqumu]()" + singer + "music_7.htm");
  EXPECT_EQ(names()[0], "第一首");
  EXPECT_EQ(model.history.depth(), depth);

  // The singer menu encodes the singer it carries.
  view.select_row(0);
  run(1, singers()[1], "第一首");
  EXPECT_EQ(names(), (Texts{"TA的歌曲", "TA的专辑"}));
  EXPECT_EQ(entries()[0], "{6}[zhuanjiqumu]()" + singer + "music_1.htm");
  // The two requests are song pages 3 and 7. The singer menu is built from the singer's name in
  // the entry and asks the site for nothing.
  EXPECT_EQ(server.request_count(), 2u);
  open_row(1);
  EXPECT_EQ(names(), (Texts{"海边", "山谷", page_row, page_row}));
  EXPECT_EQ(column(1)[1], "2012-01-01");
  EXPECT_EQ(columns(),
            (std::vector<std::pair<std::string, int>>{{"专辑", 200}, {"发行时间", 200}}));
  // A singer's albums page on with [step9], where the album lists of the home menu use [step4];
  // this is page 1, so there is no previous-page row.
  EXPECT_EQ(entries()[2], "{6}[step9]()" + singer + "album_2.htm");
  EXPECT_EQ(entries()[3], "{6}[step31]()fanyezhuanyong");

  serve("/mingxing/x/music_1.htm", "empty.html");
  run(1, "{6}[zhuanjiqumu]()" + site + "/mingxing/x/music_1.htm", "x");
  EXPECT_EQ(box_texts(), (Texts{"获取“酷我音乐”作品数据失败。"}));
}

TEST_F(KuwoMusicTest, TheSearchesListSongsAndAlbumsOrSayTheyFoundNothing) {
  const std::string songs = search_entry("爱", 1);
  // The search word goes into the address percent-encoded as UTF-8: 爱 becomes the three bytes
  // %E7%88%B1.
  EXPECT_EQ(songs, "{6}[step0]()" + search_host + "/ws/NSearch?key=%E7%88%B1&type=music&pn=1");
  serve("/ws/NSearch?key=%E7%88%B1&type=music&pn=1", "search.html");
  serve("/ws/NSearch?key=%E7%88%B1&type=music&pn=5", "search_head.html");
  HeadlessStep& found = run(1, songs, "爱");
  // The pair is a feedback label and its value: {5, 1} reports a search that worked, {5, -1} one
  // that found nothing.
  EXPECT_EQ(found.events, (Events{{5, 1}}));
  EXPECT_EQ(names(), (Texts{"爱 你", "无专辑", page_row, page_row}));
  EXPECT_EQ(column(1), (Texts{"张三", "李四", "", ""}));
  EXPECT_EQ(entries()[0], std::string(song_head) + site + "/yinyue/4001/");
  // The singer element holds the singer link's key, not the name shown.
  EXPECT_EQ(singers(), (Texts{"", "{6}[step12]()张三乐队", "{6}[step12]()李四"}));
  EXPECT_EQ(albums(),
            (Texts{"", "{6}[zhuanjiqumu]()" + site + "/album/7001/", "{6}[zhuanjiqumu]()"}));
  EXPECT_EQ(entries()[3], "{2}[step32]()fanyezhuanyong");

  // Site {2}'s jump serves the list; the head of the result table holds no song.
  jump(3, "5");
  EXPECT_EQ(model.last_list_link,
            "{6}[step0]()" + search_host + "/ws/NSearch?key=%E7%88%B1&type=music&pn=5");
  EXPECT_EQ(column(0), (Texts{"上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0],
            "{6}[step0]()" + search_host + "/ws/NSearch?key=%E7%88%B1&type=music&pn=4");
  serve("/ws/NSearch?key=%E7%A9%BA&type=music&pn=1", "search_head.html");
  HeadlessStep& head = run(1, search_entry("空", 1), "空");
  // A page that holds the result table without songs counts as a search that worked: no row, no
  // box and the value 1. At number 5 the same page still gave previous page and jump; at number 1
  // there is nothing to go back to, so both are missing.
  EXPECT_EQ(names(), Texts{});
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(head.events, (Events{{5, 1}}));

  serve("/ws/NSearch?key=x&type=music&pn=1", "empty.html");
  HeadlessStep& none = run(1, search_entry("x", 1), "x");
  // Here the result table itself is missing, which is the case that shows the message and reports
  // -1.
  EXPECT_EQ(none.events, (Events{{5, -1}}));
  EXPECT_EQ(box_texts(), (Texts{std::string(no_search_result)}));

  const std::string albums_entry = search_entry("海", 2);
  EXPECT_EQ(albums_entry,
            "{6}[step15]()" + search_host + "/ws/NSearch?key=%E6%B5%B7&type=album&pn=1");
  serve("/ws/NSearch?key=%E6%B5%B7&type=album&pn=1", "album_search.html");
  HeadlessStep& album_hits = run(1, albums_entry, "海");
  EXPECT_EQ(album_hits.events, (Events{{5, 1}}));
  EXPECT_EQ(names(), (Texts{"海边", "海边（现场）"}));
  EXPECT_EQ(entries()[1], "{6}[zhuanjiqumu]()" + site + "/album/7003/");
  EXPECT_FALSE(view.header_visible);
}

TEST_F(KuwoMusicTest, ASongPlaysItsMp3FileOrAsksForTheBrowserOrTellsItsQueue) {
  // The first answer names an MP3 and a WMA file, the second a WMA file alone. Mode 1 plays the
  // MP3 address, and mode 5 puts the same address into the download text.
  serve_rid("3001", "rid_both.xml");
  serve_rid("3002", "rid_wma.xml");
  const std::string mp3 = "http://rg02.kuwo.example/resource/n1/rg02/3001.mp3";
  run(1, std::string(song_head) + site + "/yinyue/3001/", "第一首");
  EXPECT_EQ(host.host_text(HostText::media_url), mp3);
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "第一首");
  run(5, std::string(song_head) + site + "/yinyue/3001/", "第一首");
  EXPECT_EQ(host.host_text(HostText::download_url), mp3);

  // A WMA file alone is no song address here.
  host.box_answers = {box_yes};
  run(1, std::string(song_head) + site + "/yinyue/3002/", "第二首");
  EXPECT_EQ(box_texts(), (Texts{"解析歌曲地址失败。\r\n是否需要使用浏览器播放？"}));
  EXPECT_EQ(host.browser_opened, 1);
  host.boxes.clear();
  HeadlessStep& queued = run(6, std::string(song_head) + site + "/yinyue/3002/", "第二首");
  // In mode 6 the play queue is asking, so the failure is reported as an event on label 7 with the
  // mode as its value, and no box interrupts the queue.
  EXPECT_EQ(queued.events, (Events{{7, 6}}));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(KuwoMusicTest, TheQualityListOffersTheMp3ThenTheWmaFile) {
  serve_rid("3001", "rid_both.xml");
  serve_rid("3002", "rid_wma.xml");
  serve_rid("3003", "empty.html");
  FixtureAnswer file;
  // 3670016 bytes are 3.5 times 1048576, which the rows show as "3.5 MB". The body is generated
  // block by block, so no buffer of that size is needed.
  file.generated_size = 3670016;
  file.generate = [](int64_t, char* block, size_t size) { std::fill(block, block + size, '\0'); };
  server.route("/resource/n1/rg02/3001.mp3", file);
  server.route("/resource/n2/3001.wma", file);
  server.route("/resource/n2/3002.wma", file);
  run(1, "‘5’<张三>【酷我音乐】!@@!{6}[weisuxiazai]()" + site + "/yinyue/3001/", "第一首");
  // Two files with three rows each, in the order play, download, copy: rows 0 to 2 are the MP3
  // file and rows 3 to 5 the WMA file.
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(column(0)[0], "试听【高品质 3.5 MB(MP3)】");
  EXPECT_EQ(column(0)[1], "下载【高品质 3.5 MB(MP3)】");
  EXPECT_EQ(column(0)[3], "试听【标准品质 3.5 MB(WMA)】");
  EXPECT_EQ(entries()[0],
            "‘5’$111${4}[bofangwenjian]()http://rg02.kuwo.example/resource/n1/rg02/3001.mp3");
  EXPECT_EQ(entries()[5],
            "‘5’$111${4}[fuzhiwenjian]()http://rg02.kuwo.example/resource/n2/3001.wma");
  EXPECT_TRUE(steps.back()->events.empty());

  // The entry of the link-resolving command gives the same list.
  run(1, "{6}[weisuxiazai]()" + site + "/yinyue/3002/", "第二首");
  EXPECT_EQ(column(0), (Texts{"试听【标准品质 3.5 MB(WMA)】", "下载【标准品质 3.5 MB(WMA)】",
                              "复制【标准品质 3.5 MB(WMA)】外链地址到剪贴板"}));

  run(1, "{6}[weisuxiazai]()" + site + "/yinyue/3003/", "第三首");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (Texts{"解析“酷我音乐”作品地址失败。"}));
}

// Only the site home touches open in browser, delete and delete all: the quality list
// leaves them as the list before it did, so Ctrl+3 still opens the song's page there.
TEST_F(KuwoMusicTest, TheQualityListLeavesOpenInBrowserAndTheDeleteItemsAsTheyAre) {
  serve_rid("3001", "rid_both.xml");
  // Both states are tried, and delete_all is given the opposite of the other two, so a step that
  // set these items to any fixed value would fail in one of the rounds. copy_url is switched on
  // beforehand to prove that the step itself hides it.
  for (bool on : {true, false}) {
    host.show_menu_item(ListMenuItem::open_in_browser, on);
    host.show_menu_item(ListMenuItem::delete_row, on);
    host.show_menu_item(ListMenuItem::delete_all, !on);
    host.show_menu_item(ListMenuItem::copy_url, true);
    run(1, "‘5’<张三>【酷我音乐】!@@!{6}[weisuxiazai]()" + site + "/yinyue/3001/", "第一首");
    ASSERT_EQ(model.row_count(), 6) << on;
    EXPECT_EQ(shown(ListMenuItem::open_in_browser), on);
    EXPECT_EQ(shown(ListMenuItem::delete_row), on);
    EXPECT_EQ(shown(ListMenuItem::delete_all), !on);
    EXPECT_FALSE(shown(ListMenuItem::copy_url)) << on;
    EXPECT_FALSE(shown(ListMenuItem::details)) << on;
  }
}

TEST_F(KuwoMusicTest, LyricsAndAlbumNotesGoToTheReaderAndTheHomePageToTheBrowser) {
  serve("/yinyue/3001/", "song.html");
  serve("/album/7001/", "album.html");
  // One page without lyrics or notes serves both failing runs below. Their two messages are then
  // compared together, in the order of the runs.
  serve("/yinyue/3009/", "empty.html");
  run(1, "‘5’<张三>【酷我音乐】!@@!{6}[gequgeci]()" + site + "/yinyue/3001/", "第一首");
  EXPECT_EQ(reader.reader_text, "第一行\r\n第二行\r\n第三行\r\n");
  run(1, "{6}[zhuanjijianjie]()" + site + "/album/7001/", "海边");
  EXPECT_EQ(reader.reader_text, "海边的专辑。\r\n全新录制。\r\n");
  run(1, "{6}[gequgeci]()" + site + "/yinyue/3009/", "第九首");
  run(1, "{6}[zhuanjijianjie]()" + site + "/yinyue/3009/", "第九首");
  EXPECT_EQ(box_texts(), (Texts{"获取当前歌曲歌词内容失败。", "获取当前专辑简介内容失败。"}));

  run(1, "{6}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (Texts{site + "/"}));
}

}  // namespace
