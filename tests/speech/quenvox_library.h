#pragma once
// The speech library as the main program sees it: loaded with dlopen from the program
// folder, every export bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A test program folder with its own WAV output device.
class SpeechFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tessarin-speech-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    wav_ = dir_ / "out.wav";
    setenv("TESSARIN_AUDIO_WAV", wav_.c_str(), 1);
    ASSERT_TRUE(lib_.load());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Samples written to the WAV device so far, read from its header.
  size_t samples() const {
    std::ifstream in(wav_, std::ios::binary);
    unsigned char h[44] = {};
    if (!in.read(reinterpret_cast<char*>(h), 44)) return 0;
    return (h[40] | h[41] << 8 | h[42] << 16 | static_cast<size_t>(h[43]) << 24) / 2;
  }

  std::filesystem::path dir_, wav_;
  // Before the library, so that it outlives the library's last report.
  NotifyLog log_;
  QuenvoxLibrary lib_;
};
