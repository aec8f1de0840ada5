/*
 * Runs the audiobook channel against fixture pages and checks what the user would meet: rows,
 * columns, menus, messages, and what reaches the player, browser, downloader or reader. The
 * fixture maps the site's hosts to a local server and chooses the site. A test then routes the
 * addresses it needs, runs an entry or opens a row, and reads the list, the host and the server's
 * last request. Opening a row uses the entry selected in the shared list model, so a test's steps
 * build on each other and their order matters. Request counts show which lists are built without
 * asking the site.
 */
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
using Texts = std::vector<std::string>;
using enum ListMenuItem;

std::string page(std::string_view name) {
  return channel_fixture("audiobook", "ximalaya", name);
}

constexpr std::string_view main_address = "http://www.ximalaya.com";
// The head shared by album and anchor entries. The empty places between its marks are filled once
// an album has been heard; the stored-page test cuts it at "!@" to build such a line.
const std::string saved = "‘7’【喜马拉雅】!@@!#$$#{8}";
// "(danqu)" sets a single sound apart from an album's episode, whose entry has "[step8]()". The
// single sound is resolved from its mobile page, the episode from "/tracks/<id>.json".
const std::string sound_7001 = "‘7’{8}[step8](danqu)http://www.ximalaya.com/1001/sound/7001";
const std::string album_501 = saved + "[step3]()http://www.ximalaya.com/1001/album/501?page=1";

// Gives the tests a direct view of the host's texts and control items. text_of returns a reference
// to the host's own string, so a read after a run sees the value that run left.
class PodcastHost : public AudioSiteHost {
 public:
  using AudioSiteHost::AudioSiteHost;
  std::string& text_of(HostText which) { return host_text(which); }
  // Keeps the text of each item and drops the value stored with it, in the order of the control.
  Texts items_of(HostControl control) {
    Texts shown;
    for (const auto& item : controls[control].items) shown.push_back(item.first);
    return shown;
  }
};

// The channel's routine and category go to the base class, which also checks that a follow-up step
// stays in this category.
class PodcastTest : public ChannelRunTest {
 protected:
  PodcastTest() : ChannelRunTest(category::audio_book, audio_book_channel) {}
  void SetUp() override {
    // The base must come first: it sets the temporary program folder and copies Item.dat there
    // before the site settings are written.
    ChannelRunTest::SetUp();
    set_hosts("album.ximalaya.com", "www.ximalaya.com", "sound.ximalaya.com");
    // Must precede choose_site, which reaches the site combo through the host pointer that
    // start_speech stores; before that the pointer is null.
    start_speech(host);
    choose_site("喜马拉雅", 8);
    server.route("/", FixtureAnswer::ok(page("categories.htm")));
  }
  // The main host and the album, anchor and sound category hosts, all served here.
  void set_hosts(std::string albums, std::string anchors, std::string sounds) {
    for (const std::string& name :
         {std::string("www.ximalaya.com"), std::string("m.ximalaya.com"), albums, anchors, sounds})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::audiobook_ximalaya, main_address);
    write_site_setting(site_setting::audiobook_ximalaya_albums, "http://" + albums);
    write_site_setting(site_setting::audiobook_ximalaya_anchors, "http://" + anchors);
    write_site_setting(site_setting::audiobook_ximalaya_sounds, "http://" + sounds);
  }
  // Adds a default name for tests in which the display name doesn't matter. It hides the base's
  // run, but open_row and back still call that one directly, with the names from the list or the
  // history.
  HeadlessStep& run(int mode, std::string entry, std::string name = "项目") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The entry step's row (0 albums, 1 anchors, 2 sounds, 3 preset anchors), then a row of it.
  void open_menu_row(int row) {
    // The entry step is run afresh each time, so the row numbers hold whatever list was open
    // before.
    run(1, "{8}[step1]()", "喜马拉雅");
    open_row(row);
  }
  // at() throws for a missing row or column, so a list that is too short fails the test instead of
  // reading past its end.
  std::string cell(int row, int column) const { return view.rows.at(row).at(column); }
  // Flattens each column to its caption and number as texts, such as {"专辑", "290"}, so that a
  // whole header compares in one expectation.
  std::vector<Texts> columns() const {
    std::vector<Texts> cols;
    for (const auto& c : view.columns) cols.push_back({c.first, std::to_string(c.second)});
    return cols;
  }
  Texts side_texts() { return host.items_of(HostControl::超级列表框2); }
  // One longer than side_texts: element 0 is empty, so the entry of side text n is at n + 1. "最火",
  // text 0 of the album orderings, has its entry at 1.
  Texts side_entries() { return host.row_array(RowArray::side_entries); }
  std::string last_box() const { return host.boxes.empty() ? "" : host.boxes.back().text; }
  // Builds the entry as the search form would. The kinds count from 1 and their positions from 0,
  // so kind 3, "搜用户", is at position 2. A search that yields no entry becomes an empty string.
  std::string search_entry(int kind, std::string word) {
    SearchForm form;
    form.category = category::audio_book;
    form.site = 8;
    form.word = std::move(word);
    form.option_value = kind;
    form.option_position = kind - 1;
    return build_search(form).entry.value_or("");
  }

  // Refers to the base's reader, which is constructed earlier and destroyed later than this
  // member. Speech refers to the host in turn, and TearDown resets it while the host still exists.
  PodcastHost host{reader};
};

TEST_F(PodcastTest, EntryStepOffersTheFourListsAndTheThreeSearchKinds) {
  // Disabled beforehand, so that finding it enabled below proves the step did it.
  host.set_enabled(HostControl::搜索站点, false);
  run(1, "{8}[step1]()", "喜马拉雅");
  EXPECT_EQ(names(), (Texts{"热门专辑", "个人电台", "热门声音", "视障电台"}));
  EXPECT_EQ(entries(), (Texts{"{8}[fenlei](zhuanji)http://album.ximalaya.com/",
                              "{8}[fenlei](zhubo)http://www.ximalaya.com/",
                              "{8}[fenlei](shengyin)http://sound.ximalaya.com/",
                              "{8}[shizhang]()http://www.ximalaya.com/"}));
  EXPECT_EQ(host.items_of(HostControl::搜索站点), (Texts{"搜专辑", "搜声音", "搜用户"}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::标签5));
  EXPECT_FALSE(host.enabled(HostControl::筛选框));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(columns(), (std::vector<Texts>{{"", "100"}}));
  EXPECT_FALSE(shown(copy_title));
  // The four rows come from the settings alone; the site is first asked when one of them is
  // opened.
  EXPECT_EQ(server.request_count(), 0u);
}

// The three kinds of category open their own steps whether or not their hosts share a first
// label, or are one and the same host.
TEST_F(PodcastTest, CategoryLabelsStayDistinctForAnyHosts) {
  const struct {
    const char *albums, *anchors, *sounds;
  } hosts[] = {{"album.ximalaya.com", "www.ximalaya.com", "sound.ximalaya.com"},
               {"www.xmly-albums.com", "www.xmly-anchors.com", "www.xmly-sounds.com"},
               {"www.ximalaya.com", "www.ximalaya.com", "www.ximalaya.com"}};
  for (const auto& h : hosts) {
    set_hosts(h.albums, h.anchors, h.sounds);
    const struct {
      int row;
      const char* first_name;
      std::string first_entry;
    } kinds[] = {
        {0, "不限",
         "‘7’{8}[zhuanjifenlei]()http://www.ximalaya.com/explore/album_detail?category=3&"
         "condition=recent&page=1"},
        {1, "精彩推荐",
         "{8}[yonghufenlei]()http://www.ximalaya.com/explore/user_detail?category=3&condition="
         "hot&page=1"},
        {2, "不限",
         "‘7’{8}[shengyinfenlei]()http://www.ximalaya.com/explore/sound_detail2?category=3&per_"
         "page=100&condition=recent&page=1"},
    };
    for (const auto& k : kinds) {
      open_menu_row(k.row);
      // Stops here on a wrong list, since the next step opens row 0 and would otherwise report
      // misleading follow-on failures.
      ASSERT_EQ(names(), (Texts{"有声书", "音乐"})) << h.albums;
      open_row(0);
      ASSERT_FALSE(names().empty()) << h.albums << " " << k.row;
      EXPECT_EQ(names()[0], k.first_name) << h.albums << " " << k.row;
      EXPECT_EQ(entries()[0], k.first_entry) << h.albums << " " << k.row;
    }
  }
}

TEST_F(PodcastTest, CategoriesAndTheirTagsAreCutFromOnePage) {
  open_menu_row(0);
  EXPECT_EQ(server.last_request().target, "/");
  // These entries hold only the category's number, 3 or 12, and no address. Opening one relies on
  // the tags kept from the page already fetched.
  EXPECT_EQ(entries(), (Texts{"{8}[zhuanjileibie]()3", "{8}[zhuanjileibie]()12"}));
  EXPECT_FALSE(shown(add_to_favourites));
  const size_t fetched = server.request_count();

  // Album tags: "不限" first, then the tags, without a further request.
  open_row(0);
  EXPECT_EQ(names(), (Texts{"不限", "玄幻", "历史"}));
  EXPECT_EQ(entries()[1],
            "‘7’{8}[zhuanjifenlei]()http://www.ximalaya.com/dq/book-玄幻/recent/1?_toSub_=true");
  EXPECT_EQ(server.request_count(), fetched);

  // Sound tags, percent-encoded as UTF-8; a category without tags keeps "不限".
  open_menu_row(2);
  // The sound tags go into the query between the category and "per_page": "流行" becomes
  // "%E6%B5%81%E8%A1%8C". The album tags above stand unencoded in the path of their entry.
  open_row(1);
  EXPECT_EQ(names(), (Texts{"不限", "流行", "古典"}));
  const std::string head =
      "‘7’{8}[shengyinfenlei]()http://www.ximalaya.com/explore/sound_detail2?category=12";
  EXPECT_EQ(entries()[0], head + "&per_page=100&condition=recent&page=1");
  EXPECT_EQ(entries()[1], head + "&tag=%E6%B5%81%E8%A1%8C&per_page=100&condition=recent&page=1");
  back();
  // "有声书" has album tags but no sound tags, so getting "不限" alone also shows that the tags of one
  // kind don't leak into the other.
  open_row(0);
  EXPECT_EQ(names(), (Texts{"不限"}));

  // Back twice rebuilds both lists from the history, with no request.
  const size_t before = server.request_count();
  open_menu_row(0);
  open_row(1);
  const size_t opened = server.request_count();
  back();
  EXPECT_EQ(names(), (Texts{"有声书", "音乐"}));
  back();
  EXPECT_EQ(names(), (Texts{"热门专辑", "个人电台", "热门声音", "视障电台"}));
  EXPECT_EQ(server.request_count(), opened);
  // Of the three runs since the first count, only the category page cost a request; neither the
  // entry step nor the tag list did.
  EXPECT_EQ(opened, before + 1);
}

// Each entry leads to a step with its own wording. Only "/" has a route here, with a page without
// categories; the other six entries ask for paths that have none.
TEST_F(PodcastTest, AFailedListGivesItsOwnMessage) {
  const struct {
    std::string entry, message;
  } cases[] = {
      {"{8}[fenlei](zhuanji)http://album.ximalaya.com/", "获取“喜马拉雅”分类数据失败。"},
      {"‘7’{8}[zhuanjifenlei]()http://www.ximalaya.com/explore/album_detail?category=3&"
       "condition=recent&page=1",
       "获取“喜马拉雅”专辑数据失败。"},
      {album_501, "获取“喜马拉雅”作品数据失败。"},
      {"‘7’{8}[shengyinfenlei]()http://www.ximalaya.com/explore/sound_detail2?category=3&"
       "per_page=100&condition=recent&page=1",
       "获取“喜马拉雅”声音数据失败。"},
      {"{8}[yonghufenlei]()http://www.ximalaya.com/explore/user_detail?category=3&condition="
       "hot&page=1",
       "获取“喜马拉雅”用户数据失败。"},
      {"{8}[yonghuzhuanji]()http://www.ximalaya.com/2001/album?page=1",
       "获取“喜马拉雅”主播专辑数据失败。"},
      {"{8}[yonghushengyin]()http://www.ximalaya.com/2001/sound?page=1",
       "获取“喜马拉雅”主播作品数据失败。"},
  };
  server.route("/", FixtureAnswer::ok(page("no_categories.htm")));
  for (const auto& c : cases) {
    // Emptied so that the message read below can only come from this run.
    host.boxes.clear();
    run(1, c.entry);
    EXPECT_EQ(last_box(), c.message) << c.entry;
    EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::warning);
    EXPECT_EQ(model.row_count(), 0) << c.entry;
  }
  // Without its category host the list names that setting, asking nothing.
  write_site_setting(site_setting::audiobook_ximalaya_albums, "");
  // Clears the earlier cases' requests, so the zero below speaks for this run alone.
  server.clear_requests();
  open_menu_row(0);
  EXPECT_EQ(last_box(), unset_site_message(site_setting::audiobook_ximalaya_albums));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(PodcastTest, AlbumListPagesAndSortsThroughItsSideList) {
  // The route ignores the query, so the same page answers for each ordering and page number.
  // Differences in the paging rows, side list and entries therefore come from the address that was
  // opened.
  server.route("/explore/album_detail", FixtureAnswer::ok(page("albums.htm")));
  const std::string list =
      "‘7’{8}[zhuanjifenlei]()http://www.ximalaya.com/explore/album_detail?category=3&";
  // The reference stays valid through later runs: the fixture holds its steps by unique_ptr, so a
  // growing vector moves the pointers and not the steps.
  HeadlessStep& step = run(1, list + "condition=recent&page=1", "不限");
  EXPECT_EQ(server.last_request().target,
            "/explore/album_detail?category=3&condition=recent&page=1");
  // Paging rows share one name and differ only in the text they show, which is why both the names
  // and the shown texts are checked.
  EXPECT_EQ(names(), (Texts{"盗墓笔记", "鬼吹灯", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(shown_texts(), (Texts{"盗墓笔记", "鬼吹灯", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], saved + "[step3]()http://www.ximalaya.com/1001/album/501?page=1");
  EXPECT_EQ(entries()[2], list + "condition=recent&page=2");
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  EXPECT_EQ(cell(0, 1), "12.5万");
  EXPECT_EQ(columns(), (std::vector<Texts>{{"专辑", "290"}, {"人气", "80"}}));
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(side_texts(), (Texts{"最火", "最近更新(已选择)", "经典"}));
  const std::string base = "http://www.ximalaya.com/explore/album_detail?category=3";
  // The substr keeps the head up to and including "()", here "‘7’{8}[zhuanjifenlei]()". Each
  // ordering starts again at page 1.
  EXPECT_EQ(side_entries(),
            (Texts{"", list.substr(0, list.find("()") + 2) + base + "&condition=hot&page=1",
                   list.substr(0, list.find("()") + 2) + base + "&condition=recent&page=1",
                   list.substr(0, list.find("()") + 2) + base + "&condition=classic&page=1"}));
  EXPECT_TRUE(host.enabled(HostControl::超级列表框2));
  EXPECT_EQ(host.menu_caption(copy_title), "复制专辑名称");
  EXPECT_TRUE(shown(details));
  EXPECT_FALSE(shown(copy_url));

  // Choosing "最火" reorders in place; the side rows stay, the mark moves.
  const int depth = model.history.depth();
  run(1, side_entries()[1], "#翻页专用#");
  EXPECT_EQ(server.last_request().target, "/explore/album_detail?category=3&condition=hot&page=1");
  EXPECT_EQ(side_texts(), (Texts{"最火(已选择)", "最近更新", "经典"}));
  EXPECT_EQ(model.history.depth(), depth);

  // The next page: "上一页" too, and the sort kept.
  open_row(2);
  EXPECT_EQ(server.last_request().target, "/explore/album_detail?category=3&condition=hot&page=2");
  EXPECT_EQ(shown_texts(), (Texts{"盗墓笔记", "鬼吹灯", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[3], list + "condition=hot&page=1");
  EXPECT_EQ(side_texts(), (Texts{"最火(已选择)", "最近更新", "经典"}));
  EXPECT_EQ(model.history.depth(), depth);
}

TEST_F(PodcastTest, EpisodeListAndItsLeafHandTheTrackToThePlayer) {
  server.route("/1001/album/501", FixtureAnswer::ok(page("album.htm")));
  server.route("/tracks/9001.json", FixtureAnswer::ok(page("track_9001.json")));
  server.route("/tracks/9002.json", FixtureAnswer::ok(page("track_9002.json")));
  // The album is put in the list and selected first, as if the user had pressed Enter on it; a run
  // copies the selected row when it starts.
  model.append_list_row("盗墓笔记", album_501, "盗墓笔记");
  view.select_row(0);
  run(1, album_501, "盗墓笔记");
  EXPECT_EQ(server.last_request().target, "/1001/album/501?page=1");
  EXPECT_EQ(shown_texts(), (Texts{"第一集 七星鲁王", "第二集 血尸", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], "‘7’{8}[step8]()http://www.ximalaya.com/1001/sound/9001");
  EXPECT_EQ(entries()[2], saved + "[step3]()http://www.ximalaya.com/1001/album/501?page=2");
  EXPECT_EQ((Texts{cell(1, 1), cell(1, 2)}), (Texts{"2015-03-02", "2876"}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(host.menu_caption(copy_title), "复制声音标题");
  EXPECT_TRUE(shown(play_all));
  EXPECT_FALSE(shown(add_to_favourites));
  EXPECT_EQ(model.history.top().entry, album_501);

  // The episode: its track document's play path goes to the player.
  HeadlessStep& played = open_row(0);
  EXPECT_EQ(server.last_request().target, "/tracks/9001.json");
  EXPECT_EQ(host.text_of(HostText::media_url), "http://fdfs.xmcdn.com/group1/M00/9001.m4a");
  EXPECT_EQ(played.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.items.item_title, "第一集 七星鲁王");

  // A track without one: the message, or in the queues "标签7" with the mode.
  view.select_row(1);
  HeadlessStep& failed = run(1, model.current_entry, model.current_display_name);
  EXPECT_EQ(last_box(), " 解析当前作品地址失败。");
  EXPECT_TRUE(failed.events.empty());
  // In modes 5 and 6 a failure is told by the event, whose value is the mode, and no box may
  // interrupt the queue.
  for (int mode : {5, 6}) {
    host.boxes.clear();
    HeadlessStep& queued = run(mode, model.current_entry, model.current_display_name);
    EXPECT_EQ(queued.events, (Events{{feedback_label::queue_failed, mode}}));
    EXPECT_TRUE(host.boxes.empty());
  }
}

TEST_F(PodcastTest, AnAlbumHeardBeforeOpensAtItsStoredPage) {
  // The stored line is the album's entry with its empty places filled: the episode's title between
  // the "$" signs and "(1)" before the address, which ends in page=2. The run is still given the
  // plain page 1 entry and must find this line by itself.
  write_list(
      "Recently-Audio",
      "盗墓笔记，" + saved.substr(0, saved.find("!@")) +
          "!@t@!#$第二集 血尸$#{8}[step3](1)http://www.ximalaya.com/1001/album/501?page=2\r\n");
  server.route("/1001/album/501", FixtureAnswer::ok(page("album.htm")));
  run(1, album_501, "盗墓笔记");
  // The history gets the stored page but the plain form of the entry, with the title and the "(1)"
  // emptied again.
  const std::string resumed = saved + "[step3]()http://www.ximalaya.com/1001/album/501?page=2";
  EXPECT_EQ(server.last_request().target, "/1001/album/501?page=2");
  EXPECT_EQ(model.history.top().entry, resumed);
  EXPECT_EQ(shown_texts()[1], "上次听到：第二集 血尸");
  EXPECT_EQ(view.selected, 1);
  // Paging from there neither resumes nor marks.
  EXPECT_EQ(entries()[3], saved + "[step3]()http://www.ximalaya.com/1001/album/501?page=1");
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/1001/album/501?page=1");
  EXPECT_EQ(shown_texts()[1], "第二集 血尸");
  EXPECT_EQ(view.selected, 0);
}

TEST_F(PodcastTest, IntroductionTakesTheLastArticle) {
  server.route("/1001/album/501", FixtureAnswer::ok(page("album.htm")));
  model.append_list_row("盗墓笔记", album_501, "盗墓笔记");
  view.select_row(0);
  // This local name hides the menu item "details" brought in by the using enum above; in this test
  // it is the entry.
  const std::string details =
      saved + "[zuopinjianjie]()http://www.ximalaya.com/1001/album/501?page=1";
  HeadlessStep& shown_step = run(1, details, "盗墓笔记");
  EXPECT_TRUE(reader.reader_text.starts_with("一个盗墓的故事。\r\n")) << reader.reader_text;
  EXPECT_EQ(reader.reader_text.find("评论区"), std::string::npos);
  EXPECT_EQ(shown_step.events, (Events{{feedback_label::reader, 0}}));
  // Reading the introduction doesn't open a list, so the selected album stays current and can be
  // run again below.
  EXPECT_EQ(model.current_entry, album_501);

  server.route("/1001/album/501", FixtureAnswer::ok(page("no_hits_message.htm")));
  run(1, details, "盗墓笔记");
  EXPECT_EQ(last_box(), "获取当前专辑简介内容失败。");
}

TEST_F(PodcastTest, SingleSoundActsByItsModeItself) {
  server.route("/1001/sound/7001", FixtureAnswer::ok(page("mobile_sound.htm")));
  constexpr std::string_view media = "http://fdfs.xmcdn.com/group2/M01/7001.mp3";
  model.append_list_row("夜雨", sound_7001, "夜雨");
  view.select_row(0);
  // Seeds the play queue with another sound, so that the empty queue after mode 1 shows that
  // playing a single sound clears it.
  host.queued.lines = {"一，‘7’{8}[step8]()http://www.ximalaya.com/1/sound/1"};

  HeadlessStep& played = run(1, sound_7001, "夜雨");
  EXPECT_EQ(server.last_request().header("Host"), "m.ximalaya.com");
  EXPECT_EQ(host.text_of(HostText::media_url), media);
  EXPECT_EQ(host.text_of(HostText::playing_item_title), "夜雨");
  EXPECT_EQ(played.events, (Events{{feedback_label::play, 0}}));
  EXPECT_TRUE(host.queued.lines.empty());

  // The mode alone decides where the address goes: 2 to the player, 4 to the browser, 5 to the
  // download. The lists are compared whole, so an address sent there by an earlier mode would fail
  // the test.
  run(2, sound_7001, "夜雨");
  EXPECT_EQ(host.player_addresses, (Texts{std::string(media)}));
  run(4, sound_7001, "夜雨");
  EXPECT_EQ(host.browser_addresses, (Texts{std::string(media)}));
  run(5, sound_7001, "夜雨");
  EXPECT_EQ(host.download_starts, (Texts{std::string(media)}));
  EXPECT_EQ(host.text_of(HostText::download_url), media);
  // Nothing is recorded as heard.
  EXPECT_TRUE(saved_lines(category::audio_book, 101).empty());

  // Gone: the queues hear of it; otherwise Yes opens the row in the browser.
  server.route("/1001/sound/7001", FixtureAnswer::ok(page("mobile_gone.htm")));
  HeadlessStep& queued = run(6, sound_7001, "夜雨");
  EXPECT_EQ(queued.events, (Events{{feedback_label::queue_failed, 6}}));
  // Answers the question box of the next run with Yes. The browser is then counted in
  // browser_opened, apart from the media addresses of mode 4.
  host.box_answers = {box_yes};
  run(1, sound_7001, "夜雨");
  EXPECT_EQ(last_box(), "解析当前章节地址失败。\r\n是否需要使用浏览器播放？");
  EXPECT_EQ(host.boxes.back().buttons, HostBox::Buttons::yes_no);
  EXPECT_EQ(host.browser_opened, 1);
}

TEST_F(PodcastTest, SoundListDecodesItsPageAndKeepsItsOrderingMarked) {
  server.route("/explore/sound_detail2", FixtureAnswer::ok(page("sounds.htm")));
  const std::string list =
      "‘7’{8}[shengyinfenlei]()http://www.ximalaya.com/explore/sound_detail2?category=12&per_"
      "page=100";
  run(1, list + "&condition=recent&page=1", "不限");
  EXPECT_EQ(shown_texts(), (Texts{"夜雨", "秋声赋", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], sound_7001);
  // The title and the other cells come from "%u" escapes in the page: "%u591C%u96E8" gives "夜雨".
  EXPECT_EQ((Texts{cell(0, 1), cell(0, 2)}), (Texts{"张三", "1.2万"}));
  EXPECT_EQ(columns(), (std::vector<Texts>{{"专辑", "290"}, {"用户", "160"}, {"人气", "80"}}));
  EXPECT_EQ(entries()[2], list + "&condition=recent&page=2");
  EXPECT_EQ(side_texts(), (Texts{"24小时最热", "精彩推荐", "最多赞过的", "最新上传(已选择)"}));
  const std::string head = list.substr(0, list.find("()") + 2);
  const std::string base =
      head + "http://www.ximalaya.com/explore/sound_detail2?category=12&per_page=100";
  EXPECT_EQ(side_entries()[1], base + "&condition=daily&page=1");
  EXPECT_EQ(side_entries()[3], base + "&condition=favorite&page=1");
  EXPECT_EQ(host.menu_caption(copy_title), "复制声音标题");
  EXPECT_FALSE(shown(open_in_browser));

  // "24小时最热", then its page 3 of 3.
  run(1, side_entries()[1], "#翻页专用#");
  EXPECT_EQ(side_texts(), (Texts{"24小时最热(已选择)", "精彩推荐", "最多赞过的", "最新上传"}));
  // The last page drops "下一页" and keeps "上一页". The orderings beside it still lead to page 1, not
  // to the page being shown.
  run(1, list + "&condition=daily&page=3", "#翻页专用#");
  EXPECT_EQ(shown_texts(), (Texts{"夜雨", "秋声赋", "上一页", "输入页数跳转"}));
  EXPECT_EQ(side_texts()[0], "24小时最热(已选择)");
  EXPECT_EQ(side_entries()[4], base + "&condition=recent&page=1");

  // Another ordering marks row 2; one page has no paging rows.
  server.route("/explore/sound_detail2", FixtureAnswer::ok(page("sounds_one_page.htm")));
  run(1, list + "&condition=favorite&page=1", "不限");
  EXPECT_EQ(side_texts()[2], "最多赞过的(已选择)");
  EXPECT_EQ(shown_texts(), (Texts{"夜雨", "秋声赋"}));
}

// The page's escapes alone are decoded: a title holding a quote, a line break or an
// escaped zero is only text, and every row of the page stays.
TEST_F(PodcastTest, ASoundTitleWithAQuoteABreakOrAZeroKeepsEveryRow) {
  const std::string list =
      "‘7’{8}[shengyinfenlei]()http://www.ximalaya.com/explore/sound_detail2?category=12&per_"
      "page=100&condition=recent&page=1";
  const struct {
    const char* what;
    std::string title, shown;
  } cases[] = {
      {"a quote", "Let's %u591C", "Let's 夜"},
      {"a line break", "%u591C\n%u96E8", ""},
      {"an escaped zero", "%u591C%u0000%u96E8", "夜 雨"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the first sound's title is replaced, so the second sound and the paging rows show
    // whether the unusual title disturbed what follows it.
    server.route("/explore/sound_detail2",
                 FixtureAnswer::ok(text_replace(page("sounds.htm"), "%u591C%u96E8", c.title)));
    run(1, list, "不限");
    const Texts texts = shown_texts();
    // Guards the indexes 0 to 3 used below: two sounds, "下一页" and the page jump.
    ASSERT_EQ(texts.size(), 4u);
    if (!c.shown.empty()) {
      EXPECT_EQ(texts[0], c.shown);
    }
    EXPECT_EQ((Texts{texts[1], texts[2], texts[3]}), (Texts{"秋声赋", "下一页", "输入页数跳转"}));
    EXPECT_EQ(entries()[0], sound_7001);
  }
}

TEST_F(PodcastTest, AnchorsFromTheirCategoryOrPresetListOpenTheirHome) {
  server.route("/explore/user_detail", FixtureAnswer::ok(page("anchors.htm")));
  open_menu_row(1);
  // Row 1 is "音乐", whose number 12 returns in the addresses of the orderings. For anchors these
  // orderings are a list of their own, where albums and sounds have tags.
  open_row(1);
  EXPECT_EQ(names(), (Texts{"精彩推荐", "最多粉丝", "新晋播主"}));
  EXPECT_EQ(entries()[1],
            "{8}[yonghufenlei]()http://www.ximalaya.com/explore/user_detail?category=12&"
            "condition=fans&page=1");
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/explore/user_detail?category=12&condition=hot&page=1");
  EXPECT_EQ(shown_texts(), (Texts{"王小明", "夜读", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], saved + "[yonghu]()http://www.ximalaya.com/zhubo/2001/");
  EXPECT_EQ((Texts{cell(0, 1), cell(0, 2)}), (Texts{"每天讲一个故事", "1.5万"}));
  EXPECT_EQ(host.menu_caption(copy_title), "复制用户名称");
  EXPECT_TRUE(shown(add_to_favourites));

  // Back to the orderings rebuilds them under the anchor list's columns.
  const size_t fetched = server.request_count();
  back();
  EXPECT_EQ(names(), (Texts{"精彩推荐", "最多粉丝", "新晋播主"}));
  EXPECT_EQ(view.columns.size(), 3u);
  EXPECT_EQ(server.request_count(), fetched);

  // The preset anchors; an anchor's home drops "/zhubo".
  open_menu_row(3);
  ASSERT_EQ(model.row_count(), 7);
  EXPECT_EQ(entries()[0], saved + "[yonghu]()http://www.ximalaya.com/zhubo/1000126/");
  EXPECT_EQ(columns(), (std::vector<Texts>{{"用户", "150"}}));
  open_row(0);
  EXPECT_EQ(names(), (Texts{"TA的专辑", "TA的声音"}));
  EXPECT_EQ(entries(),
            (Texts{"{8}[yonghuzhuanji]()http://www.ximalaya.com/1000126/album?page=1",
                   "{8}[yonghushengyin]()http://www.ximalaya.com/1000126/sound?page=1"}));
  EXPECT_EQ(columns(), (std::vector<Texts>{{"", "70"}}));
  EXPECT_FALSE(shown(delete_row));
}

TEST_F(PodcastTest, AnAnchorsAlbumsAndSounds) {
  server.route("/1000126/album", FixtureAnswer::ok(page("anchor_albums.htm")));
  server.route("/1000126/sound", FixtureAnswer::ok(page("anchor_sounds.htm")));
  // Starts from the anchor's entry directly: the home's two rows are derived from the address in
  // it, so no list has to be opened first.
  run(1, saved + "[yonghu]()http://www.ximalaya.com/zhubo/1000126/", "有声视界");
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/1000126/album?page=1");
  EXPECT_EQ(names(), (Texts{"评书三国", "评书水浒"}));
  EXPECT_EQ(entries()[0], saved + "[step3]()http://www.ximalaya.com/1000126/album/601?page=1");
  EXPECT_EQ(cell(1, 1), "2016-04-11");
  EXPECT_EQ(host.menu_caption(copy_title), "复制专辑名称");

  // Back to the home, then its sounds.
  const size_t fetched = server.request_count();
  back();
  EXPECT_EQ(names(), (Texts{"TA的专辑", "TA的声音"}));
  EXPECT_EQ(server.request_count(), fetched);
  open_row(1);
  EXPECT_EQ(shown_texts(), (Texts{"空城计", "草船借箭", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], "‘7’{8}[step8](danqu)http://www.ximalaya.com/1000126/sound/8001");
  EXPECT_EQ(entries()[2], "{8}[yonghushengyin]()http://www.ximalaya.com/1000126/sound?page=2");
  EXPECT_EQ((Texts{cell(1, 1), cell(1, 2)}), (Texts{"2016-06-02", "1200"}));
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品标题");
}

TEST_F(PodcastTest, SearchesWithAndWithoutHitsAndTheirPageJump) {
  // The search kinds 1, 2 and 3 become "t3", "t2" and "t4" in the path, and the number after "p"
  // is the page. The word is percent-encoded as UTF-8, "雨" giving "%E9%9B%A8".
  server.route("/search/%E7%AC%94%E8%AE%B0/t3p1", FixtureAnswer::ok(page("album_search.htm")));
  server.route("/search/%E9%9B%A8/t2p1", FixtureAnswer::ok(page("sound_search.htm")));
  server.route("/search/%E6%98%8E/t4p1", FixtureAnswer::ok(page("user_search.htm")));

  HeadlessStep& albums = run(1, search_entry(1, "笔记"), "笔记");
  EXPECT_EQ(albums.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(), (Texts{"盗墓笔记", "读书笔记", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], album_501);
  EXPECT_EQ(cell(0, 1), "南派三叔");
  EXPECT_EQ(entries()[2],
            "{8}[souzhuanji]()http://www.ximalaya.com/search/%E7%AC%94%E8%AE%B0/t3p2");
  EXPECT_EQ(entries()[3], "{8}[step32]()fanyezhuanyong");
  // The jump to page 5 puts 5 after the last "p".
  server.route("/search/%E7%AC%94%E8%AE%B0/t3p5", FixtureAnswer::ok(page("album_search.htm")));
  // Must be set before the row is opened, as a run copies the page number when it starts. Row 3 is
  // the jump here, because page 1 has no "上一页"; after the jump that row takes index 3.
  page_number = "5";
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/search/%E7%AC%94%E8%AE%B0/t3p5");
  EXPECT_EQ(shown_texts()[3], "上一页");

  run(1, search_entry(2, "雨"), "雨");
  EXPECT_EQ(names(), (Texts{"夜雨", "听雨", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(entries()[0], sound_7001);
  EXPECT_EQ((Texts{cell(0, 1), cell(0, 2), cell(0, 3)}), (Texts{"张三", "雨声集", "1.2万"}));
  EXPECT_EQ(columns().size(), 4u);

  run(1, search_entry(3, "明"), "明");
  EXPECT_EQ(names(), (Texts{"王小明"}));
  EXPECT_EQ(entries()[0], saved + "[yonghu]()http://www.ximalaya.com/zhubo/2001/");
  EXPECT_EQ((Texts{cell(0, 1), cell(0, 2)}), (Texts{"每天讲一个故事", "1.5万"}));

  // No route is set for this word. Each kind must end in the same message, a focus event with -1
  // and an empty list, although the run before it may have left rows.
  for (int kind : {1, 2, 3}) {
    host.boxes.clear();
    HeadlessStep& none = run(1, search_entry(kind, "无"), "无");
    EXPECT_EQ(last_box(), no_hits_message) << kind;
    EXPECT_EQ(none.events, (Events{{feedback_label::focus, -1}})) << kind;
    EXPECT_EQ(model.row_count(), 0);
  }
}

TEST_F(PodcastTest, HomePageOpensInTheBrowser) {
  // Fills the list first, so that the four rows left at the end show that opening the home page
  // doesn't touch it.
  run(1, "{8}[step1]()", "喜马拉雅");
  run(1, "{8}[step206]()");
  EXPECT_EQ(host.browser_addresses, (Texts{"http://www.ximalaya.com/"}));
  EXPECT_EQ(model.row_count(), 4);
}

}  // namespace
