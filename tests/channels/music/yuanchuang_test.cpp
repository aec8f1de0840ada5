// Site {4} through the music channel against its fixture pages (UTF-8, as the site sends
// them): lists with their paging and page jump, the JSON search, songs through the song
// service, the quality list and the keyword lyric search.
#include <gtest/gtest.h>

#include "core/list_model.h"
#include "core/site_settings.h"
#include "core/url.h"
#include "tests/channels/music/music_site_test.h"

namespace {

using tessarin::test::FixtureAnswer;

// A std::string copy of the name, so that it can stand beside literals in the expected
// std::vector<std::string> lists. Rows that turn the page and the row that jumps share this name,
// so tests tell them apart by their shown text or entry.
const std::string page_row(page_row_name);
// The prefix expected on entries from the JSON search, to be followed by the song's address. It
// has "!@@!" before the site name, while entries from the list pages have it after the name and
// carry a singer in the angle brackets, so those are spelled out in full.
const std::string songs = "‘5’<>!@@!【中国原创音乐基地】{4}[step7]()";
const std::string file = "http://file.yc.example/m/2001.mp3";

// Points the site's separate host settings at one fixture server, so requests differ by path and
// query alone. Tests register their answers first and then run entries as the user would.
class YuanchuangTest : public MusicSiteTest {
 protected:
  YuanchuangTest() : MusicSiteTest("site4") {}
  void SetUp() override {
    MusicSiteTest::SetUp();
    for (const char* key : {"music4", "music4_search", "music4_service", "music1"})
      write_config_value("hosts", key, server_host);
    // The size of the file at this host is answered by the route "/m/2001.mp3" of the fixture
    // server, so the name has to lead there.
    map_hosts({"file.yc.example"});
    site = "http://" + server_host;
    choose_site("中国原创音乐基地", 4);
  }
  // The argument is already percent-encoded, with "%24" for "$": "bz%241001" registers the query
  // songinfo=bz$1001$. The closing "$" is added here.
  void serve_song(std::string_view kind_and_id, std::string_view name) {
    serve("/song/find?songinfo=" + std::string(kind_and_id) + "%24", name);
  }
  // The history is cleared first because the entry and name to run are read from the model
  // afterwards.
  HeadlessStep& open_home() {
    model.clear_history(4);
    return run(1, model.current_entry, model.current_display_name);
  }
  std::string site;
};

// One walk through the history: home list, page 1, a jump to page 3, a jump to the absent page 7,
// then back. Each step starts from the list the previous one left, so the blocks can't be
// reordered.
TEST_F(YuanchuangTest, TheListsShowTheirFiveColumnsAndPageAndJumpInPlaceAndBackNeedsNoRequest) {
  serve("/bz/rmsong/more_1.shtml", "more_1.shtml");
  serve("/bz/rmsong/more_3.shtml", "more_3.shtml");
  open_home();
  EXPECT_EQ(names(), (std::vector<std::string>{"热门伴奏", "所有伴奏"}));
  EXPECT_EQ(entries()[1], "{4}[step2]()" + site + "/bz/bzsong/more_1.shtml");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"伴奏", 1}, {"翻唱", 2}, {"原创", 3}}));
  EXPECT_TRUE(host.enabled(HostControl::标签5));
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制歌曲名称");
  EXPECT_EQ(host.menu_caption(ListMenuItem::ctrl_enter), "下载\tCtrl+Enter");
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));

  // An entry of the section that names none of its steps does nothing.
  run(1, "{4}[step9]()x", "x");
  EXPECT_EQ(names().size(), 2u);

  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"<新>晴天伴奏", "七里香", page_row, page_row}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(shown_texts()[3], "输入页数跳转");
  EXPECT_EQ(entries()[0],
            "‘5’<周同>【中国原创音乐基地】!@@!{4}[step7]()"
            "http://yc.example.com/bz/1001.htm");
  EXPECT_EQ(entries()[2], "{4}[step2]()" + site + "/bz/rmsong/more_2.shtml");
  EXPECT_EQ(entries()[3], "{4}[step31]()fanyezhuanyong");
  // The columns are checked on the second song because its name has no escaped characters; the
  // first one's name is covered by the decoding checks.
  EXPECT_EQ(view.rows[1],
            (std::vector<std::string>{"七里香", "周同", "WMA", "阿木", "2016-04-28"}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_FALSE(shown(ListMenuItem::singer));
  EXPECT_TRUE(shown(ListMenuItem::ctrl_shift_enter));
  // The page is stored with "&lt;" made "<" only.
  EXPECT_TRUE(text_contains(model.page_text, "title=\"<新&gt;晴天伴奏\""));

  // The jump row takes its target from page_number, so it is set before the row is opened. Page 3
  // has one song and no next page, which leaves the previous page and the jump at rows 1 and 2.
  page_number = "3";
  open_row(3);
  EXPECT_EQ(names(), (std::vector<std::string>{"稻香", page_row, page_row}));
  EXPECT_EQ(shown_texts()[1], "上一页");
  EXPECT_EQ(entries()[1], "{4}[step2]()" + site + "/bz/rmsong/more_2.shtml");
  // Still 2, the home list and this list: turning a page replaces the list on show instead of
  // adding a level.
  EXPECT_EQ(model.history.depth(), 2);

  // Page 7 is not there: the site's own message, owned by no window, over an empty list.
  page_number = "7";
  // The jump is row 2 here, not row 3 as on page 1, because page 3 holds one song less.
  open_row(2);
  EXPECT_EQ(requests_for("/bz/rmsong/more_7.shtml"), 1u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“中国原创音乐基地伴奏网”作品数据失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_FALSE(host.boxes[0].owned);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(view.columns.size(), 5u);

  // Counted before going back, so that equality afterwards proves the home list came without a
  // request. Going back from the failed page leads to the home list, not to page 3, as pages share
  // one level.
  const size_t before = server.requests().size();
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"热门伴奏", "所有伴奏"}));
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(YuanchuangTest, TheSearchDecodesItsJsonRowsAndPagesByItsPageCount) {
  // The site's filter runs against the item values: kind 1 sends filter=3, kind 2 sends 2 and kind
  // 3 sends 1. The position is the zero-based place of the same item in the list.
  const struct {
    int kind, position;
    std::string_view filter;
  } kinds[] = {{1, 0, "3"}, {2, 1, "2"}, {3, 2, "1"}};
  for (const auto& k : kinds)
    EXPECT_EQ(search_entry(4, "晴天", k.kind, k.position),
              "{4}[step3]()" + site + "/home/json?keyword=%E6%99%B4%E5%A4%A9&type=0&filter=" +
                  std::string(k.filter) + "&sort=1&page=1");
  const std::string entry = search_entry(4, "晴天", 1, 0);
  serve(target_of(entry), "search.json");
  HeadlessStep& found = run(1, entry, "");
  EXPECT_EQ(names(), (std::vector<std::string>{"晴天 (伴奏)", "Tom's 七里香", page_row, page_row}));
  EXPECT_EQ(entries()[0], songs + "http://fc.yc.example.com/2001.htm");
  EXPECT_EQ(entries()[1], songs + "http://yc.example.com/bz/2002.htm");
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"晴天 (伴奏)", "5.1 MB", "mp3", "小林", "2016-05-01"}));
  EXPECT_EQ(view.rows[1],
            (std::vector<std::string>{"Tom's 七里香", "1 MB", "wma", "Tom's", "2016-04-02"}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  EXPECT_EQ(entries()[2], text_replace(entry, "page=1", "page=2"));
  // The jump row of the search carries {2}[step32], unlike the {4}[step31] of the list pages,
  // although the search belongs to site 4.
  EXPECT_EQ(entries()[3], "{2}[step32]()fanyezhuanyong");
  // Two decodings a row, then the focus to the list.
  EXPECT_EQ(found.events, (Events{{4, 1}, {4, 1}, {4, 1}, {4, 1}, {5, 1}}));

  // The last of five pages offers the previous page only.
  const std::string last = text_replace(entry, "page=1", "page=5");
  // The body is the same as for page 1, so the different paging row must come from the page number
  // asked for, compared with the count of five. Two songs, the previous page and the jump make
  // four rows.
  serve(target_of(last), "search.json");
  run(1, last, "#翻页专用#");
  EXPECT_EQ(names().size(), 4u);
  EXPECT_EQ(shown_texts()[2], "上一页");
  EXPECT_EQ(entries()[2], text_replace(entry, "page=1", "page=4"));

  const std::string none = search_entry(4, "无此", 1, 0);
  serve(target_of(none), "search_none.json");
  HeadlessStep& empty = run(1, none, "");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, no_search_result);
  EXPECT_FALSE(host.boxes[0].owned);
  // Without rows there are no decoding events, and the focus event carries -1 instead of 1.
  EXPECT_EQ(empty.events, (Events{{5, -1}}));
}

TEST_F(YuanchuangTest, ASongAsksTheSongServiceByItsKindAndIdAndTellsTheQueueOfAMissingOne) {
  // For [step7] the kind comes from the path: "yc.example.com/bz/1001.htm" asks for bz$1001$. The
  // quality list would ask for yc with an address of this form, so the two need different routes.
  serve_song("bz%241001", "song_found.json");
  serve_song("bz%241009", "song_missing.json");
  const std::string item =
      "‘5’<周同>【中国原创音乐基地】!@@!{4}[step7]()http://yc.example.com/bz/1001.htm";
  HeadlessStep& played = run(1, item, "<新>晴天伴奏");
  EXPECT_EQ(host.host_text(HostText::media_url), file);
  EXPECT_EQ(played.events, (Events{{3, 1}}));
  EXPECT_EQ(host.host_text(HostText::playing_item_line), "<新>晴天伴奏，" + item);
  // The same entry in mode 5 starts a download of the resolved file, where mode 1 made it the
  // media address.
  run(5, item, "<新>晴天伴奏");
  EXPECT_EQ(host.download_starts, (std::vector<std::string>{file}));

  const std::string missing = songs + "http://yc.example.com/bz/1009.htm";
  HeadlessStep& queued = run(5, missing, "甲");
  // In mode 5 a failure is reported by the event {7, 5} and no box, so a queue isn't held up by a
  // message. The same entry in mode 1 shows the box.
  EXPECT_EQ(queued.events, (Events{{7, 5}}));
  EXPECT_TRUE(host.boxes.empty());
  run(1, missing, "甲");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "解析“中国原创音乐基地伴奏”地址失败。");
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::ok);
  EXPECT_FALSE(host.boxes[0].owned);
  EXPECT_EQ(host.browser_opened, 0);
}

TEST_F(YuanchuangTest, TheQualityListReadsTheKindFromTheHostAndOffersItsOneFileWhateverItsSize) {
  serve_song("fc%242001", "song_found.json");
  serve_song("yc%242002", "song_found.json");
  serve_song("yc%242009", "song_missing.json");
  // 2097152 bytes are 2 * 1024 * 1024, which gives the "2 MB" in the captions below.
  server.route("/m/2001.mp3", FixtureAnswer::ok(std::string(2097152, 'x'), "audio/mpeg"));
  const std::string search = search_entry(4, "晴天", 1, 0);
  serve(target_of(search), "search.json");
  run(1, search, "");
  // Both items are put in the state expected after the quality list is built, so the checks fail
  // if building it switches either one.
  host.show_menu_item(ListMenuItem::copy_url, true);
  host.show_menu_item(ListMenuItem::open_in_browser, false);

  HeadlessStep& list =
      run(1, "‘5’<>!@@!【中国原创音乐基地】{4}[weisuxiazai]()http://fc.yc.example.com/2001.htm",
          "晴天");
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"试听【标准品质 2 MB(MP3)】", "下载【标准品质 2 MB(MP3)】",
                                      "复制【标准品质 2 MB(MP3)】外链地址到剪贴板"}));
  EXPECT_EQ(entries()[1], "‘5’$111${4}[xiazaiwenjian]()" + file);
  EXPECT_TRUE(list.events.empty());
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  EXPECT_FALSE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::copy_title));

  // Back to the search list rebuilds its rows from the stored page.
  const size_t searched = requests_for(target_of(search));
  back();
  EXPECT_EQ(names()[1], "Tom's 七里香");
  EXPECT_EQ(requests_for(target_of(search)), searched);

  // A path-form address is read by its host's first label too; no size answers: 0 MB.
  run(1, "‘5’<>【中国原创音乐基地】!@@!{4}[weisuxiazai]()http://yc.example.com/bz/2002.htm", "乙");
  EXPECT_EQ(requests_for("/song/find?songinfo=yc%242002%24"), 1u);
  EXPECT_EQ(shown_texts()[0], "试听【标准品质 2 MB(MP3)】");
  // Replaces the earlier answer for the same path, so it must follow the checks that expect 2 MB.
  // The song itself still resolves; just the size is unknown.
  server.route("/m/2001.mp3", FixtureAnswer::status_only(404));
  run(1, "{4}[weisuxiazai]()http://yc.example.com/bz/2002.htm", "乙");
  EXPECT_EQ(shown_texts()[0], "试听【标准品质 0 MB(MP3)】");

  run(1, "{4}[weisuxiazai]()http://yc.example.com/bz/2009.htm", "丙");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "解析“中国原创音乐基地伴奏”地址失败。");
  // The quality list's failure box is owned, while the same text from [step7] in mode 1 is not.
  EXPECT_TRUE(host.boxes[0].owned);

  // The link-resolving command takes any pasted address the same way.
  host.input_answers = {"http://fc.yc.example.com/2001.htm"};
  run(1, "{4}[step201]()", "");
  EXPECT_EQ(model.row_count(), 3);
  EXPECT_EQ(entries()[0], "‘5’$111${4}[bofangwenjian]()" + file);

  run(1, "{4}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{site + "/bz/index.shtml"}));
}

TEST_F(YuanchuangTest, TheKeywordLyricSearchShowsTheFirstLyricOrSaysThereIsNone) {
  // url_encode_utf8 leaves the blank between the two words as it is, so the stored entry has a raw
  // blank while the route is registered with "%20".
  const std::string entry =
      "‘5’{4}[gequgeci]()" + site + "/search/lrc?key=" + url_encode_utf8("晴天 周同");
  // The blank of the proposed keyword goes out encoded.
  serve(text_replace(target_of(entry), " ", "%20"), "lrc.html");
  HeadlessStep& shown_step = run(1, entry, "晴天");
  EXPECT_EQ(shown_step.events, (Events{{1, 0}}));
  EXPECT_EQ(host.host_text(HostText::item_entry), entry);
  // Each "<br />" is a CR of its own.
  EXPECT_EQ(reader.reader_text, "故事的小黄花\r从出生那年就飘着\r完整歌词\r\n");
  // A second lyric's text must not be appended to the first.
  EXPECT_FALSE(text_contains(reader.reader_text, "另一首"));
  ASSERT_EQ(host.links.size(), 1u);
  EXPECT_TRUE(text_contains(host.links[0], "http://lrc.example/more/1"));

  const std::string none = "‘5’{4}[gequgeci]()" + site + "/search/lrc?key=x";
  serve(target_of(none), "lrc_none.html");
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // Cleared in each round so that the count of one box belongs to the current mode.
    host.boxes.clear();
    HeadlessStep& missing = run(mode, none, "晴天");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "获取当前歌曲歌词内容失败。\r\n建议您更改其他匹配关键字后在做尝试。");
    EXPECT_TRUE(host.boxes[0].owned);
    EXPECT_TRUE(missing.events.empty());
  }
}

TEST_F(YuanchuangTest, WithoutItsHostsTheStepsNameThem) {
  // The hosts are emptied after the set-up has filled them, so the steps must read the settings
  // when they run.
  for (const char* key : {"music4", "music4_service"}) write_config_value("hosts", key, "");
  open_home();
  // The home list is still built without a host, leaving a bare path in the entry; the message
  // comes when that row is opened.
  EXPECT_EQ(entries()[0], "{4}[step2]()/bz/rmsong/more_1.shtml");
  open_row(0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{unset_site_message(site_setting::music4)}));
  HeadlessStep& queued = run(5, songs + "http://yc.example.com/bz/1001.htm", "甲");
  EXPECT_EQ(queued.events, (Events{{7, 5}}));
  // Leaves the next comparison with nothing but the box of [step206].
  host.boxes.clear();
  run(1, "{4}[step206]()", "");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{unset_site_message(site_setting::music4)}));
  EXPECT_TRUE(host.browser_addresses.empty());
  // With the host unset, the steps must stop before anything is sent, even though the fixture
  // server is running.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
