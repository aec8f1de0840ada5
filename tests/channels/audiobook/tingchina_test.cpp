/*
 * Runs the audio-book channel's steps for one site against a fixture web server and a headless
 * host, and checks the rows, menus, events and stream addresses that come out. A test routes saved
 * pages by request target, runs an entry in some mode or opens a row of the current list, then
 * reads the model and the view back. Entries steer everything: the braces hold the site's number,
 * the square brackets the step, and the address comes after the parentheses, so a row written by
 * one step is the input of the next. Server, host and model keep their state between the runs of a
 * test, so a route must be set before the run that requests it, and a later route for the same
 * target replaces the earlier answer.
 */
#include <gtest/gtest.h>

#include "channels/audiobook/audio_book_steps.h"
#include "core/text.h"
#include "tests/channels/audiobook/audio_book_site_test.h"

namespace {

using tessarin::test::FixtureAnswer;
using enum ListMenuItem;
using Strings = std::vector<std::string>;

// The 5 at the end is the number that this site's entries carry in braces.
constexpr AudioSite tingchina_site{"tingchina", site_setting::audiobook_tingchina,
                                   "http://www.tingzhongguo.com", "听中国", 5};
const std::string site_address(tingchina_site.address);
// The slots in "!@@!" and "#$$#" are empty for a work found in a list. In an entry of the recent
// view they are filled, and the second one then holds the title of the episode heard last.
const std::string work_prefix = "‘7’【听中国】!@@!#$$#{5}[step3]()";
const std::string work = work_prefix + site_address + "/yousheng/disp_31.htm";
const std::string episode = "‘7’【听中国】{5}[step8]()" + site_address + "/yousheng/play_31_1.htm";
// The address that play.htm must yield, character for character, because it is also the route of
// the second request. Of its query only bookname and filename end up in the stream's path, as
// "guichuideng/001.mp3".
const std::string frame =
    "/play/geturl.asp?id=31&flei=yousheng&bookname=guichuideng&filename=001.mp3&nexturl="
    "play_31_2.htm";

class TingchinaTest : public AudioSiteTest {
 protected:
  TingchinaTest() : AudioSiteTest(tingchina_site) {}
  // Playing takes two requests: the episode's page names the frame, and the frame's page holds the
  // servers and the key. Only the second answer varies, so a test passes that page alone.
  void route_play(std::string_view player_page) {
    server.route("/yousheng/play_31_1.htm", FixtureAnswer::ok(page("play.htm")));
    server.route(frame, FixtureAnswer::ok(page(player_page)));
  }
  // The section searched, as the home step fills "搜索站点".
  void choose_section(int value) {
    // The home step must run before the choice is made, because it puts the current item back to
    // index 0.
    if (host.controls[HostControl::搜索站点].items.empty()) run(1, "{5}[step1]()", "听中国");
    // Sections count from 1 and the control's items from 0, so section 7, the last, is index 6.
    host.set_current(HostControl::搜索站点, value - 1);
  }
};

TEST_F(TingchinaTest, TheHomeListSetsUpTheSearchBySectionAndField) {
  host.set_enabled(HostControl::超级列表框2, true);
  for (int mode : {channel_mode::open, channel_mode::back}) {
    // Both choices are moved off index 0 before each pass, so that finding 0 afterwards proves a
    // reset and not just an untouched control.
    host.set_current(HostControl::搜索站点, 3);
    host.set_current(HostControl::筛选框, 2);
    // Going back needs a level to return to. The one pushed here remembers row 2, which is the row
    // selected afterwards; the open pass pushes nothing and ends with no selection, -1.
    if (mode == channel_mode::back) model.history.push({"{5}[step1]()", "", 2, "听中国"});
    run(mode, "{5}[step1]()", "听中国");
    EXPECT_EQ(names(), (Strings{"有声小说", "评书", "相声", "戏曲", "儿歌", "人文", "笑话"}));
    // The step in a section's entry follows from what its page lists: sub-categories, artists, or
    // works directly. The three rows checked are one of each kind.
    EXPECT_EQ(entries()[0], "{5}[xiaoshuopingshu]()" + site_address + "/yousheng/");
    EXPECT_EQ(entries()[2], "{5}[xiangshengxiaohua]()" + site_address + "/xiangsheng/");
    EXPECT_EQ(entries()[5], "{5}[qita]()" + site_address + "/jiaoyu/");
    EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 80}}));
    EXPECT_FALSE(view.header_visible);
    EXPECT_EQ(view.selected, mode == channel_mode::back ? 2 : -1);
    const auto& kinds = host.controls[HostControl::搜索站点];
    ASSERT_EQ(kinds.items.size(), 7u);
    // The number stored with an item is its index plus one.
    EXPECT_EQ(kinds.items[6], (std::pair<std::string, int>{"笑话", 7}));
    EXPECT_EQ(kinds.current, 0);
    const auto& fields = host.controls[HostControl::筛选框];
    EXPECT_EQ(fields.items,
              (std::vector<std::pair<std::string, int>>{{"标题", 1}, {"演播", 2}, {"作者", 3}}));
    EXPECT_EQ(fields.current, 0);
    for (HostControl c :
         {HostControl::搜索站点, HostControl::标签5, HostControl::筛选框, HostControl::标签6})
      EXPECT_TRUE(host.enabled(c));
    EXPECT_FALSE(host.enabled(HostControl::超级列表框2));
    expect_shown({open_with, play_all, details, ctrl_enter, copy_title, copy_url, batch,
                  add_to_favourites, delete_row, delete_all},
                 false);
  }
  // The sections are built in, so neither pass may reach the server.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(TingchinaTest, EachSectionListsItsSubcategoriesArtistsOrWorks) {
  // Each case gives an entry to run, the target the server must then see, the page it answers
  // with, and the rows expected. The first entry also tells which menu state is right for the
  // list.
  const struct {
    std::string entry, target, page;
    Strings names;
    std::string first_entry;
  } cases[] = {
      {"{5}[xiaoshuopingshu]()" + site_address + "/yousheng/",
       "/yousheng/",
       "section.htm",
       {"玄幻奇幻", "恐怖悬疑"},
       "{5}[step2]()" + site_address + "/yousheng/lei_12_1.htm"},
      {"{5}[xiangshengxiaohua]()" + site_address + "/xiangsheng/",
       "/xiangsheng/",
       "artists.htm",
       {"马三立", "侯宝林"},
       "{5}[]()" + site_address + "/xiangsheng/lei_3_1.htm"},
      {"{5}[qita]()" + site_address + "/erge/",
       "/erge/",
       "small.htm",
       {"小兔子乖乖", "两只老虎"},
       work_prefix + site_address + "/erge/disp_501.htm"},
      // An artist's works, and the opera section's sub-categories, which list alike.
      {"{5}[]()" + site_address + "/xiangsheng/lei_3_1.htm",
       "/xiangsheng/lei_3_1.htm",
       "artist.htm",
       {"买猴", "关公战秦琼"},
       work_prefix + site_address + "/xiangsheng/disp_301.htm"},
      {"{5}[step2]()" + site_address + "/xiqu/lei_5_1.htm",
       "/xiqu/lei_5_1.htm",
       "artist.htm",
       {"买猴", "关公战秦琼"},
       work_prefix + site_address + "/xiqu/disp_301.htm"},
  };
  for (const auto& c : cases) {
    server.route(c.target, FixtureAnswer::ok(page(c.page)));
    run(1, c.entry, "分类");
    EXPECT_EQ(server.last_request().target, c.target);
    EXPECT_EQ(names(), c.names) << c.entry;
    ASSERT_FALSE(entries().empty());
    EXPECT_EQ(entries()[0], c.first_entry);
    EXPECT_EQ(model.open_caption, "打开\tEnter");
    expect_shown({open_with, play_all, details, ctrl_enter, copy_url, batch}, false);
    // Rows that are works begin with the work prefix, while sub-categories and artists begin with
    // the braces. Copying a title and adding to favourites make sense for works alone, so the two
    // items follow this flag.
    const bool works = c.first_entry.starts_with(work_prefix);
    expect_shown({copy_title, add_to_favourites}, works);
    if (works) {
      EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
    } else if (c.page == "artists.htm") {
      // The artists' caption is set although the item itself is hidden in that list.
      EXPECT_EQ(host.menu_caption(copy_title), "复制演员名称");
    }
  }
}

TEST_F(TingchinaTest, FromHomeToAnArtistsWorksAndBackWithoutARequest) {
  server.route("/xiangsheng/", FixtureAnswer::ok(page("artists.htm")));
  server.route("/xiangsheng/lei_4_1.htm", FixtureAnswer::ok(page("artist.htm")));
  run(1, "{5}[step1]()", "听中国");
  // Row 2 of the home list is the cross-talk section, and row 1 of its page is the second artist,
  // whose link is lei_4_1. With the home list that makes the three levels of history checked
  // below.
  open_row(2);
  open_row(1);
  EXPECT_EQ(server.last_request().target, "/xiangsheng/lei_4_1.htm");
  EXPECT_EQ(names()[0], "买猴");
  EXPECT_EQ(model.history.depth(), 3);
  // Taken before the first step back, so that an equal count at the end shows both earlier lists
  // came back without the network. The artists' list also returns with the opened row, 1,
  // selected.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (Strings{"马三立", "侯宝林"}));
  EXPECT_EQ(view.selected, 1);
  back();
  EXPECT_EQ(names()[2], "相声");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(TingchinaTest, AFailedListGivesItsOwnMessage) {
  // An entry with empty square brackets fails with this message too, even though it lists an
  // artist's works; only step2 reports missing works.
  const std::string category_failed = "获取“听中国”分类数据失败。";
  // One body serves all the cases, so the differing messages can come only from the entry that was
  // run.
  const std::string none = page("none.htm");
  const ListFailure cases[] = {
      {"{5}[xiaoshuopingshu]()" + site_address + "/pingshu/", "/pingshu/", none, category_failed},
      {"{5}[xiangshengxiaohua]()" + site_address + "/xiangsheng/", "/xiangsheng/", none,
       category_failed},
      {"{5}[qita]()" + site_address + "/xiaohua/", "/xiaohua/", none, category_failed},
      {"{5}[]()" + site_address + "/xiangsheng/lei_3_1.htm", "/xiangsheng/lei_3_1.htm", none,
       category_failed},
      {"{5}[step2]()" + site_address + "/yousheng/lei_12_1.htm", "/yousheng/lei_12_1.htm", none,
       "获取“听中国”作品数据失败。"},
      {work, "/yousheng/disp_31.htm", none, "获取“听中国”章节数据失败。"},
  };
  expect_list_failures(cases);
}

TEST_F(TingchinaTest, TheWorksOfASubcategoryPageUpToTheirLastPage) {
  // The page number and ".htm" are appended to this, so page 2 must offer 2 + 1 = 3 as the next
  // page and 2 - 1 = 1 as the previous one.
  const std::string list = "{5}[step2]()" + site_address + "/yousheng/lei_12_";
  server.route("/yousheng/lei_12_2.htm", FixtureAnswer::ok(page("works.htm")));
  run(1, list + "2.htm", "玄幻奇幻");
  EXPECT_EQ(shown_texts(), (Strings{"鬼吹灯演播：艾宝良", "盗墓笔记演播：周建龙", "下一页",
                                    "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[0], work);
  EXPECT_EQ(entries()[2], list + "3.htm");
  EXPECT_EQ(entries()[3], list + "1.htm");
  // The jump row has no address of its own. The typed number is put into the address of the list
  // being shown when the row is opened.
  EXPECT_EQ(entries()[4], "{5}[step31]()fanyezhuanyong");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  expect_shown({open_with, play_all, copy_url, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // Page 5 of 5, typed: no next page; the list is replaced in place.
  const int depth = model.history.depth();
  // The same body answers for page 5, so the missing next-page row results from the number in the
  // address having reached the last page. The previous-page row thereby moves up from index 3 to 2
  // and leads to 5 - 1 = 4.
  server.route("/yousheng/lei_12_5.htm", FixtureAnswer::ok(page("works.htm")));
  page_number = "5";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/yousheng/lei_12_5.htm");
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts(),
            (Strings{"鬼吹灯演播：艾宝良", "盗墓笔记演播：周建龙", "上一页", "输入页数跳转"}));
  EXPECT_EQ(entries()[2], list + "4.htm");

  // Without a last page, page 1 has no paging rows; story-telling works lie in its folder.
  server.route("/pingshu/lei_20_1.htm", FixtureAnswer::ok(page("works_single.htm")));
  run(1, "{5}[step2]()" + site_address + "/pingshu/lei_20_1.htm", "长篇评书");
  EXPECT_EQ(shown_texts(), (Strings{"唯一一部演播：佚名"}));
  EXPECT_EQ(entries()[0], work_prefix + site_address + "/pingshu/disp_39.htm");
}

TEST_F(TingchinaTest, TheSearchBySectionAndFieldWithAndWithoutHits) {
  // The keyword is sent as percent-encoded GBK, two bytes a character: 鬼 is B9 ED, 吹 B4 B5 and 灯
  // B5 C6. Section and field are sent less one, so the choices 2 and 2 become mainlei=1 and lei=1.
  const std::string query = "/search1.asp?mainlei=1&lei=1&keyword=%B9%ED%B4%B5%B5%C6";
  const std::string entry = search_entry("鬼吹灯", 2, 2);
  EXPECT_EQ(entry, "{5}[]()" + site_address + query);
  EXPECT_EQ(search_entry("鬼吹灯", 1, 1),
            "{5}[]()" + site_address + "/search1.asp?mainlei=0&lei=0&keyword=%B9%ED%B4%B5%B5%C6");
  server.route(query, FixtureAnswer::ok(page("search.htm")));
  choose_section(2);
  // Hidden beforehand, so that the item being visible after the run shows that the step turned it
  // on for this section.
  host.show_menu_item(details, false);
  HeadlessStep& step = run(1, entry, "鬼吹灯");
  EXPECT_EQ(step.events, (AudioEvents{{feedback_label::focus, 1}}));
  EXPECT_EQ(names(), (Strings{"鬼吹灯", "三国演义"}));
  EXPECT_EQ(entries()[1], work_prefix + site_address + "/pingshu/disp_7.htm");
  expect_shown({open_with, play_all, copy_url, ctrl_enter, batch}, false);
  expect_shown({details, copy_title, add_to_favourites}, true);

  // Within cross-talk the details item goes; the label is found in any letter case.
  choose_section(3);
  // The address is requested as the entry spells it, so the route is in upper case too.
  server.route("/SEARCH1.ASP?mainlei=2&lei=0&keyword=x", FixtureAnswer::ok(page("search.htm")));
  run(1, "{5}[]()" + site_address + "/SEARCH1.ASP?mainlei=2&lei=0&keyword=x", "x");
  EXPECT_EQ(model.row_count(), 2);
  EXPECT_FALSE(shown(details));

  // The same query now answers without hits. The list must end up empty, with a message box, and
  // the focus event carries -1 where the search with hits gave 1.
  server.route(query, FixtureAnswer::ok(page("search_none.htm")));
  run(1, entry, "鬼吹灯");
  EXPECT_EQ(model.row_count(), 0);
  expect_box(no_hits_message);
  EXPECT_EQ(steps.back()->events, (AudioEvents{{feedback_label::focus, -1}}));
}

// The folder of a work's episodes is the first segment of the work's own path, whatever
// the host's name.
TEST_F(TingchinaTest, TheEpisodesLieInTheWorksFolderOnAnyHost) {
  // The single column of the home list the user came from.
  model.view().insert_column("", 80);
  // The three addresses differ in length, in their dots and in having a port, so a folder cut at a
  // fixed offset or counted from the host's dots would go wrong for at least one of them.
  for (std::string_view address : {"http://www.tingzhongguo.com", "http://www.tingzhongguo.cn",
                                   "http://audio.tingzhongguo.net:8080"}) {
    use_host(address);
    server.route("/yousheng/disp_31.htm", FixtureAnswer::ok(page("book.htm")));
    const std::string at(address);
    run(1, work_prefix + at + "/yousheng/disp_31.htm", "鬼吹灯");
    // Only the links after the last download heading count.
    EXPECT_EQ(names(), (Strings{"第01集 精绝古城", "第02集"})) << address;
    EXPECT_EQ(entries()[0], "‘7’【听中国】{5}[step8]()" + at + "/yousheng/play_31_1.htm");
  }
  // The work's slots are empty, so no episode is marked as heard and the first row is selected.
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制章节名称");
  expect_shown({details, add_to_favourites, delete_row, delete_all}, false);
  expect_shown({open_with, open_in_browser, play_all, ctrl_enter, copy_title, copy_url, batch},
               true);

  // A work of the recent view lists alike and marks the episode heard last.
  use_host(site_address);
  // The slot between "#$" and "$#" names 第02集. The second row therefore gets the "上次听到：" text and
  // the selection, while its entry stays that of an ordinary episode.
  const std::string saved =
      "‘7’【听中国】!@t@!#$第02集$#{5}[step3](1)" + site_address + "/yousheng/disp_31.htm";
  // A line of a list file is the title, a full-width comma and the entry, ended by CR LF.
  write_list("Recently-Audio", "鬼吹灯，" + saved + "\r\n");
  run(1, saved, "鬼吹灯");
  EXPECT_EQ(shown_texts()[1], "上次听到：第02集");
  EXPECT_EQ(entries()[1], "‘7’【听中国】{5}[step8]()" + site_address + "/yousheng/play_31_2.htm");
  EXPECT_EQ(view.selected, 1);
}

TEST_F(TingchinaTest, AnEpisodePlaysFromThePlayerPagesValues) {
  server.route("/yousheng/disp_31.htm", FixtureAnswer::ok(page("book.htm")));
  // The work has to be opened first: the playing title joins the episode's row with the name of
  // the work, and the recent list stores the work and not the episode.
  run(1, work, "鬼吹灯");
  route_play("player.htm");
  HeadlessStep& step = open_row(0);
  const auto requests = server.requests();
  // With fewer than two requests the unsigned size() - 2 below would wrap round and index far
  // outside the vector.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2].target, "/yousheng/play_31_1.htm");
  EXPECT_EQ(requests.back().target, frame);
  EXPECT_EQ(step.events, (AudioEvents{{feedback_label::play, 0}}));
  // Put together from three places: the server chosen from the frame's page, the book and file
  // from the frame's own address, and the key from the page again.
  EXPECT_EQ(media_url(), "http://t2.tingzhongguo.com/mp3/guichuideng/001.mp3?key=5d41402a");
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "第01集 精绝古城_鬼吹灯");
  const Strings recent = saved_lines(category::audio_book, 101);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_TRUE(recent[0].starts_with("鬼吹灯，‘7’【听中国】!@")) << recent[0];

  const struct {
    const char* ap;
    // Only "0" picks the first server. An empty value acts like "1", and so does the missing
    // setting in the run above.
    const char* server;
  } cases[] = {{"0", "http://t1"}, {"1", "http://t2"}, {"", "http://t2"}};
  for (const auto& c : cases) {
    write_config_value("settings", "AP", c.ap);
    run(1, episode, "第01集");
    EXPECT_EQ(media_url(),
              std::string(c.server) + ".tingzhongguo.com/mp3/guichuideng/001.mp3?key=5d41402a")
        << c.ap;
  }
}

TEST_F(TingchinaTest, TheFileKeyComesFromTheFramesQuery) {
  // Of url[3] only the query survives: "?key=k1" ends each address, while "x/y.mp3" is replaced by
  // the key taken from the frame. With telecom_off the server is url[1], otherwise url[2].
  const std::string player =
      "url[1]= \"http://a\";\nurl[2]= \"http://b\";\nurl[3]= \"/mp3/x/y.mp3?key=k1\";";
  // The two kinds of frame need different markers. A geturl.asp address works without flei or
  // bookname, giving plain "1.mp3", but not without nexturl; a play.asp address gives nothing
  // without flei. The page must supply url[3] with a query, or the result is empty.
  const struct {
    std::string frame, page;
    bool telecom_off;
    const char* address;  // "": none
  } cases[] = {
      // The book's name goes first: a section before it is not part of the key.
      {"/play/geturl.asp?flei=a&bookname=鬼吹灯&filename=1.mp3&nexturl=2", player, false,
       "http://b/mp3/鬼吹灯/1.mp3?key=k1"},
      {"/play/geturl.asp?id=1&flei=a&filename=1.mp3&nexturl=2", player, true,
       "http://a/mp3/a/1.mp3?key=k1"},
      {"/play/geturl.asp?id=1&filename=1.mp3&nexturl=2", player, false,
       "http://b/mp3/1.mp3?key=k1"},
      // Other players end the key at "&rand=", else at "&nexturl=".
      {"/play/play.asp?id=1&flei=xs&bookname=mh&rand=7&nexturl=2", player, false,
       "http://b/mp3/xs/mh?key=k1"},
      {"/play/play.asp?id=1&flei=xs&bookname=mh&nexturl=2", player, false,
       "http://b/mp3/xs/mh?key=k1"},
      // Missing markers give no address.
      {"/play/geturl.asp?id=1&flei=a&filename=1.mp3", player, false, ""},
      {"/play/play.asp?id=1&bookname=mh&rand=7", player, false, ""},
      {"/play/play.asp?id=1&flei=xs&rand=7", "url[1]= \"http://a\";\nurl[2]= \"http://b\";", false,
       ""},
      {"/play/play.asp?id=1&flei=xs&rand=7",
       "url[1]= \"http://a\";\nurl[2]= \"http://b\";\nurl[3]= \"/mp3/x/y.mp3\";", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tingchina_stream_address(c.frame, c.page, c.telecom_off), c.address) << c.frame;
  EXPECT_EQ(tingchina_frame_address(page("play.htm")), frame);
  EXPECT_EQ(tingchina_frame_address(page("none.htm")), "");
}

TEST_F(TingchinaTest, AnEpisodeWithoutAnAddressOffersTheBrowserOrFailsTheQueueItem) {
  // The three places where playing can break off: an episode page that names no frame, a frame
  // page without the needed values, and a server error on the first request.
  const std::vector<std::pair<std::string, FixtureAnswer>> cases[] = {
      {{"/yousheng/play_31_1.htm", FixtureAnswer::ok(page("none.htm"))}},
      {{"/yousheng/play_31_1.htm", FixtureAnswer::ok(page("play.htm"))},
       {frame, FixtureAnswer::ok(page("player_short.htm"))}},
      {{"/yousheng/play_31_1.htm", FixtureAnswer::status_only(500)}},
  };
  for (const auto& routes : cases) {
    // Routes outlive a pass, so each case must replace the episode page's answer left by the one
    // before.
    for (const auto& [target, answer] : routes) server.route(target, answer);
    expect_leaf_failure(episode);
  }
  // Checked after all the cases: a failed episode neither starts the player nor enters the recent
  // list.
  EXPECT_TRUE(media_url().empty());
  EXPECT_TRUE(saved_lines(category::audio_book, 101).empty());
}

TEST_F(TingchinaTest, IntroductionsGoToTheReaderOrToSpeech) {
  const struct {
    std::string path, page, text;
  } cases[] = {
      {"/yousheng/disp_31.htm", "book.htm",
       "  《鬼吹灯》是一部盗墓小说。\r\n讲述精绝古城的故事。\r\n"},
      // A story-telling work's introduction opens its box.
      {"/pingshu/disp_7.htm", "story.htm",
       "《三国演义》由袁阔成演播。\r\n共365回。  精彩纷呈。\r\n"},
  };
  for (const auto& c : cases) {
    server.route(c.path, FixtureAnswer::ok(page(c.page)));
    const std::string own = work_prefix + site_address + c.path;
    model.append_list_row("作品", own, "作品");
    view.select_row(model.row_count() - 1);
    // The introduction is asked for by swapping the step inside the work's own entry; the address
    // stays the same, so the work's page is read again.
    const std::string rewritten = text_replace(own, "[step3]", "[zuopinjianjie]");
    HeadlessStep& shown_step = run(1, rewritten, "作品");
    EXPECT_EQ(shown_step.events, (AudioEvents{{feedback_label::reader, 0}}));
    EXPECT_EQ(reader.reader_text, c.text);
    // The current entry must be the work's own again, not the rewritten one, or later actions on
    // the row would run the introduction step.
    EXPECT_EQ(model.current_entry, own);
    // For this step mode 2 means speech, where for a list it means going back.
    HeadlessStep& spoken = run(2, rewritten, "作品");
    EXPECT_EQ(spoken.events, (AudioEvents{{feedback_label::speak, 0}}));
    EXPECT_EQ(state.speech_text, c.text);
  }
  EXPECT_TRUE(host.boxes.empty());
  // Without the box, or a work's page without its introduction's heading.
  server.route("/yousheng/disp_31.htm", FixtureAnswer::ok(page("none.htm")));
  // The pages are swapped on purpose: the folder in the address decides which heading is looked
  // for, so a good page under the wrong folder yields no introduction.
  server.route("/pingshu/disp_9.htm", FixtureAnswer::ok(page("book.htm")));
  server.route("/yousheng/disp_9.htm", FixtureAnswer::ok(page("story.htm")));
  for (std::string_view path :
       {"/yousheng/disp_31.htm", "/pingshu/disp_9.htm", "/yousheng/disp_9.htm"}) {
    // Emptied so that the box found after the run belongs to this path and not to the previous
    // one.
    host.boxes.clear();
    run(1, "‘7’【听中国】!@@!#$$#{5}[zuopinjianjie]()" + site_address + std::string(path));
    expect_box("获取当前作品简介内容失败。");
  }
}

TEST_F(TingchinaTest, TheHomePageOpensInTheBrowser) {
  // The step needs no address in its entry; the browser gets the site's address with a slash
  // added.
  run(1, "{5}[step206]()");
  EXPECT_EQ(host.browser_addresses, (Strings{site_address + "/"}));
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
