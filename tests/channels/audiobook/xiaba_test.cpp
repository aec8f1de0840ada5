/*
 * Follows one audio-book site from its built-in categories through works and episodes to the
 * stream address, with search, bundle downloads and introductions beside that path. Most tests
 * route fixture pages first, then run an entry or open rows, and compare the model, the host and
 * the requests made. Opening builds up history levels that going back takes down again, so the
 * order of the runs matters within a test. The rules for the stream address are also tested
 * directly on short page texts, without a server.
 */
#include <gtest/gtest.h>

#include "channels/audiobook/audio_book_steps.h"
#include "tests/channels/audiobook/audio_book_site_test.h"

namespace {

using tessarin::test::FixtureAnswer;
using enum ListMenuItem;
using Strings = std::vector<std::string>;

// The 6 is the number in braces in this site's entries; its page-jump rows carry 1 instead.
constexpr AudioSite xiaba_site{"xiaba", site_setting::audiobook_xiaba,
                               "http://www.youshengxiaba.com", "有声下吧", 6};
const std::string site_address(xiaba_site.address);
const std::string work =
    "‘7’【有声下吧】!@@!#$$#{6}[step3]()" + site_address + "/yousheng/1001.html";
// Names the page shown to a user. Playing requests the same address with "/bf_" turned into
// "/dd_", here /dd_1001_2.html.
const std::string episode = "‘7’{6}[step8]()" + site_address + "/bf_1001_2.html";

class XiabaTest : public AudioSiteTest {
 protected:
  XiabaTest() : AudioSiteTest(xiaba_site) {}
  // The categories, the first one's works, then 三侠五义's episodes.
  void open_work() {
    // Both pages are routed before the first run because opening a row requests its page at once.
    // Afterwards the history holds three levels, and row 0 is the bundle row, so the episodes
    // start at row 1.
    server.route("/fenlei/49_1.html", FixtureAnswer::ok(page("list.htm")));
    server.route("/yousheng/1001.html", FixtureAnswer::ok(page("book.htm")));
    run(1, "{6}[step1]()", "有声下吧");
    open_row(0);
    open_row(0);
  }
  // The player page leads to a second address built from the work's id and the episode's number.
  // Only that second answer differs between tests.
  void route_play(std::string_view address_page) {
    server.route("/dd_1001_2.html", FixtureAnswer::ok(page("player.htm")));
    server.route("/bf/flv_down.asp?id=1001&num=2", FixtureAnswer::ok(page(address_page)));
  }
};

TEST_F(XiabaTest, TheCategoriesAreBuiltInInEveryMode) {
  // All are switched on first, so that finding them off later shows that the step did it.
  for (HostControl c : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                        HostControl::筛选框, HostControl::标签6})
    host.set_enabled(c, true);
  run(1, "{6}[step1]()", "有声下吧");
  // An assertion that stops the test, since rows 8 and 10 are read by index below.
  ASSERT_EQ(model.row_count(), 11);
  EXPECT_EQ(names()[0], "评书下载");
  EXPECT_EQ(entries()[0], "{6}[step2]()" + site_address + "/fenlei/49_1.html");
  EXPECT_EQ(names()[8], "历史军事");
  // The numbers in the addresses do not simply count up with the rows: row 0 has 49, but row 8 has
  // 59 and not 57, so the table cannot be replaced by a sum.
  EXPECT_EQ(entries()[8], "{6}[step2]()" + site_address + "/fenlei/59_1.html");
  EXPECT_EQ(names()[10], "有声文学");
  EXPECT_EQ(entries()[10], "{6}[step2]()" + site_address + "/fenlei/61_1.html");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 300}}));
  EXPECT_FALSE(view.header_visible);
  for (HostControl c : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                        HostControl::筛选框, HostControl::标签6})
    EXPECT_FALSE(host.enabled(c));
  expect_shown({open_with, play_all, details, ctrl_enter, copy_title, copy_url, batch,
                add_to_favourites, delete_row, delete_all},
               false);
  // Mode 1 leaves the page unfinished: no row is selected, the history keeps its level.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.history.depth(), 1);
  const Strings first = entries();
  // Back rebuilds it alike and pops the level.
  model.history.push({"{6}[step1]()", "", 3, "有声下吧"});
  run(2, "{6}[step1]()", "有声下吧");
  EXPECT_EQ(entries(), first);
  EXPECT_EQ(view.selected, 3);
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(XiabaTest, TheWorksListCutsItsRowsAndPagesThroughTheSharedJump) {
  // The page number and ".html" complete it. From page 3 the paging rows must therefore lead to 4
  // and 2.
  const std::string list = "{6}[step2]()" + site_address + "/fenlei/49_";
  server.route("/fenlei/49_3.html", FixtureAnswer::ok(page("list.htm")));
  run(1, list + "3.html", "评书下载");
  // The header must carry the site's own name even though the fixture server answers.
  EXPECT_EQ(server.last_request().header("Host"), "www.youshengxiaba.com");
  // Only the last list of the page counts, up to its pager; the last page in any case.
  EXPECT_EQ(shown_texts(),
            (Strings{"[评书]三侠五义", "隋唐演义", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(entries()[2], list + "4.html");
  EXPECT_EQ(entries()[3], list + "2.html");
  // The jump row belongs to number 1, not 6, yet opening it must arrive at this site's own list
  // again, as the request for 49_5.html below shows.
  EXPECT_EQ(entries()[4], "{1}[step5]()fanyezhuanyong");
  // Paging rows share a fixed name that differs from the text shown, which is why the rows above
  // are compared by their shown texts.
  EXPECT_EQ(names()[2], "#翻页专用#");
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  expect_shown({open_with, play_all, copy_url, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // Page 5 typed: the entry is rebuilt and the list replaced in place.
  const int depth = model.history.depth();
  // This body serves page 5 here and page 1 further down. Page 5 gets a previous-page and a jump
  // row and page 1 gets neither, so the difference comes from the number in the address.
  server.route("/fenlei/49_5.html", FixtureAnswer::ok(page("list_last.htm")));
  page_number = "5";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/fenlei/49_5.html");
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts(), (Strings{"最后一部", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1], list + "4.html");

  // Page 1 of a single page has no paging rows.
  server.route("/fenlei/49_1.html", FixtureAnswer::ok(page("list_last.htm")));
  run(1, list + "1.html", "评书下载");
  EXPECT_EQ(shown_texts(), (Strings{"最后一部"}));
}

TEST_F(XiabaTest, AFailedListGivesItsOwnMessage) {
  // The bundle entry has empty square brackets: the address chooses what is run, and its failure
  // has a message of its own.
  const ListFailure cases[] = {
      {"{6}[step2]()" + site_address + "/fenlei/49_1.html", "/fenlei/49_1.html",
       page("list_none.htm"), "获取“有声下吧”作品数据失败。"},
      {work, "/yousheng/1001.html", page("book_none.htm"), "获取“有声下吧”章节数据失败。"},
      {"{6}[]()" + site_address + "/down/d_1001.html", "/down/d_1001.html", page("down_none.htm"),
       "获取“有声下吧”打包下载地址失败。"},
  };
  expect_list_failures(cases);
}

TEST_F(XiabaTest, TheSearchWithAndWithoutHits) {
  const std::string entry = search_entry("鬼吹灯");
  // The page number comes last in a search address, so each page is this text plus its number. The
  // keyword is percent-encoded GBK.
  const std::string query = "/so_dabao.asp?keyword=%B9%ED%B4%B5%B5%C6&page=";
  EXPECT_EQ(entry, "{6}[]()" + site_address + query + "1");
  server.route(query + "1", FixtureAnswer::ok(page("search.htm")));
  HeadlessStep& step = run(1, entry, "鬼吹灯");
  EXPECT_EQ(step.events, (AudioEvents{{feedback_label::focus, 1}}));
  // The links before the search's title make no rows; page 1 has no previous page.
  EXPECT_EQ(shown_texts(), (Strings{"鬼吹灯", "鬼吹灯之精绝古城", "下一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[1],
            "‘7’【有声下吧】!@@!#$$#{6}[step3]()" + site_address + "/yousheng/2002.html");
  EXPECT_EQ(entries()[2], "{6}[]()" + site_address + query + "2");
  // Search lists jump through step6 and works lists through step5. The number to replace ends the
  // address here, while in a works list ".html" follows it.
  EXPECT_EQ(entries()[3], "{1}[step6]()fanyezhuanyong");
  expect_shown({open_with, play_all, copy_url, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // A page without hits reached by the jump must clear the old rows, paging rows included, and not
  // leave the first page's list standing.
  server.route(query + "9", FixtureAnswer::ok(page("search_none.htm")));
  page_number = "9";
  open_row(3);
  EXPECT_EQ(server.last_request().target, query + "9");
  EXPECT_EQ(model.row_count(), 0);
  expect_box(no_hits_message);
  EXPECT_EQ(steps.back()->events, (AudioEvents{{feedback_label::focus, -1}}));
  // The address's part that selects the step is found in any letter case.
  server.route("/SO_DABAO.ASP?keyword=x&page=1", FixtureAnswer::ok(page("search.htm")));
  run(1, "{6}[]()" + site_address + "/SO_DABAO.ASP?keyword=x&page=1");
  // Two hits, the next-page row and the jump row.
  EXPECT_EQ(model.row_count(), 4);
}

TEST_F(XiabaTest, TheEpisodesComeUnderTheBundleRowAndBackNeedsNoRequest) {
  // Set to another text beforehand, so that the caption checked below must come from the episode
  // list.
  host.set_menu_caption(copy_url, "复制播放地址");
  open_work();
  EXPECT_EQ(server.last_request().target, "/yousheng/1001.html");
  EXPECT_EQ(shown_texts(), (Strings{"进入打包下载列表", "第001回", "第002回 展昭出世"}));
  // The bundle row has a special name of its own, which sets it apart from episodes and from the
  // ordinary paging rows.
  EXPECT_EQ(names()[0], "#翻页专用#特殊");
  EXPECT_EQ(entries()[0], "{6}[]()" + site_address + "/down/d_1001.html");
  EXPECT_EQ(entries()[2], episode);
  // No episode heard before: the bundle row is selected.
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制章节名称");
  EXPECT_EQ(host.menu_caption(copy_url), "复制章节地址");
  expect_shown({details, add_to_favourites, delete_row, delete_all}, false);
  expect_shown({open_with, open_in_browser, play_all, ctrl_enter, copy_title, copy_url, batch},
               true);
  EXPECT_EQ(model.history.depth(), 3);

  // Counted before going back, so that equality at the end shows that the works and the categories
  // returned without a request.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names()[0], "[评书]三侠五义");
  back();
  EXPECT_EQ(names()[0], "评书下载");
  EXPECT_EQ(model.row_count(), 11);
  EXPECT_EQ(server.request_count(), requests);

  // A work without bundle downloads lists its episodes only.
  server.route("/yousheng/1002.html", FixtureAnswer::ok(page("book_plain.htm")));
  run(1, "‘7’【有声下吧】!@@!#$$#{6}[step3]()" + site_address + "/yousheng/1002.html", "隋唐演义");
  EXPECT_EQ(shown_texts(), (Strings{"第一回"}));
}

// A work title holding the list files' separator and two-byte characters whose trail byte
// is a marker character ("]", "|", "[", "@") passes through the list, the leaf and the recent
// list unchanged.
TEST_F(XiabaTest, TitlesWithMarkerCharactersKeepTheirRowsAndTheirRecentLine) {
  // The title also holds the full-width comma that parts title from entry in a list line, and the
  // quotes that begin an entry. A reader splitting at the first comma would end the title after 丂.
  const std::string title = "[评书]乚亅乕丂，‘七侠’";
  const std::string work_3 =
      "‘7’【有声下吧】!@@!#$$#{6}[step3]()" + site_address + "/yousheng/1003.html";
  server.route("/fenlei/49_1.html", FixtureAnswer::ok(page("list_marks.htm")));
  server.route("/yousheng/1003.html", FixtureAnswer::ok(page("book_marks.htm")));
  server.route("/dd_1003_1.html", FixtureAnswer::ok(page("player.htm")));
  // The shared player.htm names id 1001 and num 2 whichever episode asked for it, so this episode
  // ends at the same stream address as the other tests.
  server.route("/bf/flv_down.asp?id=1001&num=2", FixtureAnswer::ok(page("address.htm")));
  run(1, "{6}[step2]()" + site_address + "/fenlei/49_1.html", "评书下载");
  EXPECT_EQ(names(), (Strings{title}));
  EXPECT_EQ(entries(), (Strings{work_3}));
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/yousheng/1003.html");
  EXPECT_EQ(names(), (Strings{"乚亅乕丂第一回"}));
  EXPECT_EQ(entries(), (Strings{"‘7’{6}[step8]()" + site_address + "/bf_1003_1.html"}));
  open_row(0);
  EXPECT_EQ(media_url(), "http://wt.youshengxiaba.com:8081/?file=sanxia/002.mp3&key=8f3a2b");
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "乚亅乕丂第一回_" + title);

  // The recent view reads the work back under its whole title and entry.
  run(1, "{101}[step1]()", "最近收听");
  ASSERT_EQ(model.row_count(), 1);
  EXPECT_EQ(names()[0], title);
  // Only the end is compared, because playing fills the slots at the front of the work's entry.
  EXPECT_TRUE(entries()[0].ends_with("{6}[step3]()" + site_address + "/yousheng/1003.html"))
      << entries()[0];
}

TEST_F(XiabaTest, TheBundlesWebLinksOpenInTheBrowser) {
  open_work();
  server.route("/down/d_1001.html", FixtureAnswer::ok(page("down.htm")));
  // The bundle list is a new level, one deeper than the episodes, unlike a page jump, which
  // replaces the list in place.
  const int depth = model.history.depth();
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/down/d_1001.html");
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(names(), (Strings{"三侠五义1-50回:下载一", "三侠五义51-100回:下载二"}));
  // The download's full address stands in the entry, so it may lie on a host other than the site's
  // main one.
  EXPECT_EQ(entries()[0], "{6}[step6]()http://pan.youshengxiaba.com/pack/1001_1.zip");
  EXPECT_EQ(model.open_caption, "下载\tEnter");
  expect_shown({open_with, play_all, ctrl_enter, batch, copy_title, copy_url, add_to_favourites},
               false);

  const size_t requests = server.request_count();
  // Both rows are opened, yet the browser must have received one address only. Neither opening may
  // add a level, change the rows or make a request.
  open_row(0);
  // Only a web address goes to the browser; the list stays.
  open_row(1);
  EXPECT_EQ(host.browser_addresses, (Strings{"http://pan.youshengxiaba.com/pack/1001_1.zip"}));
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(model.row_count(), 2);
  EXPECT_EQ(server.request_count(), requests);

  run(1, "{6}[step206]()");
  EXPECT_EQ(host.browser_addresses.back(), site_address + "/");
}

TEST_F(XiabaTest, AnEpisodePlaysFromTheServerTheTelecomLineChooses) {
  open_work();
  route_play("address.htm");
  // A leftover queue line, put there to show that playing a row picked by hand empties the queue.
  host.queued.lines = {"一，‘7’x"};
  // Row 2 is the second episode, because the bundle row takes index 0.
  HeadlessStep& step = open_row(2);
  const auto requests = server.requests();
  // Guards the size() - 2 below, which would wrap round with fewer than two requests.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2].target, "/dd_1001_2.html");
  EXPECT_EQ(requests.back().target, "/bf/flv_down.asp?id=1001&num=2");
  EXPECT_EQ(step.events, (AudioEvents{{feedback_label::play, 0}}));
  // No AP key: the second server.
  EXPECT_EQ(media_url(), "http://wt.youshengxiaba.com:8081/?file=sanxia/002.mp3&key=8f3a2b");
  EXPECT_TRUE(host.queued.lines.empty());
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "第002回 展昭出世_[评书]三侠五义");
  const Strings recent = saved_lines(category::audio_book, 101);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_TRUE(recent[0].starts_with("[评书]三侠五义，‘7’【有声下吧】!@")) << recent[0];
  // Playing leaves the episode list in place: the bundle row and two episodes.
  EXPECT_EQ(model.row_count(), 3);

  // Only "0" turns to the first server, dx; "1" and an empty value give wt, as the missing setting
  // did above.
  const struct {
    const char* ap;
    const char* address;
  } cases[] = {{"0", "http://dx.youshengxiaba.com:8081/?file=sanxia/002.mp3&key=8f3a2b"},
               {"1", "http://wt.youshengxiaba.com:8081/?file=sanxia/002.mp3&key=8f3a2b"},
               {"", "http://wt.youshengxiaba.com:8081/?file=sanxia/002.mp3&key=8f3a2b"}};
  for (const auto& c : cases) {
    write_config_value("settings", "AP", c.ap);
    // The episode is run directly, without opening its list again, so only the setting changes
    // between passes.
    run(1, episode, "第002回");
    EXPECT_EQ(media_url(), c.address) << c.ap;
  }
  // Every "/bf_" of the address names the player page.
  server.route("/dd_1001/dd_3.html", FixtureAnswer::ok(page("player.htm")));
  run(1, "‘7’{6}[step8]()" + site_address + "/bf_1001/bf_3.html", "第003回");
  EXPECT_EQ(server.requests()[server.requests().size() - 2].target, "/dd_1001/dd_3.html");
}

TEST_F(XiabaTest, TheStreamKeyDecidesHowTheAddressEnds) {
  // Both servers end in a slash, so what follows is appended without another one. Without
  // telecom_off the second, b, is used.
  const std::string servers = "url[0]= \"http://a/\";\nurl[1]= \"http://b/\";\n";
  const std::string long_key = "?file=x/1.mp3&key=0123456789";  // 28 bytes
  const struct {
    std::string page;
    // The server not chosen matters in one direction only. With true, a page lacking url[1] still
    // gives an address; with false, a page lacking url[0] gives none, although url[1] is the one
    // wanted.
    bool telecom_off;
    const char* address;  // "": no address
  } cases[] = {
      {servers + "url[2]= \"" + long_key + "\";\nfunction run(){}", false,
       "http://b/?file=x/1.mp3&key=0123456789"},
      {servers + "url[2]= \"" + long_key + "\";\nfunction run(){}", true,
       "http://a/?file=x/1.mp3&key=0123456789"},
      // A short key gives way to the script's own query.
      {servers + "url[2]= \"?k=1\";\nfunction run(){ go(url[1]+url[auto_i]+'?id=7&t=2'); }", false,
       "http://b/?id=7&t=2"},
      {servers + "url[2]= \"?k=1\";\nfunction run(){}", false, ""},
      {servers + "url[2]= \"x/1.mp3\";\nfunction run(){ go(url[auto_i]+'?id=8'); }", false,
       "http://b/?id=8"},
      {servers + "url[2]= \"x/1.mp3\";\nvar mayurl=\"y/2.mp3\";\nfunction run(){}", false,
       "http://b/y/2.mp3"},
      {servers + "url[2]= \"x/1.mp3\";\nfunction run(){}", false, "http://b/?x/1.mp3"},
      // A page without a marker that its rule needs gives no address.
      {servers + "url[2]= \"x/1.mp3\";\n", false, ""},
      {"url[0]= \"http://a/\";\nurl[2]= \"x/1.mp3\";\nfunction run(){}", false, ""},
      {"url[0]= \"http://a/\";\nurl[2]= \"x/1.mp3\";\nfunction run(){}", true, "http://a/?x/1.mp3"},
      {"url[1]= \"http://b/\";\nurl[2]= \"x/1.mp3\";\nfunction run(){}", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xiaba_stream_address(c.page, c.telecom_off), c.address) << c.page;
}

TEST_F(XiabaTest, AnEpisodeWithoutAnAddressOffersTheBrowserOrFailsTheQueueItem) {
  // Breaks the chain at the player page, then at the address page, then with a server error. The
  // second case needs a good player page, or the address page would not be requested.
  const std::vector<std::pair<std::string, FixtureAnswer>> cases[] = {
      {{"/dd_1001_2.html", FixtureAnswer::ok(page("player_none.htm"))}},
      {{"/dd_1001_2.html", FixtureAnswer::ok(page("player.htm"))},
       {"/bf/flv_down.asp?id=1001&num=2", FixtureAnswer::ok(page("address_none.htm"))}},
      {{"/dd_1001_2.html", FixtureAnswer::status_only(500)}},
  };
  for (const auto& routes : cases) {
    for (const auto& [target, answer] : routes) server.route(target, answer);
    // The same entry is used each time, so the routes alone decide where it fails.
    expect_leaf_failure(episode);
  }
  EXPECT_TRUE(media_url().empty());
  EXPECT_TRUE(saved_lines(category::audio_book, 101).empty());
}

TEST_F(XiabaTest, TheIntroductionGoesToTheReaderOrToSpeech) {
  server.route("/yousheng/1001.html", FixtureAnswer::ok(page("book.htm")));
  const std::string rewritten =
      "‘7’【有声下吧】!@@!#$$#{6}[zuopinjianjie]()" + site_address + "/yousheng/1001.html";
  // The row is appended and selected first, so that the introduction runs as it would for a work
  // chosen in a list.
  model.append_list_row("三侠五义", work, "三侠五义");
  view.select_row(0);
  HeadlessStep& shown_step = run(1, rewritten, "三侠五义");
  EXPECT_EQ(shown_step.events, (AudioEvents{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "《三侠五义》是一部侠义小说。  由田连元演播。\r\n");
  // The introduction step is only borrowed: the work's own entry must be current again afterwards.
  EXPECT_EQ(model.current_entry, work);
  HeadlessStep& spoken = run(2, rewritten, "三侠五义");
  EXPECT_EQ(spoken.events, (AudioEvents{{feedback_label::speak, 0}}));
  // Reader and speech must get the same text, line ends included.
  EXPECT_EQ(state.speech_text, reader.reader_text);
  EXPECT_TRUE(host.boxes.empty());

  // The same path now answers without an introduction. The failure box shows that the page is
  // requested anew and the text read earlier is not used again.
  server.route("/yousheng/1001.html", FixtureAnswer::ok(page("book_none.htm")));
  run(1, rewritten);
  expect_box("获取当前作品简介内容失败。");
}

}  // namespace
