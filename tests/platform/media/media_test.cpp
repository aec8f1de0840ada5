/*
 * Plays short generated WAV files through MediaPlayer on libVLC's dummy audio output and checks
 * the states, positions, addresses and volume it gives back. State changes are followed in two
 * ways: StateLog collects what the player's callback reports and hands it out in order, while
 * wait_for polls the player's own getters. The fixture gives each test a folder for its files, and
 * a local fixture server stands in for web addresses. Each test makes its own player, and a
 * StateLog has to exist before set_url to catch the first reports.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/media.h"
#include "platform/vlc/vlc.h"
#include "tests/support/fixture_server.h"
#include "tests/support/wav_file.h"

namespace {

using namespace platform::media;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

// Polls every 10 ms. The last look after the loop counts a condition that came true during the
// final sleep; the time done() itself takes is not counted in ms.
bool wait_for(const std::function<bool()>& done, int ms = 8000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The states the player reports, in order: a short media with the dummy output can pass a
// state between two looks at play_state().
class StateLog {
 public:
  // The callback holds this object's address, so the log must end before its player does.
  // Declaring it after the player ensures that, as locals are destroyed in reverse order.
  explicit StateLog(MediaPlayer& player) : player_(player) {
    player.on_state_change([this](int state) {
      std::lock_guard guard(lock_);
      states_.push_back(state);
      changed_.notify_all();
    });
  }
  ~StateLog() { player_.on_state_change(nullptr); }
  // Waits for the next report of the state after the one found last.
  bool next(int state) {
    std::unique_lock guard(lock_);
    // Each report is looked at once, and those passed over are gone. With playing, paused, playing
    // stored, next(playing), next(paused), next(playing) move at_ to 1, 2 and 3; asking for paused
    // first would use up the first playing too. This is what makes a row of calls check the order.
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] {
      while (at_ < states_.size())
        if (states_[at_++] == state) return true;
      return false;
    });
  }

 private:
  MediaPlayer& player_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> states_;
  size_t at_ = 0;
};

class Media : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::vlc::set_instance_options({"--aout=dummy"});
    // Process id and test name keep runs side by side out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("tessarin-media-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string wav(const std::string& name, int ms) {
    tessarin::test::write_wav(dir / name, ms);
    return (dir / name).string();
  }
  std::filesystem::path dir;
};

TEST_F(Media, NothingLoadedReadsAsEmpty) {
  MediaPlayer player;
  EXPECT_EQ(player.play_state(), state_undefined);
  EXPECT_EQ(player.url(), "");
  EXPECT_EQ(player.position(), 0);
  player.play();
  player.pause();
  player.stop();
  EXPECT_EQ(player.play_state(), state_undefined);
}

TEST_F(Media, AFileGoesThroughOpeningPlayingPausedAndEnded) {
  ASSERT_NE(platform::vlc::shared_instance(), nullptr);
  MediaPlayer player;
  StateLog states(player);
  const std::string file = wav("song.wav", 3000);
  player.set_url(file);
  EXPECT_EQ(player.url(), file);
  // Never "stopped" before libVLC has had a chance to open it.
  const int first = player.play_state();
  EXPECT_TRUE(first == state_transitioning || first == state_playing) << first;
  ASSERT_TRUE(states.next(state_playing));
  player.pause();
  EXPECT_TRUE(states.next(state_paused));
  EXPECT_EQ(player.play_state(), state_paused);
  player.play();
  EXPECT_TRUE(states.next(state_playing));
  // Nothing calls stop() here: this report comes from the three-second file running out.
  EXPECT_TRUE(states.next(state_stopped));
  EXPECT_TRUE(wait_for([&] { return player.play_state() == state_stopped; }))
      << "the end reads as stopped";
  // Play after the end starts the same media again.
  player.play();
  EXPECT_NE(player.play_state(), state_stopped);
  EXPECT_TRUE(states.next(state_playing));
  player.stop();
  EXPECT_EQ(player.play_state(), state_stopped);
  // Pause while stopped has no effect.
  player.pause();
  EXPECT_EQ(player.play_state(), state_stopped);
}

TEST_F(Media, WritingTheSameAddressRestartsIt) {
  MediaPlayer player;
  const std::string file = wav("long.wav", 6000);
  player.set_url(file);
  // Playback must be past 0.8 s first, so that the position below 0.8 read after the second
  // set_url can only come from a restart.
  ASSERT_TRUE(
      wait_for([&] { return player.play_state() == state_playing && player.position() > 0.8; }));
  player.set_url(file);
  EXPECT_NE(player.play_state(), state_stopped);
  ASSERT_TRUE(wait_for([&] { return player.play_state() == state_playing; }));
  EXPECT_LT(player.position(), 0.8);
  player.set_position(3);
  EXPECT_TRUE(wait_for([&] { return player.position() >= 3; }));
  EXPECT_NEAR(player.duration(), 6, 0.5);
  player.set_url("");
  EXPECT_EQ(player.url(), "");
  EXPECT_EQ(player.play_state(), state_undefined);
}

// A missing local file and an HTTP 404 must both end in state_ready, which tells a failed opening
// from a media that played to its end and reads as stopped.
TEST_F(Media, AMediaThatCannotBeOpenedEndsReady) {
  FixtureServer server;
  server.route("/missing.mp3", FixtureAnswer::status_only(404, "no"));
  const std::string cases[] = {(dir / "missing.wav").string(), server.url("/missing.mp3")};
  for (const std::string& address : cases) {
    MediaPlayer player;
    player.set_url(address);
    EXPECT_NE(player.play_state(), state_stopped) << address;
    EXPECT_TRUE(wait_for([&] { return player.play_state() == state_ready; })) << address;
  }
}

TEST_F(Media, PlaysALoopbackHttpStream) {
  FixtureServer server;
  server.route("/song.wav", FixtureAnswer::ok(tessarin::test::wav_bytes(2000), "audio/wav"));
  MediaPlayer player;
  StateLog states(player);
  player.set_url(server.url("/song.wav"));
  EXPECT_TRUE(states.next(state_playing));
  EXPECT_TRUE(states.next(state_stopped));
  EXPECT_TRUE(wait_for([&] { return player.play_state() == state_stopped; }));
}

TEST_F(Media, KeepsTheVolumeAsGivenAcrossMedia) {
  MediaPlayer player;
  player.set_volume(37);
  EXPECT_EQ(player.volume(), 37);
  // The volume is set before any media is loaded, so this checks that loading and starting one
  // does not reset it.
  player.set_url(wav("a.wav", 4000));
  EXPECT_TRUE(wait_for([&] { return player.play_state() == state_playing; }));
  EXPECT_EQ(player.volume(), 37);
  // Out-of-range values are kept; the callers clamp.
  player.set_volume(140);
  EXPECT_EQ(player.volume(), 140);
}

}  // namespace
