#pragma once
// The speech library as the main program sees it: loaded with dlopen from the program
// folder, every export bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "speech/exports/qvtts.h"

struct QuenvoxLibrary {
  void* handle = nullptr;
#define QV_FUNCTION(name) decltype(&::name) name = nullptr;
  // clang-format off
#define QV_FUNCTIONS(X)                                                                       \
  X(qvttsInitA) X(qvttsInitW) X(qvttsUninit) X(qvttsSave) X(qvttsGetCount)                   \
  X(qvttsGetFirstVoiceW) X(qvttsGetNextVoiceW) X(qvttsGetFirstVoiceA) X(qvttsGetNextVoiceA)   \
  X(qvttsGetVoiceW) X(qvttsGetVoiceA) X(qvttsSetVoiceW) X(qvttsSetVoiceA) X(qvttsGetVolume)   \
  X(qvttsGetSpeed) X(qvttsGetPitch) X(qvttsSetVolume) X(qvttsSetSpeed) X(qvttsSetPitch)       \
  X(qvttsStop) X(qvttsPause) X(qvttsResume) X(qvttsSpeakW) X(qvttsSpeakA) X(qvttsSpeak2W)     \
  X(qvttsSpeak2A) X(qvttsSetNotify) X(qvttsGetDeviceCount) X(qvttsSetDevice)                 \
  X(qvttsGetDeviceNameW) X(qvttsGetDeviceNameA)
  // clang-format on
  QV_FUNCTIONS(QV_FUNCTION)

  static std::filesystem::path file() {
    return std::filesystem::path(TESSARIN_PROGRAM_DIR) / "libquenvox.so";
  }

  bool load() {
    handle = dlopen(file().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      ADD_FAILURE() << dlerror();
      return false;
    }
#define QV_BIND(name)                                               \
  name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!name) {                                                      \
    ADD_FAILURE() << "missing " #name;                              \
    return false;                                                   \
  }
    QV_FUNCTIONS(QV_BIND)
    return true;
  }

  ~QuenvoxLibrary() {
    if (handle) {
      if (qvttsUninit) qvttsUninit(0);
      if (!std::getenv("QV_KEEP")) dlclose(handle);
    }
  }
};

// Counts end-of-text reports and remembers their values. Each test owns one: the callback
// reaches the log that is alive, so reports never carry over from one test to the next.
struct NotifyLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<intptr_t, intptr_t>> calls;
  std::vector<intptr_t> zeros;

  NotifyLog() { current() = this; }
  ~NotifyLog() { current() = nullptr; }
  NotifyLog(const NotifyLog&) = delete;
  NotifyLog& operator=(const NotifyLog&) = delete;

  static std::atomic<NotifyLog*>& current() {
    static std::atomic<NotifyLog*> log{nullptr};
    return log;
  }
  static void callback(intptr_t zero, intptr_t value1, intptr_t value2) {
    NotifyLog* log = current();
    if (!log) return;
    std::lock_guard lock(log->mutex);
    log->zeros.push_back(zero);
    log->calls.emplace_back(value1, value2);
    log->changed.notify_all();
  }
  size_t count() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
  bool wait_for(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return calls.size() >= n; });
  }
};

// Root mean square of the samples.
inline double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

// The median fundamental frequency in Hz of the voiced stretches of 22,050 Hz speech: the
// autocorrelation's shortest strong period between 60 and 400 Hz of each loud enough frame.
inline double fundamental_hz(const std::vector<int16_t>& samples) {
  constexpr size_t frame = 512, hop = 1024, lag_min = 22050 / 400, lag_max = 22050 / 60;
  double loudest = 0;
  for (size_t at = 0; at + frame + lag_max < samples.size(); at += hop)
    loudest = std::max(loudest, rms({samples.begin() + at, samples.begin() + at + frame}));
  std::vector<double> found;
  for (size_t at = 0; at + frame + lag_max < samples.size(); at += hop) {
    const int16_t* x = samples.data() + at;
    if (rms({x, x + frame}) < loudest / 3) continue;
    double best = 0;
    std::vector<double> r(lag_max + 2, 0);
    for (size_t lag = lag_min; lag <= lag_max; ++lag) {
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = 0; i < frame; ++i) {
        xy += double(x[i]) * x[i + lag];
        xx += double(x[i]) * x[i];
        yy += double(x[i + lag]) * x[i + lag];
      }
      r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
      best = std::max(best, r[lag]);
    }
    if (best <= 0.6) continue;
    // The shortest period that correlates almost as well as the best: a rough voice's
    // periods alternate, so twice the period often correlates a little better, and taking
    // it would halve the pitch of some frames and leave the median to chance.
    size_t lag = lag_min;
    while (lag < lag_max && !(r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]))
      ++lag;
    found.push_back(22050.0 / lag);
  }
  if (found.empty()) return 0;
  std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
  return found[found.size() / 2];
}

// A test program folder with its own WAV output device.
class SpeechFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new folder each time, even for a test run again in the same process: the synthesis
    // thread outlives the library and keeps its WAV file open while the path stays the same.
    // A parameterised test's name holds a slash, which would leave a parent folder behind.
    static int runs = 0;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ =
        std::filesystem::temp_directory_path() / ("tessarin-speech-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(++runs) + "-" + name);
    std::filesystem::create_directories(dir_);
    wav_ = dir_ / "out.wav";
    setenv("TESSARIN_AUDIO_WAV", wav_.c_str(), 1);
    ASSERT_TRUE(lib_.load());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Samples written to the WAV output so far. The header's count may lag while the file is
  // written, so they are counted by the file's size.
  size_t samples() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wav_, ec);
    return ec || size < 44 ? 0 : static_cast<size_t>(size - 44) / 2;
  }
  // The samples written from sample number `from` on.
  std::vector<int16_t> samples_from(size_t from) const {
    size_t end = samples();
    std::vector<int16_t> out(end > from ? end - from : 0);
    std::ifstream in(wav_, std::ios::binary);
    in.seekg(44 + 2 * static_cast<std::streamoff>(from));
    for (int16_t& s : out) {
      unsigned char b[2] = {};
      in.read(reinterpret_cast<char*>(b), 2);
      s = static_cast<int16_t>(b[0] | b[1] << 8);
    }
    return out;
  }

  std::filesystem::path dir_, wav_;
  // Before the library, so that it outlives the library's last report.
  NotifyLog log_;
  QuenvoxLibrary lib_;
};
