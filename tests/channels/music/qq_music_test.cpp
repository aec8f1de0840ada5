// Music site {2} against its fixture pages, through the music channel and the loopback
// fixture server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/music/music_channel.h"
#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;
using Events = std::vector<std::pair<int, int>>;

// An owned string, for the list row that the jump test appends to the model by hand.
const std::string page_row(page_row_name);

// One fixture server plays every host of the site. The settings give the search, the files and the
// song details a path prefix each, so the tests tell requests apart by path, and the entries they
// expect are built from the same base address.
class QqMusicTest : public ChannelRunTest {
 protected:
  QqMusicTest() : ChannelRunTest(category::music, music_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    site = server.url("/");
    // The trailing slash goes because each path added later brings its own; with it left in, the
    // expected entries would hold a double slash.
    site.pop_back();
    write_config_value("hosts", "music2", site.substr(std::string_view("http://").size()));
    write_config_value("hosts", "music2_search", site + "/search");
    write_config_value("hosts", "music2_files", site + "/files");
    write_config_value("hosts", "music2_detail", site + "/detail");
    // A name that is not the server's: the home address is only compared and handed to the
    // recorded browser, never fetched here.
    write_config_value("hosts", "music2_home", "y.qq.example");
    choose_site("QQ音乐", 2);
  }
  // The target is the path with its query, without the host, as requests record it.
  void serve(std::string_view target, std::string_view name) {
    server.route(std::string(target), FixtureAnswer::ok(channel_fixture("music", "site2", name)));
  }
  // An audio file of the file host that answers with its length.
  void serve_file(std::string_view name, size_t length) {
    // The body is filler. The tests vary only its length, which decides whether a file is accepted
    // and what size is displayed.
    server.route("/files/" + std::string(name), FixtureAnswer::ok(std::string(length, 'x')));
  }
  std::vector<std::string> column(int c) const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows)
      texts.push_back(c < static_cast<int>(row.size()) ? row[c] : "");
    return texts;
  }
  // The song entry as the lists should make it. The singer may be empty, which leaves "<>", and
  // the id has to stay last.
  std::string song(std::string_view singer, std::string_view id) const {
    return "‘5’<" + std::string(singer) + ">!@@!【QQ音乐】{2}[step7]()" + site +
           "/#type=song&play=1&id=" + std::string(id);
  }
  // The entry the search button makes for the word.
  static std::string search_entry(std::string_view word) {
    return worker_search_entry({.category = category::music, .site = 2, .word = std::string(word)});
  }
  // Counts by prefix from the start of the target, so a longer target that begins with the same
  // text counts as well; "/files/30123456.mp3" does not count for "/files/0123456.mp3".
  size_t requests_to(std::string_view prefix) const {
    size_t n = 0;
    for (const auto& request : server.requests()) n += request.target.starts_with(prefix);
    return n;
  }

  ReaderHost host{reader};
  std::string site;
};

TEST_F(QqMusicTest, TheHomeOffersChartsAndTheEighteenCategoriesWithoutSearchKinds) {
  model.clear_history(2);
  // Runs the entry that the model holds once SetUp has chosen the site.
  run(1, model.current_entry, model.current_display_name);
  EXPECT_EQ(names(), (std::vector<std::string>{"榜单", "分类"}));
  // Both rows carry the same address, so only the step name separates charts from categories.
  EXPECT_EQ(entries(), (std::vector<std::string>{"$111${2}[step2]()http://y.qq.example/",
                                                 "$111${2}[step4]()http://y.qq.example/"}));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_TRUE(host.enabled(HostControl::搜索));
  EXPECT_EQ(host.menu_caption(ListMenuItem::details), "歌词\tShift+Enter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::ctrl_enter), "下载\tCtrl+Enter");
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));

  open_row(0);  // the charts menu: a static menu, its items hidden but open in browser
  EXPECT_FALSE(shown(ListMenuItem::play_all));
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"榜单", "分类"}));
  open_row(1);
  ASSERT_EQ(model.row_count(), 18);
  EXPECT_EQ(names()[0], "舞曲");
  EXPECT_EQ(names()[13], "R&B");
  EXPECT_EQ(names()[17], "嘻哈");
  // The same constant, query included, serves as expected entry and as served target, so the row's
  // link must match the route to the letter.
  const std::string chart =
      "/y/static/toplist/index/features_39.html?pgv_ref=qqmusic.y.toplist.features_39";
  EXPECT_EQ(entries()[0], "{2}[step6]()" + site + chart);
  EXPECT_EQ(model.open_caption, "打开\tEnter");

  // A category chart, then Back twice without a request.
  serve(chart, "category.html");
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"夜曲", "无名"}));
  // Taken after the chart has loaded, so that the comparison below covers nothing but the two
  // Backs.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(model.row_count(), 18);
  // Each Back also selects the row that was opened: row 0 of the categories here, then row 1 of
  // the home.
  EXPECT_EQ(view.selected, 0);
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"榜单", "分类"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(server.request_count(), requests);

  // The entry has no address, so the browser's address must come from the music2_home setting.
  run(1, "{2}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://y.qq.example/"}));
}

TEST_F(QqMusicTest, AChartListsItsSongsOrSaysItHasNone) {
  serve("/toplist/1.json", "chart.json");
  serve("/toplist/none.json", "chart_none.json");
  // Both arrays start with leftovers to show the difference: a chart leaves the singer entries as
  // they were and empties the album entries.
  host.row_array(RowArray::singer_entries) = {"", "kept"};
  host.row_array(RowArray::album_entries) = {"", "gone"};
  run(1, "‘5’{2}[bangdanxiangmu]()" + site + "/toplist/1.json", "巅峰榜");
  EXPECT_EQ(names(), (std::vector<std::string>{"月光", "晴天"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"海边", "山"}));
  EXPECT_EQ(entries()[1], song("李四", "7654321"));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"歌曲", 350}, {"歌手", 200}, {"专辑", 200}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_url), "复制歌曲地址");
  EXPECT_TRUE(shown(ListMenuItem::play_all));
  EXPECT_FALSE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::album));
  EXPECT_EQ(host.row_array(RowArray::singer_entries), (std::vector<std::string>{"", "kept"}));
  EXPECT_TRUE(host.row_array(RowArray::album_entries).empty());

  // A chart without songs still replaces the list, so the two songs above must be gone as well as
  // the message given.
  run(1, "‘5’{2}[bangdanxiangmu]()" + site + "/toplist/none.json", "空榜");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“QQ音乐”作品数据失败。"}));
}

TEST_F(QqMusicTest, ACategoryChartCutsItsRowsAndGivesDurationsOnlyWhereThePageHasThem) {
  serve("/c/1.html", "category.html");
  serve("/c/2.html", "category_plain.html");
  serve("/c/3.html", "category_none.html");
  // Unlike a chart, a category page must clear the singer entries, so this leftover has to
  // disappear.
  host.row_array(RowArray::singer_entries) = {"", "old"};
  run(1, "{2}[step6]()" + site + "/c/1.html", "舞曲");
  EXPECT_EQ(names(), (std::vector<std::string>{"夜曲", "无名"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"周一", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"03:45", "04:10"}));
  EXPECT_EQ(view.columns.size(), 3u);
  EXPECT_EQ(view.columns[2], (std::pair<std::string, int>{"时长", 260}));
  EXPECT_EQ(entries()[0], song("周一", "1001"));
  // No singer is known from the page or from a selected song, so the entry keeps an empty "<>".
  EXPECT_EQ(entries()[1], song("", "1002"));
  EXPECT_TRUE(host.row_array(RowArray::singer_entries).empty());
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制歌曲名称");

  // Opened from a song list, a row without a singer link takes the singer of the row.
  serve("/toplist/1.json", "chart.json");
  run(1, "‘5’{2}[bangdanxiangmu]()" + site + "/toplist/1.json", "巅峰榜");
  // Row 1 is the song of 李四, and it must be selected before the category opens: song 1002, which
  // had an empty singer above, now takes his name.
  view.select_row(1);
  run(1, "{2}[step6]()" + site + "/c/1.html", "舞曲");
  EXPECT_EQ(entries()[1], song("李四", "1002"));

  run(1, "{2}[step6]()" + site + "/c/2.html", "经典");
  EXPECT_EQ(names(), (std::vector<std::string>{"小路"}));
  // Without durations the third column is left out altogether, not shown empty.
  EXPECT_EQ(view.columns.size(), 2u);

  run(1, "{2}[step6]()" + site + "/c/3.html", "对唱");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“QQ音乐”作品数据失败。"}));
}

TEST_F(QqMusicTest, TheSearchPagesByThirtyAndItsJumpOpensTheTypedPage) {
  const std::string entry = search_entry("爱");
  ASSERT_TRUE(entry.starts_with("{2}[step3]()" + site + "/search/fcgi-bin/search_cp?"));
  ASSERT_TRUE(entry.ends_with("&w=%E7%88%B1&p=1"));
  // Everything after the base address, from "/search" on, which is the form the server's routes
  // take.
  const std::string target = entry.substr(entry.find(site) + site.size());
  // Cuts the final "1" of "&p=1" so that a page number can be appended. This relies on the check
  // above that the entry ends in a one-digit page.
  const std::string head = target.substr(0, target.size() - 1);
  serve(target, "search_30.txt");
  serve(head + "2", "search_12.txt");
  serve(head + "5", "search_12.txt");
  serve(head + "3", "search_none.txt");

  HeadlessStep& first = run(1, entry, "爱");
  EXPECT_EQ(first.events, (Events{{5, 1}}));
  // 30 songs, then the next-page row and the jump row: 30 + 2 = 32.
  ASSERT_EQ(model.row_count(), 32);
  EXPECT_EQ(names()[0], "歌1");
  EXPECT_EQ(column(1)[0], "歌手1");
  EXPECT_EQ(column(2)[0], "专辑1");
  EXPECT_EQ(entries()[0], song("歌手1", "100001"));
  EXPECT_EQ(column(0)[30], "下一页");
  EXPECT_EQ(entries()[30], "{2}[step3]()" + site + head + "2");
  EXPECT_EQ(column(0)[31], "输入页数跳转");
  // The jump row carries no address of its own; the page it opens is worked out from the list's
  // current entry.
  EXPECT_EQ(entries()[31], "{2}[step32]()fanyezhuanyong");
  EXPECT_EQ(view.columns[2], (std::pair<std::string, int>{"专辑", 230}));

  open_row(30);
  // 12 songs, the previous-page row and the jump row make 14. With fewer than thirty hits there is
  // no next-page row.
  ASSERT_EQ(model.row_count(), 14);
  EXPECT_EQ(names()[0], "歌31");
  EXPECT_EQ(column(0)[12], "上一页");
  EXPECT_EQ(entries()[12], "{2}[step3]()" + site + head + "1");
  EXPECT_EQ(column(0)[13], "输入页数跳转");

  // The page typed at the prompt, which must be set before the jump row is opened.
  page_number = "5";
  // Emptied so that the single request counted next is the jump's own.
  server.clear_requests();
  open_row(13);
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().target, head + "5");
  EXPECT_EQ(model.row_count(), 14);

  // The list's pages replaced one another: Back leaves the search.
  EXPECT_EQ(model.history.depth(), 1);

  // No hits: the search's message and the focus to the search box.
  HeadlessStep& none = run(1, "{2}[step3]()" + site + head + "3", "爱");
  EXPECT_EQ(none.events, (Events{{5, -1}}));
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。"}));
  EXPECT_EQ(model.row_count(), 0);
}

TEST_F(QqMusicTest, ASmallFirstPageHasNoPageRowsAndTheJumpServesOtherSitesLists) {
  // Page 1 with 12 hits has neither a page before it nor one after it, so the jump row is missing
  // too and the count is exactly 12.
  serve("/search/s?w=x&p=1", "search_12.txt");
  run(1, "{2}[step3]()" + site + "/search/s?w=x&p=1", "x");
  EXPECT_EQ(model.row_count(), 12);
  EXPECT_FALSE(text_contains(entries().back(), "fanyezhuanyong"));

  // A list of another site whose link ends in "=" + page is jumped by this step.
  model.current_entry = "{5}[step3]()http://wo99.example/s?k=a&page=2";
  // Builds the other site's list by hand, with the jump row as its only row. The current entry is
  // set first, since the jump rewrites the number after its last "=": "page=2" becomes "page=7".
  model.begin_list_page(1);
  model.append_list_row(page_row, "{2}[step32]()fanyezhuanyong", "输入页数跳转");
  model.finish_list_page(1);
  page_number = "7";
  open_row(0);
  EXPECT_EQ(model.current_entry, "{5}[step3]()http://wo99.example/s?k=a&page=7");
  EXPECT_EQ(steps.size(), 3u);
}

TEST_F(QqMusicTest, ASongPlaysTheFirstFileThatAnswersOrTheOneItsIdNames) {
  // A song id, the files served for it with their lengths, and the file name that must reach the
  // player.
  struct Case {
    std::string id;
    std::vector<std::pair<std::string, size_t>> files;
    std::string played;
  };
  // The order matters, because routes stay from case to case: the second case serves 123456.mp3
  // again with 99 bytes, one short of the 100 accepted in the first. By the id's own form 123456
  // gives 30123456 and 12345678 gives 312345678. In 102030405 the second character is "0", so each
  // 0 turns into 3: 132333435.
  const std::vector<Case> cases = {
      {"123456", {{"123456.mp3", 100}}, "123456.mp3"},
      // Too short an answer, or none: the id's own form, untested.
      {"123456", {{"123456.mp3", 99}}, "30123456.mp3"},
      {"12345678", {}, "312345678.mp3"},
      // Nine digits or more: every occurrence of the second character becomes "3".
      {"102030405", {}, "132333435.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + std::to_string(c.files.size()));
    for (const auto& [name, length] : c.files) serve_file(name, length);
    HeadlessStep& step = run(1, song("张三", c.id), "月光");
    EXPECT_EQ(step.events, (Events{{3, 1}}));
    EXPECT_EQ(host.host_text(HostText::media_url), site + "/files/" + c.played);
    EXPECT_EQ(host.host_text(HostText::item_title), "月光");
  }
  // Falling back to an untested address is not a failure, so none of the cases may show a message.
  EXPECT_TRUE(host.boxes.empty());
  // The download queue gets the address; the browser download opens it.
  run(5, song("张三", "102030405"), "月光");
  EXPECT_EQ(host.download_starts, (std::vector<std::string>{site + "/files/132333435.mp3"}));
  run(4, song("张三", "102030405"), "月光");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{site + "/files/132333435.mp3"}));

  // Without a file host nothing can play: a queue hears of its failed item.
  write_config_value("hosts", "music2_files", "");
  HeadlessStep& queued = run(6, song("张三", "1"), "月光");
  EXPECT_EQ(queued.events, (Events{{7, 6}}));
  // The failed item is reported by the event alone, without a message box.
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(QqMusicTest, TheQualityListAsksForThePaddedIdsThreeFiles) {
  // The sizes are picked for their labels: 3690987 / 1048576 rounds to 3.52 MB, and 1048576 is
  // shown as "1 MB" without decimals. The 99-byte file is asked for but is too short to be
  // offered.
  serve_file("0123456.mp3", 3690987);
  serve_file("30123456.mp3", 99);
  serve_file("12123456.wma", 1048576);
  // Hidden beforehand, so the check below catches a step that would show it again.
  host.show_menu_item(ListMenuItem::open_in_browser, false);
  HeadlessStep& step =
      run(1, "‘5’<张三>!@@!【QQ音乐】{2}[weisuxiazai]()" + site + "/#type=song&play=1&id=123456",
          "月光");
  // Three rows, to play, download and copy, for each of the two files that count, which makes six.
  EXPECT_EQ(column(0),
            (std::vector<std::string>{
                "试听【320kbps 3.52 MB(MP3)】", "下载【320kbps 3.52 MB(MP3)】",
                "复制【320kbps 3.52 MB(MP3)】外链地址到剪贴板", "试听【64kbps 1 MB(WMA)】",
                "下载【64kbps 1 MB(WMA)】", "复制【64kbps 1 MB(WMA)】外链地址到剪贴板"}));
  // The play row holds the file's address itself and goes to a step of {4}, so the song id is not
  // resolved again.
  EXPECT_EQ(entries()[3], "‘5’$111${4}[bofangwenjian]()" + site + "/files/12123456.wma");
  // The row's name stays the song title, while the first column shows the action.
  EXPECT_EQ(names(), std::vector<std::string>(6, "月光"));
  EXPECT_TRUE(step.events.empty());  // the focus stays
  // One request for each file, the short one included: its size must come from a single answer.
  for (const char* name : {"/files/0123456.mp3", "/files/30123456.mp3", "/files/12123456.wma"})
    EXPECT_EQ(requests_to(name), 1u) << name;
  EXPECT_EQ(model.open_caption, "执行\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::copy_url));  // kept from the song list
  EXPECT_FALSE(shown(ListMenuItem::open_in_browser));
  EXPECT_FALSE(shown(ListMenuItem::copy_title));

  // No file is served for this id, so there is nothing to offer: the list is emptied and a message
  // says so.
  run(1, "{2}[weisuxiazai]()" + site + "/#type=song&play=1&id=999", "无");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"解析“QQ音乐”作品地址失败。"}));
}

TEST_F(QqMusicTest, LyricsLoseTheirTimeTagsAndAMissingBlockSaysSo) {
  // The id at the end of the song entry has to arrive as songid in this query.
  serve("/detail/s.plcloud/fcgi-bin/fcg_yqq_song_detail_info_cp.fcg?songid=1001", "lyrics.html");
  serve("/detail/s.plcloud/fcgi-bin/fcg_yqq_song_detail_info_cp.fcg?songid=1002",
        "lyrics_none.html");
  HeadlessStep& shown_step =
      run(1, "‘5’<>!@@!【QQ音乐】{2}[gequgeci]()" + site + "/#type=song&play=1&id=1001", "夜曲");
  EXPECT_EQ(shown_step.events, (Events{{1, 0}}));
  // Lines end in "\r\n", and the bracket in "[低头" stays because only time tags are removed.
  EXPECT_EQ(reader.reader_text, "床前明月光\r\n疑是地上霜\r\n举头望明月\r\n[低头\r\n");
  // The whole entry is kept, with its singer and site prefix.
  EXPECT_EQ(host.host_text(HostText::item_entry),
            "‘5’<>!@@!【QQ音乐】{2}[gequgeci]()" + site + "/#type=song&play=1&id=1001");

  for (int mode : {1, 2}) {
    // Cleared for each mode, so that the message is shown to come from this run and not from the
    // one before.
    host.boxes.clear();
    HeadlessStep& missing =
        run(mode, "{2}[gequgeci]()" + site + "/#type=song&play=1&id=1002", "无名");
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前歌曲歌词内容失败。"}));
    // The lyrics above raised an event; a failure must raise none.
    EXPECT_TRUE(missing.events.empty());
  }
}

}  // namespace
