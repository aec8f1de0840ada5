// The music-radio site 百度乐播 through the real HTTP path: its menus, album lists, searches,
// episode lists, introductions and the link service's media addresses.
#include <gtest/gtest.h>

#include "channels/audiobook/audio_book_channel.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "tests/channels/audiobook/audio_book_site_test.h"
#include "tests/channels/channel_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;
using Events = std::vector<std::pair<int, int>>;
using Columns = std::vector<std::pair<std::string, int>>;
using Texts = std::vector<std::string>;
using enum ListMenuItem;

std::string page(std::string_view name) {
  return channel_fixture("audiobook", "lebo", name);
}

const std::string site = "http://www.leboradio.com";
const std::string link_site = "http://link.leboradio.com";
// An album's entry in the form of a saved line, its time and bookmark left out. It stops before
// the paging part, so that a test can add the offset of the page it needs.
const std::string album_link = "‘7’【百度乐播】!@@!#$$#{7}[step3]()" + site + "/album/111?fr=frame";
const std::string album_first = album_link + "&limit=20&start=0";
// Ends at "start=" for a test to add the offset. A chart counts its rows from 1, so its pages
// start at 1, 21 and 41, while an album's pages start at 0, 20 and 40.
const std::string chart_entry =
    "{7}[step2]()" + site + "/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?fr=frame&limit=20&start=";
// The request behind the album page's second episode: 5002 is the last part of its address
// "/song/5002".
const std::string link_target =
    "/lebo/selectlink?type=getSongFileLinkWithAdv&linktype=2&songids=5002";
const std::string media = "http://file.leboradio.com/mp3/5002.mp3?x=1";

// Runs the site's steps against the fixture server. SetUp maps both host names and writes both
// settings before the site is chosen; a test then sets its routes, runs an entry or opens a row,
// and reads the view, the history, the boxes and the requests.
class LeboTest : public ChannelRunTest {
 protected:
  LeboTest() : ChannelRunTest(category::audio_book, audio_book_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The pages and the link service have separate names but share one server and port, so a test
    // that must tell them apart looks at the Host header.
    for (const char* name : {"www.leboradio.com", "link.leboradio.com"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::audiobook_lebo, site);
    write_site_setting(site_setting::audiobook_lebo_link, link_site);
    start_speech(host);
    choose_site("百度乐播", 7);
  }
  // Hides the base class's run to give the name a default, for tests in which the name plays no
  // part.
  HeadlessStep& run(int mode, std::string entry, std::string name = "专辑") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The entry of the search button for the word and the kind of "搜索站点".
  static std::string search(std::string_view word, int kind) {
    // Built by the same code that serves the search button, so the tests also check the entry it
    // makes. The kind is 1 for albums and 2 for sounds.
    SearchForm form;
    form.category = category::audio_book;
    form.site = 7;
    form.word = word;
    form.option_value = kind;
    return build_search(form).entry.value_or("");
  }
  // Takes the last message and clears the boxes. A second call answers "none" unless another box
  // has come up since, so an old message cannot pass for a new one.
  std::string box() {
    const std::string text = host.boxes.empty() ? "none" : host.boxes.back().text;
    host.boxes.clear();
    return text;
  }
  void expect_shown(std::initializer_list<ListMenuItem> items, bool on) {
    for (ListMenuItem item : items) EXPECT_EQ(shown(item), on) << static_cast<int>(item);
  }
  // The album opened from the first chart's list, on its first page.
  void open_album() {
    // The route must be set first, because run fetches the page at once.
    server.route("/album/111?fr=frame&limit=20&start=0", FixtureAnswer::ok(page("album.htm")));
    run(1, album_first, "段子来了");
  }

  AudioSiteHost host{reader};
};

TEST_F(LeboTest, TheHomeStepSetsTheSearchKindsAndOffersChartsAndCategories) {
  // Switched off first, so that finding it on below proves the home step enabled it.
  host.set_enabled(HostControl::搜索站点, false);
  run(1, "{7}[step1]()", "百度乐播");
  EXPECT_EQ(shown_texts(), (Texts{"榜单", "分类"}));
  EXPECT_EQ(entries()[0],
            "{7}[bangdan]()" + site + "/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?limit=20&start=1");
  EXPECT_EQ(entries()[1], "{7}[fenlei]()" + site + "/tag");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"搜专辑", 1}, {"搜声音", 2}}));
  // The position in the item list, not the item's value: position 0 is "搜专辑", whose value is 1.
  EXPECT_EQ(host.controls[HostControl::搜索站点].current, 0);
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::标签5));
  for (HostControl c : {HostControl::超级列表框2, HostControl::筛选框, HostControl::标签6})
    EXPECT_FALSE(host.enabled(c));
  EXPECT_EQ(view.columns, (Columns{{"", 120}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);  // mode 1 ends no page
  expect_shown({open_with, details, play_all, ctrl_enter, copy_title, copy_url, batch,
                add_to_favourites, delete_row, delete_all},
               false);

  // The charts are fixed rows.
  open_row(0);
  // The step behind "榜单" makes these rows without reading the address in its entry, which is why
  // the request count below is still 0.
  EXPECT_EQ(shown_texts(), (Texts{"热播节目榜", "新晋飙升榜", "女声人气榜"}));
  EXPECT_EQ(entries()[0], chart_entry + "1");
  EXPECT_EQ(entries()[2],
            "{7}[step2]()" + site +
                "/top/%E5%A5%B3%E5%A3%B0%E4%BA%BA%E6%B0%94?fr=frame&limit=20&start=1");
  // Opening a row leaves row 0 of the new list selected, while the direct run above left nothing
  // selected.
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), 0u);

  run(1, "{7}[step206]()");
  EXPECT_EQ(host.browser_addresses, (Texts{site + "/"}));
}

TEST_F(LeboTest, CategoriesAndSubCategoriesCutTheirPartOfThePage) {
  server.route("/tag?fr=frame", FixtureAnswer::ok(page("tag.htm")));
  // The entry's own address is not what the categories step reads.
  run(1, "{7}[fenlei]()" + site + "/tag", "分类");
  EXPECT_EQ(server.last_request().target, "/tag?fr=frame");
  // The same fixture page serves the sub-categories below; each step cuts its own part of it, so
  // the two lists share no row.
  EXPECT_EQ(shown_texts(), (Texts{"有声小说", "相声评书", "全部节目"}));
  const std::string novels = site + "/tag/%E6%9C%89%E5%A3%B0%E5%B0%8F%E8%AF%B4?fr=frame";
  EXPECT_EQ(entries()[0], "{7}[zifenlei]()" + novels);
  // The row for all programmes has no sub-categories. Its entry goes straight to the album list,
  // with the order and the paging already added.
  EXPECT_EQ(entries()[2], "{7}[step5]()" + site + "/tag/all?fr=frame&sort=time&limit=20&start=1");
  EXPECT_FALSE(text_contains(model.page_text, "col-line"));

  server.route("/tag/%E6%9C%89%E5%A3%B0%E5%B0%8F%E8%AF%B4?fr=frame",
               FixtureAnswer::ok(page("tag.htm")));
  open_row(0);
  EXPECT_EQ(shown_texts(), (Texts{"不限", "玄幻", "都市"}));
  // "不限" is the category's own address with the order and the paging added, so it needs nothing
  // from the page.
  EXPECT_EQ(entries()[0], "{7}[step5]()" + novels + "&sort=time&limit=20&start=1");
  EXPECT_EQ(entries()[1],
            "{7}[step5]()" + site + "/tag/%E7%8E%84%E5%B9%BB?fr=frame&sort=time&limit=20&start=1");
  EXPECT_TRUE(model.page_text.starts_with("col-line"));

  // Back twice: both pages are cut again from their copies.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(shown_texts(), (Texts{"有声小说", "相声评书", "全部节目"}));
  EXPECT_EQ(server.request_count(), requests);

  // Without matches the categories fail; the sub-categories keep "不限".
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(page("tag_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/tag?fr=frame", answer);
    run(1, "{7}[fenlei]()" + site + "/tag", "分类");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box(), "获取“百度乐播”专辑数据失败。");
    server.route("/tag/x?fr=frame", answer);
    run(1, "{7}[zifenlei]()" + site + "/tag/x?fr=frame", "x");
    // This row comes from the entry's address, so it survives even a failed fetch, and no message
    // is given.
    EXPECT_EQ(shown_texts(), (Texts{"不限"}));
    EXPECT_EQ(box(), "none");
  }
}

TEST_F(LeboTest, AChartListPagesByItsOffsetAndJumps) {
  server.route("/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?fr=frame&limit=20&start=1",
               FixtureAnswer::ok(page("chart.htm")));
  run(1, chart_entry + "1", "热播节目榜");
  EXPECT_EQ(shown_texts(), (Texts{"段子来了", "晓说", "下一页", "输入页数跳转"}));
  EXPECT_EQ(view.rows[0], (Texts{"段子来了", "陶磊", "更新至 100期"}));
  // The chart itself starts at 1, but the album entry it makes starts at 0, as the album pages
  // count.
  EXPECT_EQ(entries()[0], album_first);
  // The next page is the current start plus the limit: 1 + 20 = 21. There is no previous row, as
  // this is the first page.
  EXPECT_EQ(entries()[2], chart_entry + "21");
  EXPECT_EQ(entries()[3], "{7}[step31]()fanyezhuanyong");
  EXPECT_EQ(names()[2], "#翻页专用#");
  EXPECT_EQ(view.columns, (Columns{{"专辑", 300}, {"播音", 120}, {"状态", 160}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制专辑名称");
  expect_shown({open_with, play_all, ctrl_enter, copy_url, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // Taken on the first page. Paging and jumping must leave the depth unchanged, so that Back
  // leaves the chart instead of walking through its pages.
  const int depth = model.history.depth();
  server.route("/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?fr=frame&limit=20&start=21",
               FixtureAnswer::ok(page("chart.htm")));
  open_row(2);
  EXPECT_EQ(shown_texts(), (Texts{"段子来了", "晓说", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], chart_entry + "41");
  // From start 21 the neighbours are 21 + 20 = 41 and 21 - 20 = 1.
  EXPECT_EQ(entries()[3], chart_entry + "1");

  // Page 3 starts at 41, page 1 at 1; the list is replaced in place.
  const struct {
    const char* number;
    const char* start;
  } jumps[] = {{"3", "41"}, {"1", "1"}};
  for (const auto& j : jumps) {
    server.route(
        "/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?fr=frame&limit=20&start=" + std::string(j.start),
        FixtureAnswer::ok(page("chart_last.htm")));
    // The answer to the question for a page number; it must be set before the jump row is opened.
    page_number = j.number;
    // The jump row is the last one, wherever the next and previous rows stand. The second round
    // relies on this on a page that has no next one.
    open_row(model.row_count() - 1);
    EXPECT_EQ(model.last_list_link, chart_entry + j.start);
    EXPECT_EQ(model.history.depth(), depth);
  }
  // The first page without a next page has no paging rows at all.
  EXPECT_EQ(shown_texts(), (Texts{"末一档"}));

  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(page("chart_none.htm")), FixtureAnswer::status_only(500)}) {
    server.route("/top/x?fr=frame&limit=20&start=1", answer);
    run(1, "{7}[step2]()" + site + "/top/x?fr=frame&limit=20&start=1");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box(), "获取“百度乐播”专辑数据失败。");
  }
}

TEST_F(LeboTest, ACategorysAlbumsShowTheirIntroduction) {
  const std::string entry = "{7}[step5]()" + site + "/tag/all?fr=frame&sort=time&limit=20&start=";
  server.route("/tag/all?fr=frame&sort=time&limit=20&start=21",
               FixtureAnswer::ok(page("albums.htm")));
  // Started on the second page, so the previous row leads back to start 1. The introduction is a
  // fourth cell that the chart rows lack.
  run(1, entry + "21", "全部节目");
  EXPECT_EQ(view.rows[0], (Texts{"鬼吹灯", "周建龙", "完结 56期", "盗墓故事。"}));
  EXPECT_EQ(entries()[0],
            "‘7’【百度乐播】!@@!#$$#{7}[step3]()" + site + "/album/211?fr=frame&limit=20&start=0");
  EXPECT_EQ(shown_texts(), (Texts{"鬼吹灯", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], entry + "1");
  EXPECT_EQ(view.columns, (Columns{{"专辑", 300}, {"播音", 120}, {"状态", 110}, {"简介", 1000}}));
}

TEST_F(LeboTest, TheAlbumSearchWithAndWithoutHits) {
  const std::string entry = search("鬼吹灯", 1);
  const std::string query =
      "/search/album?key=%E9%AC%BC%E5%90%B9%E7%81%AF&fr=frame&limit=10&start=";
  ASSERT_EQ(entry, "{7}[souzhuanji]()" + site + query + "1");
  // The search pages hold ten rows, so the second one starts at 11 and its neighbours at 21 and 1.
  server.route(query + "11", FixtureAnswer::ok(page("search_album.htm")));
  HeadlessStep& step = run(1, "{7}[souzhuanji]()" + site + query + "11", "鬼吹灯");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  // The highlighting goes before the page is kept.
  EXPECT_EQ(view.rows[0], (Texts{"鬼吹灯之精绝古城", "周建龙", "连载 20期", "精绝古城的故事。"}));
  EXPECT_FALSE(text_contains(model.page_text, "<em>"));
  EXPECT_EQ(shown_texts(),
            (Texts{"鬼吹灯之精绝古城", "鬼吹灯之龙岭迷窟", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "{7}[souzhuanji]()" + site + query + "21");
  EXPECT_EQ(entries()[3], "{7}[souzhuanji]()" + site + query + "1");
  // The jump has a step of its own for the kind of list: step31 for charts, step32 for this search
  // and step33 for episodes, as each finds the offset of a page differently.
  EXPECT_EQ(entries()[4], "{7}[step32]()fanyezhuanyong");
  expect_shown({details, copy_title, add_to_favourites}, true);

  // Page 3 of ten rows a page starts at 21; a page without hits.
  server.route(query + "21", FixtureAnswer::ok(page("search_none.htm")));
  page_number = "3";
  // Row 4 is the jump row, behind two albums and the next and previous rows. The start is (3 - 1)
  // * 10 + 1 = 21.
  open_row(4);
  EXPECT_EQ(server.last_request().target, query + "21");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box(), no_hits_message);
  EXPECT_EQ(steps.back()->events, (Events{{feedback_label::focus, -1}}));
}

TEST_F(LeboTest, TheSoundSearchPlaysASoundWithoutRecordingIt) {
  const std::string entry = search("鬼吹灯", 2);
  const std::string query =
      "/search/song?key=%E9%AC%BC%E5%90%B9%E7%81%AF&fr=frame&limit=10&start=1";
  ASSERT_EQ(entry, "{7}[soushengyin]()" + site + query);
  server.route(query, FixtureAnswer::ok(page("search_sound.htm")));
  HeadlessStep& step = run(1, entry, "鬼吹灯");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(view.rows,
            (std::vector<Texts>{{"第1集 鬼吹灯", "周建龙", "鬼吹灯", "播放 3万", "12:30"}}));
  // A sound found by the search has the saved-line form and "danqu" as its argument, where an
  // episode of an album carries its row number.
  const std::string sound = "‘7’【百度乐播】!@@!#$$#{7}[step8](danqu)" + site + "/song/9001";
  EXPECT_EQ(entries()[0], sound);
  EXPECT_EQ(view.columns,
            (Columns{{"名称", 300}, {"播音", 120}, {"专辑", 200}, {"状态", 130}, {"时长", 100}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  expect_shown({details, add_to_favourites}, false);
  expect_shown({open_with, play_all, copy_title, copy_url, ctrl_enter, batch}, true);

  // The number asked for is the last part of the sound's address, "/song/9001". The answer is the
  // fixture shared with the episode tests, hence the media address with 5002.
  server.route("/lebo/selectlink?type=getSongFileLinkWithAdv&linktype=2&songids=9001",
               FixtureAnswer::ok(page("link.json")));
  // A line is put into the queue so that playing in mode 1 has something to empty.
  host.queued.lines = {"一，‘7’x"};
  HeadlessStep& played = open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "link.leboradio.com");
  EXPECT_EQ(played.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.host_text(HostText::media_url), media);
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "第1集 鬼吹灯");
  EXPECT_TRUE(host.queued.lines.empty());
  EXPECT_EQ(model.page_text, media);
  // The other modes hand the address on; the play queue's item keeps the queue.
  host.queued.lines = {"一，‘7’x"};
  // Mode 6 is the queue's own playback. Emptying the queue here would lose the items that are
  // still to come.
  run(6, sound, "第1集 鬼吹灯");
  EXPECT_EQ(host.queued.lines.size(), 1u);
  run(2, sound, "第1集 鬼吹灯");
  run(4, sound, "第1集 鬼吹灯");
  run(5, sound, "第1集 鬼吹灯");
  // The three lists of addresses must each hold the media address exactly once after all these
  // runs, so no mode hands it to a second receiver.
  EXPECT_EQ(host.player_addresses, (Texts{media}));
  EXPECT_EQ(host.browser_addresses, (Texts{media}));
  EXPECT_EQ(host.download_starts, (Texts{media}));
  EXPECT_EQ(host.host_text(HostText::download_url), media);
  // Neither the recent list nor the favourites gain a line: a single sound has no album to return
  // to.
  EXPECT_TRUE(saved_lines(category::audio_book, 101).empty());
  EXPECT_TRUE(saved_lines(category::audio_book, 100).empty());

  server.route(query, FixtureAnswer::ok(page("search_none.htm")));
  run(1, entry, "鬼吹灯");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box(), no_hits_message);
  EXPECT_EQ(steps.back()->events, (Events{{feedback_label::focus, -1}}));
}

TEST_F(LeboTest, AnAlbumsEpisodesPageFromOffsetZeroAndBackNeedsNoRequest) {
  server.route("/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?fr=frame&limit=20&start=1",
               FixtureAnswer::ok(page("chart.htm")));
  // Home, charts, chart list and album are opened one from the other, so that the history has real
  // levels for Back to return through.
  run(1, "{7}[step1]()", "百度乐播");
  open_row(0);
  open_row(0);
  server.route("/album/111?fr=frame&limit=20&start=0", FixtureAnswer::ok(page("album.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/album/111?fr=frame&limit=20&start=0");
  EXPECT_EQ(shown_texts(), (Texts{"第001期 开篇", "第002期 再会", "下一页", "输入页数跳转"}));
  EXPECT_EQ(view.rows[1], (Texts{"第002期 再会", "2026-12-08", "980"}));
  // The argument in parentheses is the episode's row, counted from 0.
  EXPECT_EQ(entries()[0], "‘7’{7}[step8](0)" + site + "/song/5001");
  EXPECT_EQ(entries()[1], "‘7’{7}[step8](1)" + site + "/song/5002");
  EXPECT_EQ(entries()[2], album_link + "&limit=20&start=20");
  EXPECT_EQ(entries()[3], "{7}[step33]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (Columns{{"声音", 300}, {"更新", 110}, {"人气", 100}}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  expect_shown({details, add_to_favourites, delete_row, delete_all}, false);
  expect_shown({open_with, play_all, copy_title, copy_url, ctrl_enter, batch}, true);
  const int depth = model.history.depth();

  // The next page has a previous one at 0, and becomes the history's entry.
  server.route("/album/111?fr=frame&limit=20&start=20", FixtureAnswer::ok(page("album.htm")));
  open_row(2);
  // From offset 20 the previous page is 20 - 20 = 0, which still counts as a page; an offset of 0
  // itself has no previous row.
  EXPECT_EQ(entries()[3], album_first);
  EXPECT_EQ(model.history.top().entry, album_link + "&limit=20&start=20");
  EXPECT_EQ(model.history.depth(), depth);
  // Page 3 starts at 40.
  server.route("/album/111?fr=frame&limit=20&start=40", FixtureAnswer::ok(page("album.htm")));
  // Album offsets count from 0, so page 3 is (3 - 1) * 20 = 40, without the 1 that charts and
  // searches add.
  page_number = "3";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/album/111?fr=frame&limit=20&start=40");
  EXPECT_EQ(model.history.depth(), depth);

  const size_t requests = server.request_count();
  // Three album pages were shown, yet one step back reaches the chart list, since each page
  // replaced the one before it in the history.
  back();
  EXPECT_EQ(names()[0], "段子来了");
  back();
  EXPECT_EQ(shown_texts(), (Texts{"热播节目榜", "新晋飙升榜", "女声人气榜"}));
  EXPECT_EQ(server.request_count(), requests);

  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(page("album_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/album/111?fr=frame&limit=20&start=0", answer);
    run(1, album_first, "段子来了");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(box(), "获取“百度乐播”作品数据失败。");
  }
}

TEST_F(LeboTest, AnAlbumHeardBeforeReopensAtItsPageAndEpisode) {
  // The saved line must exist before the album is opened: the step looks the album up there and
  // takes over the offset 20 kept with it.
  write_list("Recently-Audio",
             "段子来了，‘7’【百度乐播】!@2026-12-01 08:00:00@!#$第002期 再会$#{7}[step3]()" + site +
                 "/album/111?fr=frame&limit=20&start=20\r\n");
  server.route("/album/111?fr=frame&limit=20&start=20", FixtureAnswer::ok(page("album.htm")));
  // The entry asks for offset 0 but the fetch goes to 20. The list link and the top of the history
  // follow the page really shown, so paging and Back work from there.
  run(1, album_first, "段子来了");
  EXPECT_EQ(server.last_request().target, "/album/111?fr=frame&limit=20&start=20");
  EXPECT_EQ(model.last_list_link, album_link + "&limit=20&start=20");
  EXPECT_EQ(model.history.top().entry, album_link + "&limit=20&start=20");
  EXPECT_EQ(shown_texts()[1], "上次听到：第002期 再会");
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(entries()[3], album_first);  // its previous page

  // Playing an episode of that page keeps the page with the album in the recent list.
  server.route(link_target, FixtureAnswer::ok(page("link.json")));
  // The row is shown with the heard-last mark, but the bookmark saved below is the plain title
  // "第002期 再会".
  HeadlessStep& step = open_row(1);
  EXPECT_EQ(server.last_request().target, link_target);
  EXPECT_EQ(step.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.host_text(HostText::media_url), media);
  EXPECT_EQ(host.items.item_row_text, "1");
  const Texts recent = saved_lines(category::audio_book, 101);
  // Still one line: playing replaces the album's earlier line instead of adding a second. Its time
  // is left out of the checks, as it changes with each playback.
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_TRUE(recent[0].starts_with("段子来了，‘7’【百度乐播】!@")) << recent[0];
  // The line keeps the episode's row as its argument.
  EXPECT_TRUE(recent[0].ends_with("#$第002期 再会$#{7}[step3](1)" + site +
                                  "/album/111?fr=frame&limit=20&start=20"))
      << recent[0];

  // A paging row consults no bookmark and selects row 0.
  server.route("/album/111?fr=frame&limit=20&start=0", FixtureAnswer::ok(page("album.htm")));
  // The recent list still points to offset 20. Were the bookmark followed here as well, the
  // listener could never page away from it.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/album/111?fr=frame&limit=20&start=0");
  EXPECT_EQ(shown_texts()[1], "第002期 再会");
  EXPECT_EQ(view.selected, 0);
}

TEST_F(LeboTest, AnEpisodeWithoutAFileLinkOffersTheBrowserOrFailsTheQueueItem) {
  open_album();
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(page("link_none.json")), FixtureAnswer::status_only(500)}) {
    server.route(link_target, answer);
    host.boxes.clear();
    // One answer for each of the two modes that ask: yes opens the browser and no does not, so the
    // count rises by exactly one.
    host.box_answers = {box_yes, box_no};
    const int opened = host.browser_opened;
    for (int mode : {channel_mode::open, channel_mode::continuous_reading})
      EXPECT_TRUE(run(mode, "‘7’{7}[step8](1)" + site + "/song/5002", "第002期").events.empty());
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？");
    EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
    EXPECT_EQ(host.browser_opened, opened + 1);
    // The queue modes ask nothing, since a question would hold up the queue. They report the
    // failure with their mode number, for an album's episode and a single sound alike.
    for (int mode : {channel_mode::download, channel_mode::play_queue_item}) {
      EXPECT_EQ(run(mode, "‘7’{7}[step8](1)" + site + "/song/5002", "第002期").events,
                (Events{{feedback_label::queue_failed, mode}}));
      EXPECT_EQ(
          run(mode, "‘7’【百度乐播】!@@!#$$#{7}[step8](danqu)" + site + "/song/5002", "声").events,
          (Events{{feedback_label::queue_failed, mode}}));
    }
    EXPECT_EQ(host.boxes.size(), 2u);
  }
  // A failed episode leaves no trace: no media address is set, and the album does not enter the
  // recent list.
  EXPECT_TRUE(host.host_text(HostText::media_url).empty());
  EXPECT_TRUE(saved_lines(category::audio_book, 101).empty());
  // A field that is present but has no address counts as no link, the same as a missing one.
  EXPECT_EQ(lebo_file_link("{\"file_link\":\"\"}"), "");
}

TEST_F(LeboTest, AnAlbumsIntroductionGoesToTheReaderOrToSpeech) {
  server.route("/album/111?fr=frame&limit=20&start=0", FixtureAnswer::ok(page("album.htm")));
  // The album's own entry with the step for introductions in place of step3; the address and its
  // offset stay, so the same page is fetched.
  const std::string rewritten =
      "‘7’【百度乐播】!@@!#$$#{7}[zuopinjianjie]()" + site + "/album/111?fr=frame&limit=20&start=0";
  // The row is added by hand, as no list has run. It gives the step a selected row whose entry
  // must survive the introduction.
  model.append_list_row("段子来了", album_first, "段子来了");
  view.select_row(0);
  HeadlessStep& shown_step = run(1, rewritten, "段子来了");
  EXPECT_EQ(reader.reader_text, "一档脱口秀节目。\r\n每周更新\r\n由陶磊主播。\r\n");
  EXPECT_EQ(shown_step.events, (Events{{feedback_label::reader, 0}}));
  // The row keeps its own entry.
  EXPECT_EQ(model.current_entry, album_first);
  // Mode 2 sends the introduction to speech, where mode 1 opened the reader.
  HeadlessStep& spoken = run(2, rewritten, "段子来了");
  EXPECT_EQ(spoken.events, (Events{{feedback_label::speak, 0}}));

  // A page of another kind, without an introduction, under the same address: the fetch succeeds,
  // but the cutting finds nothing and the message appears.
  server.route("/album/111?fr=frame&limit=20&start=0", FixtureAnswer::ok(page("chart.htm")));
  run(1, rewritten, "段子来了");
  EXPECT_EQ(box(), "获取当前专辑简介内容失败。");
}

TEST_F(LeboTest, TheCuttingRulesOnBrokenPages) {
  // The cutting functions take the page text and this input directly, so these cases need no
  // server.
  const StepInput in{.entry = album_first, .host = site_host(site_setting::audiobook_lebo)};
  // A row cut short makes no row.
  EXPECT_TRUE(lebo_episode_rows("data-sid=\"1\" title=\"x\"", in).empty());
  EXPECT_TRUE(lebo_chart_album_rows("", in).empty());
  // The class is "de" and not "des", so there is no introduction, and the body is unset.
  EXPECT_FALSE(lebo_introduction_text("<span class=\"de\">x</span>").body);
  // A line break follows the full stop, while the last piece, which has none, gets no break.
  EXPECT_EQ(lebo_introduction_text("class=\"des\">甲。乙</span>").body, "甲。\r\n乙");
  // The escaped slashes "\/" become plain ones. The field is found in a bare fragment too, without
  // the braces around it.
  EXPECT_EQ(lebo_file_link("\"file_link\":\"http:\\/\\/a\\/b.mp3\""), "http://a/b.mp3");
}

}  // namespace
