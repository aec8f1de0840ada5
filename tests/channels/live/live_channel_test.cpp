/*
 * Drives the radio and television steps without a window and checks what each leaves behind: rows,
 * entries, columns, menu items, boxes, events, history and players. SetUp writes the station files
 * and host settings and maps the site names to a local fixture server. A test then sets its
 * routes, runs a step or opens a row, and compares the result, so a route has to stand before the
 * step that fetches it. Comparing request counts shows which moves are answered from kept text.
 * The tests near the end call the parsing helpers directly and read the built data files.
 */
#include "channels/live/radio_tv_channel.h"

#include <gtest/gtest.h>

#include <chrono>

#include "channels/live/live_steps.h"
#include "core/dates.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "platform/codepage/codepage.h"
#include "platform/media/media.h"
#include "platform/vlc/vlc.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/wav_file.h"
#include "userlists/saved_list_file.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

std::string fixture(std::string_view site, std::string_view name) {
  return channel_fixture("live", site, name);
}

constexpr std::string_view guide = "http://m.tvguide.example.cn";
constexpr std::string_view guide2 = "http://tv.daily.example.cn";
constexpr std::string_view sports = "http://www.zhibo.example.cc";
constexpr std::string_view sports_mobile = "http://m.zhibo.example.cc";
constexpr std::string_view radio_api = "http://api.fm.example.cn";

// A row's entry is one of these heads followed directly by the address. The two radio heads hold
// the same parts in a different order: a station opened from its group has $111$ before the
// bracketed kind, one found by search has it after. The tests compare whole entries, so the heads
// are not interchangeable.
constexpr std::string_view channel_head = "‘3’$111$【电视频道】!@@!{1}[step4]()";
constexpr std::string_view station_head = "‘3’$111$【广播频率】!@@!{2}[step4]()";
constexpr std::string_view found_station_head = "‘3’【广播频率】$111$!@@!{2}[step4]()";
// The television and the radio search share this text, and the tests compare it byte for byte,
// including the line break in the middle.
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// Two groups; a blank line and a line without "，" in the first, a header remainder in the
// second, and text before the first group that is no group.
const std::string television =
    "电视频道 (说明)\r\n"
    "(#中央台#)\r\n"
    "CCTV-1 综合，http://tv.example.cn/live/cctv1/\r\n"
    "\r\n"
    "http://tv.example.cn/live/nameless/\r\n"
    "CCTV-5 体育，http://tv.example.cn/live/cctv5/?a=1，b\r\n"
    "(#卫视#) 备注\r\n"
    "湖南卫视，http://live.example.cn/tv/hunan.html\r\n"
    "Cctv 重播，http://live.example.cn/tv/replay.html\r\n";

const std::string radio =
    "广播电台\r\n"
    "(#中央#)\r\n"
    "中国之声，http://www.fm.example.cn/channels/386\r\n"
    "中国之声 备用，http://www.fm.example.cn/channels/386\r\n"
    "经济之声，http://www.fm.example.cn/channels/387\r\n"
    "北京新闻，http://www.fm.example.cn/channels/339\r\n"
    "轻音乐，http://ls.fm.example.cn/light.wav\r\n"
    "(#网络#)\r\n"
    "网络台，http://ls.fm.example.cn/net.wav\r\n";

// The main window's players, its play queue and its video window.
class LiveHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  // The pointers lead to this host's own members, so a step works on the same players the test
  // inspects afterwards. They stay valid as long as the host lives.
  HostPlayers players() override { return {&stream, &media}; }
  PlayQueue* play_queue() override { return &queue; }
  // Opens nothing and keeps the caption and address as owned strings, because the views passed in
  // may end with the call. The order of the entries is the order of the calls.
  void show_video_window(std::string_view caption, std::string_view url) override {
    video.emplace_back(std::string(caption), std::string(url));
  }

  // The stream player takes the HLS address of a station of the radio service, the media player
  // any other station address. Starting one has to silence the other, which the station playing
  // test checks in both directions.
  VlcPlayer stream;
  MediaPlayerControl media;
  PlayQueue queue;
  std::vector<std::pair<std::string, std::string>> video;
};

// GoogleTest builds a new object of this class for each test, so boxes, recorded videos, queue and
// routes start afresh. The view, model, server and reader come from the base class. The television
// site is chosen at the start; radio tests choose their own site first.
class LiveTest : public ChannelRunTest {
 protected:
  LiveTest() : ChannelRunTest(category::radio_tv, radio_tv_channel) {}
  void SetUp() override {
    // The dummy audio output lets libVLC play to its end without a sound device, so the playing
    // tests also run on a machine that has none.
    platform::vlc::set_instance_options({"--aout=dummy"});
    ChannelRunTest::SetUp();
    for (std::string_view base : {guide, guide2, sports, sports_mobile, radio_api})
      platform::inet::map_host(std::string(base.substr(7)), 80, "127.0.0.1", server.port());
    // The settings hold the same constants the expected entries are built from. Some tests
    // overwrite one of them later to see what a step does when its site is not set.
    write_site_setting(site_setting::live_guide, guide);
    write_site_setting(site_setting::live_guide2, guide2);
    write_site_setting(site_setting::live_sports, sports);
    write_site_setting(site_setting::live_sports_mobile, sports_mobile);
    write_site_setting(site_setting::live_radio_api, radio_api);
    // The stream goes to libVLC, which knows nothing of the host map.
    write_site_setting(site_setting::live_radio_stream, "http://" + server.host_port());
    // The first argument is the file name, the second the kind from which the password is derived.
    // They differ in case, and the kind has to be the one the channel reads with, or the file
    // cannot be decrypted.
    write_station_file("television", "Television", television);
    write_station_file("radio", "Radio", radio);
    start_speech(host);
    choose_site("看看电视", 1);
  }
  // Replaces the whole station file, so a test can call it again between two runs to change what
  // the next step reads. A failed ASSERT_TRUE leaves just this function: the failure is recorded,
  // but the calling test goes on.
  void write_station_file(std::string_view name, std::string_view kind, std::string_view text) {
    ASSERT_TRUE(
        rewrite_encrypted_text(ensure_program_path("\\appdata\\" + std::string(name) + ".dat"),
                               data_password(kind), text));
  }
  // Hides the base class's run to give the name a default, for tests in which the name of the
  // opened item does not matter. The returned step holds the events that this run reported.
  HeadlessStep& run(int mode, std::string entry, std::string name = "电视") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // Gives one text per row, in row order. A row with fewer cells yields an empty text instead of a
  // read past its end, so the result always has as many items as the list has rows.
  std::vector<std::string> column(size_t c) const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows) texts.push_back(c < row.size() ? row[c] : "");
    return texts;
  }
  // Holds the piece of source text belonging to each row, from which opening the row builds the
  // next list. The positions are one higher than the row index: row 0 has its piece at 1, and four
  // rows make an array of five. Being a reference, it shows the array as the latest step left it.
  std::vector<std::string>& sides() {
    return host.arrays[static_cast<size_t>(RowArray::side_entries)];
  }
  std::string& text_of(HostText which) { return host.host_text(which); }
  // Reads the recent list from disk at each call, so it shows what a step really saved. When there
  // is no recent file the result is empty, which lets tests compare sizes without a special case.
  std::vector<std::string> recent_lines() {
    const std::optional<ListFile> file = recent_file(category::radio_tv);
    return file ? read_list_lines(*file) : std::vector<std::string>{};
  }
  // Needed for the players, which start on their own time after the step has returned. It waits
  // until the condition holds or the limit, eight seconds by default, runs out.
  static bool wait_for(const std::function<bool()>& done, int ms = 8000) {
    return platform::ui::wait_until(done, ms);
  }
  // The guide menu, then its first line's groups.
  void open_guide_groups() {
    // The route comes first because the second open_row fetches it. The first open_row shows the
    // guide menu from the shipped data and sends nothing; the first line of that menu leads to
    // exactly this address.
    server.route("/epg.asp?tid=1&pro=ys", FixtureAnswer::ok(fixture("guide", "groups.htm")));
    run(1, "{1}[step1]()", "看看电视");
    open_row(0);
    open_row(0);
  }
  // The sports menu, then the days of the home page.
  void open_sports_days() {
    server.route("/", FixtureAnswer::ok(fixture("sports", "home.htm"), "text/html; charset=utf-8"));
    run(1, "{1}[step1]()", "看看电视");
    open_row(1);
    open_row(0);
  }

  // Built from the base class's reader. That is in order, since C++ constructs a base class before
  // the members of the derived class.
  LiveHost host{reader};
};

using enum ListMenuItem;

TEST_F(LiveTest, TheGroupListStartsWithTheGuideAndTheSportsRows) {
  // Leaves a column behind on purpose. The step has to remove it, or the check of the single
  // unnamed column further down would find two.
  model.view().insert_column("旧", 10);
  run(1, "{1}[step1]()", "看看电视");
  // The name a row passes on and the text it shows can differ. The second row shows 赛事直播 but is
  // named 赛事动态, which is why both lists are checked, and the selection below shows that the name
  // is what becomes current.
  EXPECT_EQ(names(), (std::vector<std::string>{"节目预告", "赛事动态", "中央台", "卫视"}));
  EXPECT_EQ(shown_texts(), (std::vector<std::string>{"节目预告", "赛事直播", "中央台", "卫视"}));
  EXPECT_EQ(model.row_entries(),
            (std::vector<std::string>{"$111${1}[step11]()", "{1}[step21]()", "$111${1}[step2]()",
                                      "$111${1}[step2]()"}));
  // Each group's piece stands beside its row; the guide and sports rows have none.
  ASSERT_EQ(sides().size(), 5u);
  EXPECT_EQ(sides()[1], "");
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The piece starts after the "(#" mark, with the group's name and "#)" still in front of its
  // lines.
  EXPECT_EQ(sides()[3].rfind("中央台#)", 0), 0u);
  EXPECT_EQ(sides()[4].rfind("卫视#) 备注\r\n湖南卫视，", 0), 0u);
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 160}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  for (ListMenuItem item :
       {open_with, open_in_program, open_alternate, open_in_browser, details, ctrl_enter,
        ctrl_shift_enter, copy_url, add_to_favourites, delete_row, delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(view.selected, -1);  // mode 1 selects no row
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(server.request_count(), 0u);

  // Opening the sports row names it by its display name.
  view.select_row(1);
  EXPECT_EQ(model.current_display_name, "赛事动态");

  // Without a group, or without the file, only the two rows.
  for (std::string_view text : {"只有说明\r\n没有分组，http://x/\r\n", ""}) {
    // Text without a "(#" mark has no group, even when a line of it looks like a channel with name
    // and address. Neither such a file nor an empty one stops the two fixed rows from appearing.
    write_station_file("television", "Television", text);
    run(1, "{1}[step1]()", "看看电视");
    EXPECT_EQ(names(), (std::vector<std::string>{"节目预告", "赛事动态"}));
  }
}

TEST_F(LiveTest, AMissingOrDamagedStationFileIsNamed) {
  // The box text is GBK, so the expected path is converted the same way before it is compared.
  const std::string tv = path_to_gbk(program_path("\\appdata\\television.dat"));
  const std::string radio_file = path_to_gbk(program_path("\\appdata\\radio.dat"));
  std::filesystem::remove(program_path("\\appdata\\television.dat"));
  run(1, "{1}[step1]()", "看看电视");
  EXPECT_EQ(names(), (std::vector<std::string>{"节目预告", "赛事动态"}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "找不到数据文件：" + tv);
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);

  choose_site("听听广播", 2);
  // A GBK lead byte at the very end: the file was cut inside a character.
  write_station_file("radio", "Radio",
                     "广播\r\n(#中央#)\r\n中国之声，http://r.example.cn/1\r\n\xD6");
  run(1, "{2}[step1]()", "听听广播");
  // Damage does not discard what was read. The group before the broken end is still listed, and
  // the box comes in addition to it.
  EXPECT_EQ(names(), (std::vector<std::string>{"中央"}));
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "数据文件已损坏：" + radio_file);
  // The search reads the station file again by itself, so it warns again: two boxes before it,
  // three after. The count is therefore one per read of the file, not one per file.
  run(1, "{2}[step3]()之声", "之声");
  EXPECT_EQ(host.boxes.size(), 3u);
}

TEST_F(LiveTest, AGroupListsItsChannelsAndBackComesToItAgain) {
  run(1, "{1}[step1]()", "看看电视");
  open_row(2);
  // Each line of the group makes a row, also the blank one and the one without a separator. Both
  // have an empty name, but the second keeps its whole line as the address. Dropping them would
  // shift the rows below, and with them the selection that Back restores.
  EXPECT_EQ(names(), (std::vector<std::string>{"CCTV-1 综合", "", "", "CCTV-5 体育"}));
  EXPECT_EQ(model.row_entries()[0], std::string(channel_head) + "http://tv.example.cn/live/cctv1/");
  EXPECT_EQ(model.row_entries()[1], std::string(channel_head));  // the blank line
  EXPECT_EQ(model.row_entries()[2],
            std::string(channel_head) + "http://tv.example.cn/live/nameless/");
  // The first "，" splits; the rest is address.
  EXPECT_EQ(model.row_entries()[3],
            std::string(channel_head) + "http://tv.example.cn/live/cctv5/?a=1，b");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 160}}));
  EXPECT_EQ(model.open_caption, "观看\tEnter");
  EXPECT_EQ(host.menu_caption(ctrl_enter), "定时开启当前平道(&T)");
  EXPECT_EQ(host.menu_caption(ctrl_shift_enter), "将当前平道设为一键登录(&K)");
  for (ListMenuItem item : {add_to_favourites, ctrl_enter, ctrl_shift_enter})
    EXPECT_TRUE(shown(item));

  // A search on top of it, then Back: the same group's channels again.
  view.select_row(3);
  // The search replaces the group's list, so the first Back has to rebuild the group with row 3
  // selected, and the second the group list with row 2. Both are built from kept text, as the
  // request count of zero shows.
  run(1, "{1}[step3]()湖南", "湖南");
  EXPECT_EQ(names(), (std::vector<std::string>{"湖南卫视"}));
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"CCTV-1 综合", "", "", "CCTV-5 体育"}));
  EXPECT_EQ(view.selected, 3);
  back();
  EXPECT_EQ(names()[2], "中央台");
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(server.request_count(), 0u);

  // The second group from the list rebuilt by Back.
  open_row(3);
  // This works only if Back has also restored the side pieces. With the rows alone, opening row 3
  // would have no text to cut its channels from.
  EXPECT_EQ(names(), (std::vector<std::string>{"湖南卫视", "Cctv 重播"}));
}

TEST_F(LiveTest, TheChannelSearchMatchesNamesAndAddressesByExactBytes) {
  struct Case {
    std::string word;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"CCTV", {"CCTV-1 综合", "CCTV-5 体育"}},  // case matters: "Cctv" is not found
      {"hunan.html", {"湖南卫视"}},              // the address too
      {"卫视", {"湖南卫视"}},                    // never the header "(#卫视#)"
      {"nameless", {""}},
  };
  for (const Case& c : cases) {
    host.focus.reset();
    // The word stands in the entry after "()" and is passed as the name too. The loop reuses one
    // list, so each search also has to clear the rows of the one before.
    HeadlessStep& step = run(1, "{1}[step3]()" + c.word, c.word);
    EXPECT_EQ(names(), c.names) << c.word;
    // A search that finds something reports the pair 5 and 1, one that finds nothing 5 and -1.
    // This event is the one difference between the two that does not show in the list or in a box.
    EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{5, 1}}));
    EXPECT_TRUE(host.boxes.empty());
  }
  // These checks see the list left by the last case, "nameless". That word occurs only in an
  // address, so the row found has an empty name.
  EXPECT_EQ(model.row_entries()[0],
            std::string(channel_head) + "http://tv.example.cn/live/nameless/");
  EXPECT_EQ(model.open_caption, "观看\tEnter");
  EXPECT_TRUE(shown(ctrl_enter));
  EXPECT_TRUE(shown(ctrl_shift_enter));
  EXPECT_EQ(view.selected, -1);

  // Misses both parts of the line: the name has "CCTV-1" in capitals, and the address has "cctv1"
  // without the hyphen.
  HeadlessStep& none = run(1, "{1}[step3]()cctv-1", "cctv-1");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, no_result);
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{5, -1}}));
}

TEST_F(LiveTest, WatchingAChannelOpensTheVideoWindowAndRecordsIt) {
  run(1, "{1}[step1]()", "看看电视");
  open_row(2);
  // Kept to show that watching adds no page to the history. If it did, one Back would return to
  // the same list instead of the groups.
  const size_t depth = static_cast<size_t>(model.history.depth());
  HeadlessStep& step = open_row(0);
  ASSERT_EQ(host.video.size(), 1u);
  EXPECT_EQ(host.video[0].first, "CCTV-1 综合_在线观看 - Tessarin");
  EXPECT_EQ(host.video[0].second, "http://tv.example.cn/live/cctv1/");
  // No page: the list stays.
  EXPECT_EQ(static_cast<size_t>(model.history.depth()), depth);
  EXPECT_EQ(names().size(), 4u);
  // In the channel's own list the row keeps its single cell. The time of access is written into a
  // row only in the favourites and recent views.
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"CCTV-1 综合"}));
  EXPECT_EQ(host.items.item_row_text, "0");
  const std::string line =
      "CCTV-1 综合，" + std::string(channel_head) + "http://tv.example.cn/live/cctv1/";
  const std::vector<std::string> recent = recent_lines();
  ASSERT_EQ(recent.size(), 1u);
  // The saved line is the row's line with the time put between the two halves of "!@@!", giving
  // "!@", the time and "@!". The expected text takes the time from the host, so the test does not
  // depend on the clock.
  EXPECT_EQ(recent[0], text_replace(line, "!@@!", "!@" + host.items.access_time_text + "@!"));
  EXPECT_TRUE(step.events.empty());

  // From the favourites view (a play-queue run acts the same and reports nothing through
  // "标签7"): the row's last column tells when.
  choose_site("我的收藏", 100);
  // Builds the favourites view by hand with three columns and one named row. No time is given for
  // the last column, so the text checked there afterwards has to come from the step.
  model.begin_list_page(1);
  model.delete_list_columns();
  view.insert_column("频道", 100);
  view.insert_column("来源", 100);
  view.insert_column("访问", 100);
  model.append_list_row(
      "湖南卫视", std::string(channel_head) + "http://live.example.cn/tv/hunan.html", "湖南卫视");
  view.select_row(0);
  HeadlessStep& queued = run(6, model.current_entry, model.current_display_name);
  EXPECT_TRUE(queued.events.empty());
  ASSERT_EQ(host.video.size(), 2u);
  EXPECT_EQ(host.video[1].second, "http://live.example.cn/tv/hunan.html");
  EXPECT_EQ(view.rows[0][2], "刚刚(" + host.items.access_time_text + ")");
  // A different channel adds a line to the recent list and leaves the first one in place.
  EXPECT_EQ(recent_lines().size(), 2u);
}

TEST_F(LiveTest, EntriesWithoutAStepDoNothing) {
  run(1, "{1}[step1]()", "看看电视");
  const std::vector<std::string> before = names();
  // Four ways to miss: a channel entry whose step name is replaced (the 7 is the length of
  // "[step4]"), the entry of a programme row, a section the channel does not have, and a radio
  // step that does not exist. Each has to leave the list as it was, without a request or a box.
  for (std::string entry :
       {std::string(channel_head)
                .replace(std::string(channel_head).find("[step4]"), 7, "[jiemuxiangqing]") +
            "http://tv.example.cn/",
        std::string("‘3’{1}[step100]()") + std::string(guide) + "/epg.asp06:00",
        std::string("{3}[step1]()"), std::string("{2}[step9]()")}) {
    run(1, entry);
    EXPECT_EQ(names(), before) << entry;
  }
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(LiveTest, TheGuideMenuComesFromTheShippedSection) {
  run(1, "{1}[step1]()", "看看电视");
  open_row(0);
  // Only a lower bound is checked, because the length of the menu is decided by the shipped data
  // file and not by this test. The first line is fixed, since open_guide_groups relies on it.
  ASSERT_GE(model.row_count(), 2);
  EXPECT_EQ(names()[0], "央视频道");
  EXPECT_EQ(model.row_entries()[0], "‘3’{1}[step12]()/epg.asp?tid=1&pro=ys");
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  for (ListMenuItem item : {open_with, ctrl_enter, ctrl_shift_enter, copy_url})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(LiveTest, TheGuideGroupsPutTheHighlightedGroupFirst) {
  open_guide_groups();
  const RecordedRequest request = server.last_request();
  EXPECT_EQ(request.target, "/epg.asp?tid=1&pro=ys");
  EXPECT_EQ(request.header("Host"), "m.tvguide.example.cn");
  // The group link before the groups' block is cut away with it.
  EXPECT_EQ(names(), (std::vector<std::string>{"央视", "卫视", "北京"}));
  const std::string base = std::string(guide) + "/epg.asp";
  // The highlighted group has no link of its own, so its row takes the address of the page just
  // opened, still without the host, and moves from step12 to step13. The linked groups get the
  // full address with the guide's host in front.
  EXPECT_EQ(model.row_entries(),
            (std::vector<std::string>{"‘3’{1}[step13]()/epg.asp?tid=1&pro=ys",
                                      "{1}[step13]()" + base + "?tid=2&pro=ws",
                                      "{1}[step13]()" + base + "?tid=3&pro=bj"}));
  // The kept text begins inside a tag, where the cut was made. The same text lies in the top
  // history record, and Back cuts the rows from it again.
  EXPECT_EQ(model.page_text.rfind("v_id\">", 0), 0u);
  EXPECT_EQ(model.history.top().page_text, model.page_text);
  for (ListMenuItem item : {open_with, ctrl_enter, ctrl_shift_enter, copy_url})
    EXPECT_FALSE(shown(item));

  // The current item goes one level deeper with the same address.
  server.route("/epg.asp?tid=1&pro=ys", FixtureAnswer::ok(fixture("guide", "channels.htm")));
  // The route was changed first because this level asks for the same address and needs a different
  // page. It also makes the Back below a real test: a new fetch would now bring channels instead
  // of the three groups.
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/epg.asp?tid=1&pro=ys");
  EXPECT_EQ(names()[0], "CCTV-1 综合");

  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"央视", "卫视", "北京"}));
  EXPECT_EQ(server.request_count(), requests);

  // A page without its highlighted group gets no current-item row.
  server.route("/epg.asp?tid=2", FixtureAnswer::ok(fixture("guide", "groups_no_current.htm")));
  run(1, "‘3’{1}[step12]()/epg.asp?tid=2", "卫视频道");
  EXPECT_EQ(names(), (std::vector<std::string>{"卫视"}));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(LiveTest, AGuideLevelThatFailsShowsItsMessage) {
  struct Case {
    std::string entry, page;
    int status;
    std::string message;
  };
  const std::string base = std::string(guide) + "/epg.asp";
  // Each message is tried with a page that arrives but holds no rows, and for two of the steps
  // also with a failing status; both end the same way. The leading space in the step13 message
  // belongs to the text and is compared with it.
  const Case cases[] = {
      {"‘3’{1}[step12]()/epg.asp?tid=1", fixture("guide", "groups_none.htm"), 200,
       "获取电视台数据失败。"},
      {"‘3’{1}[step12]()/epg.asp?tid=1", "", 404, "获取电视台数据失败。"},
      {"{1}[step13]()" + base + "?tid=1", fixture("guide", "channels_none.htm"), 200,
       " 获取电视台数据失败。"},
      {"{1}[step13]()" + base + "?tid=1", "", 500, " 获取电视台数据失败。"},
      {"{1}[step14]()" + base + "?tid=1", fixture("guide", "days_none.htm"), 200,
       "获取电视台数据失败。"},
      {"‘3’{1}[step15]()" + base + "?tid=1", fixture("guide", "programmes_none.htm"), 200,
       "获取电视台数据失败。"},
  };
  for (const Case& c : cases) {
    server.route("/epg.asp?tid=1", c.status == 200 ? FixtureAnswer::ok(c.page)
                                                   : FixtureAnswer::status_only(c.status));
    // Boxes pile up over the runs of one test, so they are cleared before each case to let the
    // count of one refer to this run alone.
    host.boxes.clear();
    run(1, c.entry, "频道");
    EXPECT_EQ(model.row_count(), 0) << c.entry;
    ASSERT_EQ(host.boxes.size(), 1u) << c.entry;
    EXPECT_EQ(host.boxes[0].text, c.message);
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  }
  // Without the guide's host setting nothing is fetched, and the box names the setting.
  write_site_setting(site_setting::live_guide);
  const size_t requests = server.request_count();
  host.boxes.clear();
  run(1, "‘3’{1}[step12]()/epg.asp?tid=1", "央视频道");
  EXPECT_EQ(server.request_count(), requests);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "“电视节目表”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 live_guide。");
}

TEST_F(LiveTest, TheGuideChannelsAddCctv5PlusAsTheSixthRow) {
  const std::string base = std::string(guide) + "/epg.asp";
  const std::string entry = "{1}[step13]()" + base + "?tid=1&pro=ys";
  server.route("/epg.asp?tid=1&pro=ys", FixtureAnswer::ok(fixture("guide", "channels.htm")));
  run(1, entry, "央视");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"CCTV-1 综合", "CCTV-2 财经", "CCTV-3 综艺",
                                      "CCTV-4 中文国际", "CCTV-5 体育", "CCTV-5+", "CCTV-6 电影"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step14]()" + base + "?tid=1&pro=ys");
  EXPECT_EQ(model.row_entries()[1], "{1}[step14]()" + base + "?tid=1&pro=ys&TVid=1&Channelid=2");
  // The added row has a fixed address that does not come from the page: it says tid=2 although the
  // page asked for was tid=1. It is put in after the fifth row, at index 5, and moves CCTV-6 down
  // by one.
  EXPECT_EQ(model.row_entries()[5],
            "‘3’{1}[step14]()" + base + "?tid=2&pro=ys&TVid=1&Channelid=2300");
  EXPECT_EQ(model.open_caption, "打开\tEnter");

  // Fewer than five rows (the name in any case): no CCTV-5+; a first channel with a link:
  // no current-item row.
  server.route("/epg.asp?tid=1&pro=ys", FixtureAnswer::ok(fixture("guide", "channels_short.htm")));
  // Four rows came back, one short of the five that the extra row needs. The lower-case name of
  // the first one is shown as the page writes it.
  run(1, entry, "央视");
  EXPECT_EQ(names(), (std::vector<std::string>{"cctv-1 综合", "CCTV-2 财经", "CCTV-3 综艺",
                                               "CCTV-4 中文国际"}));
  server.route("/epg.asp?tid=1&pro=ys", FixtureAnswer::ok(fixture("guide", "channels_linked.htm")));
  run(1, entry, "卫视");
  EXPECT_EQ(names(), (std::vector<std::string>{"湖南卫视", "浙江卫视"}));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(LiveTest, TheGuideDaysStartWithTodayAndTheProgrammesShowTimeAndTitle) {
  const std::string base = std::string(guide) + "/epg.asp";
  server.route("/epg.asp?tid=1&TVid=1", FixtureAnswer::ok(fixture("guide", "days.htm")));
  run(1, "{1}[step14]()" + base + "?tid=1&TVid=1", "CCTV-1 综合");
  // The first row's date comes from the clock, the other two from the page. Today has no link, so
  // its entry is the address just opened, moved on from step14 to step15.
  EXPECT_EQ(names(), (std::vector<std::string>{"今天(" + format_date(now_datetime(), 2) + ")",
                                               "周二(12-22)", "周三(12-23)"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step15]()" + base + "?tid=1&TVid=1");
  EXPECT_EQ(model.row_entries()[1],
            "‘3’{1}[step15]()" + base + "?tid=1&pro=ys&TVid=1&Channelid=1&week=2");
  EXPECT_EQ(model.page_text.rfind("eek\"", 0), 0u);

  server.route("/epg.asp?tid=1&TVid=1&week=2",
               FixtureAnswer::ok(fixture("guide", "programmes.htm")));
  run(1, "‘3’{1}[step15]()" + base + "?tid=1&TVid=1&week=2", "周二(12-22)");
  EXPECT_EQ(names(), (std::vector<std::string>{"06:00 朝闻天下", "08:35 生活提示",
                                               "19:00 新闻联播 & 天气预报"}));
  // The entry of a programme is the guide's address with the time directly behind it, "/epg.asp"
  // and "06:00". That is no page to fetch; step100 does nothing with it.
  EXPECT_EQ(model.row_entries()[0], "‘3’{1}[step100]()" + base + "06:00");
  EXPECT_FALSE(text_contains(model.page_text, ">剧情</a>"));
  for (ListMenuItem item : {open_with, ctrl_enter, ctrl_shift_enter, copy_url})
    EXPECT_FALSE(shown(item));
  // A programme row opens nothing.
  const size_t requests = server.request_count();
  open_row(0);
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(server.request_count(), requests);
  // Back to the days without a fetch.
  back();
  EXPECT_EQ(names()[2], "周三(12-23)");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(LiveTest, TheSecondGuideSitesDayPageIsRead) {
  const std::string entry = "‘3’{1}[richeng]()" + std::string(guide2) + "/day/cctv1.html";
  server.route("/day/cctv1.html",
               FixtureAnswer::ok(fixture("guide2", "day.htm"), "text/html; charset=utf-8"));
  // This step fills the reader instead of the list and reports the pair 1 and 0. When the page has
  // no programme text, it shows a box and reports no event.
  HeadlessStep& shown_step = run(1, entry, "CCTV-1 今日");
  EXPECT_EQ(server.last_request().header("Host"), "tv.daily.example.cn");
  EXPECT_EQ(reader.reader_title, "CCTV-1 今日");
  EXPECT_TRUE(text_contains(reader.reader_text, "晚间节目\r\n19:00 新闻联播"));
  EXPECT_FALSE(text_contains(reader.reader_text, "不读"));
  EXPECT_EQ(shown_step.events, (std::vector<std::pair<int, int>>{{1, 0}}));

  server.route("/day/cctv1.html",
               FixtureAnswer::ok(fixture("guide2", "day_none.htm"), "text/html; charset=utf-8"));
  HeadlessStep& failed = run(1, entry, "CCTV-1 今日");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取当日电视节目预告内容失败。");
  EXPECT_TRUE(failed.events.empty());
  // Without the second site's host it is not that site's page.
  write_site_setting(site_setting::live_guide2);
  const size_t requests = server.request_count();
  run(1, entry, "CCTV-1 今日");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(LiveTest, TheSportsScheduleFromTheMenuToTheEventsOfADay) {
  run(1, "{1}[step1]()", "看看电视");
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"直播动态"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step22]()" + std::string(sports) + "/");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  for (ListMenuItem item : {open_with, play_all, details, ctrl_enter, batch, copy_title, copy_url,
                            add_to_favourites, delete_row, delete_all})
    EXPECT_FALSE(shown(item));
  EXPECT_EQ(server.request_count(), 0u);

  server.route("/", FixtureAnswer::ok(fixture("sports", "home.htm"), "text/html; charset=utf-8"));
  open_row(0);
  EXPECT_EQ(server.last_request().header("Host"), "www.zhibo.example.cc");
  // Bold markup is gone from the day names; the news below the days is no day.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01月17日 星期日", "01月18日 星期一", "01月19日 星期二"}));
  EXPECT_EQ(model.row_entries()[0], "$111${1}[step23]()");
  // Three days make four pieces, the first position belonging to no row. The pieces hold what
  // opening a day needs, so moving between days sends no request.
  ASSERT_EQ(sides().size(), 4u);
  EXPECT_FALSE(text_contains(sides()[1], "<b>"));
  EXPECT_FALSE(text_contains(sides()[3], "热门新闻"));

  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"NBA 湖人vs勇士", "英超 曼联vs切尔西"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"08:30", "20:00"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"CCTV5、腾讯体育", "CCTV5、乐视体育、PPTV"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step24]()" + std::string(sports_mobile) +
                                        "/m/android/json/zhibo/nba/2016/0117lakers.json"
                                        "?aabbccddeeff=1452943515060");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"赛事", 200}, {"时间", 130}, {"直播台", 130}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(host.links, (std::vector<std::string>{"切尔西<link>http://news.example.cc/team/cfc"}));
  // The piece of the opened day becomes the text of the page. That is what later lets Back from an
  // event's links rebuild the events of the same day.
  EXPECT_EQ(model.page_text, sides()[1]);
  const size_t requests = server.request_count();

  // A day without events: an empty list, no message.
  back();
  open_row(2);
  // A day without events is a valid answer, so the list is simply empty. The steps that fetch a
  // page show a box when they find no rows.
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());
  back();
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"CBA 广东vs北京"}));
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(LiveTest, TheLiveLinksOfAnEventOpenInTheBrowser) {
  open_sports_days();
  open_row(0);
  const std::string json = "/m/android/json/zhibo/nba/2016/0117lakers.json";
  // The route is given without the query, while the request still carries it, as the check of the
  // target shows.
  server.route(json, FixtureAnswer::ok(fixture("sports", "links.json"), "application/json"));
  open_row(0);
  EXPECT_EQ(server.last_request().target, json + "?aabbccddeeff=1452943515060");
  EXPECT_EQ(server.last_request().header("Host"), "m.zhibo.example.cc");
  EXPECT_EQ(names(), (std::vector<std::string>{"腾讯体育", "CCTV5", "备用"}));
  // Escaping backslashes go; the character whose second byte is 0x5C stays whole.
  EXPECT_EQ(model.row_entries(),
            (std::vector<std::string>{"$111${1}[step25]()http://sports.example.cn/live/nba.html",
                                      "$111${1}[step25]()https://tv.example.cn/live/cctv5/",
                                      "$111${1}[step25]()http://v.example.cn/淺/live.html"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}, {"时间", 150}}));
  EXPECT_EQ(model.open_caption, "收看\tEnter");

  open_row(1);
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>{"https://tv.example.cn/live/cctv5/"}));
  // Only web addresses go to the browser; any other is refused with the invalid-address
  // warning, and one without a scheme is taken as http.
  host.boxes.clear();
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
    run(1, std::string("$111${1}[step25]()") + refused, "x");
    // The one address is the row opened above. The count has to stay at one for each refused text,
    // the empty one included.
    EXPECT_EQ(host.browser_addresses.size(), 1u) << refused;
    ASSERT_EQ(host.boxes.size(), 1u) << refused;
    EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的网站地址。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    host.boxes.clear();
  }
  run(1, "$111${1}[step25]()live.example.cn/nba", "x");
  EXPECT_EQ(host.browser_addresses.back(), "http://live.example.cn/nba");
  EXPECT_TRUE(host.boxes.empty());

  // Back from the links to the events: the same day, no fetch.
  const size_t requests = server.request_count();
  // One Back is enough although step25 ran several times, because opening an address in the
  // browser puts no page on the history.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"NBA 湖人vs勇士", "英超 曼联vs切尔西"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(LiveTest, TheSportsStepsThatFailShowTheirMessages) {
  server.route("/", FixtureAnswer::ok(fixture("sports", "home_none.htm")));
  // A page without any day and a failing status are treated alike: an empty list and one box with
  // the same text. The links step below follows the same rule with its own message.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("sports", "home_none.htm")), FixtureAnswer::status_only(404)}) {
    server.route("/", answer);
    host.boxes.clear();
    run(1, "{1}[step22]()" + std::string(sports) + "/", "直播动态");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取赛事直播动态数据失败。");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  }
  const std::string entry =
      "{1}[step24]()" + std::string(sports_mobile) + "/m/android/json/x.json?aabbccddeeff=1";
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("sports", "links_none.json")), FixtureAnswer::status_only(500)}) {
    server.route("/m/android/json/x.json", answer);
    host.boxes.clear();
    run(1, entry, "比赛");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取直播台数据失败。");
  }
  // A links entry that does not lie under the sports site fetches and opens nothing.
  const size_t requests = server.request_count();
  host.boxes.clear();
  // The host differs from the one in the setting, so the step does not take the address as its
  // own. It stays silent, unlike a fetch that fails.
  run(1, "{1}[step24]()http://other.example.cc/x.json", "比赛");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.browser_addresses.empty());
}

TEST_F(LiveTest, TheRadioGroupsAndAStationListWithItsProgrammes) {
  choose_site("听听广播", 2);
  run(1, "{2}[step1]()", "听听广播");
  EXPECT_EQ(names(), (std::vector<std::string>{"中央", "网络"}));
  EXPECT_EQ(model.row_entries()[0], "$111${2}[step2]()");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 70}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);
  ASSERT_EQ(sides().size(), 3u);

  server.route("/v6/media/livechannelplaying",
               FixtureAnswer::ok(fixture("radio", "playing.json"), "application/json"));
  const long long before = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  open_row(0);
  // One request serves the whole group. Its ids follow the order of the lines and keep duplicates,
  // so five stations give 386,386,387,339; the fifth has no id and is left out.
  ASSERT_EQ(server.request_count(), 1u);
  const RecordedRequest request = server.last_request();
  EXPECT_EQ(request.header("Host"), "api.fm.example.cn");
  const std::string prefix = "/v6/media/livechannelplaying?ids=386,386,387,339&current_time=";
  ASSERT_EQ(request.target.rfind(prefix, 0), 0u) << request.target;
  // The real Unix time in seconds, not a clock eight hours ahead.
  const std::string stamp = request.target.substr(prefix.size());
  EXPECT_EQ(stamp.size(), 10u);
  // Compares with a clock read before the step and allows a minute for a slow run. A time shifted
  // by eight hours would be 28800 seconds away and fail.
  EXPECT_LE(std::llabs(std::stoll(stamp) - before), 60);

  EXPECT_EQ(names(), (std::vector<std::string>{"中国之声", "中国之声 备用", "经济之声", "北京新闻",
                                               "轻音乐"}));
  // The first match of an id names it (both rows of 386); 339 is not 3390.
  EXPECT_EQ(column(1),
            (std::vector<std::string>{"新闻和报纸摘要", "新闻和报纸摘要", "天下财经", "", ""}));
  EXPECT_EQ(model.row_entries()[0],
            std::string(station_head) + "http://www.fm.example.cn/channels/386");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{{"电台", 100}, {"正在直播", 130}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "收听\tEnter");
  EXPECT_EQ(host.menu_caption(ctrl_enter), "定时开启当前频率(&T)");
  EXPECT_EQ(host.menu_caption(ctrl_shift_enter), "将当前频率设为一键登录(&K)");
  EXPECT_TRUE(shown(ctrl_enter));
  EXPECT_TRUE(shown(ctrl_shift_enter));

  // A group without a station of the service asks nothing; a failed answer leaves the
  // column empty.
  back();
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"网络台"}));
  // Still the one request of the first group. Without a single id there is nothing to ask, and the
  // rows are listed with an empty second column.
  EXPECT_EQ(server.request_count(), 1u);
  server.route("/v6/media/livechannelplaying", FixtureAnswer::status_only(503));
  back();
  open_row(0);
  // The programme names are extra information, so a failed answer costs no row and shows no box.
  // Opening the group again asks again, which is why the new status takes effect here.
  EXPECT_EQ(column(1), (std::vector<std::string>(5, "")));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(LiveTest, TheStationSearchAndBackToTheGroup) {
  choose_site("听听广播", 2);
  server.route("/v6/media/livechannelplaying",
               FixtureAnswer::ok(fixture("radio", "playing.json"), "application/json"));
  run(1, "{2}[step1]()", "听听广播");
  open_row(0);
  view.select_row(2);
  HeadlessStep& found = run(1, "{2}[step3]()之声", "之声");
  EXPECT_EQ(names(), (std::vector<std::string>{"中国之声", "中国之声 备用", "经济之声"}));
  // Found stations carry the other radio head, and the second column is titled 当前节目 instead of
  // 正在直播. Apart from that the names are looked up as in a group.
  EXPECT_EQ(model.row_entries()[2],
            std::string(found_station_head) + "http://www.fm.example.cn/channels/387");
  EXPECT_EQ(column(1), (std::vector<std::string>{"新闻和报纸摘要", "新闻和报纸摘要", "天下财经"}));
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{{"电台", 100}, {"当前节目", 130}}));
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{5, 1}}));
  for (ListMenuItem item : {details, ctrl_enter, ctrl_shift_enter}) EXPECT_TRUE(shown(item));

  back();
  EXPECT_EQ(names().size(), 5u);
  EXPECT_EQ(names()[0], "中国之声");
  EXPECT_EQ(view.selected, 2);

  // Counted after Back, so that requests made while rebuilding the group are not mixed in. A
  // search without a match has no ids and sends nothing.
  const size_t requests = server.request_count();
  HeadlessStep& none = run(1, "{2}[step3]()交通", "交通");
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, no_result);
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{5, -1}}));
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(LiveTest, AStationOfTheServicePlaysItsHlsStream) {
  choose_site("听听广播", 2);
  server.route("/v6/media/channellives/386",
               FixtureAnswer::ok(fixture("radio", "lives.json"), "application/json"));
  server.route("/live/4915.m3u8", FixtureAnswer::ok(tessarin::test::wav_bytes(8000), "audio/wav"));
  server.route("/light.wav", FixtureAnswer::ok(tessarin::test::wav_bytes(8000), "audio/wav"));
  host.media.create(1, 11, 141);
  host.queue.lines = {"一，‘3’$111$!@@!{2}[step4]()x", "二，‘3’$111$!@@!{2}[step4]()y"};
  host.queue.current_index = 2;
  // Something plays in the media player first.
  host.media.url(server.url("/light.wav"), true);
  // The media player must really be playing before the step runs; otherwise its empty address
  // afterwards would not show that the step stopped it.
  ASSERT_TRUE(wait_for([&] { return host.media.play_state() == platform::media::state_playing; }));
  // Forgets the requests made so far, so that index 0 below is the question for the live id and
  // index 1 the stream itself.
  server.clear_requests();

  const std::string entry = std::string(station_head) + "http://www.fm.example.cn/channels/386";
  HeadlessStep& step = run(6, entry, "中国之声");
  EXPECT_TRUE(step.events.empty());  // no "标签7" in a queue mode either
  // The second request is sent by libVLC after it has started on the address, possibly after the
  // step has returned. Reading the list of requests without waiting could find just one.
  ASSERT_TRUE(server.wait_for_requests(2));
  EXPECT_EQ(server.requests()[0].target, "/v6/media/channellives/386");
  EXPECT_EQ(server.requests()[0].header("Host"), "api.fm.example.cn");
  EXPECT_EQ(host.media.url(), "");
  ASSERT_TRUE(wait_for([&] { return host.stream.playing(); }));
  // The live id 4915 from the answer becomes the file name, with the bitrate query added. The
  // route answers with WAV sound, which is enough for the player to start.
  EXPECT_EQ(server.requests()[1].target, "/live/4915.m3u8?bitrate=64");
  // The queue ends; the station is what plays now.
  EXPECT_TRUE(host.queue.lines.empty());
  EXPECT_EQ(host.queue.current_index, 0);
  EXPECT_EQ(text_of(HostText::playing_item_title), "中国之声");
  EXPECT_EQ(host.items.playing_item_line, "‘3’");
  ASSERT_EQ(recent_lines().size(), 1u);
  EXPECT_EQ(recent_lines()[0].rfind("中国之声，‘3’$111$【广播频率】!@", 0), 0u);

  // Any other address: the stream player stops and the media player plays it.
  const std::string other = std::string(station_head) + server.url("/light.wav");
  run(1, other, "轻音乐");
  EXPECT_FALSE(host.stream.playing());
  EXPECT_EQ(host.media.url(), server.url("/light.wav"));
  EXPECT_TRUE(wait_for([&] { return host.media.play_state() == platform::media::state_playing; }));
  EXPECT_EQ(text_of(HostText::playing_item_title), "轻音乐");

  // An answer without a live id leaves nothing playing.
  server.route("/v6/media/channellives/386",
               FixtureAnswer::ok(fixture("radio", "lives_none.json"), "application/json"));
  run(1, entry, "中国之声");
  // The media player was still on the other station, so the empty address shows that the old sound
  // is stopped even though no new one can start. No box explains this case.
  EXPECT_EQ(host.media.url(), "");
  EXPECT_FALSE(host.stream.playing());
  EXPECT_TRUE(host.boxes.empty());

  // Without the stream host nothing plays, and the setting is named.
  server.route("/v6/media/channellives/386",
               FixtureAnswer::ok(fixture("radio", "lives.json"), "application/json"));
  // The answer holds a live id again, so the missing stream host is the only thing that stops
  // playback. This case does show a box, which names the setting.
  write_site_setting(site_setting::live_radio_stream, "");
  run(1, entry, "中国之声");
  EXPECT_FALSE(host.stream.playing());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, unset_site_message(site_setting::live_radio_stream));
}

TEST_F(LiveTest, ListeningFromAViewMarksTheRow) {
  choose_site("最近访问", 101);
  server.route("/light.wav", FixtureAnswer::ok(tessarin::test::wav_bytes(3000), "audio/wav"));
  view.insert_column("电台", 100);
  view.insert_column("时间", 100);
  model.append_list_row("轻音乐", std::string(found_station_head) + server.url("/light.wav"),
                        "轻音乐");
  view.select_row(0);
  run(1, model.current_entry, model.current_display_name);
  // The time goes into the last column, whatever their number: index 1 here with two columns,
  // index 2 in the favourites view with three.
  EXPECT_EQ(view.rows[0][1], "刚刚(" + host.items.access_time_text + ")");
}

TEST(LiveTime, TheUnixTimeTextHasThreeDigitsOfMilliseconds) {
  // The milliseconds keep their leading zeros. Without padding, 7 milliseconds would give
  // "14529435157", a shorter and quite different number. With true the last three digits are
  // dropped, which leaves the seconds.
  EXPECT_EQ(unix_time_text(1452943515007, false), "1452943515007");
  EXPECT_EQ(unix_time_text(1452943515007, true), "1452943515");
  EXPECT_EQ(unix_time_text(1452943515120, false), "1452943515120");
  const std::string now = unix_time_now_text(false);
  EXPECT_EQ(now.size(), 13u);
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  EXPECT_LE(std::llabs(std::stoll(unix_time_now_text(true)) - seconds), 2);
}

TEST(LiveStations, TheStationIdFollowsTheFirstChannelsMark) {
  EXPECT_EQ(station_id("‘3’{2}[step4]()http://fm/channels/386"), "386");
  // Everything after the first "/channels/" belongs to the id, even a second mark. An address
  // without the mark gives an empty id, and such a station is neither asked about nor played
  // through the service.
  EXPECT_EQ(station_id("‘3’{2}[step4]()http://fm/channels/1/channels/2"), "1/channels/2");
  EXPECT_EQ(station_id("‘3’{2}[step4]()http://fm/live.mp3"), "");
}

TEST(LiveStations, TheLiveIdIsCutAfterTheLastIdMark) {
  // Three id marks stand in this text, 386, 4914 and 4915, and the last one wins. The value runs
  // to the next "}". Without a mark, or without a "}" after it, there is no id, which callers can
  // tell from an empty one.
  EXPECT_EQ(radio_live_id(R"({"id":386,"lives":[{"live":{"id":4914}},{"live":{"id":4915}}]})"),
            "4915");
  // The "}" that ends it is never the second byte of a character ("亇" is 81 7D).
  EXPECT_EQ(radio_live_id(R"({"live":{"id":49亇5}})"), "49亇5");
  EXPECT_EQ(radio_live_id(R"({"errorno":404})"), std::nullopt);
  EXPECT_EQ(radio_live_id(R"({"id":4915)"), std::nullopt);
}

TEST(LiveStations, TheNowPlayingNamesPairEachNameWithTheNextStationId) {
  // Joins each pair to "name=id", so that a failed comparison shows names and ids together and in
  // order.
  const auto pairs = [](std::string_view answer) {
    std::vector<std::string> texts;
    for (const NowPlaying& p : radio_now_playing(answer)) texts.push_back(p.name + "=" + p.id);
    return texts;
  };
  // The id 387 stands under "channel_id", so the mark also matches the tail of a longer key. The
  // "id" with the value "x" is skipped because no digits follow it.
  EXPECT_EQ(
      pairs(R"([{"name":"甲","channel":{"id":386}},{"name":"乙","id":"x","channel_id":387}])"),
      (std::vector<std::string>{"甲=386", "乙=387"}));
  // An id mark without digits and "}" is passed over; a name without an id ends the walk.
  EXPECT_EQ(pairs(R"({"name":"丙","id":"a"},{"live":{"id":12}},{"name":"丁"})"),
            (std::vector<std::string>{"丙=12"}));
  // "乶" ends in the byte of "n": no name mark starts inside it.
  EXPECT_EQ(pairs(R"({"乶ame":"假","id":1},{"name":"真","id":2})"),
            (std::vector<std::string>{"真=2"}));
}

// The build packs the station files and the guide menu into the program folder.
TEST(LiveStations, TheBuildShipsTheStationFilesAndTheGuideMenu) {
  namespace fs = std::filesystem;
  const fs::path appdata = fs::path(TESSARIN_PROGRAM_DIR) / "appdata";
  for (auto [file, kind] : {std::pair{"television.dat", "Television"}, {"radio.dat", "Radio"}}) {
    // Reads with the same passwords as the channel. A wrong password or a file cut short while
    // packing would show here instead of in a running program.
    const FileText t = read_encrypted_text(appdata / file, data_password(kind));
    EXPECT_FALSE(t.damaged) << file;
    const std::vector<std::string> pieces = pieces_with_head(t.text, "(#");
    // The first piece is the text before the first group, so three pieces mean at least two
    // groups. This also makes the access to pieces[1] below valid.
    ASSERT_GE(pieces.size(), 3u) << file;
    const Rows stations = station_rows(pieces[1], "");
    ASSERT_FALSE(stations.empty());
    for (const Row& row : stations) {
      // In the packed data a line without a name or without a web address counts as an error,
      // although the channel itself would still list such a line.
      EXPECT_FALSE(row.name.empty()) << file;
      EXPECT_EQ(row.entry.rfind("http://", 0), 0u) << row.entry;
    }
  }
  const FileText item = read_encrypted_text(appdata / "Item.dat", data_password("Item"));
  // The section's heading is the start of the menu entries, and its first line is a name and the
  // rest of the address. Joined, they give the entry the guide menu test expects for 央视频道.
  EXPECT_TRUE(text_contains(item.text, "<‘3’{1}[step12]()>\r\n央视频道，/epg.asp?"));
}

// A day without its title gives no row, and each day row opens its own day's events.
TEST_F(LiveTest, ADayWithoutItsTitleLeavesTheOtherDaysTheirOwnEvents) {
  // The page is UTF-8 and the literal GBK, so the literal is converted before the search;
  // otherwise nothing would match and the title would stay in the page.
  const std::string home = text_replace(fixture("sports", "home.htm"),
                                        platform::gbk_to_utf8("<b>01月17日 星期日</b>"), "");
  server.route("/", FixtureAnswer::ok(home, "text/html; charset=utf-8"));
  run(1, "{1}[step1]()", "看看电视");
  open_row(1);
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"01月18日 星期一", "01月19日 星期二"}));
  // Row 0 is now 18 January, which has one event. If the piece of the untitled day were still
  // counted, this row would open the two events of the 17th, and the next one those of the 18th
  // instead of an empty list.
  open_row(0);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].at(2), "广东体育");
  back();
  open_row(1);
  EXPECT_EQ(model.row_count(), 0);
}

}  // namespace
