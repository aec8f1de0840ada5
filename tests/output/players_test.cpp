/*
 * Drives the stream player, the control host and the media control through real playback, and
 * checks the two functions that decide which addresses and paths may be played. The playback
 * suites are aliases of one fixture, so each test gets a fresh temporary folder. Starting and
 * pausing are asynchronous, so those states are polled with wait_for, while the effect of a stop
 * or a refused address is asserted at once. Where nothing may start, tests wait a fixed 300 ms,
 * since an absence cannot be polled for.
 */
#include <atomic>
#include <mutex>
#include <vector>

#include "output/players/activex_host.h"
#include "output/players/media_player_control.h"
#include "output/players/playable_address.h"
#include "output/players/stream_player.h"
#include "platform/media/media.h"
#include "tests/output/player_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

using StreamPlayer = PlayerTest;

TEST_F(StreamPlayer, PlaysALoopbackStreamPausesTwiceAndStops) {
  FixtureServer server;
  server.route("/live.wav", FixtureAnswer::ok(tessarin::test::wav_bytes(6000), "audio/wav"));
  VlcPlayer player;
  player.init();
  // Nothing opened: stop and pause do nothing.
  player.stop();
  player.pause();
  EXPECT_FALSE(player.playing());
  player.open_location(server.url("/live.wav"));
  player.play();
  ASSERT_TRUE(wait_for([&] { return player.playing(); }));
  player.pause();
  EXPECT_TRUE(wait_for([&] { return player.paused(); }));
  // A second pause resumes. Both conditions are polled because playing alone would not show that
  // the paused state has been left.
  player.pause();
  EXPECT_TRUE(wait_for([&] { return player.playing() && !player.paused(); }));
  player.stop();
  EXPECT_FALSE(player.playing());
  // A stopped stream plays again.
  player.play();
  EXPECT_TRUE(wait_for([&] { return player.playing(); }));
}

TEST_F(StreamPlayer, KeepsItsVolumeWithinRangeBeforeAndAfterOpening) {
  VlcPlayer player;
  // Nothing is open yet, so the player itself has to hold the volume. It clamps to 0..100: 150
  // reads back as 100 and -4 as 0.
  player.set_volume(150);
  EXPECT_EQ(player.get_volume(), 100);
  player.set_volume(-4);
  EXPECT_EQ(player.get_volume(), 0);
  player.set_volume(40);
  player.open_path(wav("a.wav", 4000));
  player.play();
  ASSERT_TRUE(wait_for([&] { return player.playing(); }));
  EXPECT_EQ(player.get_volume(), 40);
}

TEST_F(StreamPlayer, CanBeStoppedFromAnyThread) {
  VlcPlayer player;
  player.open_path(wav("a.wav", 6000));
  player.play();
  ASSERT_TRUE(wait_for([&] { return player.playing(); }));
  std::vector<std::thread> threads;
  // The threads share one player, so concurrent and repeated stops must be harmless. The joins
  // block the user-interface thread, so a stop that waited for events on that thread would hang
  // here.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { player.stop(); });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(player.playing());
}

using ControlHost = PlayerTest;

TEST_F(ControlHost, MakesOnlyTheMediaControlAndConnectsItsPlayStateEvent) {
  ActiveXHost host;
  EXPECT_EQ(host.get_idispatch(), nullptr);
  EXPECT_FALSE(host.advise_event(
      ActiveXHost::play_state_change_event, [](intptr_t, int) {}, 0));
  EXPECT_EQ(host.create_control(7, "{00000000-0000-0000-0000-000000000000}", 1, 2, 3, 4, 0), 0u);
  EXPECT_EQ(host.host_window(), nullptr);

  const ActiveXHost::Handle window =
      host.create_control(7, ActiveXHost::media_player_class, 11, 141, 0, 0, 0);
  EXPECT_NE(window, 0u);
  ASSERT_NE(host.get_idispatch(), nullptr);
  EXPECT_EQ(host.host_window()->parent, 7u);
  EXPECT_EQ(host.host_window()->left, 11);
  // A copy hosts the same control.
  EXPECT_EQ(host.copy().get_idispatch(), host.get_idispatch());

  EXPECT_FALSE(host.advise_event(
      5001, [](intptr_t, int) {}, 0));
  std::mutex lock;
  std::vector<int> states;
  std::atomic<intptr_t> value{0};
  // The trailing 42 is the caller's own value, handed back as the handler's first argument. The
  // list is locked and the value atomic, so the handler may run on another thread than the
  // polling.
  ASSERT_TRUE(host.advise_event(
      ActiveXHost::play_state_change_event,
      [&](intptr_t v, int state) {
        value = v;
        std::lock_guard guard(lock);
        states.push_back(state);
      },
      42));
  // Setting the address is enough to start playback. The clip lasts only 300 ms, so it ends by
  // itself and both states are reported without a call to play or stop.
  host.get_idispatch()->set_url(wav("a.wav", 300));
  // Searches the whole history, not the latest state, because a short clip may have left the
  // playing state before the next poll.
  auto saw = [&](int state) {
    std::lock_guard guard(lock);
    return std::find(states.begin(), states.end(), state) != states.end();
  };
  EXPECT_TRUE(wait_for([&] { return saw(platform::media::state_playing); }));
  EXPECT_TRUE(wait_for([&] { return saw(platform::media::state_stopped); }));
  EXPECT_EQ(value.load(), 42);
}

using MediaControl = PlayerTest;

TEST_F(MediaControl, ReadsAreEmptyBeforeCreation) {
  MediaPlayerControl control;
  // The true flag asks for a write, but before creation the given values are dropped and reads
  // give empty text or 0.
  EXPECT_EQ(control.url("x.wav", true), "");
  EXPECT_EQ(control.play_state(), 0);
  EXPECT_EQ(control.volume(50, true), 0);
  EXPECT_EQ(control.ui_mode("invisible", true), "");
  EXPECT_EQ(control.left(5, true), 0);
  EXPECT_EQ(control.current_position(), 0);
  control.play();
  control.pause();
  control.stop();
}

TEST_F(MediaControl, EachEdgeMovesAloneAndMissingValuesKeepTheirs) {
  MediaPlayerControl control;
  ASSERT_NE(control.create(1, 11, 141, 200, 100), 0u);
  // With the flag set the value is written and the result returned; without it the call only
  // reads. Top, width and height must stay 141, 200 and 100.
  EXPECT_EQ(control.left(30, true), 30);
  EXPECT_EQ(control.top(), 141);
  EXPECT_EQ(control.width(), 200);
  EXPECT_EQ(control.height(), 100);
  EXPECT_EQ(control.width(90, true), 90);
  EXPECT_EQ(control.left(), 30);
  EXPECT_EQ(control.height(), 100);
  // An empty optional keeps that value: left stays 30 and width 90, while top becomes 5 and height
  // 6.
  control.move(std::nullopt, 5, std::nullopt, 6);
  EXPECT_EQ(control.left(), 30);
  EXPECT_EQ(control.top(), 5);
  EXPECT_EQ(control.width(), 90);
  EXPECT_EQ(control.height(), 6);
  EXPECT_TRUE(control.visible());
  EXPECT_FALSE(control.visible(false, true));
  EXPECT_FALSE(control.enabled(false, true));
  control.close();
  EXPECT_EQ(control.left(), 0);
  EXPECT_EQ(control.url(), "");
}

TEST_F(MediaControl, PlaysAnAddressAndKeepsUnclampedVolume) {
  MediaPlayerControl control;
  control.create(1, 11, 141);
  EXPECT_EQ(control.ui_mode("invisible", true), "invisible");
  EXPECT_EQ(control.volume(100, true), 100);
  EXPECT_EQ(control.volume(101, true), 101);
  const std::string file = wav("song.wav", 3000);
  control.play_file(file);
  EXPECT_EQ(control.url(), file);
  EXPECT_NE(control.play_state(), platform::media::state_stopped);
  ASSERT_TRUE(wait_for([&] { return control.play_state() == platform::media::state_playing; }));
  control.current_position(1.5, true);
  EXPECT_TRUE(wait_for([&] { return control.current_position() >= 1.5; }));
  control.pause();
  EXPECT_TRUE(wait_for([&] { return control.play_state() == platform::media::state_paused; }));
  // Writing an empty address ends in the undefined state, unlike a refused address, which ends in
  // ready.
  control.url("", true);
  EXPECT_EQ(control.play_state(), platform::media::state_undefined);
}

// Addresses cut from pages reach libVLC only as network streams; a file only as a path the
// user chose.
TEST(PlayableAddress, NetworkStreamsOnlyAndChosenFilesAsAbsolutePaths) {
  struct Case {
    const char* address;
    bool playable;
  };
  // The scheme is compared without regard to case and as a whole: HTTPS passes, httpx does not. A
  // leading space is not trimmed, so it also fails.
  const Case cases[] = {
      {"http://example.test/a.mp3", true},
      {"HTTPS://example.test/a.m3u8", true},
      {"mms://example.test/live", true},
      {"rtsp://example.test/live", true},
      {"rtmp://example.test/live", true},
      {"/home/user/音乐/a.mp3", false},  // a file only through the entry for a chosen file
      {"file:///etc/passwd", false},
      {"FILE:///home/user/a.mp3", false},
      {"v4l2:///dev/video0", false},
      {"smb://host/share/a.mp3", false},
      {"screen://", false},
      {"dvb://frequency=1", false},
      {"httpx://example.test/", false},
      {" http://example.test/", false},
      {"a.mp3", false},
      {"../a.mp3", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(playable_address(c.address), c.playable) << c.address;
  const std::pair<std::string_view, bool> files[] = {
      {"/home/user/音乐/a.mp3", true}, {"a.mp3", false},       {"../a.mp3", false},
      {"file:///etc/passwd", false},   {"/x/http://y", false}, {"", false},
  };
  for (const auto& [path, chosen] : files) EXPECT_EQ(playable_file(path), chosen) << path;
}

TEST_F(MediaControl, AnAddressOfAnotherSchemeStopsPlaybackAndFailsAsAnOpenDoes) {
  MediaPlayerControl control;
  control.create(1, 11, 141);
  const std::string file = wav("song.wav", 6000);
  const std::string other = wav("other.wav", 6000);
  control.play_file(file);
  ASSERT_TRUE(wait_for([&] { return control.play_state() == platform::media::state_playing; }));
  // A bare path, even of a file that is there, is no address.
  for (const std::string& refused :
       std::vector<std::string>{"file://" + file, "v4l2:///dev/video0", "song.wav", other}) {
    SCOPED_TRACE(refused);
    // The refused address still reads back, while the state drops to ready. The first pass does
    // this during playback, so the song must stop.
    EXPECT_EQ(control.url(refused, true), refused);
    EXPECT_EQ(control.play_state(), platform::media::state_ready);
    control.play();
    platform::ui::wait_ms(300);
    EXPECT_EQ(control.play_state(), platform::media::state_ready);
  }
  // A file the user chose plays again; its own entry takes no relative path.
  control.play_file(file);
  EXPECT_EQ(control.url(), file);
  EXPECT_TRUE(wait_for([&] { return control.play_state() == platform::media::state_playing; }));
  control.play_file("song.wav");
  EXPECT_EQ(control.play_state(), platform::media::state_ready);
}

TEST_F(StreamPlayer, AnAddressOfAnotherSchemeLeavesNothingToPlay) {
  VlcPlayer player;
  const std::string file = wav("a.wav", 6000);
  player.open_path(file);
  player.play();
  ASSERT_TRUE(wait_for([&] { return player.playing(); }));
  // The file exists and was just playing, so the refusal comes from the scheme. The old media must
  // be dropped too, or the following play would resume it.
  player.open_location("file://" + file);
  EXPECT_FALSE(player.playing());
  player.play();
  platform::ui::wait_ms(300);
  EXPECT_FALSE(player.playing());
  player.open_path("a.wav");  // relative to wherever the program runs
  player.play();
  platform::ui::wait_ms(300);
  EXPECT_FALSE(player.playing());
}

}  // namespace
