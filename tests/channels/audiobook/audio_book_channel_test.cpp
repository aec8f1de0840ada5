/*
 * Runs the audio book channel against a local server and checks the rows, menus, requests, message
 * boxes, queues and saved lists that a step leaves behind. The common fixture points the site
 * names at that server, writes the site settings and picks a site; a test then routes prepared
 * pages, runs an entry or opens a row, and reads the outcome from the shared model, view and host.
 * An entry holds its site number in braces, its step in square brackets and its address after the
 * parentheses, so a row made by one step is the input of the next. Routes must stand before the
 * run that requests them, and page_number before the jump row is opened. A derived fixture skips
 * the fetching and calls the item action directly on a prepared history.
 */
#include "channels/audiobook/audio_book_channel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "channels/audiobook/audio_book_item_action.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/table/channel_table.h"
#include "core/encrypted_file.h"
#include "core/http_client.h"
#include "core/paths.h"
#include "core/settings.h"
#include "output/play_controls.h"
#include "platform/ui/ui.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/dialog_answers.h"
#include "userlists/saved_list_file.h"
#include "userlists/transfer_queues.h"
#include "userlists/user_lists.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;
using Events = std::vector<std::pair<int, int>>;

std::string woting(std::string_view name) {
  return channel_fixture("audiobook", "woting", name);
}
std::string aiting(std::string_view name) {
  return channel_fixture("audiobook", "aiting", name);
}

constexpr std::string_view woting_site = "http://www.playpingshu.com";
constexpr std::string_view aiting_site = "http://www.aitingwang.com";
// A work's entry has two slots, both empty here: the time heard between !@ and @!, and the last
// episode's title between #$ and $#. Playing an episode fills them, giving for example
// !@time@!#$第002回 王教头私走延安府$#{1}[step3]() before the same address.
const std::string woting_work =
    "‘7’【我听评书】!@@!#$$#{1}[step3]()http://www.playpingshu.com/book/101.html";
// An episode's entry has neither the site's label nor the slots, so the album it belongs to has to
// come from elsewhere: the top of the history, or the playing item line for a queue item.
const std::string woting_episode = "‘7’{1}[step8]()http://www.playpingshu.com/play/101_2.html";
const std::string aiting_work =
    "‘7’【爱听网】!@@!#$$#{3}[step3]()http://www.aitingwang.com/book/11.html";
const std::string aiting_episode = "‘7’{3}[step8]()http://www.aitingwang.com/play/11_2.html";
constexpr std::string_view aiting_media = "http://mp3.aitingwang.com/guichuideng/02.mp3";
const std::string no_hits =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// The play queue and the external player as the main window has them; the player is the
// real one, started with its argument vector.
class AudioHost : public ReaderHost {
 public:
  // The base's queue pointer is aimed at this object's own queue, so a test can fill and read the
  // queue as a plain member. The pointer is good only while this host lives.
  explicit AudioHost(ReaderState& reader) : ReaderHost(reader) { queue = &queued; }
  // The download queue of the program, where there is one.
  void download_queue_start_item(std::string_view address) override {
    // The base is called first to keep its record, which the tests read as download_starts. The
    // leading :: on the next call picks the program's free function; without it the name would
    // resolve to this override, which would call itself without end.
    ReaderHost::download_queue_start_item(address);
    ::download_queue_start_item(address);
  }
  bool play_in_external_player(std::string_view address) override {
    // The address is noted before the player starts. The :: in the return is needed for the same
    // reason as above: the unqualified name is this method.
    player_addresses.emplace_back(address);
    return ::play_in_external_player(address);
  }
  std::string& text_of(HostText which) { return host_text(which); }

  PlayQueue queued;
  std::vector<std::string> player_addresses;
};

class AudioBookTest : public ChannelRunTest {
 protected:
  AudioBookTest() : ChannelRunTest(category::audio_book, audio_book_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The entries keep the sites' real addresses while the connections end at the local server.
    // The requests therefore still carry the site's own name in the Host header, which several
    // tests check.
    for (const char* name : {"www.playpingshu.com", "www.aitingwang.com"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    // The setting is scheme and host without a closing slash. A works list's entry holds just a
    // path such as /sort/pingshu_1.html, and the two together make the address.
    write_site_setting(site_setting::audiobook_woting, woting_site);
    write_site_setting(site_setting::audiobook_aiting, aiting_site);
    start_speech(host);
    // Site 1 is the starting choice. Tests of 爱听网 switch to 3, and those that play from the recent
    // view switch to 101.
    choose_site("我听评书", 1);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "作品") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // List 101 holds the albums heard and list 100 the favourites. The parameter may share its name
  // with the scope in its own default, because a name before :: is looked up among namespaces and
  // types only.
  std::vector<std::string> lines_of(int which, int category = category::audio_book) const {
    return saved_lines(category, which);
  }
  // The category menu of 我听评书, its first category's works, then 水浒传's episodes.
  void open_woting_work() {
    server.route("/sort/pingshu_1.html", FixtureAnswer::ok(woting("list.htm")));
    server.route("/book/101.html", FixtureAnswer::ok(woting("book.htm")));
    // Menu, works and episodes are opened in turn, so on return the episode list is current and
    // the history is three levels deep. Row 0 of the menu leads to /sort/pingshu_1.html and row 0
    // of the works to /book/101.html; both routes have to be set first.
    run(1, "{1}[step1]()", "我听评书");
    open_row(0);
    open_row(0);
  }
  // The play pages of an episode of 我听评书: its download page and its stream page.
  void route_woting_play(std::string_view stream) {
    // An episode takes two fetches. Its entry says /play/101_2.html, which is requested as
    // /down/101_2.html; that page's variables lead to the second address with id=101 and num=1.
    // The stream page differs between tests, so its name is the parameter.
    server.route("/down/101_2.html", FixtureAnswer::ok(woting("down.htm")));
    server.route("/play/flv_down.asp?id=101&num=1", FixtureAnswer::ok(woting(stream)));
  }
  // Only the newest box is compared, so a test that cares about the number of boxes checks
  // host.boxes.size() itself. A box without an icon is expected to have an empty title too. The
  // ASSERT leaves just this helper, not the test that called it.
  void expect_box(std::string_view text, HostBox::Icon icon = HostBox::Icon::warning) {
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, text);
    EXPECT_EQ(host.boxes.back().title, icon == HostBox::Icon::none ? "" : "Tessarin提醒您：");
    EXPECT_EQ(host.boxes.back().icon, icon);
  }
  void expect_shown(std::initializer_list<ListMenuItem> items, bool on) {
    // The item's number is printed on failure, since the loop alone would not tell which menu item
    // was wrong.
    for (ListMenuItem item : items) EXPECT_EQ(shown(item), on) << static_cast<int>(item);
  }

  AudioHost host{reader};
};

using enum ListMenuItem;

TEST_F(AudioBookTest, EachSitesFirstStepShowsItsBuiltInMenu) {
  const struct {
    int site;
    const char* first_name;
    const char* first_entry;
    size_t rows;
  } cases[] = {{1, "评书大全", "‘7’{1}[step2]()/sort/pingshu_1.html", 5},
               {3, "玄幻奇幻", "‘7’{3}[step2]()/list.asp?classid=1&page=1", 6}};
  for (const auto& c : cases) {
    // Each pass starts from an empty history, and the controls are switched on first. Otherwise
    // the second site would find them already disabled by the first, and the checks below would
    // pass without the step doing anything.
    model.history.clear();
    for (HostControl control : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                                HostControl::筛选框, HostControl::标签6})
      host.set_enabled(control, true);
    run(1, "{" + std::to_string(c.site) + "}[step1]()", "站点");
    ASSERT_EQ(static_cast<size_t>(model.row_count()), c.rows) << c.site;
    EXPECT_EQ(names()[0], c.first_name);
    EXPECT_EQ(entries()[0], c.first_entry);
    for (HostControl control : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                                HostControl::筛选框, HostControl::标签6})
      EXPECT_FALSE(host.enabled(control));
    expect_shown({open_with, play_all, details, ctrl_enter, copy_title, copy_url, batch,
                  add_to_favourites, delete_row, delete_all},
                 false);
    expect_shown({open_in_program, open_alternate, open_in_browser}, true);
  }
  // The count covers both sites: the first menu is built in, so showing it must not reach the
  // network.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AudioBookTest, TheStoryTellersWorksListCutsItsRowsAndPages) {
  server.route("/sort/pingshu_3.html", FixtureAnswer::ok(woting("list.htm")));
  run(1, "‘7’{1}[step2]()/sort/pingshu_3.html", "评书大全");
  EXPECT_EQ(server.last_request().header("Host"), "www.playpingshu.com");
  // The font and span tags go (in any letter case); a link without text makes no row.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"单田芳水浒传", "隋唐 演义", "三国演义",
                                                     "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], woting_work);
  // The paging rows are worked out from the number in the address that was run. Here it is 3, so
  // the next page is 4 and the previous one 2; after page 4 is opened from row 3, the same fixture
  // page yields 5 as the next.
  EXPECT_EQ(entries()[3], "‘7’{1}[step2]()/sort/pingshu_4.html");
  EXPECT_EQ(entries()[4], "‘7’{1}[step2]()/sort/pingshu_2.html");
  // The jump row carries no address. Opening it takes the number from page_number and puts it into
  // the address of the list being shown, so page_number must be set before the row is opened.
  EXPECT_EQ(entries()[5], "{1}[step5]()fanyezhuanyong");
  EXPECT_EQ(names()[3], "#翻页专用#");
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  expect_shown({open_with, play_all, copy_url, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // The next and previous pages replace the list in place.
  const int depth = model.history.depth();
  server.route("/sort/pingshu_4.html", FixtureAnswer::ok(woting("list.htm")));
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/sort/pingshu_4.html");
  EXPECT_EQ(entries()[3], "‘7’{1}[step2]()/sort/pingshu_5.html");
  server.route("/sort/pingshu_3.html", FixtureAnswer::ok(woting("list.htm")));
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/sort/pingshu_3.html");
  EXPECT_EQ(model.history.depth(), depth);

  // The jump to page 7 too.
  server.route("/sort/pingshu_7.html", FixtureAnswer::ok(woting("list_last.htm")));
  page_number = "7";
  open_row(5);
  EXPECT_EQ(server.last_request().target, "/sort/pingshu_7.html");
  EXPECT_EQ(model.history.depth(), depth);
  // This page has one work and no next page, so the paging rows move up: the previous page sits at
  // index 1 and its number is 7 - 1 = 6.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一部", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], "‘7’{1}[step2]()/sort/pingshu_6.html");

  // Page 1 without a last page has no paging rows.
  server.route("/sort/pingshu_1.html", FixtureAnswer::ok(woting("list_last.htm")));
  run(1, "‘7’{1}[step2]()/sort/pingshu_1.html", "评书大全");
  // Page 1 has no previous page and this fixture offers no next one. With nothing to page to, the
  // jump row is left out as well.
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一部"}));
}

TEST_F(AudioBookTest, AFailedListGivesItsSitesMessage) {
  const struct {
    std::string entry, target, page, message;
  } cases[] = {
      {"‘7’{1}[step2]()/sort/pingshu_1.html", "/sort/pingshu_1.html", woting("list_none.htm"),
       "获取“我听评书”作品数据失败。"},
      {woting_work, "/book/101.html", woting("book_none.htm"), "获取“我听评书”章节数据失败。"},
      {"‘7’{3}[step2]()/list.asp?classid=1&page=1", "/list.asp?classid=1&page=1",
       aiting("list_none.htm"), "获取“爱听网”作品数据失败。"},
      {aiting_work, "/book/11.html", aiting("book_none.htm"), "获取“爱听网”章节数据失败。"},
  };
  for (const auto& c : cases) {
    // A page without usable rows and a plain 404 must end the same way: an empty list and exactly
    // one box with the site's own message. Clearing the boxes before each run is what makes the
    // count of one meaningful.
    for (const FixtureAnswer& answer :
         {FixtureAnswer::ok(c.page), FixtureAnswer::status_only(404)}) {
      server.route(c.target, answer);
      host.boxes.clear();
      run(1, c.entry);
      EXPECT_EQ(model.row_count(), 0) << c.entry;
      ASSERT_EQ(host.boxes.size(), 1u) << c.entry;
      expect_box(c.message);
    }
  }
  // Without the host setting nothing is fetched, and the box names the setting.
  write_site_setting(site_setting::audiobook_woting);
  // The count is taken after the loop's requests, so equality below shows that the run stopped
  // before connecting and did not fetch from an empty host.
  const size_t requests = server.request_count();
  run(1, "‘7’{1}[step2]()/sort/pingshu_1.html");
  EXPECT_EQ(server.request_count(), requests);
  expect_box("“我听评书”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 audiobook_woting。");
}

TEST_F(AudioBookTest, TheEpisodeListAndBackTwiceWithoutARequest) {
  open_woting_work();
  EXPECT_EQ(server.last_request().target, "/book/101.html");
  EXPECT_EQ(names(), (std::vector<std::string>{"第001回 张天师祈禳瘟疫", "第002回 王教头私走延安府",
                                               "第003回"}));
  EXPECT_EQ(entries()[1], woting_episode);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制章节名称");
  expect_shown({details, add_to_favourites, delete_row, delete_all}, false);
  expect_shown({open_with, open_in_browser, play_all, ctrl_enter, copy_title, copy_url, batch},
               true);
  EXPECT_EQ(view.selected, 0);
  // The menu, the works and the episodes each added one level. Two steps back therefore end at the
  // menu.
  EXPECT_EQ(model.history.depth(), 3);
  // The site's lists keep the built-in menu's single column without its header.
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 100}}));
  EXPECT_FALSE(view.header_visible);

  // Going back rebuilds a list from the page text kept in the history. The request count must stay
  // where it is through both steps, even though the routes would still answer.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "单田芳水浒传");
  back();
  EXPECT_EQ(names()[0], "评书大全");
  EXPECT_EQ(model.row_count(), 5);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(AudioBookTest, AnAlbumHeardBeforeOpensOnItsLastEpisode) {
  // The saved line differs from the entry run below: it has a time, an episode title and (1) where
  // the entry has empty slots and (). The album must be recognised all the same, so comparing the
  // whole entries would not do.
  write_list("Recently-Audio",
             "水浒传，‘7’【我听评书】!@t@!#$第002回 王教头私走延安府$#{1}[step3](1)" +
                 std::string(woting_site) + "/book/101.html\r\n");
  server.route("/book/101.html", FixtureAnswer::ok(woting("book.htm")));
  // The single column of the built-in menu the user came from.
  model.view().insert_column("", 100);
  run(1, woting_work, "水浒传");
  // The mark goes into the shown text only. The row's name stays the bare title, which is what
  // later gets recorded and shown as playing.
  EXPECT_EQ(shown_texts()[1], "上次听到：第002回 王教头私走延安府");
  EXPECT_EQ(names()[1], "第002回 王教头私走延安府");
  EXPECT_EQ(view.selected, 1);
  // Cut again in mode 2 (Back) the list restores its saved selection and marks nothing.
  const std::string page = model.page_text;
  // The saved selection is 2 while the last episode heard is row 1, so the result tells which of
  // the two was used. The run consumes this level, hence depth - 1, and cuts the rows from the
  // kept page without a request.
  model.history.push({woting_work, page, 2, "水浒传"});
  const int depth = model.history.depth();
  const size_t requests = server.request_count();
  run(2, woting_work, "水浒传");
  EXPECT_EQ(shown_texts()[1], "第002回 王教头私走延安府");
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(model.history.depth(), depth - 1);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(AudioBookTest, AnEpisodeOfTheStoryTellerPlaysFromItsScriptVariables) {
  const std::string favourite = "单田芳水浒传，" + woting_work;
  const std::string other =
      "别的书，‘7’【我听评书】!@@!#$$#{1}[step3]()http://www.playpingshu.com/book/9.html";
  // A second, unrelated favourite comes first in the list. The check of list 100 below then shows
  // that only the played album's line is rewritten and that the other keeps its place and text.
  write_list("Audio", other + "\r\n" + favourite + "\r\n");
  open_woting_work();
  route_woting_play("stream.htm");
  // Opening a single episode drops whatever was queued and sets the index back to 0. Both start
  // with other values so that the reset shows.
  host.queued.lines = {"一，‘7’x"};
  host.queued.current_index = 1;
  HeadlessStep& step = open_row(1);
  // "play" becomes "down" in the path only: the host's name keeps it.
  const auto requests = server.requests();
  // The size is asserted first because the checks below index backwards from the end. The last two
  // requests are the two that resolve the episode; the earlier ones fetched the lists.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2].target, "/down/101_2.html");
  EXPECT_EQ(requests[requests.size() - 2].header("Host"), "www.playpingshu.com");
  EXPECT_EQ(requests.back().target, "/play/flv_down.asp?id=101&num=1");
  EXPECT_EQ(step.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.text_of(HostText::media_url), "http://mp3.playpingshu.com/shuihu/001.mp3");
  EXPECT_TRUE(host.queued.lines.empty());
  EXPECT_EQ(host.queued.current_index, 0);
  EXPECT_EQ(host.items.item_title, "第002回 王教头私走延安府");
  // The playing line is the album as it stood before the time and title were written into it; the
  // saved lists below hold the filled form.
  EXPECT_EQ(host.items.playing_item_line, favourite);
  EXPECT_EQ(host.text_of(HostText::playing_item_title), "第002回 王教头私走延安府_单田芳水浒传");
  // The time of playing can't be known beforehand, so it is read back from the host and built into
  // the expected lines. The same text has to appear in the recent list and in the favourites.
  const std::string time = host.items.access_time_text;
  ASSERT_FALSE(time.empty());
  EXPECT_EQ(lines_of(101), (std::vector<std::string>{"单田芳水浒传，‘7’【我听评书】!@" + time +
                                                     "@!#$第002回 王教头私走延安府$#{1}[step3]()" +
                                                     std::string(woting_site) + "/book/101.html"}));
  EXPECT_EQ(lines_of(100),
            (std::vector<std::string>{other, "单田芳水浒传，‘7’【我听评书】!@" + time +
                                                 "@!#$第002回 王教头私走延安府$#{1}[step3]()" +
                                                 std::string(woting_site) + "/book/101.html"}));
  // The list stays the episode list.
  EXPECT_EQ(model.row_count(), 3);
  EXPECT_EQ(model.current_entry, woting_episode);
}

TEST_F(AudioBookTest, TheTelecomLineAndTheExpressionAfterTheStatusChooseTheAddress) {
  const struct {
    const char* ap;  // nullptr: no key
    const char* stream;
    const char* address;
  } cases[] = {
      {nullptr, "stream.htm", "http://mp3.playpingshu.com/shuihu/001.mp3"},
      {"1", "stream.htm", "http://mp3.playpingshu.com/shuihu/001.mp3"},
      {"0", "stream.htm", "http://tel.playpingshu.com/shuihu/001.mp3"},
      // A single name before the array: the expression after "url_status=1".
      {"1", "stream_single.htm", "http://mp3.playpingshu.com/xiyou/002.flv"},
      // A page with one server keeps it.
      {"0", "stream_one.htm", "http://mp3.playpingshu.com/003.mp3"},
  };
  for (const auto& c : cases) {
    // A missing setting is passed as an empty view, because a string_view must not be built from a
    // null pointer.
    write_config_value("settings", "AP", c.ap ? c.ap : std::string_view{});
    route_woting_play(c.stream);
    run(1, woting_episode, "第002回");
    // The setting matters where the page offers two servers: 0 picks the tel address, while 1 or
    // no key picks the mp3 one. The stream's name and the setting are printed because the cases
    // share one episode.
    EXPECT_EQ(host.text_of(HostText::media_url), c.address) << c.stream << (c.ap ? c.ap : "-");
  }
  // The host's "play" stays and each later one turns into "down", in any letter case and in the
  // query as well: /Play/x_play.html?play=1 becomes /down/x_down.html?down=1.
  EXPECT_EQ(woting_download_page("http://play.example.com/Play/x_play.html?play=1"),
            "http://play.example.com/down/x_down.html?down=1");
}

TEST_F(AudioBookTest, AnEpisodeWithoutAnAddressOffersTheBrowserOrFailsTheQueueItem) {
  const struct {
    std::string entry;
    std::vector<std::pair<std::string, FixtureAnswer>> routes;
  } cases[] = {
      {woting_episode, {{"/down/101_2.html", FixtureAnswer::ok(woting("down_none.htm"))}}},
      {woting_episode,
       {{"/down/101_2.html", FixtureAnswer::ok(woting("down.htm"))},
        {"/play/flv_down.asp?id=101&num=1", FixtureAnswer::ok(woting("stream_none.htm"))}}},
      {woting_episode, {{"/down/101_2.html", FixtureAnswer::status_only(500)}}},
      {aiting_episode, {{"/play/11_2.html", FixtureAnswer::ok(aiting("play_none.htm"))}}},
  };
  for (const auto& c : cases) {
    for (const auto& [target, answer] : c.routes) server.route(target, answer);
    host.boxes.clear();
    // The answers are used in order: the first mode gets No and the second Yes. So two boxes
    // appear, but the browser opens just once.
    host.box_answers = {box_no, box_yes};
    const int opened = host.browser_opened;
    // Mode 4 hands the item to the browser and is no queue's: it asks too.
    for (int mode : {channel_mode::open, channel_mode::continuous_reading}) {
      HeadlessStep& step = run(mode, c.entry, "第002回");
      EXPECT_TRUE(step.events.empty());
    }
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
    EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
    EXPECT_EQ(host.browser_opened, opened + 1);  // Yes only
    for (int mode : {channel_mode::download, channel_mode::play_queue_item}) {
      HeadlessStep& step = run(mode, c.entry, "第002回");
      // A queue can't wait for an answer, so these modes ask nothing. They report queue_failed
      // with the mode as its value, which lets the listener know which queue has to move on.
      EXPECT_EQ(step.events, (Events{{feedback_label::queue_failed, mode}}));
    }
    EXPECT_EQ(host.boxes.size(), 2u);
  }
  // These checks come after all cases: an episode that could not be resolved must leave neither a
  // media address nor an entry in the recent list.
  EXPECT_TRUE(host.text_of(HostText::media_url).empty());
  EXPECT_TRUE(lines_of(101).empty());
}

TEST_F(AudioBookTest, IntroductionsGoToTheReaderOrToSpeech) {
  server.route("/book/101.html", FixtureAnswer::ok(woting("book.htm")));
  server.route("/book/11.html", FixtureAnswer::ok(aiting("book.htm")));
  const struct {
    std::string work, rewritten, text;
  } cases[] = {
      {woting_work,
       "‘7’【我听评书】!@@!#$$#{1}[zuopinjianjie]()http://www.playpingshu.com/book/101.html",
       "《水浒传》讲述了梁山好汉的故事。\r\n由单田芳先生演播。\r\n"},
      {aiting_work,
       "‘7’【爱听网】!@@!#$$#{3}[zuopinjianjie]()http://www.aitingwang.com/book/11.html",
       // This site's line feeds after "<br>" stay as they are.
       "《鬼吹灯》是一部盗墓小说。\n作者介绍\r\n"},
  };
  for (const auto& c : cases) {
    // The introduction is run with a rewritten entry whose step is zuopinjianjie in place of
    // step3. The work's row has to exist and be selected, because the step puts that row's entry
    // back as the current one afterwards.
    model.append_list_row("作品", c.work, "作品");
    view.select_row(model.row_count() - 1);
    reader.reader_title = "作品简介_《作品》";
    HeadlessStep& shown_step = run(1, c.rewritten, "作品");
    EXPECT_EQ(reader.reader_text, c.text);
    EXPECT_EQ(shown_step.events, (Events{{feedback_label::reader, 0}}));
    // The row's own entry comes back.
    EXPECT_EQ(model.current_entry, c.work);
    // The same entry in mode 2 goes to speech instead of the reader. The text must be equal in
    // both cases, whichever way it is delivered.
    HeadlessStep& spoken = run(2, c.rewritten, "作品");
    EXPECT_EQ(spoken.events, (Events{{feedback_label::speak, 0}}));
    EXPECT_EQ(state.speech_text, c.text);
  }
  // One link is expected although the page was run in both modes. The introduction of 我听评书
  // contributes none.
  EXPECT_EQ(host.links,
            (std::vector<std::string>{"作者介绍<link>http://www.aitingwang.com/author/1.html"}));
  EXPECT_TRUE(host.boxes.empty());

  // 我听评书 warns; 爱听网 says it in a plain box of no window.
  server.route("/book/101.html", FixtureAnswer::ok(woting("book_none.htm")));
  server.route("/book/11.html", FixtureAnswer::ok(aiting("book_none.htm")));
  run(1, cases[0].rewritten);
  expect_box("获取当前作品简介内容失败。");
  run(1, cases[1].rewritten);
  expect_box("获取当前作品简介内容失败。", HostBox::Icon::none);
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(AudioBookTest, TheStoryTellersSearchWithAndWithoutHits) {
  // The query ends in "page=", so a number can be appended directly. Run with 2, it gives rows for
  // pages 3 and 1.
  const std::string query = "/so.asp?keyword=%CB%AE%E4%B0&page=";
  server.route(query + "2", FixtureAnswer::ok(woting("search.htm")));
  HeadlessStep& step = run(1, "{1}[]()" + std::string(woting_site) + query + "2", "水浒");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"水浒传 - 播音:单田芳", "水浒外传 - 播音:田连元刘兰芳",
                                      "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1],
            "‘7’【我听评书】!@@!#$$#{1}[step3]()http://www.playpingshu.com/book/201.html");
  EXPECT_EQ(entries()[2], "{1}[]()" + std::string(woting_site) + query + "3");
  EXPECT_EQ(entries()[3], "{1}[]()" + std::string(woting_site) + query + "1");
  // A search's jump row uses step6, whereas the works list above uses step5. Both read
  // page_number, but this one has to keep the keyword of the search on screen, as the request for
  // page 9 shows.
  EXPECT_EQ(entries()[4], "{1}[step6]()fanyezhuanyong");
  expect_shown({open_with, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  server.route(query + "9", FixtureAnswer::ok(woting("search_none.htm")));
  page_number = "9";
  open_row(4);
  EXPECT_EQ(server.last_request().target, query + "9");
  EXPECT_EQ(model.row_count(), 0);
  expect_box(no_hits);
  // The focus event carries 1 when there are hits and -1 when there are none, so the listener can
  // tell the cases apart without looking at the rows.
  EXPECT_EQ(steps.back()->events, (Events{{feedback_label::focus, -1}}));
}

TEST_F(AudioBookTest, ThePostedSitesWorksListPagesThroughTheStoryTellersJump) {
  choose_site("爱听网", 3);
  server.route("/list.asp?classid=1&page=1", FixtureAnswer::ok(aiting("list.htm")));
  run(1, "‘7’{3}[step2]()/list.asp?classid=1&page=1", "玄幻奇幻");
  const RecordedRequest request = server.last_request();
  EXPECT_EQ(request.header("Host"), "www.aitingwang.com");
  EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  // Items that are no work's link make no rows; page 1 has no previous page.
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"鬼吹灯", "盗墓笔记", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], aiting_work);
  EXPECT_EQ(entries()[2], "‘7’{3}[step2]()/list.asp?classid=1&page=2");
  // The jump row bears the mark of site 1 even in this site's list. The address must therefore
  // come from the list being shown and not from the mark; the request for page 3 below goes to
  // /list.asp with classid=1 unchanged.
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  expect_shown({open_with, play_all, copy_url, batch, ctrl_enter}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  const int depth = model.history.depth();
  server.route("/list.asp?classid=1&page=3", FixtureAnswer::ok(aiting("list_last.htm")));
  page_number = "3";
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/list.asp?classid=1&page=3");
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"最后一部", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], "‘7’{3}[step2]()/list.asp?classid=1&page=2");
}

TEST_F(AudioBookTest, ThePostedSitesEpisodesAndTheirPlayAddress) {
  choose_site("爱听网", 3);
  // The caption starts with a different text, so finding the new one after the run proves that the
  // step set it.
  host.set_menu_caption(copy_url, "复制播放地址");
  server.route("/book/11.html", FixtureAnswer::ok(aiting("book.htm")));
  run(1, aiting_work, "鬼吹灯");
  EXPECT_EQ(names(), (std::vector<std::string>{"第01集", "第02集 精绝古城"}));
  EXPECT_EQ(entries()[1], aiting_episode);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_url), "复制章节地址");
  expect_shown({details, add_to_favourites, delete_row, delete_all}, false);
  expect_shown({open_with, open_in_browser, play_all, ctrl_enter, copy_title, copy_url, batch},
               true);
  // The caption stays on another site's list.
  server.route("/sort/pingshu_1.html", FixtureAnswer::ok(woting("list.htm")));
  run(1, "‘7’{1}[step2]()/sort/pingshu_1.html", "评书大全");
  EXPECT_EQ(host.menu_caption(copy_url), "复制章节地址");
  // The works list of the other site was opened on top. Going back makes the episode list current
  // again, so that row 1 is the episode to play.
  back();

  server.route("/play/11_2.html", FixtureAnswer::ok(aiting("play.htm")));
  HeadlessStep& step = open_row(1);
  EXPECT_EQ(step.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.text_of(HostText::media_url), aiting_media);
  EXPECT_EQ(host.text_of(HostText::playing_item_title), "第02集 精绝古城_鬼吹灯");
  ASSERT_EQ(lines_of(101).size(), 1u);
  // Only the start is compared, because the time of playing follows directly after !@.
  EXPECT_TRUE(lines_of(101)[0].starts_with("鬼吹灯，‘7’【爱听网】!@"));
}

TEST_F(AudioBookTest, ThePostedSearchSendsTheWordsBytesAsTyped) {
  choose_site("爱听网", 3);
  // The search box's entry: the word's GBK bytes go into the body unencoded.
  const std::string entry = "{3}[sousuo]()ModuleName=soft&Keyword=鬼吹灯&Field=Title&page=1";
  server.route("/search.asp", FixtureAnswer::ok(aiting("search.htm")));
  HeadlessStep& step = run(1, entry, "鬼吹灯");
  const RecordedRequest request = server.last_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/search.asp");
  // The word is spelled out in bytes to show that it is sent raw and not percent-encoded. In a
  // literal a hex escape runs on through any hex digits after it; the & that follows \xC6 ends it
  // here.
  EXPECT_EQ(request.body, "ModuleName=soft&Keyword=\xB9\xED\xB4\xB5\xB5\xC6&Field=Title&page=1");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(),
            (std::vector<std::string>{"鬼吹灯", "鬼吹灯之精绝古城", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], "{3}[sousuo]()ModuleName=soft&Keyword=鬼吹灯&Field=Title&page=2");
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  expect_shown({open_with, play_all, ctrl_enter, copy_url, batch}, false);

  // The typed page is posted again with the same word; a label in capitals finds the step.
  page_number = "4";
  server.route("/search.asp", FixtureAnswer::ok(aiting("search_none.htm")));
  open_row(3);
  EXPECT_EQ(server.last_request().body,
            "ModuleName=soft&Keyword=\xB9\xED\xB4\xB5\xB5\xC6&Field=Title&page=4");
  EXPECT_EQ(model.row_count(), 0);
  expect_box(no_hits);
  EXPECT_EQ(steps.back()->events, (Events{{feedback_label::focus, -1}}));
  run(1, "{3}[SOUSUO]()ModuleName=soft&Keyword=x&Field=Title&page=1");
  EXPECT_EQ(server.last_request().body, "ModuleName=soft&Keyword=x&Field=Title&page=1");
}

TEST_F(AudioBookTest, TheHomePagesOpenInTheBrowser) {
  run(1, "{1}[step206]()");
  run(1, "{3}[step206]()");
  // The address is the site's setting with a slash added, and the browser gets it without the
  // channel fetching anything itself.
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{std::string(woting_site) + "/",
                                                              std::string(aiting_site) + "/"}));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AudioBookTest, DroppedSitesAskToDeleteTheSavedRow) {
  const struct {
    int site;
    const char* text;
  } cases[] = {{2, "Tessarin已放弃对“评书吧”站点的支持，是否需要删除当前项目。"},
               {4, "Tessarin已放弃对“115评书网”站点的支持，是否需要删除当前项目。"}};
  for (const auto& c : cases) {
    const std::string entry =
        "‘7’【旧站】!@@!#$$#{" + std::to_string(c.site) + "}[step3]()http://x/";
    host.boxes.clear();
    // Three runs use up the answers No, Yes and No, so exactly one deletion is expected. The third
    // run shows that continuous reading asks the question just as opening does.
    host.box_answers = {box_no, box_yes, box_no};
    const int deleted = host.deleted_entries;
    for (int mode : {channel_mode::open, channel_mode::open, channel_mode::continuous_reading})
      EXPECT_TRUE(run(mode, entry).events.empty());
    ASSERT_EQ(host.boxes.size(), 3u);
    EXPECT_EQ(host.boxes[0].text, c.text);
    EXPECT_EQ(host.boxes[0].title, "询问：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
    EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
    EXPECT_EQ(host.deleted_entries, deleted + 1);
    // A queue is never stopped by the question.
    for (int mode : {channel_mode::download, channel_mode::play_queue_item})
      EXPECT_EQ(run(mode, entry).events, (Events{{feedback_label::queue_failed, mode}}));
    EXPECT_EQ(host.boxes.size(), 3u);
  }
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AudioBookTest, SitesAreFoundByTheirWholeMark) {
  const struct {
    const char* entry;
    int site;  // 0: none
  } cases[] = {{"{1}[step1]()", 1},     {"{3}[step1]()", 3},     {"{15}[step1]()", 0},
               {"{10}[step1]()", 0},    {"{100}[step2]()", 100}, {"{101}[step1]()", 101},
               {"‘7’{8}[step3]()x", 8}, {"{2}[step3]()", 2},     {"[step1]()", 0}};
  for (const auto& c : cases) {
    // The number has to match as a whole: {15} and {10} must not be taken for site 1, nor {100}
    // for site 1 or 10. The mark is also found behind a leading ‘7’, and an entry without braces
    // yields null.
    const SiteDef* found = find_site(audio_book_channel_def, c.entry);
    EXPECT_EQ(found ? found->value : 0, c.site) << c.entry;
  }
  // A site field that is no site's does nothing.
  run(1, "{15}[step1]()");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(model.history.depth(), 0);
  EXPECT_EQ(channel_def(category::audio_book), &audio_book_channel_def);
}

TEST_F(AudioBookTest, TheDownloadQueueFetchesEachEpisodesResolvedAddress) {
  namespace fs = std::filesystem;
  namespace ui = platform::ui;
  // The resolved address lies on a third host, which the fixture does not map. The download would
  // otherwise leave the local server.
  platform::inet::map_host("mp3.aitingwang.com", 80, "127.0.0.1", server.port());
  server.route("/play/11_2.html", FixtureAnswer::ok(aiting("play.htm")));
  server.route("/play/11_3.html", FixtureAnswer::ok(aiting("play_none.htm")));
  const std::string audio(30000, 'a');
  server.route("/guichuideng/02.mp3", FixtureAnswer::ok(audio, "audio/mpeg"));
  std::vector<ui::DialogRequest> boxes;
  std::deque<ui::DialogAnswer> answers;
  answer_dialogs(boxes, answers, ui::answer_yes);

  const fs::path out = folder.path() / "down";
  fs::create_directories(out);
  QueueState queue_state;
  queue_state.queue_folder = out.string() + "/";
  HttpClient http;
  // Declared ahead of the hooks because the lambda captures it by reference. It is still null when
  // the lambda is made, which is fine as long as no item runs before the queues exist.
  std::unique_ptr<TransferQueues> queues;
  TransferHooks hooks;
  std::vector<Events> events;
  // The download window runs each item's channel directly; a failed one reports through
  // "标签7", which moves the queue on.
  hooks.run_channel = [&](int category, int mode, const std::string& entry) {
    EXPECT_EQ(category, category::audio_book);
    HeadlessStep& step = run(mode, entry, "集");
    // The events are stored before a failure is passed on. queue_item_failed moves the queue
    // forward, so the next item may run from inside that call, and the order of the records would
    // otherwise be reversed.
    events.push_back(step.events);
    for (const auto& [label, value] : step.events)
      if (label == feedback_label::queue_failed) queues->queue_item_failed(value);
  };
  queues = std::make_unique<TransferQueues>(queue_state, http, hooks);
  // The episode that can't be resolved comes first. The second file can only arrive if the failure
  // really moves the queue on.
  queue_state.queue_lines = {"第03集，‘7’{3}[step8]()http://www.aitingwang.com/play/11_3.html",
                             "第02集，" + aiting_episode};
  queues->open_download_window();
  ASSERT_TRUE(ui::wait_until(
      [&] {
        for (const auto& b : boxes)
          if (b.text.starts_with("下载完成！用时：")) return true;
        return false;
      },
      20000));
  // The failed item reports queue_failed with 5, the download mode. The good one reports no event,
  // as its address goes to the download queue through the host.
  EXPECT_EQ(events, (std::vector<Events>{{{feedback_label::queue_failed, 5}}, {}}));
  EXPECT_EQ(host.text_of(HostText::download_url), aiting_media);
  // The file takes its name from the queue line's title plus the address's extension. Binary mode
  // keeps the bytes as they are for the comparison.
  std::ifstream in(out / gbk_to_path("第02集.mp3"), std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(got == audio);
  EXPECT_FALSE(fs::exists(out / gbk_to_path("第03集.mp3")));
  // Nothing of a download is recorded as heard.
  EXPECT_TRUE(lines_of(101).empty());
  // The queues go first, while the hooks and the events list that the hook writes to still exist;
  // both were declared later and would be destroyed earlier. The responder is then cleared because
  // it works on this test's local boxes and answers.
  queues.reset();
  ui::set_dialog_responder({});
}

// The item action's modes on the album of a work's episode list.
class AudioBookItemActionTest : public AudioBookTest {
 protected:
  void SetUp() override {
    AudioBookTest::SetUp();
    // The top of the history stands for the episode list's album, which the item action takes its
    // name and entry from. Selection 4 is an arbitrary value other than 0, so a test can see
    // whether it was changed.
    model.history.push({woting_work, {}, 4, "水浒传"});
    host.items.item_title = "第002回";
  }
  HeadlessStep& act(int mode, std::string_view item) {
    // The steps are kept as unique_ptr, so a returned reference stays valid when later calls add
    // more and the vector grows.
    steps.push_back(std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, woting_episode, "第002回", "", "", -1, &host}, model));
    audio_book_item_action(*steps.back(), mode, item);
    return *steps.back();
  }
};

TEST_F(AudioBookItemActionTest, PlayingFromTheRecentViewSelectsItsFirstRowOnBack) {
  choose_site("最近收听", 101);
  host.queued.lines = {"第003回，" + woting_episode};
  act(channel_mode::open, "http://a.example/1.mp3");
  // The saved selection goes from 4 to 0 because the list chosen is the recent view. Going back
  // then lands on its first row.
  EXPECT_EQ(model.history.top().selection, 0);
  EXPECT_TRUE(host.queued.lines.empty());
}

TEST_F(AudioBookItemActionTest, AQueueItemKeepsTheQueueAndTheSavedSelection) {
  choose_site("最近收听", 101);
  host.queued.lines = {"第002回，" + woting_episode, "第003回，" + woting_episode};
  host.queued.current_index = 1;
  // The line names a different album than the top of the history, and it contains two separators.
  // The recent list must get this album, which shows that a queue item follows the playing line
  // and not the list on screen.
  host.items.playing_item_line =
      "专辑，名，‘7’【我听评书】!@@!#$$#{1}[step3]()http://www.playpingshu.com/book/101.html";
  HeadlessStep& step = act(channel_mode::play_queue_item, "http://a.example/2.mp3");
  EXPECT_EQ(step.events, (Events{{feedback_label::play, 0}}));
  EXPECT_EQ(host.queued.lines.size(), 2u);
  EXPECT_EQ(host.queued.current_index, 1);
  EXPECT_EQ(model.history.top().selection, 4);
  EXPECT_EQ(host.text_of(HostText::media_url), "http://a.example/2.mp3");
  // The title ends at the line's last "，".
  EXPECT_EQ(host.text_of(HostText::playing_item_title), "第002回_专辑，名");
  ASSERT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].starts_with("专辑，名，‘7’【我听评书】!@"));
}

TEST_F(AudioBookItemActionTest, TheBrowserAndTheDownloadQueueRecordNothing) {
  host.queued.lines = {"第003回，" + woting_episode};
  // In this mode the address goes to the browser and nowhere else; the download after it only sets
  // the download address and starts the queue. The checks at the end cover all five modes
  // together.
  act(channel_mode::continuous_reading, "http://a.example/1.mp3");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://a.example/1.mp3"}));
  HeadlessStep& step = act(channel_mode::download, "http://a.example/2.mp3");
  EXPECT_TRUE(step.events.empty());
  EXPECT_EQ(host.text_of(HostText::download_url), "http://a.example/2.mp3");
  EXPECT_EQ(host.download_starts, (std::vector<std::string>{"http://a.example/2.mp3"}));
  for (int mode :
       {channel_mode::context_variant, channel_mode::save_own_file, channel_mode::append_to_file})
    EXPECT_TRUE(act(mode, "http://a.example/3.mp3").events.empty());
  EXPECT_TRUE(host.text_of(HostText::media_url).empty());
  EXPECT_TRUE(host.text_of(HostText::playing_item_title).empty());
  EXPECT_TRUE(host.items.playing_item_line.empty());
  EXPECT_TRUE(lines_of(101).empty());
  EXPECT_EQ(host.queued.lines.size(), 1u);
}

TEST_F(AudioBookItemActionTest, AnAlbumOfAnotherCategoryGoesToItsOwnRecentList) {
  // The leading mark of the album's entry decides where it is recorded. With ‘6’ it belongs to the
  // video category, although the audio book action plays it and the episode is marked ‘7’.
  model.history.top().entry = "‘6’{1}[step3]()http://v.example/show/1.html";
  act(channel_mode::open, "http://a.example/1.mp3");
  EXPECT_TRUE(lines_of(101).empty());
  const std::vector<std::string> videos = lines_of(101, category::video);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_TRUE(videos[0].starts_with("水浒传，‘6’")) << videos[0];
}

TEST_F(AudioBookItemActionTest, TheExternalPlayerGetsTheAddressAsItsOneArgument) {
  namespace fs = std::filesystem;
  const fs::path player = folder.path() / "player.sh";
  const fs::path out = folder.path() / "player.out";
  {
    std::ofstream script(player);
    // The script writes to a .part file and renames it when finished. The wait below looks only
    // for the file's existence, so writing straight to the final name could let the test read it
    // while still empty. printf '%s' adds no newline, so the content can be compared exactly.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << ".part'\nmv '" << out.string()
           << ".part' '" << out.string() << "'\n";
  }
  fs::permissions(player, fs::perms::owner_all);
  write_config_value("settings", "playerfile", player.string());
  // The & and $(id) would be acted on by a shell. The script receiving them unchanged as $1 proves
  // that the address is passed as a single argument and not through a command line.
  const std::string address = "http://a.example/1.mp3?a=1&b=$(id)";
  HeadlessStep& step = act(channel_mode::back, address);
  EXPECT_TRUE(step.events.empty());
  ASSERT_TRUE(platform::ui::wait_until([&] { return fs::exists(out); }, 10000));
  std::ifstream in(out);
  const std::string argument((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(argument, address);
  // The line is built from the history's top level: its name, the separator and its entry. An
  // episode sent to the external player still counts as heard, so the recent list below gains the
  // album.
  EXPECT_EQ(host.items.opened_item_line, "水浒传，" + woting_work);
  // The now-playing title is not the external player's.
  EXPECT_TRUE(host.text_of(HostText::playing_item_title).empty());
  ASSERT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].starts_with("水浒传，‘7’【我听评书】!@"));
}

}  // namespace
