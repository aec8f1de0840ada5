/*
 * Drives the music channel from entry to result on a headless host: local files, the saved views,
 * the play queue, quality lists and the pages of site {1}. A test routes page answers or writes
 * files, run() or open_row() hands an entry to the channel, and the step found by its label fills
 * the model and the view or acts on the host, which the test then inspects. For the parts common
 * to sites, a small test site stands in front of the channel and passes on what it does not know.
 * MusicTest joins host, queue, player and play controls, and BaiduMusicTest builds on it. Host
 * settings have to be written before the run that needs them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "channels/frame/article_step.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/offset_paging.h"
#include "channels/frame/quality_list.h"
#include "channels/music/music_channel.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "channels/table/search_entries.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/codepage/codepage.h"
#include "platform/media/media.h"
#include "platform/ui/ui.h"
#include "platform/vlc/vlc.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/music/music_test_host.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tests/support/wav_file.h"
#include "tools/list/headless.h"
#include "tools/list/list_tool.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace {

namespace fs = std::filesystem;
using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("music", "test_site", name);
}

// The main window as the play controls see it: its list worker runs the music channel at
// once.
class TestPlayWindow : public PlayWindow {
 public:
  // Shuffle is the one check item that is kept. Others read as unticked, and set_checked drops
  // them without a word.
  bool checked(PlayCheck item) const override {
    return item == PlayCheck::shuffle ? shuffle : false;
  }
  void set_checked(PlayCheck item, bool on) override {
    if (item == PlayCheck::shuffle) shuffle = on;
  }
  int timer2_period() const override { return period; }
  // The period is just stored and no timer runs, so the queue does not move on by itself here: a
  // test reads the period to see that the monitor was started and calls play_menu_next_selected
  // for the next song.
  void set_timer2_period(int ms) override { period = ms; }
  void end_list_worker() override {}
  // The step runs inside this call through on_start, so it has finished when the call returns and
  // no test has to wait for a worker. Without on_start the request is ignored.
  void start_list_worker(int category, int mode) override {
    if (on_start) on_start(category, mode);
  }
  int category() const override { return category::music; }
  int site_value() const override { return 0; }
  std::string play_all_caption() const override { return {}; }
  void read_next() override {}

  bool shuffle = false;
  int period = 0;
  std::function<void(int, int)> on_start;
};

// A music site on the frame, as the site files state theirs: a list paged by "&start=",
// a song leaf whose address comes from the song page, and a quality list whose offers are
// the files of that page that answer.
Rows test_items(std::string_view page, const StepInput& in) {
  // The text of a list item serves both as the row's name and as the last part of its address:
  // "歌曲一" on host h gives the entry address "h/song/歌曲一".
  Rows rows;
  for (const std::string& title : cuts_between(page, "<li>", "</li>"))
    rows.push_back(
        {title, "‘5’<>【百度音乐】!@@!{1}[step7]()" + in.host + "/song/" + title, {}, {}});
  return rows;
}
// The current offset is read from the link of the list, not from the page; the page decides just
// whether there is a next one. With "&start=20" the next link gets 40 and the previous one 0. A
// link without an offset counts as 0, so its next page is 20 and it has no previous page.
PageLinks test_paging(std::string_view page, const StepInput& in) {
  const std::string link = entry_url(in.entry);
  const std::string_view start = "&start=";
  const int at = text_find_last(link, start);
  // 7 is the length of "&start=". The negative result of a failed search has to be caught first,
  // or the number would be read from a wrong place in the link.
  const double offset = at < 0 ? 0 : number_of(text_mid(link, at + 7));
  PageLinks links;
  const std::string head = "{1}[step2]()";
  if (text_contains(page, "class=\"next\""))
    links.next = head + link_with_offset(link, start, number_text(offset + 20));
  if (offset >= 20) links.previous = head + link_with_offset(link, start, number_text(offset - 20));
  return links;
}
// Names the key under "hosts" that map_test_site writes and that the functions below read for the
// address of the fixture server.
constexpr SiteSetting test_site{"hosts", "music_test", "测试音乐", "the test site"};
constexpr Column test_column[] = {{"", 200}};
// A list with paging, a jump row and a failure message. The jump label [step31] has no entry in
// test_steps, so opening that row goes past the test site to the music channel.
constexpr ListStep test_list{.columns = test_column,
                             .verb = "播放",
                             .captions = music_menu::song_captions,
                             .menu_after = music_menu::song_page,
                             .parse = test_items,
                             .paging = test_paging,
                             .jump_label = "step31",
                             .marker = "<ul>",
                             .message = "获取“百度音乐”作品数据失败。"};

// A page that cannot be fetched and a page without links both give an empty result. The callers
// treat the two alike: no address for the song leaf, no offers for the quality list.
std::vector<std::string> song_files(ChannelStep& step, const StepInput& in) {
  Fetch fetch;
  fetch.url = entry_url(in.entry);
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return {};
  return cuts_between(*page, "href=\"", "\"");
}
std::optional<std::string> test_resolve(ChannelStep& step, const StepInput& in) {
  std::vector<std::string> files = song_files(step, in);
  // front() on an empty vector is undefined, so the empty case leaves first; its empty result is
  // what makes the song leaf ask about the browser or tell the queue.
  if (files.empty()) return std::nullopt;
  return read_config_value("hosts", "music_test") + files.front();
}
// Offers every file of the song page, with size 0 to begin with. answering_offers then keeps the
// files that answer, and the sizes in the finished rows come from there: 3690987 bytes end up as
// "3.52 MB".
std::vector<FileOffer> test_offers(ChannelStep& step, const StepInput& in) {
  std::vector<FileOffer> candidates;
  for (const std::string& path : song_files(step, in)) {
    const bool flac = text_contains(path, ".flac");
    // The quality text ends in a space because the size follows it directly, as in "无损品质 5
    // MB(FLAC)".
    candidates.push_back({read_config_value("hosts", "music_test") + path, 0,
                          flac ? "无损品质 " : "高品质 ", flac ? "FLAC" : "MP3"});
  }
  return answering_offers(std::move(candidates));
}
void test_home(ChannelStep& step, const StepInput& in) {
  // Read at each run: every test has a fixture server of its own.
  const std::string line =
      "热门歌曲，{1}[step2]()" + read_config_value("hosts", "music_test") + "/list?t=hot";
  // The view points into the string above it, so that string has to live until music_site_home has
  // returned.
  const std::string_view lines[] = {line};
  music_site_home(step, in, 150, lines);
}
constexpr SongLeaf test_leaf{.resolve = test_resolve};
void test_song(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, test_leaf, in);
}
// A site whose song page holds the whole address, taken as it stands.
std::optional<std::string> whole_address(ChannelStep& step, const StepInput& in) {
  std::vector<std::string> files = song_files(step, in);
  if (files.empty()) return std::nullopt;
  return files.front();
}
constexpr SongLeaf whole_address_leaf{.resolve = whole_address};
void test_song_of_whole_address(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, whole_address_leaf, in);
}
void test_quality(ChannelStep& step, const StepInput& in) {
  run_quality_list(step, music_quality_list(1, test_offers), in);
}
// Lyrics between their marks, each line mark made a line break.
Article test_lyrics(std::string_view page) {
  Article article;
  // Without a "<pre>" block the body stays empty, and the text leaf answers that with its failure
  // message instead of opening the reader.
  PageCursor cursor(page);
  if (std::optional<std::string> text = cursor.between("<pre>", "</pre>"))
    article.body = text_replace(*text, "[br]", "\r\n");
  return article;
}
constexpr ArticleStep test_lyrics_leaf = music_text_leaf(test_lyrics, "获取当前歌曲歌词内容失败。");
void test_lyrics_step(ChannelStep& step, const StepInput& in) {
  run_article_step(step, test_lyrics_leaf, in);
}

// A step is given either as a function or, for [step2], as a list description that the frame
// carries out itself.
constexpr StepDef test_steps[] = {
    {.label = "[gequgeci]", .run = test_lyrics_step},
    {.label = "[step1]", .run = test_home},
    {.label = "[step2](", .list = &test_list},
    {.label = "[step7]", .run = test_song},
    {.label = "[weisuxiazai]", .run = test_quality},
    {.label = "[step8]", .run = test_song_of_whole_address},
};
// The prefix is that of the real site {1}. While test_routine is in use, the labels in test_steps
// hide those of the real site; its other labels still reach the music channel.
constexpr SiteDef test_sites[] = {{"百度音乐", 1, "{1}[", &test_site, test_steps}};
constexpr ChannelDef test_channel{category::music, test_sites, {}};

// The test site first; whatever it does not know goes to the music channel.
void test_routine(ChannelStep& step) {
  if (!run_channel(test_channel, step)) music_channel(step);
}

// Joins the parts that the main window joins in the program: the steps write to the host, the host
// knows the queue and the controls, and the controls start further steps through the window. Tests
// begin on the local music site and call use_routine if they need the test site.
class MusicTest : public ChannelRunTest {
 protected:
  MusicTest() : ChannelRunTest(category::music, music_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The dummy audio output lets VLC play without a sound device.
    platform::vlc::set_instance_options({"--aout=dummy"});
    start_speech(host);
    host.queue = &play_queue;
    host.player = &controls;
    media_player.create(1, 11, 141);
    // The entry and the name come from the model, so the play controls have to put the queue's
    // song there before they start the worker. The run is nested in the call that asked for it.
    window.on_start = [this](int category, int mode) {
      EXPECT_EQ(category, category::music);
      run(mode, model.current_entry, model.current_display_name);
    };
    // "标签3" starts the player as the main window's handler does.
    feedback = [this](HeadlessStep&, int label, int) {
      if (label == feedback_label::play) controls.main_label3_feedback_event();
    };
    choose_site("本地音乐", 0);
  }
  void TearDown() override {
    // The player is closed before the base class tears down, as it may still be reading a song
    // from the fixture server.
    media_player.close();
    ChannelRunTest::TearDown();
  }

  void map_test_site() {
    std::string base = server.url("/");
    // The server's address ends in a slash and the paths in the tests begin with one; dropping it
    // keeps "//" out of the requests, which would miss the routes.
    base.pop_back();
    write_config_value("hosts", "music_test", base);
  }
  // Site selection: the history emptied and the site's first step run directly.
  HeadlessStep& select_site(int site) {
    model.clear_history(site);
    // The entry run here is the one the model holds once clear_history has reset it for the site.
    return run(1, model.current_entry, model.current_display_name);
  }
  std::vector<std::string> column(int c) const { return column_texts(view, c); }
  // Writes WAV data whatever the extension says. The .mp3 and .wma files of these tests are sound
  // files all the same, and the step that lists them sorts them by name alone.
  std::string wav(const fs::path& path, int ms = 300) {
    tessarin::test::write_wav(path, ms);
    return path.string();
  }
  // The newest play comes first, so recent_lines()[0] is the song started last.
  std::vector<std::string> recent_lines() { return read_list_lines(*recent_file(5)); }

  MusicHost host{reader};
  PlayQueue play_queue;
  MediaPlayerControl media_player;
  VlcPlayer stream;
  ReadingQueue reading;
  TestPlayWindow window;
  // Has to stay below the queue, the player, the host and the other members it is given: members
  // are constructed in the order of their declaration.
  PlayControls controls{
      PlayState{play_queue, media_player, stream, host.host_text(HostText::media_url),
                host.host_text(HostText::playing_item_title), host.items.playing_item_line, model,
                reading, host.host_text(HostText::media_file)},
      window};
};

// Entry of a local song up to its label; the path of the file follows directly. The singer between
// the angle brackets is empty for local files.
constexpr std::string_view local_prefix = "‘5’<>【本地音乐】!@@!{0}[step7]()";

TEST_F(MusicTest, DispatchFindsTheSectionThenTheLabelAndIgnoresEverythingElse) {
  // Site {6} gets a home page and site {2} does not, so the same label [step206] opens the browser
  // in one case and names the missing setting in the other.
  write_config_value("hosts", "music6", "http://www.kuwo.example/");
  struct Case {
    std::string entry;
    int rows;             // rows of the list afterwards; -1: the list untouched
    std::string box;      // the box shown, if any
    std::string browser;  // the address opened in the browser, if any
    std::string clipboard;
  };
  const std::vector<Case> cases = {
      {"{0}[step1]()", 2, "", "", ""},
      {"{0}[weisuxiazai]()/music/a.mp3", -1, "你傻啊！歌曲已经在本地，还要解析什么？", "", ""},
      {"{6}[step206]()", -1, "", "http://www.kuwo.example/", ""},
      // No home page set: the setting is named.
      {"{2}[step206]()", -1, unset_site_message(site_setting::music2_home), "", ""},
      {"‘5’$111${4}[fuzhiwenjian]()http://f.example/a.mp3", -1, "外链地址已复制到剪贴板。", "",
       "http://f.example/a.mp3"},
      {"{9}[step1]()", -1, "", "", ""},    // no such section
      {"{0}[zhuanji]()", -1, "", "", ""},  // no such label
      // The first mark decides: site {3}'s song leaf runs and names its unset host.
      {"{3}[step7]()http://x/{0}[step1]()", -1, unset_site_message(site_setting::music3), "", ""},
      {"{100}[step1]()", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::gbk_to_utf8(c.entry));
    // One known row is put on show before each case. A step that touches no list leaves that 1
    // row, which is what -1 in the table stands for; the listing cases expect 2 or 0 rows and so
    // cannot be mistaken for it.
    model.begin_list_page(2);
    model.append_list_row("留下", "x", "留下");
    host.boxes.clear();
    host.browser_addresses.clear();
    host.clipboard.clear();
    run(1, c.entry, "");
    EXPECT_EQ(model.row_count(), c.rows < 0 ? 1 : c.rows);
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.front().text, c.box);
    EXPECT_EQ(host.browser_addresses.empty() ? "" : host.browser_addresses.front(), c.browser);
    EXPECT_EQ(host.clipboard, c.clipboard);
  }
}

// A file whose name is all extension is a row too, so the queue's line k is row k.
TEST_F(MusicTest, EveryPickedFileIsARowAndALineOfThePlayQueue) {
  const fs::path music = folder.path() / "music";
  fs::create_directories(music);
  wav(music / ".mp3");
  wav(music / "y.mp3");
  select_site(0);
  // The outer list holds one element for each time the dialog opens, the inner one the files
  // picked that time.
  host.picked_files = {{(music / ".mp3").string(), (music / "y.mp3").string()}};
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"", "y"}));
  ASSERT_EQ(play_queue.lines.size(), 2u);
  EXPECT_EQ(play_queue.lines[1], "y，" + std::string(local_prefix) + music.string() + "/y.mp3");
}

TEST_F(MusicTest, AFolderBecomesTheListAndThePlayQueueAndPlaysOneSongAfterTheOther) {
  const fs::path music = folder.path() / "music";
  fs::create_directories(music / "d.mp3");  // a folder, not a song
  // x.WAV lasts three seconds, ten times the others, so that the player can still be caught in its
  // playing state at the end of the test.
  wav(music / "x.WAV", 3000);
  wav(music / "y.MP3");
  wav(music / "z.wma");
  std::ofstream(music / "notes.txt") << "no song";

  select_site(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"播放文件", "播放目录"}));
  for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索,
                        HostControl::搜索站点, HostControl::标签5})
    EXPECT_FALSE(host.enabled(c));
  EXPECT_EQ(model.open_caption, "执行\tEnter");
  EXPECT_FALSE(shown(ListMenuItem::play_all));

  host.picked_folders = {music.string()};
  open_row(1);
  ASSERT_EQ(host.pickers.size(), 1u);
  EXPECT_EQ(host.pickers[0].title, "请选择要播放的文件夹");
  // A picked folder is stored with its separator at the end, whereas picking files stores the
  // folder without one.
  EXPECT_EQ(read_config_value("location", "musicfile"), music.string() + "/");
  // mp3, then wma, then wav, letter case ignored; folders and other files left out.
  EXPECT_EQ(names(), (std::vector<std::string>{"y", "z", "x"}));
  EXPECT_EQ(column(1),
            (std::vector<std::string>{music.string() + "/y.MP3", music.string() + "/z.wma",
                                      music.string() + "/x.WAV"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"歌曲", 360}, {"位置", 260}}));
  EXPECT_EQ(model.open_caption, "播放\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::play_all));
  EXPECT_FALSE(shown(ListMenuItem::ctrl_enter));
  EXPECT_FALSE(shown(ListMenuItem::open_in_browser));
  ASSERT_EQ(play_queue.lines.size(), 3u);
  EXPECT_EQ(play_queue.lines[0], "y，" + std::string(local_prefix) + music.string() + "/y.MP3");

  // The queue started at once with its first song, which is now the recent list's first.
  EXPECT_EQ(play_queue.current_index, 1);
  EXPECT_EQ(media_player.url(), music.string() + "/y.MP3");
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "y");
  ASSERT_FALSE(recent_lines().empty());
  EXPECT_TRUE(recent_lines()[0].starts_with("y，‘5’<>【本地音乐】!@"));
  EXPECT_NE(window.period, 0);  // the monitor moves the queue on

  controls.play_menu_next_selected();
  controls.play_menu_next_selected();
  EXPECT_EQ(play_queue.current_index, 3);
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "x");
  // The player starts in the background; its state has to be waited for, while the address and the
  // title can be compared at once.
  EXPECT_TRUE(platform::ui::wait_until(
      [&] { return media_player.play_state() == platform::media::state_playing; }, 8000));
  EXPECT_EQ(media_player.url(), music.string() + "/x.WAV");
  EXPECT_EQ(recent_lines().size(), 3u);

  // Back returns to the top list without running the folder again.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"播放文件", "播放目录"}));
  // The row that was opened, 播放目录, is selected again.
  EXPECT_EQ(view.selected, 1);
}

TEST_F(MusicTest, PickedFilesAreListedInTheDialogsOrderAndACancelChangesNothing) {
  // GBK paths, as the dialog gives them.
  const std::string one = path_to_gbk(folder.path()) + "/一",
                    two = path_to_gbk(folder.path()) + "/two";
  // The strings are in GBK, so each one is turned into a file system path before it is used on the
  // disk; otherwise the Chinese names would be created with the wrong bytes.
  fs::create_directories(gbk_to_path(one));
  fs::create_directories(gbk_to_path(two));
  const std::string a = one + "/a.b.mp3", b = two + "/歌.wav";
  wav(gbk_to_path(a));
  wav(gbk_to_path(b));
  select_site(0);
  // A WAV file before an MP3 file. By the order used for folders the MP3 would come first, so the
  // expected "歌", "a.b" shows that a selection is not sorted. "a.b" also shows that just the last
  // extension is cut off.
  host.picked_files = {{b, a}};
  open_row(0);
  EXPECT_EQ(host.pickers[0].prompt,
            "Windows 音频文件|*.wav;*.snd;*.au;*.aif;*.aifc;*.aiff;*.wma;*.mp3|MP3 音频文件|*.mp3|"
            "Windows Media 音频文件|*.wma|WAV 声音文件|*.wav");
  EXPECT_EQ(names(), (std::vector<std::string>{"歌", "a.b"}));
  // The folder of the last path, without its separator.
  EXPECT_EQ(read_config_value("location", "musicfile"), one);
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "歌");

  // A cancelled pick leaves the list and the queue as they are; the dialog opens where the
  // last pick was.
  back();
  // No pick is left in picked_files, which the host reports as a cancelled dialog.
  open_row(0);
  EXPECT_EQ(host.pickers[1].initial, one);
  EXPECT_EQ(names(), (std::vector<std::string>{"播放文件", "播放目录"}));
  EXPECT_EQ(play_queue.lines.size(), 2u);

  // A selection whose names do not fit the dialog's 61440 bytes counts as cancelled.
  host.picked_files = {std::vector<std::string>(600, two + "/" + std::string(100, 'n') + ".mp3")};
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"播放文件", "播放目录"}));
  EXPECT_EQ(read_config_value("location", "musicfile"), one);
}

TEST_F(MusicTest, AMissingFileWarnsWhenOpenedAndTellsTheQueueOtherwise) {
  const std::string gone = std::string(local_prefix) + (folder.path() / "gone.mp3").string();
  const std::string here = std::string(local_prefix) + wav(folder.path() / "here.mp3");
  struct Case {
    std::string entry;
    int mode;
    std::vector<std::pair<int, int>> events;
    std::string box;
    int skips;
  };
  // Modes 1 and 2 are a user opening the song, who gets the box. In modes 5 to 7 a queue is
  // asking, so the same missing file is reported on label 7 with the mode as its value. A file
  // that exists sends no such event; in mode 5 it adds one skip instead.
  const std::vector<Case> cases = {
      {gone, 1, {}, "未找到当前路径所对应的作品。", 0},
      {gone, 2, {}, "未找到当前路径所对应的作品。", 0},
      {gone, 5, {{7, 5}}, "", 0},
      {gone, 6, {{7, 6}}, "", 0},
      {gone, 7, {{7, 7}}, "", 0},
      // A local file is never downloaded: the queue marks it failed, quietly.
      {here, 5, {}, "", 1},
      {here, 7, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host.boxes.clear();
    host.download_skips = 0;
    HeadlessStep& step = run(c.mode, c.entry, "歌");
    EXPECT_EQ(step.events, c.events);
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.front().text, c.box);
    EXPECT_EQ(host.download_skips, c.skips);
  }
  // Covers the runs with the existing file too: neither mode 5 nor mode 7 records a play.
  EXPECT_TRUE(recent_lines().empty());
}

TEST_F(MusicTest, TheItemActionActsByModeAndRecordsThePlayedSong) {
  const std::string path = wav(folder.path() / "song.mp3");
  const std::string entry = std::string(local_prefix) + path;
  // A view on show: its played row gets "刚刚(" and the time.
  choose_site("最近收听", 101);
  model.begin_list_page(2);
  model.view().insert_column("歌曲", 360);
  model.view().insert_column("播放时间", 150);
  model.append_list_row("song", entry, "song");
  view.select_row(0);

  // 1: the play-all run ends, the song plays and is recorded.
  play_queue.lines = {"其他，‘5’x"};
  play_queue.current_index = 1;
  HeadlessStep& play = run(1, entry, "song");
  // This event is what the fixture's feedback handler answers by starting the player.
  EXPECT_EQ(play.events, (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_TRUE(play_queue.lines.empty());
  EXPECT_EQ(media_player.url(), path);
  EXPECT_EQ(host.items.playing_item_line, "song，" + entry);
  EXPECT_EQ(host.host_text(HostText::item_index), "0");
  ASSERT_EQ(recent_lines().size(), 1u);
  const std::string time = host.items.access_time_text;
  EXPECT_FALSE(time.empty());
  // The time of the play is written between the two halves of the "!@@!" mark: "!@" and "@!" stay,
  // and the rest of the entry is unchanged.
  EXPECT_EQ(recent_lines()[0], "song，‘5’<>【本地音乐】!@" + time + "@!{0}[step7]()" + path);
  EXPECT_EQ(view.rows[0][1], "刚刚(" + time + ")");

  // 2: the external player, recorded as opened.
  view.rows[0][1].clear();
  run(2, entry, "song");
  EXPECT_EQ(host.external, (std::vector<std::string>{path}));
  EXPECT_EQ(host.items.opened_item_line, "song，" + entry);
  EXPECT_EQ(view.rows[0][1], "刚刚(" + host.items.access_time_text + ")");

  // 4 (the browser) and 5 (the download queue) record nothing.
  fs::remove(program_path("\\userdata\\Recently-Song.dat"));
  HeadlessStep& browse = run(4, "‘5’$111${4}[xiazaiwenjian]()http://f.example/s.mp3", "歌");
  EXPECT_TRUE(browse.events.empty());
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://f.example/s.mp3"}));
  // A song address the browser may not get is said, not dropped.
  host.boxes.clear();
  run(4, "‘5’$111${4}[xiazaiwenjian]()file:///etc/passwd", "歌");
  // The count is still 1 from the run before: the refused address was not passed to the browser.
  EXPECT_EQ(host.browser_addresses.size(), 1u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的网站地址。");
  run(5, "‘5’$111${4}[xiazaiwenjian]()http://f.example/s.mp3", "歌");
  EXPECT_EQ(host.download_starts, (std::vector<std::string>{"http://f.example/s.mp3"}));
  EXPECT_EQ(host.host_text(HostText::download_url), "http://f.example/s.mp3");
  run(1, "‘5’$111${4}[xiazaiwenjian]()http://f.example/s.mp3", "歌");
  EXPECT_EQ(host.save_or_download_kinds, (std::vector<int>{2}));
  EXPECT_TRUE(recent_lines().empty());

  // 6: the queue's own line names the song, split at its last "，‘".
  play_queue.lines = {"歌，‘5’副，" + entry};
  // With index 0 the next song is lines[0], the line just written.
  play_queue.current_index = 0;
  view.rows[0][1].clear();
  controls.play_menu_next_selected();
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "歌，‘5’副");
  EXPECT_EQ(host.items.playing_item_line, play_queue.lines[0]);
  EXPECT_EQ(recent_lines().size(), 1u);
  EXPECT_EQ(view.rows[0][1], "");  // no row update for a queue item

  // A queue emptied while its item was being resolved (Enter on a song meanwhile) names
  // nothing, and a play without a selected row marks no row.
  play_queue.lines.clear();
  // Mode 6 without any queue line stands for an item whose address arrives after the queue was
  // emptied. The title must come out empty instead of being read from a line that no longer
  // exists.
  run(6, entry, "song");
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "");
  EXPECT_EQ(media_player.url(), path);
  view.select_row(-1);
  run(1, entry, "song");
  EXPECT_EQ(host.host_text(HostText::item_index), "-1");
  EXPECT_EQ(view.rows[0][1], "");
}

// Lines of a saved list, each followed by CR LF, written through the list file's own code.
void write_lines(const ListFile& file, const std::vector<std::string>& lines) {
  change_list_lines(file, [&](std::vector<std::string>& old) {
    old = lines;
    return true;
  });
}

TEST_F(MusicTest, ASavedLineGivesItsRowByTheChannelsOwnCuts) {
  struct Case {
    std::string line, name, entry, singer, source, time;
  };
  // Each line is cut into a name and an entry, and the singer, source and time columns are then
  // read from the marks inside the entry. A line without "，‘" keeps its text as the entry and has
  // an empty name, but its singer is still found between the angle brackets.
  const std::vector<Case> cases = {
      {"歌，‘5’<张三>【百度音乐】!@@!{1}[step7]()http://a/1", "歌",
       "‘5’<张三>【百度音乐】!@@!{1}[step7]()http://a/1", "张三", "百度音乐", ""},
      // The name is cut at its first "，‘": the rest of it joins the entry.
      {"甲，‘乙，‘5’<>【本地音乐】!@2099年1月1日@!{0}[step7]()/m/a.mp3", "甲",
       "‘乙，‘5’<>【本地音乐】!@2099年1月1日@!{0}[step7]()/m/a.mp3", "", "本地音乐",
       "2099年1月1日"},
      {"no separator <x>", "", "no separator <x>", "x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::gbk_to_utf8(c.line));
    const Row row = music_view_row(c.line);
    EXPECT_EQ(row.name, c.name);
    EXPECT_EQ(row.entry, c.entry);
    ASSERT_EQ(row.columns.size(), 3u);
    EXPECT_EQ(row.columns[0], c.singer);
    EXPECT_EQ(row.columns[1], c.source);
    // A time ahead of now stays as it is; none stays empty.
    EXPECT_EQ(row.columns[2], c.time);
  }
  // A time in the past gets a text of its own, with the stored time in parentheses behind it. The
  // text in front depends on the day of the run, so just the part in parentheses is compared.
  EXPECT_NE(music_view_row("a，‘5’<>【x】!@2020年1月1日@!y").columns[2].find("(2020年1月1日)"),
            std::string::npos);
}

TEST_F(MusicTest, TheViewsListSearchAndOfferDeletingOnlyInTheirOwnList) {
  std::vector<std::string> recent;
  for (int i = 1; i <= 150; ++i)
    recent.push_back("歌" + std::to_string(i) + "，‘5’<甲>【百度音乐】!@@!{1}[step7]()http://a/" +
                     std::to_string(i) + (i == 7 ? "/ABC" : ""));
  write_lines(*recent_file(5), recent);
  write_lines(*favourites_file(5), {"收藏一，‘5’<乙>【QQ音乐】!@@!{2}[step7]()http://q/abc",
                                    "收藏二，‘5’<>【本地音乐】!@@!{0}[step7]()/m/b.mp3"});

  choose_site("最近收听", 101);
  select_site(101);
  EXPECT_EQ(model.row_count(), 100);  // the 100 newest plays only
  EXPECT_EQ(names()[99], "歌100");
  EXPECT_EQ(view.columns.size(), 4u);
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(column(1)[0], "甲");
  EXPECT_EQ(column(2)[0], "百度音乐");
  EXPECT_TRUE(shown(ListMenuItem::delete_row));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  EXPECT_FALSE(shown(ListMenuItem::singer));
  EXPECT_TRUE(host.enabled(HostControl::用户名));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_EQ(model.open_caption, "播放	Enter");

  // Letter case counts; the address is searched too; lines past the 100th are not.
  view.select_row(6);
  run(1, "{101}[step2]()ABC", "");
  EXPECT_EQ(names(), (std::vector<std::string>{"歌7"}));
  EXPECT_FALSE(shown(ListMenuItem::delete_row));
  EXPECT_FALSE(shown(ListMenuItem::delete_all));
  EXPECT_EQ(steps.back()->events, (std::vector<std::pair<int, int>>{{5, 1}}));
  run(1, "{101}[step2]()abc", "");
  EXPECT_TRUE(names().empty());
  run(1, "{101}[step2]()http://a/120", "");
  EXPECT_TRUE(names().empty());
  // Two texts for two searches without hits; the search for "ABC" showed no box.
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>(
                2, "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。")));
  EXPECT_EQ(steps.back()->events, (std::vector<std::pair<int, int>>{{5, -1}}));

  // The favourites view lists its file and offers no adding to itself.
  choose_site("我的收藏", 100);
  select_site(100);
  EXPECT_EQ(names(), (std::vector<std::string>{"收藏一", "收藏二"}));
  EXPECT_FALSE(shown(ListMenuItem::add_to_favourites));
  EXPECT_TRUE(shown(ListMenuItem::delete_all));
  run(1, "{100}[step2]()abc", "");
  EXPECT_EQ(names(), (std::vector<std::string>{"收藏一"}));
}

// Every saved line is a row: one without "，‘" has no name and is all entry, one with an
// empty name stays too, and a search that finds only such a line shows it.
TEST_F(MusicTest, AViewShowsEverySavedLineAsItStands) {
  write_lines(*favourites_file(5),
              {"收藏一，‘5’<乙>【QQ音乐】!@@!{2}[step7]()http://q/1",
               "无名行{2}[step7]()http://q/2", "，‘5’<丙>【QQ音乐】!@@!{2}[step7]()http://q/3",
               "收藏四，‘5’<丁>【QQ音乐】!@@!{2}[step7]()http://q/4"});
  choose_site("我的收藏", 100);
  select_site(100);
  // Four lines and four rows, so row k is line k of the file. Leaving out the lines without a name
  // would break that, and deleting by row would then hit another line.
  EXPECT_EQ(names(), (std::vector<std::string>{"收藏一", "", "", "收藏四"}));
  EXPECT_EQ(entries()[1], "无名行{2}[step7]()http://q/2");
  EXPECT_EQ(entries()[2], "‘5’<丙>【QQ音乐】!@@!{2}[step7]()http://q/3");
  run(1, "{100}[step2]()无名行", "");
  EXPECT_EQ(entries(), (std::vector<std::string>{"无名行{2}[step7]()http://q/2"}));
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(MusicTest, AMissingViewFileIsCreatedEmptyAndBackReadsTheFileAgain) {
  choose_site("我的收藏", 100);
  select_site(100);
  EXPECT_EQ(model.row_count(), 0);
  // A list that was never saved is an ordinary empty list, not an error.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(fs::exists(program_path("\\userdata\\Song.dat")));

  write_lines(*favourites_file(5), {"甲，‘5’<>【本地音乐】!@@!{0}[step7]()/m/a.mp3",
                                    "乙，‘5’<>【本地音乐】!@@!{0}[step7]()/m/b.mp3"});
  select_site(100);
  // The box is the whole effect of this step: the view stays as it was, and the lines written next
  // are not in it yet.
  open_row(1);  // a local row whose file is gone
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"未找到当前路径所对应的作品。"}));
  write_lines(*favourites_file(5), {"甲，‘5’<>【本地音乐】!@@!{0}[step7]()/m/a.mp3",
                                    "乙，‘5’<>【本地音乐】!@@!{0}[step7]()/m/b.mp3",
                                    "丙，‘5’<>【本地音乐】!@@!{0}[step7]()/m/c.mp3"});
  // Going on from the view and back: the view is read afresh, its row selected again.
  model.current_display_name = "甲";
  model.current_entry = "{1}[step2]()http://x/list";
  view.select_row(1);
  // Begins another list page while row 1 of the view is selected. The third line was added to the
  // file after the view was read, so three rows after back() can only come from a new reading.
  model.begin_list_page(1);
  back();
  EXPECT_EQ(model.row_count(), 3);
  EXPECT_EQ(view.selected, 1);
}

TEST_F(MusicTest, BackAfterAPagedListReturnsToTheMenuWithoutARequest) {
  // The test routine has to be in place before the site is run, as [step2] would otherwise go to
  // the real site {1}.
  use_routine(test_routine);
  map_test_site();
  server.route("/list?t=hot", FixtureAnswer::ok(fixture("list.html")));
  server.route("/list?t=hot&start=20", FixtureAnswer::ok(fixture("last.html")));
  server.route("/list?t=hot&start=40", FixtureAnswer::ok(fixture("last.html")));
  choose_site("百度音乐", 1);
  select_site(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"热门歌曲"}));
  EXPECT_TRUE(shown(ListMenuItem::open_in_browser));
  // The values are not in the order of the items: 专辑 is the second item but has the value 3, and
  // 歌词, the third, has 2.
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"歌曲", 1}, {"专辑", 3}, {"歌词", 2}}));

  open_row(0);
  ASSERT_EQ(names(), (std::vector<std::string>{"歌曲一", "歌曲二", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(column(0)[2], "下一页");
  EXPECT_EQ(column(0)[3], "输入页数跳转");
  EXPECT_EQ(model.row_entries()[3], "{1}[step31]()fanyezhuanyong");
  open_row(2);
  ASSERT_EQ(names(), (std::vector<std::string>{"歌曲三", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(column(0)[1], "上一页");
  EXPECT_EQ(model.row_entries()[1],
            "{1}[step2]()" + read_config_value("hosts", "music_test") + "/list?t=hot&start=0");

  // A jump to page 3 of the 20-item list asks for offset 40 in place of the old one.
  page_number = "3";
  server.clear_requests();
  // Row 2 is the jump row of this list, after one song and the previous page. Offsets count songs
  // and begin at 0, so page 3 is (3 - 1) * 20 = 40.
  open_row(2);
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().target, "/list?t=hot&start=40");

  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"热门歌曲"}));
  EXPECT_EQ(server.request_count(), requests);
  // Neither the paging rows nor the jump added a level to the history, which is why a single
  // back() leads from the third page to the menu.
  EXPECT_EQ(model.history.depth(), 1);
}

// link_with_offset cuts the link at the mark and writes the new offset there, so whatever followed
// the old offset is lost: "&y=2" is missing from the result.
TEST_F(MusicTest, TheOffsetOfAListLinkIsReplacedOrAppended) {
  EXPECT_EQ(link_with_offset("http://a/l?x=1&start=20&y=2", "&start=", "40"),
            "http://a/l?x=1&start=40");
  EXPECT_EQ(link_with_offset("http://a/l?x=1", "&start=", "0"), "http://a/l?x=1&start=0");
  // The row lists of a page: both emptied together.
  HeadlessStep& step = run(1, "{9}[x]()", "");
  host.row_array(RowArray::singer_entries) = {"old", "older"};
  host.row_array(RowArray::album_entries) = {"old"};
  EXPECT_TRUE(clear_row_lists(step));
  EXPECT_TRUE(host.row_array(RowArray::singer_entries).empty());
  EXPECT_TRUE(host.row_array(RowArray::album_entries).empty());
  EXPECT_EQ(singer_element(1, "geshou", ""), "{1}[geshou]()");
  EXPECT_EQ(album_element(3, "http://a/1"), "{3}[zhuanjiqumu]()http://a/1");
  // 3690987 divided by 1048576 is 3.5199995, so "3.52" shows that the second decimal is rounded,
  // not cut off. A whole number of megabytes is written without decimals.
  EXPECT_EQ(megabytes_text(3690987), "3.52");
  EXPECT_EQ(megabytes_text(1048576), "1");
  EXPECT_EQ(quality_text({"", 5242880, "无损品质 ", "FLAC"}), "无损品质 5 MB(FLAC)");
}

TEST_F(MusicTest, ASongLeafResolvesItsAddressOrAsksOrTellsTheQueue) {
  use_routine(test_routine);
  map_test_site();
  server.route("/song/1", FixtureAnswer::ok(fixture("song.html")));
  server.route("/song/2", FixtureAnswer::ok("<div>no files</div>"));
  server.route("/files/song-320.mp3",
               FixtureAnswer::ok(tessarin::test::wav_bytes(300), "audio/wav"));
  const std::string base = read_config_value("hosts", "music_test");
  choose_site("百度音乐", 1);
  run(1, "‘5’<>【百度音乐】!@@!{1}[step7]()" + base + "/song/1", "甲");
  EXPECT_EQ(media_player.url(), base + "/files/song-320.mp3");
  EXPECT_EQ(host.items.playing_item_line,
            "甲，‘5’<>【百度音乐】!@@!{1}[step7]()" + base + "/song/1");

  const std::string missing = "‘5’<>【百度音乐】!@@!{1}[step7]()" + base + "/song/2";
  HeadlessStep& queued = run(5, missing, "乙");
  // Mode 5 belongs to the download queue: the failure goes out as an event for it to act on. The
  // same entry in mode 1 asks the user instead, and the answer yes opens the browser.
  EXPECT_EQ(queued.events, (std::vector<std::pair<int, int>>{{7, 5}}));
  EXPECT_TRUE(host.boxes.empty());
  host.box_answers = {box_yes};
  run(1, missing, "乙");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "解析歌曲地址失败。\r\n是否需要使用浏览器播放？");
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_EQ(host.browser_opened, 1);
}

// A song page that gives a bare path of this machine: it reaches the player as an address,
// which must be a network stream, and is refused; the same file chosen in the local music
// channel plays.
TEST_F(MusicTest, ABarePathFromASongPageIsNeverOpenedFromTheDisk) {
  use_routine(test_routine);
  map_test_site();
  // Six seconds long, so that the file is still playing when the second half of the test looks for
  // the playing state.
  const std::string file = wav(folder.path() / "on-disk.wav", 6000);
  // The link of this page is the path of the file on this machine, and [step8] passes it on
  // without a host in front.
  server.route("/song/1", FixtureAnswer::ok("<a href=\"" + file + "\">mp3</a>"));
  const std::string base = read_config_value("hosts", "music_test");
  choose_site("百度音乐", 1);
  HeadlessStep& page = run(1, "‘5’<>【百度音乐】!@@!{1}[step8]()" + base + "/song/1", "甲");
  EXPECT_EQ(page.events, (std::vector<std::pair<int, int>>{{feedback_label::play, 1}}));
  // The player was given the path, so the refusal happens when it is to be opened and not before.
  // The state stays at ready, and it is checked again after a pause so that a late start would be
  // noticed.
  EXPECT_EQ(media_player.url(), file);
  EXPECT_EQ(media_player.play_state(), platform::media::state_ready);
  platform::ui::wait_ms(300);
  EXPECT_EQ(media_player.play_state(), platform::media::state_ready);

  choose_site("本地音乐", 0);
  run(1, std::string(local_prefix) + file, "on-disk");
  EXPECT_TRUE(platform::ui::wait_until(
      [&] { return media_player.play_state() == platform::media::state_playing; }, 10000));

  // The external player likewise: the page's path is refused, the chosen file goes.
  write_config_value("settings", "playerfile", "/bin/true");
  choose_site("百度音乐", 1);
  run(2, "‘5’<>【百度音乐】!@@!{1}[step8]()" + base + "/song/1", "甲");
  choose_site("本地音乐", 0);
  run(2, std::string(local_prefix) + file, "on-disk");
  // Both paths were asked for, but just the second was started. The file is the same in both runs;
  // what differs is whether it came from a song page or from the local music channel.
  EXPECT_EQ(host.external, (std::vector<std::string>{file, file}));
  EXPECT_EQ(host.external_started, (std::vector<std::string>{file}));
}

TEST_F(MusicTest, TheQualityListOffersTheFilesThatAnswerAndItsRowsPlayDownloadAndCopy) {
  use_routine(test_routine);
  map_test_site();
  const std::string base = read_config_value("hosts", "music_test");
  server.route("/song/1", FixtureAnswer::ok(fixture("song.html")));
  // A failing song page gives no files and so leads to the same message as a page without links.
  server.route("/song/2", FixtureAnswer::status_only(500));
  server.route("/files/song-320.mp3", FixtureAnswer::ok(std::string(3690987, 'x'), "audio/mpeg"));
  server.route("/files/song.flac", FixtureAnswer::ok(std::string(1048576, 'x'), "audio/flac"));
  server.route("/files/a.wav", FixtureAnswer::ok(tessarin::test::wav_bytes(300), "audio/wav"));
  server.route("/list?t=hot", FixtureAnswer::ok(fixture("list.html")));
  choose_site("百度音乐", 1);
  // The song list has to be on show first, so that back() at the end has a list to return to.
  run(1, "{1}[step2]()" + base + "/list?t=hot", "热门歌曲");
  ASSERT_EQ(names().size(), 4u);
  run(1, "‘5’<>【百度音乐】!@@!{1}[weisuxiazai]()" + base + "/song/1", "甲");
  EXPECT_EQ(column(0),
            (std::vector<std::string>{"试听【高品质 3.52 MB(MP3)】", "下载【高品质 3.52 MB(MP3)】",
                                      "复制【高品质 3.52 MB(MP3)】外链地址到剪贴板",
                                      "试听【无损品质 1 MB(FLAC)】", "下载【无损品质 1 MB(FLAC)】",
                                      "复制【无损品质 1 MB(FLAC)】外链地址到剪贴板"}));
  // The rows are all named after the song, while their own texts stand in column 0. This is how
  // playing row 0 can show the title "甲".
  EXPECT_EQ(names(), std::vector<std::string>(6, "甲"));
  EXPECT_EQ(model.row_entries()[0], "‘5’$111${4}[bofangwenjian]()" + base + "/files/song-320.mp3");
  EXPECT_EQ(model.open_caption, "执行	Enter");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  EXPECT_EQ(steps.back()->events, (std::vector<std::pair<int, int>>{{5, 1}}));

  // The built-in player plays MP3; FLAC needs the external player, which is not set.
  open_row(3);
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "当前格式歌曲只能使用外部播放器进行播放，，请先设置要使用的播放器。"}));
  EXPECT_EQ(host.player_choices, 1);
  // A row that could not be played leaves no trace in the recent list.
  EXPECT_TRUE(recent_lines().empty());
  open_row(0);
  EXPECT_EQ(media_player.url(), base + "/files/song-320.mp3");
  EXPECT_EQ(host.host_text(HostText::playing_item_title), "甲");
  ASSERT_EQ(recent_lines().size(), 1u);
  EXPECT_TRUE(recent_lines()[0].starts_with("甲，‘5’<>【百度音乐】!@"));
  // What is recorded is the song's own entry, with its page and the label [step7], and not the
  // address of the file. Played again from the recent list, the song has its address resolved
  // anew.
  EXPECT_TRUE(recent_lines()[0].ends_with("{1}[step7]()" + base + "/song/1"));
  open_row(2);
  EXPECT_EQ(host.clipboard, base + "/files/song-320.mp3");
  // With the external player ticked and none set, it is asked for.
  host.external_player = true;
  open_row(0);
  EXPECT_EQ(host.boxes.back().text, "您设置了默认使用外部播放器播放项目，请先设置要使用的播放器。");
  EXPECT_EQ(host.player_choices, 2);

  // No file: the message over an empty list, and Back returns to the song list.
  back();
  host.boxes.clear();
  run(1, "‘5’<>【百度音乐】!@@!{1}[weisuxiazai]()" + base + "/song/2", "乙");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"解析“百度音乐”作品地址失败。"}));
  // The player may still be reading the song file: only list fetches count.
  const auto list_fetches = [&] {
    // Counts by target, because the number of all requests may still grow while the player reads.
    size_t n = 0;
    for (const auto& request : server.requests()) n += request.target == "/list?t=hot";
    return n;
  };
  const size_t fetched = list_fetches();
  back();
  ASSERT_EQ(names().size(), 4u);
  EXPECT_EQ(names()[0], "歌曲一");
  EXPECT_EQ(list_fetches(), fetched);
}

TEST_F(MusicTest, TheLinkCommandAsksAgainAfterAShortTextAndRunsTheSitesQualityList) {
  choose_site("百度音乐", 1);
  host.clipboard = "http://clip.example/x";
  // The first answer is too short to be an address, so the command shows its message and asks once
  // more; the second one is accepted.
  host.input_answers = {"ab", "http://music.example/song/1"};
  run(1, "{4}[step201]()", "");
  ASSERT_EQ(host.inputs.size(), 2u);
  EXPECT_EQ(host.inputs[0].prompt, "链接地址：");
  EXPECT_EQ(host.inputs[0].title, "歌曲地址解析");
  EXPECT_EQ(host.inputs[0].initial, "http://clip.example/x");
  // The quality list followed; with no site address set it names the setting.
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"输入内容不正确！请输入一个正确的歌曲链接地址。",
                                                   unset_site_message(site_setting::music1)}));
  EXPECT_EQ(model.current_entry, "{1}[weisuxiazai]()http://music.example/song/1");
  // The first step is the command and the second the quality list that it started. The item entry
  // below still names the command, while the model's current entry is already that of the quality
  // list.
  EXPECT_EQ(steps.size(), 2u);
  EXPECT_EQ(host.host_text(HostText::item_entry), "{4}[step201]()");

  // Cancel ends it.
  host.boxes.clear();
  run(1, "{4}[step201]()", "");
  // The answers are used up, which the host reports as a cancelled input. A third question was
  // asked, but no quality list followed, so the steps grow by one.
  EXPECT_EQ(host.inputs.size(), 3u);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(steps.size(), 3u);
}

TEST_F(MusicTest, ATextLeafHandsItsPlainTextToTheTextActionOrSaysItIsMissing) {
  use_routine(test_routine);
  map_test_site();
  const std::string base = read_config_value("hosts", "music_test");
  // "[br]" is turned into a line break by the test site, and the entities become plain angle
  // brackets on the way to the reader, which also ends the last line with a break.
  server.route("/lrc/1", FixtureAnswer::ok("<pre>第一行[br]&lt;第二行&gt;</pre>"));
  server.route("/lrc/2", FixtureAnswer::ok("<p>none</p>"));
  HeadlessStep& shown_step = run(1, "‘5’{1}[gequgeci]()" + base + "/lrc/1", "歌");
  EXPECT_EQ(shown_step.events, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(reader.reader_text, "第一行\r\n<第二行>\r\n");
  for (int mode : {1, 2, 4, 7}) {
    SCOPED_TRACE(mode);
    host.boxes.clear();
    // A missing text shows its box in each of these modes and sends no event, unlike a song, which
    // in mode 7 tells the queue.
    HeadlessStep& missing = run(mode, "‘5’{1}[gequgeci]()" + base + "/lrc/2", "歌");
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前歌曲歌词内容失败。"}));
    EXPECT_TRUE(missing.events.empty());
  }
}

TEST_F(MusicTest, TheListToolListsAFoldersSongsThroughTheLocalMusicStep) {
  const fs::path music = folder.path() / "songs";
  fs::create_directories(music);
  wav(music / "b.Mp3");
  wav(music / "a.wav");
  const fs::path config = folder.path() / "tool.ini";
  // The tool gets a configuration of its own, so the settings of the fixture do not reach it.
  std::ofstream(config) << "[settings]\r\n";
  std::ostringstream out, err;
  ASSERT_EQ(
      run_list_tool({"--config", config.string(), "5", "1", "{0}[step3]()" + music.string() + "/"},
                    out, err),
      0)
      << err.str();
  // The channel works in GBK and the tool prints UTF-8, so the expected prefix is converted before
  // it is compared.
  const std::string prefix = platform::gbk_to_utf8(local_prefix);
  const std::string output = out.str();
  EXPECT_EQ(
      output.substr(0, output.find("\n\n") + 1),
      "b\t" + prefix + music.string() + "/b.Mp3\n" + "a\t" + prefix + music.string() + "/a.wav\n");
}

const std::string page_row(page_row_name);

// Site {1} against its fixture pages, through the channel itself.
class BaiduMusicTest : public MusicTest {
 protected:
  // The base class goes first, since it sets up the server whose address is cut up here.
  // choose_site comes last, after the hosts it may need are written.
  void SetUp() override {
    MusicTest::SetUp();
    std::string base = server.url("/");
    base.pop_back();
    site = base;
    host_name = base.substr(std::string_view("http://").size());
    write_config_value("hosts", "music1", host_name);
    // The quality list builds its addresses on this setting. Its rows therefore begin with
    // "/files" after the host, while the song leaf plays the address without it.
    write_config_value("hosts", "music1_files", base + "/files");
    write_config_value("hosts", "music1_radio", "fm.radio.example");
    choose_site("百度音乐", 1);
  }
  std::string page(std::string_view name) { return channel_fixture("music", "site1", name); }
  void serve(std::string_view target, std::string_view name) {
    server.route(std::string(target), FixtureAnswer::ok(page(name)));
  }
  // The link answers name a fixed host for the files; it is replaced by the fixture server so that
  // the files can be asked for here.
  std::string link_answer(std::string_view name) {
    return text_replace(page(name), "files.example", host_name);
  }
  // The entry the search button makes for the word and the kind of "搜索站点".
  static std::string search_entry(std::string_view word, int kind) {
    // The last argument is the position of the kind in the search control, where the values stand
    // in the order 1, 3, 2: songs give 0, albums 1 and lyrics 2.
    return music_search_entry(1, word, kind, kind == 1 ? 0 : kind == 3 ? 1 : 2);
  }
  // As with site {6}, element 0 is blank and row r has its singer at r + 1.
  std::vector<std::string> singers() { return host.row_array(RowArray::singer_entries); }
  std::vector<std::string> albums() { return host.row_array(RowArray::album_entries); }
  std::string site, host_name;
};

TEST_F(BaiduMusicTest, TheHomeOpensTheMenusAndTheCategoriesListTheirSongPages) {
  select_site(1);
  run(1, "{1}[step1]()", "百度音乐");
  EXPECT_EQ(names(), (std::vector<std::string>{"榜单", "分类", "专辑"}));
  EXPECT_EQ(model.row_entries()[1], "{1}[step3]()" + site + "/tag");
  EXPECT_EQ(model.row_entries()[0], "$111${1}[step2]()" + site + "/top");
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));

  run(1, "$111${1}[step9]()", "专辑");
  EXPECT_EQ(names(), (std::vector<std::string>{"新碟首发", "华语", "欧美", "日韩", "其他"}));
  EXPECT_EQ(model.row_entries()[2], "{1}[step10]()" + site + "/album/western?order=time&style=all");

  serve("/tag", "tag.html");
  run(1, "{1}[step3]()" + site + "/tag", "分类");
  // The radio link is left out.
  EXPECT_EQ(names(), (std::vector<std::string>{"伤感", "快乐"}));
  EXPECT_EQ(model.row_entries()[0], "{1}[step5]()" + site + "/tag/%E4%BC%A4%E6%84%9F");
  EXPECT_EQ(model.open_caption, "打开\tEnter");

  // Routes the same target again, so the second page takes the place of the first. Without its
  // heading the page counts as failed, and the rows listed before are gone.
  serve("/tag", "tag_no_h2.html");
  host.boxes.clear();
  run(1, "{1}[step3]()" + site + "/tag", "分类");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“百度音乐”分类数据失败。"}));
}

TEST_F(BaiduMusicTest, AChartListsItsSongsWithTheRealSingersAndTheirPages) {
  serve("/top/new", "top.html");
  run(1, "‘5’{1}[bangdanxiangmu]()" + site + "/top/new", "新歌榜");
  EXPECT_EQ(names(), (std::vector<std::string>{"月光", "晴天"}));
  // Searches and ticket offers are no singers.
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三", "李四,王五"}));
  EXPECT_EQ(model.row_entries()[0], "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/111");
  // There is one element for each row, even for "李四,王五": the singer command on the second song
  // leads to the page of 2002.
  EXPECT_EQ(singers(), (std::vector<std::string>{"", "{1}[step14]()" + site + "/artist/2001",
                                                 "{1}[step14]()" + site + "/artist/2002"}));
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_FALSE(shown(ListMenuItem::album));

  serve("/top/none", "search_none.html");
  host.boxes.clear();
  run(1, "‘5’{1}[bangdanxiangmu]()" + site + "/top/none", "新歌榜");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“百度音乐”作品数据失败。"}));
  // A failed page must not leave the singers of the chart before it behind, or the singer command
  // would act on rows that no longer exist.
  EXPECT_EQ(singers(), std::vector<std::string>{});
}

TEST_F(BaiduMusicTest, ASingersSongsAreUnescapedAndPagedByOffsetAndKeepTheSingersName) {
  serve("/top/new", "top.html");
  serve("/artist/2001", "artist.html");
  serve("/data/user/getsongs?ting_uid=7788&start=0", "getsongs_0.txt");
  serve("/data/user/getsongs?ting_uid=7788&start=20", "getsongs_20.txt");
  serve("/data/user/getalbums?ting_uid=7788&start=0", "getalbums_0.txt");
  serve("/album/8001", "album.html");
  run(1, "‘5’{1}[bangdanxiangmu]()" + site + "/top/new", "新歌榜");
  view.select_row(0);
  // The singer's page is found under 2001, but the lists are asked for with the number 7788, which
  // comes from that page. The menu thus needs one request before its addresses can be built.
  run(1, singers()[1], "月光");
  EXPECT_EQ(names(), (std::vector<std::string>{"TA的歌曲", "TA的专辑"}));
  const std::string songs =
      "$111${1}[step12]()" + host_name + "/data/user/getsongs?ting_uid=7788&start=";
  EXPECT_EQ(model.row_entries()[0], songs + "0");

  open_row(0);
  // 25 songs, the next page and the jump. The following offset is 20 and not 25, because the
  // offset grows by 20 whatever number of songs the page gave.
  ASSERT_EQ(model.row_count(), 27);
  EXPECT_EQ(names()[0], "歌1000");
  EXPECT_EQ(column(1)[0], "专辑1000");
  EXPECT_EQ(model.row_entries()[0], "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/1000");
  EXPECT_EQ(albums()[1], "{1}[zhuanjiqumu]()" + site + "/album/1000");
  // Exactly 25 rows: a next page at offset 20, no previous page, and the jump.
  EXPECT_EQ(column(0)[25], "下一页");
  EXPECT_EQ(model.row_entries()[25], songs + "20");
  EXPECT_EQ(column(0)[26], "输入页数跳转");
  EXPECT_EQ(model.row_entries()[26], "$111${1}[step31]()fanyezhuanyong");

  open_row(25);
  ASSERT_EQ(model.row_count(), 5);
  EXPECT_EQ(names()[0], "歌2000");
  EXPECT_EQ(column(0)[3], "上一页");
  EXPECT_EQ(model.row_entries()[3], songs + "0");

  // Back twice, then the singer's albums; an album opened there keeps the singer's name.
  back();
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"专辑1", "专辑2", "专辑3", page_row}));
  EXPECT_EQ(column(1)[0], "2015-01");
  EXPECT_EQ(column(2)[0], "公司1");
  EXPECT_EQ(model.row_entries()[0], "{1}[zhuanjiqumu]()" + site + "/album/8001");
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"一", "二"}));
  // The name 张三 comes from the chart row selected at the start and has passed through the singer
  // menu and the album list to get here.
  EXPECT_EQ(model.row_entries()[1], "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/502");

  serve("/artist/9", "artist_missing.html");
  host.boxes.clear();
  run(1, "{1}[step14]()" + site + "/artist/9", "");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前歌手作品数据失败。"}));
}

TEST_F(BaiduMusicTest, TheSongSearchListsSingersAlbumsAndPagesOrSaysItFoundNothing) {
  const std::string entry = search_entry("爱", 1);
  EXPECT_EQ(entry, "{1}[step6]()" + site + "/search?key=%E7%88%B1&s=1");
  serve("/search?key=%E7%88%B1&s=1", "search.html");
  HeadlessStep& found = run(1, entry, "爱");
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{5, 1}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"爱的路", "无专辑", page_row, page_row}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三", "李四", "", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"《海》", "", "", ""}));
  EXPECT_EQ(model.row_entries()[3], "{1}[step31]()fanyezhuanyong");
  EXPECT_EQ(model.row_entries()[0], "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/301");
  // The new offset stands before "&s=1" in this link, while the entry of the search has no offset
  // at all.
  EXPECT_EQ(model.row_entries()[2], "{1}[step6]()" + site + "/search?key=%E7%88%B1&start=20&s=1");
  EXPECT_EQ(singers()[2], "{1}[step14]()" + site + "/data/artist/2002");
  // The song without an album has an element with an empty address, which keeps the albums in step
  // with the rows.
  EXPECT_EQ(albums(), (std::vector<std::string>{"", "{1}[zhuanjiqumu]()" + site + "/album/9001",
                                                "{1}[zhuanjiqumu]()"}));
  // The page on show is stored without "<em>".
  EXPECT_FALSE(text_contains(model.page_text, "<em>"));

  // The next page is a search page too: a failure there is a search without hits.
  serve("/search?key=%E7%88%B1&start=20&s=1", "search_none.html");
  host.boxes.clear();
  HeadlessStep& none = open_row(2);
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{5, -1}}));
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。"}));
  EXPECT_EQ(model.row_count(), 0);

  // A category page that fails says so instead.
  host.boxes.clear();
  serve("/tag/x", "search_none.html");
  // The same page as in the search above, opened with [step5] instead of [step6]. The label alone
  // decides that this is no search: no event is sent, and the message names the site.
  HeadlessStep& category_page = run(1, "{1}[step5]()" + site + "/tag/x", "x");
  EXPECT_TRUE(category_page.events.empty());
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“百度音乐”作品数据失败。"}));
}

// The failure message is for a page without its marker: a page that holds it but no rows
// is an empty list without a word, the finish cue played; and a marker that ignores letter
// case is found in any case, where one that does not is not.
TEST_F(BaiduMusicTest, APageWithItsMarkerButNoRowsIsAnEmptyListWithoutAWord) {
  const std::string album = page("album.html");
  std::vector<std::string> cues;
  // Collects the sound cues. A case that ends with a box must play none, and a case without a box
  // must play at least one, even if its list is empty.
  model.play_sound = [&](std::string_view cue) { cues.emplace_back(cue); };
  const struct {
    const char* what;
    std::string entry, target, page;
    std::vector<std::string> names, boxes;
  } cases[] = {
      {"album songs, no songs",
       "{1}[zhuanjiqumu]()" + site + "/album/1",
       "/album/1",
       "<ul class=\"index-num index-hook\"></ul>",
       {},
       {}},
      {"album songs, marker in capitals",
       "{1}[zhuanjiqumu]()" + site + "/album/2",
       "/album/2",
       text_replace(album, "index-num index-hook", "INDEX-NUM Index-Hook"),
       {"一", "二"},
       {}},
      {"album songs, no marker",
       "{1}[zhuanjiqumu]()" + site + "/album/3",
       "/album/3",
       "<ul></ul>",
       {},
       {"获取“百度音乐”作品数据失败。"}},
      {"chart, no songs",
       "‘5’{1}[bangdanxiangmu]()" + site + "/top/x",
       "/top/x",
       "<div>{&QUOT;id&QUOT;:&QUOT;</div>",
       {},
       {}},
      {"category songs, no songs",
       "{1}[step5]()" + site + "/tag/y",
       "/tag/y",
       "<div class=\"Index-Num Index-Hook\"></div>",
       {},
       {}},
      {"album search, no albums",
       "{1}[step11]()" + site + "/search/album?key=z",
       "/search/album?key=z",
       "<H4><A HREF=x></a></h4>",
       {},
       {}},
      // "song-title" is matched with its case.
      {"lyric search, marker in capitals",
       "{1}[step0]()" + site + "/search/lrc?key=w",
       "/search/lrc?key=w",
       "<div class=\"SONG-TITLE\"></div>",
       {},
       {"抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.route(c.target, FixtureAnswer::ok(c.page));
    host.boxes.clear();
    cues.clear();
    run(1, c.entry, "x");
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(box_texts(), c.boxes);
    EXPECT_EQ(cues.empty(), !c.boxes.empty());
  }
}

TEST_F(BaiduMusicTest, AlbumListsAndTheAlbumSearchListTheirAlbumsAndPages) {
  serve("/album/cn?order=time&style=all", "album_list.html");
  run(1, "{1}[step10]()" + site + "/album/cn?order=time&style=all", "华语");
  EXPECT_EQ(names(), (std::vector<std::string>{"海", "山", page_row, page_row, page_row}));
  EXPECT_EQ(column(1)[1], "李四");
  EXPECT_EQ(column(2)[1], "2014-02-02");
  EXPECT_EQ(singers()[2], "{1}[step14]()" + site + "/artist/2002");
  // The entry that was run has no offset, yet the list offers 40 and 0. Counted from the entry
  // there would be no previous page, so these links come from the page itself.
  EXPECT_EQ(model.row_entries()[2],
            "{1}[step10]()" + site + "/album/cn?order=time&style=all&start=40");
  EXPECT_EQ(model.row_entries()[3],
            "{1}[step10]()" + site + "/album/cn?order=time&style=all&start=0");
  EXPECT_EQ(model.row_entries()[4], "{1}[step32]()fanyezhuanyong");
  // The album songs of an album opened here take the singer of its row.
  serve("/album/9002", "album.html");
  // Row 1 is the album of 李四. The same album page gave songs of 张三 when it was opened from that
  // singer's albums, so the singer is not read from the album page.
  open_row(1);
  EXPECT_EQ(model.row_entries()[0], "‘5’<李四>【百度音乐】!@@!{1}[step7]()" + site + "/song/501");

  const std::string entry = search_entry("海", 3);
  EXPECT_EQ(entry, "{1}[step11]()" + site + "/search/album?key=%E6%B5%B7");
  serve("/search/album?key=%E6%B5%B7", "album_search.html");
  run(1, entry, "海");
  EXPECT_EQ(names(), (std::vector<std::string>{"《海》"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"海潮唱片"}));
}

TEST_F(BaiduMusicTest, TheLyricSearchShowsEachSongsLyricText) {
  const std::string entry = search_entry("月光", 2);
  serve("/search/lrc?key=%E6%9C%88%E5%85%89", "lrc_search.html");
  run(1, entry, "月光");
  EXPECT_EQ(names(), (std::vector<std::string>{"月光", "晴天"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"《海》", ""}));
  // The row leads straight to the lyric file, so opening it needs one request and no song page.
  EXPECT_EQ(model.row_entries()[1], "‘5’{1}[step8]()" + site + "/data2/lrc/402.lrc");
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  EXPECT_EQ(singers()[1], "{1}[step14]()" + site + "/artist/2001");
  EXPECT_EQ(albums(), (std::vector<std::string>{"", "{1}[zhuanjiqumu]()" + site + "/album/9001",
                                                "{1}[zhuanjiqumu]()"}));
  open_row(0);
  // Each line break of the lyric is a carriage return.
  EXPECT_EQ(reader.reader_text, "床前明月光\r疑是地上霜\r\n");
  EXPECT_EQ(reader.reader_title, "歌词_月光");

  serve("/search/lrc?key=x", "search_none.html");
  host.boxes.clear();
  HeadlessStep& none = run(1, "{1}[step0]()" + site + "/search/lrc?key=x", "x");
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{5, -1}}));
}

TEST_F(BaiduMusicTest, ASongPlaysItsResolvedLinkAndItsLyricsAndAlbumTextAreShown) {
  // Routes the link request for id 111. The entry below ends in "/song/111#top", and with the
  // fragment left in the id this route would not be hit.
  server.route("/data/music/fmlink?songIds=111&type=mp3&rate=320&callback=jsonplink",
               FixtureAnswer::ok(link_answer("link_mp3.js")));
  server.route("/data2/music/k320/k320.mp3",
               FixtureAnswer::ok(tessarin::test::wav_bytes(300), "audio/wav"));
  // The song id ends before "#"; the address before "\u0026src=".
  run(1, "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/111#top", "月光");
  EXPECT_EQ(media_player.url(), site + "/data2/music/k320/k320.mp3?xcode=1");

  server.route("/data/music/fmlink?songIds=112&type=mp3&rate=320&callback=jsonplink",
               FixtureAnswer::ok(page("link_none.js")));
  // The user declines the browser, so the box is the whole result of this run.
  host.box_answers = {box_no};
  run(1, "‘5’<张三>【百度音乐】!@@!{1}[step7]()" + site + "/song/112", "无");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"解析歌曲地址失败。\r\n是否需要使用浏览器播放？"}));

  serve("/song/501", "song.html");
  // Lyrics of a song take two requests: the song page names the lyric file, which is fetched next.
  // The page served for song 502 names none, and the run ends with the message.
  server.route("/data2/lrc/501.lrc", FixtureAnswer::ok(page("501.lrc")));
  run(1, "‘5’<张三>【百度音乐】!@@!{1}[gequgeci]()" + site + "/song/501", "一");
  EXPECT_EQ(reader.reader_text, "第一行\r\n第二行\r\n");
  host.boxes.clear();
  serve("/song/502", "album_empty.html");
  run(1, "{1}[gequgeci]()" + site + "/song/502", "二");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前歌曲歌词内容失败。"}));

  serve("/album/8001", "album.html");
  run(1, "{1}[zhuanjijianjie]()" + site + "/album/8001", "海");
  EXPECT_EQ(reader.reader_text, "第一张专辑。\r\n全新录制。\r\n");
  host.boxes.clear();
  serve("/album/8002", "album_empty.html");
  run(1, "{1}[zhuanjijianjie]()" + site + "/album/8002", "山");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前专辑简介内容失败。"}));
}

TEST_F(BaiduMusicTest, TheQualityListOffersLosslessThenHighQualityFiles) {
  // Targets of the two link requests, with "%s" in the place of the song id. Song 1 has both
  // files, song 2 just the MP3 and song 3 neither, so the lists have 6, 3 and 0 rows.
  const std::string flac = "/data/music/fmlink?songIds=%s&type=flac&callback=jsonplink";
  const std::string mp3 = "/data/music/fmlink?songIds=%s&type=mp3&rate=320&callback=jsonplink";
  const auto for_song = [](std::string target, std::string_view id) {
    return text_replace(target, "%s", id);
  };
  server.route(for_song(flac, "1"), FixtureAnswer::ok(link_answer("link_flac.js")));
  server.route(for_song(mp3, "1"), FixtureAnswer::ok(link_answer("link_mp3.js")));
  server.route(for_song(flac, "2"), FixtureAnswer::ok(page("link_none.js")));
  server.route(for_song(mp3, "2"), FixtureAnswer::ok(link_answer("link_mp3.js")));
  server.route(for_song(flac, "3"), FixtureAnswer::ok(page("link_none.js")));
  server.route(for_song(mp3, "3"), FixtureAnswer::ok(page("link_none.js")));
  // The id ends at the slash that follows it: "/song/1/x" asks for the links of song 1.
  run(1, "‘5’<>【百度音乐】!@@!{1}[weisuxiazai]()" + site + "/song/1/x", "甲");
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(column(0)[0], "试听【无损品质 5 MB(FLAC)】");
  EXPECT_EQ(column(0)[3], "试听【高品质 3.52 MB(MP3)】");
  EXPECT_EQ(model.row_entries()[0],
            "‘5’$111${4}[bofangwenjian]()" + site + "/files/data2/music/kflac/kflac.flac");
  EXPECT_EQ(model.row_entries()[3],
            "‘5’$111${4}[bofangwenjian]()" + site + "/files/data2/music/k320/k320.mp3");
  run(1, "{1}[weisuxiazai]()" + site + "/song/2", "乙");
  EXPECT_EQ(model.row_count(), 3);
  host.boxes.clear();
  run(1, "{1}[weisuxiazai]()" + site + "/song/3", "丙");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"解析“百度音乐”作品地址失败。"}));

  run(1, "{1}[step206]()", "");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{site + "/"}));
}

TEST_F(BaiduMusicTest, TheSingerPagesUnescapeTheirTextWhateverQuotesItHolds) {
  // A quote ends unescape's literal early; the page is decoded all the same.
  server.route("/data/user/getalbums?ting_uid=1&start=0",
               FixtureAnswer::ok("<h4><a title=\"%u4E00's\" href=\"/album/1\">x</a></h4>\n"));
  // "%u4E00" is decoded to 一, and the apostrophe behind it stays in the name. The album has to
  // come out whole, followed by the jump row alone, as the page is the first and there is no next
  // one.
  run(1, "$111${1}[step15]()" + host_name + "/data/user/getalbums?ting_uid=1&start=0", "TA的专辑");
  EXPECT_EQ(names(), (std::vector<std::string>{"一's", page_row}));
}

}  // namespace
