// Site {5} through the music channel against its fixture pages (GBK, as the site sends
// them), its host names mapped to the fixture server: the weekly chart with its paging and
// page jump, the search, songs from their song pages and the quality list.
#include <gtest/gtest.h>

#include "channels/frame/list_step.h"
#include "core/list_model.h"
#include "tests/channels/music/music_site_test.h"

namespace {

using tessarin::test::FixtureAnswer;

const std::string page_row(page_row_name);
const std::string web = "http://www.wo99.example";
const std::string file = "http://file.wo99.example/m/4001.mp3";

// The search lists' page-jump rows are served by site {2}'s page jump, a step of the frame.
void with_site2_jump(ChannelStep& step) {
  // The text of the entry decides. Only one that holds "{2}[step32]" goes to the page jump;
  // anything else goes to music_channel, and the return keeps such a step from running the jump as
  // well. So one routine serves a test that mixes searches with a jump.
  if (!text_contains(step.entry(), "{2}[step32]")) {
    music_channel(step);
    return;
  }
  // The input is read as site 2's although the list belongs to site 5, because the row names {2}.
  // The jump changes the number after the equals sign: with 6 typed, a search ending in "&page=1"
  // is opened again with "&page=6".
  StepInput in = step_input(step, 2);
  in.category = category::music;
  page_jump_by_equals(step, in);
}

class Wo99Test : public MusicSiteTest {
 protected:
  Wo99Test() : MusicSiteTest("site5") {}
  void SetUp() override {
    MusicSiteTest::SetUp();
    // Names under ".example" are reserved and lead nowhere, so a request gets to the fixture
    // server only through this mapping. A further host name has to be added here before a test can
    // follow a link to it.
    map_hosts({"www.wo99.example", "list.wo99.example", "file.wo99.example"});
    write_config_value("hosts", "music5", "www.wo99.example");
    write_config_value("hosts", "music5_list", "http://list.wo99.example/");
    choose_site("伴奏网 - WO99", 5);
  }
  HeadlessStep& open_home() {
    // The history is cleared before the run, since the entry and the name that are run are read
    // from the model afterwards.
    model.clear_history(5);
    return run(1, model.current_entry, model.current_display_name);
  }
};

TEST_F(Wo99Test, TheChartListsItsSongsAndPagesAndJumpsByThePageInItsPath) {
  // Pages 1 and 4 are the only ones served. The jump to page 9 further down relies on that to
  // fail.
  serve("/bzlist_1.html", "bzlist_1.html");
  serve("/bzlist_4.html", "bzlist_4.html");
  open_home();
  EXPECT_EQ(names(), (std::vector<std::string>{"伴奏周排行"}));
  EXPECT_EQ(entries()[0], "{5}[step2]()http://list.wo99.example/bzlist_1.html");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items.size(), 4u);
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "歌词匹配\tShift+Enter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_url), "复制歌曲地址");

  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"晴天伴奏", "七里香伴奏", page_row, page_row}));
  // The angle brackets are empty because the chart names no singer; a search row has the singer
  // there, as in "<周同>".
  EXPECT_EQ(entries()[0], "‘5’<>!@@!【WO99伴奏网】{5}[step7]()" + web + "/bplay-3001.html");
  EXPECT_EQ(shown_texts()[2], "下一页");
  // The neighbours are counted from the number in the path: bzlist_1 leads to bzlist_2 and has no
  // page before it, while bzlist_4 below leads back to bzlist_3.
  EXPECT_EQ(entries()[2], "{5}[step2]()http://list.wo99.example/bzlist_2.html");
  EXPECT_EQ(entries()[3], "{5}[step31]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 350}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "播放\tEnter");

  // The number has to be set before the jump row is opened. That row moves with the list: it is
  // row 3 here, but row 2 on page 4, which has one song and one neighbour.
  page_number = "4";
  open_row(3);
  EXPECT_EQ(names(), (std::vector<std::string>{"稻香伴奏", page_row, page_row}));
  EXPECT_EQ(shown_texts()[1], "上一页");
  EXPECT_EQ(entries()[1], "{5}[step2]()http://list.wo99.example/bzlist_3.html");

  page_number = "9";
  open_row(2);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“WO99伴奏网”作品数据失败。"}));
  EXPECT_TRUE(host.boxes[0].owned);
  EXPECT_EQ(model.row_count(), 0);

  // Back leads from the failed page 9 straight to the home list, so paging and jumping added no
  // levels of their own. The equal request count shows that the home list came back without a
  // fetch.
  const size_t before = server.requests().size();
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"伴奏周排行"}));
  EXPECT_EQ(server.requests().size(), before);
  // The chart's label is found whatever its letter case.
  run(1, "{5}[Step2]()http://list.wo99.example/bzlist_1.html", "伴奏周排行");
  EXPECT_EQ(names().size(), 4u);
}

TEST_F(Wo99Test, TheSearchTakesItsRowsSizesAndPagesFromTheSitesOwnPage) {
  const struct {
    int kind, position;
    std::string_view field;
  } kinds[] = {{1, 0, "songname"}, {2, 1, "singername"}, {3, 2, "orisinger"}, {4, 3, "nickname"}};
  // The word is escaped as GBK, two bytes a character: 晴 is C7 E7 and 天 is CC EC. In UTF-8 it
  // would take three bytes each, and the addresses would not match.
  for (const auto& k : kinds)
    EXPECT_EQ(search_entry(5, "晴天", k.kind, k.position),
              "{5}[step3]()" + web + "/search_pjz.php?txt=%C7%E7%CC%EC&in=" + std::string(k.field) +
                  "&by=banzou&page=1");
  const std::string entry = search_entry(5, "晴天", 1, 0);
  serve(target_of(entry), "search.html");
  use_routine(with_site2_jump);
  HeadlessStep& found = run(1, entry, "");
  // The piece without a song name gives no row.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"晴天", "晴天(女声)", page_row, page_row, page_row}));
  EXPECT_EQ(entries()[0], "‘5’<周同>!@@!【WO99伴奏网】{5}[step7]()" + web + "/bplay-4001.html");
  // Fewer than eight cells: the size follows the uploader, blank first; else its own cell.
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"晴天", "周同", " 3.2M", "小林"}));
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"晴天(女声)", "梁晴", "4.5M", "阿木"}));
  EXPECT_EQ(shown_texts()[2], "下一页");
  const std::string query =
      "{5}[step3]()" + web + "/search_pjz.php?txt=%C7%E7%CC%EC&in=songname&by=banzou&page=";
  // The search asked for page 1, yet the rows lead to 3 and 1. The neighbours thus come from the
  // links of the served page; counting from the address would give 2 and no page before.
  EXPECT_EQ(entries()[2], query + "3");
  EXPECT_EQ(entries()[3], query + "1");
  EXPECT_EQ(entries()[4], "{2}[step32]()fanyezhuanyong");
  EXPECT_EQ(found.events, (Events{{5, 1}}));

  // The jump opens the same search at the typed page; a page with a heading "<h4>" found
  // nothing, whatever song links it holds.
  serve(target_of(query + "6"), "search_h4.html");
  page_number = "6";
  // open_row returns the step of the jump row. The search it starts is a step of its own, found at
  // the end of steps, so the {5, -1} of an empty search is looked for there and not here.
  HeadlessStep& empty = open_row(4);
  EXPECT_EQ(requests_for(target_of(query + "6")), 1u);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{std::string(no_search_result)}));
  EXPECT_TRUE(host.boxes[0].owned);
  EXPECT_TRUE(empty.events.empty());
  EXPECT_EQ(steps.back()->events, (Events{{5, -1}}));
}

TEST_F(Wo99Test, ASongPlaysTheAddressOfItsPageOrOffersThePageInTheBrowser) {
  serve("/bplay-4001.html", "song.html");
  serve("/bplay-4009.html", "song_gone.html");
  const std::string item = "‘5’<周同>!@@!【WO99伴奏网】{5}[step7]()" + web + "/bplay-4001.html";
  HeadlessStep& played = run(1, item, "晴天");
  EXPECT_EQ(host.host_text(HostText::media_url), file);
  EXPECT_EQ(played.events, (Events{{3, 1}}));

  const std::string gone = "‘5’<>!@@!【WO99伴奏网】{5}[step7]()" + web + "/bplay-4009.html";
  // In mode 6 nobody is asked: the failure goes out as an event that carries the mode, {7, 6}. In
  // mode 1 the same song brings up the question instead.
  HeadlessStep& queued = run(6, gone, "乙");
  EXPECT_EQ(queued.events, (Events{{7, 6}}));
  EXPECT_TRUE(host.boxes.empty());
  host.box_answers = {box_yes};
  run(1, gone, "乙");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"解析歌曲地址失败。\r\n是否需要使用浏览器播放？"}));
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_EQ(host.browser_opened, 1);
}

TEST_F(Wo99Test, TheQualityListOffersTheSongPagesFileOrSaysItFoundNone) {
  serve("/bplay-4001.html", "song.html");
  serve("/bplay-4009.html", "song_gone.html");
  // The size shown comes from the length of this body: 1572864 / 1048576 = 1.5 MB.
  server.route("/m/4001.mp3", FixtureAnswer::ok(std::string(1572864, 'x'), "audio/mpeg"));
  // Switched on beforehand, so that finding it still on below shows that the quality list leaves
  // it alone.
  host.show_menu_item(ListMenuItem::open_in_browser, true);
  run(1, "‘5’<周同>!@@!【WO99伴奏网】{5}[weisuxiazai]()" + web + "/bplay-4001.html", "晴天");
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{
                               "试听【标准品质 1.5 MB(MP3)】", "下载【标准品质 1.5 MB(MP3)】",
                               "复制【标准品质 1.5 MB(MP3)】外链地址到剪贴板"}));
  EXPECT_EQ(entries()[2], "‘5’$111${4}[fuzhiwenjian]()" + file);
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::copy_url));

  run(1, "{5}[weisuxiazai]()" + web + "/bplay-4009.html", "乙");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"解析“WO99伴奏网”作品地址失败。"}));

  run(1, "{5}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{web + "/"}));
}

}  // namespace
