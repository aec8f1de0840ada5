#include <atomic>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <cstdlib>

#include "core/channel_codes.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "output/play_controls.h"
#include "output/speech_control.h"
#include "platform/media/media.h"
#include "tests/core_model/recording_view.h"
#include "tests/output/player_fixture.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fixture_server.h"

namespace {

namespace ui = platform::ui;
namespace media = platform::media;

// The main window as the play controls see it. Its "list worker" stands in for the
// channel of a queue item: the item action stores the media address and the title and
// hands them over through "标签3".
class FakeWindow : public PlayWindow {
 public:
  bool checked(PlayCheck item) const override { return checks.count(item) && checks.at(item); }
  void set_checked(PlayCheck item, bool on) override { checks[item] = on; }
  int timer2_period() const override { return period; }
  void set_timer2_period(int ms) override { period = ms; }
  void end_list_worker() override { ++ends; }
  void start_list_worker(int category, int mode) override {
    starts.push_back({category, mode});
    if (on_start) on_start();
  }
  int category() const override { return category_shown; }
  int site_value() const override { return site; }
  std::string play_all_caption() const override { return caption; }
  void read_next() override { ++reads; }

  std::map<PlayCheck, bool> checks;
  int period = 0;
  int ends = 0;
  std::vector<std::pair<int, int>> starts;
  std::function<void()> on_start;
  int category_shown = category::music;
  int site = 1;
  std::string caption = "从当前列表位置播放全部项目(&A)";
  int reads = 0;
};

class PlayControlsTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    answer_dialogs(boxes, answers, ui::answer_no);
    media_player.create(1, 11, 141);
    // The rows stand for the local music channel's: files the user chose.
    window.on_start = [this] {
      // The entry names its file after the last "’".
      const std::string& entry = list.current_entry;
      const std::string file = entry.substr(entry.rfind("’") + 2);
      played.push_back(file);
      media_url = media_file = file.empty() ? std::string() : (folder.path() / file).string();
      playing_title = list.current_display_name;
      controls.main_label3_feedback_event();
    };
  }
  void TearDown() override { ui::set_dialog_responder({}); }

  // Rows of the list on show, selected from `from`.
  void show_rows(const std::vector<std::pair<std::string, std::string>>& rows, int from) {
    list.begin_list_page(channel_mode::open);
    for (const auto& [name, entry] : rows) list.append_list_row(name, entry, name);
    list.history.push({"‘5’‘list’", "", -1, "歌单"});
    view.select_row(from);
  }
  // Runs "时钟2" second by second (faster here) until it stops or the time is up.
  void run_monitor(int ms = 15000) {
    for (int waited = 0; window.period != 0 && waited < ms; waited += 100) {
      ui::wait_ms(100);
      if (window.period != 0) controls.main_timer2_periodic_event();
    }
  }

  std::vector<ui::DialogRequest> boxes;
  std::deque<ui::DialogAnswer> answers;
  RecordingView view;
  ListModel list{view};
  PlayQueue queue;
  MediaPlayerControl media_player;
  VlcPlayer stream;
  std::string media_url, playing_title, playing_line, media_file;
  ReadingQueue reading;
  FakeWindow window;
  PlayControls controls{PlayState{queue, media_player, stream, media_url, playing_title,
                                  playing_line, list, reading, media_file},
                        window};
  std::vector<std::string> played;
};

TEST_F(PlayControlsTest, PlayAllRunsTheQueueToItsEndAndStops) {
  wav("a.wav", 300);
  wav("b.wav", 300);
  wav("c.wav", 300);
  show_rows({{"零", "‘5’‘song’z.wav"},
             {"一", "‘5’‘song’a.wav"},
             {"下一页#翻页专用#", "‘5’‘page’2"},
             {"二", "‘5’‘song’b.wav"},
             {"三", "‘5’‘song’c.wav"}},
            1);
  controls.list_menu_play_all_from_here_selected();
  EXPECT_EQ(queue.lines, (std::vector<std::string>{"一，‘5’‘song’a.wav", "二，‘5’‘song’b.wav",
                                                   "三，‘5’‘song’c.wav"}));
  EXPECT_EQ(playing_line, "歌单，‘5’‘list’");
  EXPECT_EQ(window.period, 1000);
  run_monitor();
  EXPECT_EQ(played, (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
  for (const auto& [category, mode] : window.starts) {
    EXPECT_EQ(category, category::music);
    EXPECT_EQ(mode, channel_mode::play_queue_item);
  }
  EXPECT_EQ(window.period, 0);
  EXPECT_EQ(queue.current_index, 3);
  EXPECT_EQ(queue.direction, 1);
  // The queue keeps its lines: next does nothing, previous goes back.
  controls.play_menu_next_selected();
  EXPECT_EQ(played.size(), 3u);
  EXPECT_EQ(window.period, 0);
  controls.play_menu_previous_selected();
  EXPECT_EQ(played.back(), "b.wav");
  EXPECT_EQ(queue.direction, 0);
}

TEST_F(PlayControlsTest, NowPlayingNamesTheQueuesItemUntilTheQueueHasFinished) {
  // Long enough to be still playing when a loaded machine first looks.
  wav("a.wav", 2000);
  wav("b.wav", 300);
  queue.lines = {"一，‘5’‘song’a.wav", "二，‘5’‘song’b.wav"};
  controls.play_menu_next_selected();
  ASSERT_TRUE(wait_for([&] { return media_player.play_state() == media::state_playing; }));
  controls.play_menu_now_playing_selected();
  run_monitor();
  ASSERT_EQ(played, (std::vector<std::string>{"a.wav", "b.wav"}));
  controls.play_menu_now_playing_selected();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "正在播放：“一”。");
  EXPECT_EQ(boxes[1].text, "当前没有播放的项目。");
  // Going back plays, and names, an item again.
  controls.play_menu_previous_selected();
  controls.play_menu_now_playing_selected();
  EXPECT_EQ(boxes.back().text, "正在播放：“一”。");
}

TEST_F(PlayControlsTest, AnItemThatFailsToOpenIsSkippedInTheLastDirection) {
  wav("a.wav", 300);
  wav("c.wav", 300);
  queue.lines = {"一，‘5’‘song’a.wav", "坏，‘5’‘song’missing.wav", "三，‘5’‘song’c.wav"};
  controls.play_menu_next_selected();
  run_monitor();
  EXPECT_EQ(played, (std::vector<std::string>{"a.wav", "missing.wav", "c.wav"}));
  // Backwards: the failed item is passed going back too, and its title cleared.
  played.clear();
  controls.play_menu_previous_selected();
  ASSERT_EQ(played, (std::vector<std::string>{"missing.wav"}));
  for (int waited = 0; played.size() < 2 && waited < 8000; waited += 100) {
    ui::wait_ms(100);
    controls.main_timer2_periodic_event();
  }
  EXPECT_EQ(played, (std::vector<std::string>{"missing.wav", "a.wav"}));
  EXPECT_EQ(queue.current_index, 1);
}

// Shuffled, a queue whose items all fail to open ends after as many failures in a row as
// it has lines, as the queue in order ends at its last.
TEST_F(PlayControlsTest, AShuffledQueueWhoseItemsAllFailToOpenEnds) {
  window.checks[PlayCheck::shuffle] = true;
  queue.lines = {"一，‘5’‘song’gone1.wav", "二，‘5’‘song’gone2.wav", "三，‘5’‘song’gone3.wav"};
  controls.play_menu_next_selected();
  run_monitor();
  EXPECT_EQ(window.period, 0);
  EXPECT_EQ(played.size(), 3u);
}

TEST_F(PlayControlsTest, PreviousOnTheFirstAndAnEmptyQueueDoNothing) {
  queue.lines = {"一，‘5’‘song’a.wav"};
  queue.current_index = 1;
  window.period = 1000;
  controls.play_menu_previous_selected();
  EXPECT_EQ(window.period, 0);
  EXPECT_TRUE(window.starts.empty());
  queue.lines.clear();
  queue.current_index = 0;
  controls.play_menu_previous_selected();
  controls.play_menu_next_selected();
  EXPECT_TRUE(window.starts.empty());
  // A queue without a known mark ends the worker and starts nothing.
  queue.lines = {"一，‘2’‘site’x"};
  const int ends = window.ends;
  controls.play_menu_next_selected();
  EXPECT_EQ(window.ends, ends + 1);
  EXPECT_TRUE(window.starts.empty());
  EXPECT_EQ(window.period, 0);
}

TEST_F(PlayControlsTest, ShufflePicksWithinTheQueueAndSplitsWhereTheEntryBegins) {
  window.on_start = {};
  window.checks[PlayCheck::shuffle] = true;
  controls.play_menu_next_selected();
  EXPECT_TRUE(window.starts.empty()) << "an empty queue plays nothing";
  queue.lines = {"歌，名，‘5’‘song’a，b", "二，‘7’‘x’", "三，‘5’‘y’"};
  std::set<int> picked;
  for (int i = 0; i < 60; ++i) {
    controls.play_menu_next_selected();
    ASSERT_GE(queue.current_index, 1);
    ASSERT_LE(queue.current_index, 3);
    picked.insert(queue.current_index);
    if (queue.current_index == 1) {
      EXPECT_EQ(list.current_display_name, "歌，名");
      EXPECT_EQ(list.current_entry, "‘5’‘song’a，b");
    }
  }
  EXPECT_EQ(picked.size(), 3u);
  // The category comes from the first line whatever item is picked.
  for (const auto& start : window.starts) EXPECT_EQ(start.first, category::music);
  controls.play_menu_previous_selected();
  EXPECT_EQ(queue.direction, 0);
}

TEST_F(PlayControlsTest, LoopReplaysTheItemAndStopsOnAFailedOne) {
  // Counted from the control's events, which no short state can slip past.
  std::atomic<int> starts{0};
  ASSERT_TRUE(media_player.host().advise_event(
      ActiveXHost::play_state_change_event,
      [&](intptr_t, int state) {
        if (state == media::state_playing) ++starts;
      },
      0));
  window.checks[PlayCheck::loop] = true;
  media_url = media_file = wav("a.wav", 300);
  controls.main_label3_feedback_event();
  EXPECT_EQ(window.period, 1000);
  for (int waited = 0; starts < 3 && waited < 20000; waited += 50) {
    ui::wait_ms(50);
    controls.main_timer2_periodic_event();
  }
  EXPECT_GE(starts.load(), 3);
  EXPECT_EQ(window.period, 1000);
  media_url = media_file = (folder.path() / "missing.wav").string();
  controls.main_label3_feedback_event();
  run_monitor();
  EXPECT_EQ(window.period, 0);
}

TEST_F(PlayControlsTest, LoopAndShuffleExcludeEachOtherAndAreStored) {
  controls.play_menu_loop_selected();
  EXPECT_TRUE(window.checked(PlayCheck::loop));
  EXPECT_EQ(window.period, 1000);
  EXPECT_EQ(read_config_value("settings", "loopplay"), "1");
  controls.play_menu_shuffle_selected();
  EXPECT_TRUE(window.checked(PlayCheck::shuffle));
  EXPECT_FALSE(window.checked(PlayCheck::loop));
  EXPECT_EQ(read_config_value("settings", "shuffleplay"), "1");
  EXPECT_EQ(read_config_value("settings", "loopplay"), "0");
  EXPECT_EQ(window.period, 1000) << "shuffle leaves the timer alone";
  controls.play_menu_loop_selected();
  EXPECT_FALSE(window.checked(PlayCheck::shuffle));
  EXPECT_EQ(read_config_value("settings", "shuffleplay"), "0");
  // Unticking loop keeps the timer; its next tick with an empty queue stops it.
  controls.play_menu_loop_selected();
  EXPECT_EQ(read_config_value("settings", "loopplay"), "0");
  EXPECT_EQ(window.period, 1000);
  controls.main_timer2_periodic_event();
  EXPECT_EQ(window.period, 0);
}

TEST_F(PlayControlsTest, VolumeStepsClampAndReachBothPlayers) {
  struct Case {
    int start, steps_up;
    int expected;
  } cases[] = {{99, 1, 100}, {2, -1, 0}, {50, 2, 56}, {50, -2, 44}, {0, -1, 0}};
  for (const Case& c : cases) {
    media_player.volume(c.start, true);
    for (int i = 0; i < std::abs(c.steps_up); ++i)
      c.steps_up > 0 ? controls.play_menu_volume_up_selected()
                     : controls.play_menu_volume_down_selected();
    EXPECT_EQ(media_player.volume(), c.expected) << c.start << " " << c.steps_up;
    EXPECT_EQ(stream.get_volume(), c.expected) << c.start << " " << c.steps_up;
  }
}

// "标签3" opens a file from the disk only when the local music channel handed it over as a
// file the user chose; a path in its place from anywhere else (an address cut from a page)
// is refused as an address the players may not open, and the queue moves on.
TEST_F(PlayControlsTest, OnlyAChosenFileIsOpenedFromTheDisk) {
  const std::string file = wav("long.wav", 6000);
  const struct {
    const char* what;
    std::string chosen;
    bool plays;
  } cases[] = {
      {"an address from a page", "", false},
      {"another file chosen before", (folder.path() / "other.wav").string(), false},
      {"the file the user chose", file, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    media_url = file;
    media_file = c.chosen;
    controls.main_label3_feedback_event();
    EXPECT_TRUE(media_file.empty());
    if (c.plays) {
      EXPECT_TRUE(wait_for([&] { return media_player.play_state() == media::state_playing; }));
    } else {
      EXPECT_EQ(media_player.play_state(), media::state_ready);
      ui::wait_ms(300);
      EXPECT_EQ(media_player.play_state(), media::state_ready);
    }
  }
  // The chosen file restarts; a bare path as a network address is refused.
  controls.play_menu_play_selected();
  EXPECT_TRUE(wait_for([&] { return media_player.play_state() == media::state_playing; }));
  controls.play_address(file);
  EXPECT_EQ(media_player.play_state(), media::state_ready);
}

TEST_F(PlayControlsTest, PlayRestartsAndPauseTogglesTheMediaPlayer) {
  media_url = media_file = wav("long.wav", 6000);
  controls.main_label3_feedback_event();
  EXPECT_EQ(window.period, 0) << "no queue and no loop: the timer stays off";
  ASSERT_TRUE(wait_for([&] {
    return media_player.play_state() == media::state_playing && media_player.current_position() > 1;
  }));
  controls.play_menu_play_selected();
  ASSERT_TRUE(wait_for([&] { return media_player.play_state() == media::state_playing; }));
  EXPECT_LT(media_player.current_position(), 1);
  controls.play_menu_fast_forward_selected();
  EXPECT_TRUE(wait_for([&] { return media_player.current_position() >= 3; }));
  controls.play_menu_rewind_selected();
  EXPECT_TRUE(wait_for([&] { return media_player.current_position() < 2; }));
  controls.play_menu_pause_resume_selected();
  EXPECT_TRUE(wait_for([&] { return media_player.play_state() == media::state_paused; }));
  controls.play_menu_pause_resume_selected();
  EXPECT_TRUE(wait_for([&] { return media_player.play_state() == media::state_playing; }));
  window.period = 1000;
  controls.play_menu_stop_selected();
  EXPECT_EQ(window.period, 0);
  EXPECT_EQ(media_player.play_state(), media::state_stopped);
  // Pause while stopped has no effect.
  controls.play_menu_pause_resume_selected();
  EXPECT_EQ(media_player.play_state(), media::state_stopped);
}

TEST_F(PlayControlsTest, WithoutAnAddressPlayAndPauseActOnTheStreamPlayer) {
  tessarin::test::FixtureServer server;
  server.route("/radio.wav",
               tessarin::test::FixtureAnswer::ok(tessarin::test::wav_bytes(6000), "audio/wav"));
  stream.open_location(server.url("/radio.wav"));
  controls.play_menu_play_selected();
  ASSERT_TRUE(wait_for([&] { return stream.playing(); }));
  controls.play_menu_pause_resume_selected();
  EXPECT_TRUE(wait_for([&] { return stream.paused(); }));
  controls.play_menu_pause_resume_selected();
  EXPECT_TRUE(wait_for([&] { return !stream.paused() && stream.playing(); }));
  // A hand-over to the media player stops the stream.
  media_url = media_file = wav("a.wav", 300);
  controls.main_label3_feedback_event();
  EXPECT_FALSE(stream.playing());
}

TEST_F(PlayControlsTest, NowPlayingNamesTheItemOrSaysThereIsNone) {
  playing_title = "小歌";
  controls.play_menu_now_playing_selected();
  playing_title.clear();
  controls.play_menu_now_playing_selected();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "正在播放：“小歌”。");
  EXPECT_EQ(boxes[0].title, "Tessarin告诉您：");
  EXPECT_EQ(boxes[0].icon, ui::Icon::information);
  EXPECT_EQ(boxes[1].text, "当前没有播放的项目。");
  EXPECT_EQ(boxes[1].title, "Tessarin提醒您:");
  EXPECT_EQ(boxes[1].icon, ui::Icon::warning);
}

TEST_F(PlayControlsTest, ReadAllFillsTheReadingQueueFromTheSelectedRow) {
  window.caption = "从当前列表位置朗读全部项目(&A)";
  window.site = 101;
  show_rows({{"一", "‘4’a"}, {"二", "‘4’b"}, {"#翻页专用#", "‘4’p"}}, 1);
  controls.list_menu_play_all_from_here_selected();
  EXPECT_EQ(reading.lines, (std::vector<std::string>{"二，‘4’b"}));
  EXPECT_EQ(reading.return_point, "歌单，‘5’‘list’");
  EXPECT_EQ(reading.current_index, 0);
  EXPECT_EQ(window.reads, 1);
  EXPECT_TRUE(queue.lines.empty());
  // The recent view: going back lands on the first row.
  EXPECT_EQ(list.history.top().selection, 0);
  // Web sites, or no selected row: nothing.
  window.category_shown = category::website;
  controls.list_menu_play_all_from_here_selected();
  window.category_shown = category::news;
  view.select_row(-1);
  controls.list_menu_play_all_from_here_selected();
  EXPECT_EQ(window.reads, 1);
}

TEST_F(PlayControlsTest, TheExternalPlayerGetsTheAddressAsOneArgument) {
  const auto record = folder.path() / "argv.txt";
  ::setenv("TESSARIN_ARGV_RECORD", record.c_str(), 1);
  EXPECT_FALSE(play_in_external_player("http://127.0.0.1/a.mp3")) << "no player set";
  write_config_value("settings", "playerfile", ARGV_RECORDER);
  ASSERT_TRUE(external_player_set());
  const std::string address = "http://127.0.0.1/a b.mp3?x=1&y=$(touch pwned);rm -rf /";
  ASSERT_TRUE(play_in_external_player(address));
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(record); }));
  std::ifstream in(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{address, "end"}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
  // An address from a page is a network stream only: a bare path, whole or not, is refused.
  const std::string file = wav("a.wav", 100);
  for (std::string_view refused :
       {std::string_view("-fullscreen"), std::string_view("file:///etc/passwd"),
        std::string_view("ftp://h/a.mp3"), std::string_view("a.mp3"), std::string_view(file)})
    EXPECT_FALSE(play_in_external_player(refused)) << refused;
  // A file the user chose goes as an absolute path, and only as one.
  for (std::string_view refused : {"-fullscreen", "a.mp3", "file:///etc/passwd", ""})
    EXPECT_FALSE(play_file_in_external_player(refused)) << refused;
  EXPECT_TRUE(play_file_in_external_player(file));
  EXPECT_TRUE(wait_for([&] {
    std::ifstream again(record);
    std::string first;
    return std::getline(again, first) && first == file;
  }));
}

TEST_F(PlayControlsTest, TickingTheExternalPlayerWithoutOneAsksForIt) {
  const std::string cases[] = {"", "C:\\Program Files\\player.exe",
                               (folder.path() / "none").string()};
  for (const std::string& player : cases) {
    boxes.clear();
    write_config_value("settings", "playerfile", player);
    write_config_value("settings", "playermusic", "0");
    answers = {{ui::answer_cancel, ""}};
    controls.settings_menu_external_player_default_selected();
    EXPECT_FALSE(window.checked(PlayCheck::external_player)) << player;
    ASSERT_EQ(boxes.size(), 2u) << player;
    EXPECT_EQ(boxes[0].text, "请先设置要使用的播放器。");
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[1].kind, ui::DialogRequest::Kind::open_file);
    EXPECT_EQ(boxes[1].title, "请选择要使用的播放器主程序");
    EXPECT_EQ(read_config_value("settings", "playerfile"), player) << "cancel stores nothing";
  }
  // The dialog's choice is stored; then ticking works, and unticking.
  answers = {{ui::answer_ok, ARGV_RECORDER}};
  controls.settings_menu_player_program_selected();
  EXPECT_EQ(read_config_value("settings", "playerfile"), ARGV_RECORDER);
  controls.settings_menu_external_player_default_selected();
  EXPECT_TRUE(window.checked(PlayCheck::external_player));
  EXPECT_EQ(read_config_value("settings", "playermusic"), "1");
  controls.settings_menu_external_player_default_selected();
  EXPECT_EQ(read_config_value("settings", "playermusic"), "0");
}

}  // namespace
