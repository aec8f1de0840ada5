// The output devices and the synthesis thread, without the speech library around them.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/sinks.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::SpeechChannel;
using platform::audio::SpeechJob;

struct Ends {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> spoken;
  std::function<void(bool)> record() {
    return [this](bool s) {
      std::lock_guard lock(mutex);
      spoken.push_back(s);
      changed.notify_all();
    };
  }
  bool wait_for(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, [&] { return spoken.size() >= n; });
  }
};

SpeechJob job(const char* text, Ends& ends) {
  SpeechJob j;
  j.text = text;
  j.voice = "gmw/en-US";
  j.done = ends.record();
  return j;
}

TEST(AudioDevices, OutputsHaveNamesAndTheNullOutputStandsInForNone) {
  unsetenv("TESSARIN_AUDIO_WAV");
  // Without a sound card the null output is device 0, so that every voice has an output.
  int count = platform::audio::device_count();
  ASSERT_GE(count, 1);
  for (int i = 0; i < count; ++i) EXPECT_FALSE(platform::audio::device_name(i).empty());
  if (platform::audio::portaudio_index(0) < 0) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(platform::audio::device_name(0), platform::audio::null_output_name);
  }
  EXPECT_EQ(platform::audio::device_name(count), "");
  EXPECT_EQ(platform::audio::device_name(-1), "");
  EXPECT_NE(platform::audio::DirectSound8::create_default(), nullptr);
}

TEST(AudioDevices, TheDefaultOutputComesFirstThenPortAudiosOrder) {
  struct Case {
    std::vector<int> outputs;   // PortAudio's outputs, in its order
    int default_output;         // Pa_GetDefaultOutputDevice
    std::vector<int> unusable;  // outputs that refuse 22,050 Hz mono or are held elsewhere
    std::vector<int> devices;   // our devices 0, 1, ...
  } cases[] = {
      {{0, 1, 4, 5}, 4, {}, {4, 0, 1, 5}},
      {{0, 1, 4, 5}, 0, {}, {0, 1, 4, 5}},
      {{0, 1, 4, 5}, 4, {0, 1}, {4, 5}},
      {{0, 1, 4, 5}, 4, {4}, {0, 1, 5}},
      {{0, 1}, -1, {}, {0, 1}},  // paNoDevice
      {{2, 3}, 7, {}, {2, 3}},   // a default that is not an output
      {{2, 3}, 2, {2, 3}, {}},
      {{}, -1, {}, {}},
  };
  for (const Case& c : cases) {
    auto usable = [&](int index) {
      return std::find(c.unusable.begin(), c.unusable.end(), index) == c.unusable.end();
    };
    EXPECT_EQ(platform::audio::output_order(c.outputs, c.default_output, usable), c.devices)
        << c.default_output;
  }
}

TEST(AudioDevices, NullSinkKeepsRealTime) {
  unsetenv("TESSARIN_AUDIO_WAV");
  if (platform::audio::portaudio_index(0) >= 0) GTEST_SKIP() << "this machine has a sound device";
  Ends ends;
  SpeechChannel channel;
  auto start = std::chrono::steady_clock::now();
  channel.speak(job("One, two, three, four, five.", ends));
  ASSERT_TRUE(ends.wait_for(1));
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(ends.spoken[0]);
}

TEST(AudioChannels, EveryJobIsReportedOnceInOrder) {
  auto wav = std::filesystem::temp_directory_path() /
             ("tessarin-audio-" + std::to_string(::getpid()) + ".wav");
  setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
  ASSERT_EQ(platform::audio::device_count(), 1);
  ASSERT_FALSE(platform::audio::voices().empty());
  Ends ends;
  {
    SpeechChannel a, b;
    a.speak(job("First, from the first channel.", ends));
    b.speak(job("Second, from the second channel.", ends));
    ASSERT_TRUE(ends.wait_for(2));
    a.speak(job("Third, a long one that is cancelled, so it never ends on its own.", ends));
    a.cancel();
    ASSERT_TRUE(ends.wait_for(3));
    EXPECT_EQ(a.pending(), 0u);
    EXPECT_EQ(b.pending(), 0u);
    // A closed channel reports nothing more.
    b.speak(job("Dropped with its channel.", ends));
  }
  std::this_thread::sleep_for(200ms);
  std::lock_guard lock(ends.mutex);
  EXPECT_EQ(ends.spoken, (std::vector<bool>{true, true, false}));
  std::filesystem::remove(wav);
}

// The sizes a WAV file's header holds: the RIFF size and the data size.
std::pair<uint32_t, uint32_t> header_sizes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[44] = {};
  in.read(reinterpret_cast<char*>(h), 44);
  auto u32 = [&](int at) {
    return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
           uint32_t(h[at + 3]) << 24;
  };
  return {u32(4), u32(40)};
}

TEST(WavOutput, SamplesGoOutAtOnceAndTheHeaderWhenATextEnds) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("tessarin-wav-sink-" + std::to_string(::getpid()) + ".wav");
  const std::vector<int16_t> block(2048, 1234);
  {
    platform::audio::WavSink sink(file);
    ASSERT_EQ(header_sizes(file), std::make_pair(36u, 0u));
    // Blocks within a second: the samples are in the file, the header waits.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(sink.write(block.data(), block.size()));
    EXPECT_EQ(std::filesystem::file_size(file), 44u + 20 * 2 * block.size());
    EXPECT_EQ(header_sizes(file), std::make_pair(36u, 0u));
    // The end of a text brings the header up to date.
    sink.text_ended();
    EXPECT_EQ(header_sizes(file), std::make_pair(36u + 40 * 2048, 40u * 2048));
    // While it runs, about once a second.
    ASSERT_TRUE(sink.write(block.data(), block.size()));
    EXPECT_EQ(header_sizes(file).second, 40u * 2048);
    std::this_thread::sleep_for(1100ms);
    ASSERT_TRUE(sink.write(block.data(), block.size()));
    EXPECT_EQ(header_sizes(file).second, 44u * 2048);
    ASSERT_TRUE(sink.write(block.data(), block.size()));
  }
  // Closing writes the last count; the file is whole.
  EXPECT_EQ(header_sizes(file), std::make_pair(36u + 46 * 2048, 46u * 2048));
  EXPECT_EQ(std::filesystem::file_size(file), 44u + 46 * 2048);
  std::ifstream in(file, std::ios::binary);
  in.seekg(44 + 46 * 2048 - 2);
  unsigned char last[2] = {};
  in.read(reinterpret_cast<char*>(last), 2);
  EXPECT_EQ(int16_t(last[0] | last[1] << 8), 1234);
  std::filesystem::remove(file);
}

TEST(WavOutput, ATextSpokenToItsEndLeavesAWholeFile) {
  auto wav = std::filesystem::temp_directory_path() /
             ("tessarin-audio-whole-" + std::to_string(::getpid()) + ".wav");
  setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
  ASSERT_FALSE(platform::audio::voices().empty());
  Ends ends;
  SpeechChannel channel;
  channel.speak(job("A short text.", ends));
  ASSERT_TRUE(ends.wait_for(1));
  // The header was settled before the end was reported.
  const auto [riff, data] = header_sizes(wav);
  EXPECT_GT(data, 0u);
  EXPECT_EQ(std::filesystem::file_size(wav), 44u + data);
  EXPECT_EQ(riff, 36u + data);
  unsetenv("TESSARIN_AUDIO_WAV");
  std::filesystem::remove(wav);
}

}  // namespace
