// Time to the first audio sample: espeak-ng's own espeak_Synth to its first callback against
// qvttsSpeakA to the first block reaching the output, on the same sentence and voice; then
// the real-time factor of a long text through the library. Goal: a ratio of at most 1.2.
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "speech/exports/qvtts.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char sentence[] = "The quick brown fox jumps over the lazy dog, and then it rests.";
constexpr int runs = 15;

Clock::time_point direct_first;
bool direct_seen = false;

int direct_callback(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && !direct_seen) {
    direct_seen = true;
    direct_first = Clock::now();
  }
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double direct_latency_ms() {
  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0);
  espeak_SetSynthCallback(&direct_callback);
  espeak_SetVoiceByName("gmw/en-US");
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) {
    direct_seen = false;
    auto start = Clock::now();
    espeak_Synth(sentence, sizeof sentence, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    if (i > 0)  // the first run loads the voice
      times.push_back(std::chrono::duration<double, std::milli>(direct_first - start).count());
  }
  return median(times);
}

struct Probe {
  std::mutex mutex;
  std::condition_variable changed;
  Clock::time_point first;
  bool seen = false;
  size_t samples = 0;
  int ended = 0;
};
Probe probe;
Clock::time_point returned;

void ended(intptr_t, intptr_t, intptr_t) {
  std::lock_guard lock(probe.mutex);
  ++probe.ended;
  probe.changed.notify_all();
}

template <typename F>
F bind(void* lib, const char* name) {
  auto f = reinterpret_cast<F>(dlsym(lib, name));
  if (!f) {
    std::fprintf(stderr, "missing %s\n", name);
    std::exit(1);
  }
  return f;
}

}  // namespace

int main() {
  // espeak-ng cannot be initialised again after it was terminated, so its own measurement
  // runs in a child process.
  double direct = 0;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return 1;
  if (pid_t child = fork(); child == 0) {
    double ms = direct_latency_ms();
    ssize_t written = write(pipe_ends[1], &ms, sizeof ms);
    _exit(written == sizeof ms ? 0 : 1);
  }
  if (read(pipe_ends[0], &direct, sizeof direct) != sizeof direct) return 1;

  auto wav = std::filesystem::temp_directory_path() /
             ("tessarin-speech-bench-" + std::to_string(::getpid()) + ".wav");
  setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
  void* lib = dlopen((std::string(TESSARIN_PROGRAM_DIR) + "/libquenvox.so").c_str(), RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto init = bind<decltype(&qvttsInitA)>(lib, "qvttsInitA");
  auto uninit = bind<decltype(&qvttsUninit)>(lib, "qvttsUninit");
  auto set_voice = bind<decltype(&qvttsSetVoiceA)>(lib, "qvttsSetVoiceA");
  auto set_notify = bind<decltype(&qvttsSetNotify)>(lib, "qvttsSetNotify");
  auto speak = bind<decltype(&qvttsSpeakA)>(lib, "qvttsSpeakA");

  platform::audio::set_sample_observer([](size_t n) {
    std::lock_guard lock(probe.mutex);
    if (!probe.seen) {
      probe.seen = true;
      probe.first = Clock::now();
    }
    probe.samples += n;
  });
  init("bench", 0);
  if (!set_voice("English (America)")) {
    std::fprintf(stderr, "no English voice\n");
    return 1;
  }
  set_notify(&ended, 1, 0);

  auto speak_and_wait = [&](const char* text) {
    std::unique_lock lock(probe.mutex);
    probe.seen = false;
    probe.samples = 0;
    int before = probe.ended;
    lock.unlock();
    auto start = Clock::now();
    speak(text);
    returned = Clock::now();
    lock.lock();
    probe.changed.wait(lock, [&] { return probe.ended > before; });
    return std::make_pair(start, Clock::now());
  };

  std::vector<double> times, calls;
  for (int i = 0; i <= runs; ++i) {
    auto [start, end] = speak_and_wait(sentence);
    std::lock_guard lock(probe.mutex);
    if (i == 0) continue;
    times.push_back(std::chrono::duration<double, std::milli>(probe.first - start).count());
    calls.push_back(std::chrono::duration<double, std::milli>(returned - start).count());
  }
  double library = median(times);
  std::printf(
      "first sample: espeak_Synth %.3f ms, qvttsSpeakA %.3f ms (of which the call %.3f ms), "
      "ratio %.2f (goal <= 1.2)\n",
      direct, library, median(calls), library / direct);

  std::string long_text;
  for (int i = 0; i < 20; ++i)
    long_text += "Speech synthesis turns written text into sound, sentence after sentence. ";
  auto [start, end] = speak_and_wait(long_text.c_str());
  double wall = std::chrono::duration<double>(end - start).count();
  double audio = static_cast<double>(probe.samples) / platform::audio::sample_rate;
  std::printf("long text: %.1f s of audio in %.2f s, real-time factor %.3f\n", audio, wall,
              wall / audio);

  platform::audio::set_sample_observer(nullptr);
  uninit(0);
  std::filesystem::remove(wav);
  return 0;
}
