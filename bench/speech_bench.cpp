// The speech library against espeak-ng on its own, on the same text, voice and settings:
// - the default Mandarin voice ("IBM Female Voice SC") and a 2,000-character Chinese text:
//   qvttsSpeakA to the first block reaching the output against espeak_Synth to its first
//   callback (goal: ratio at most 1.2), and the real-time factor of the whole text through
//   the library against espeak-ng synthesising it directly (goal: at most 1.1);
// - the English SAPI 5 voice: the same first-sample ratio on one sentence, and the
//   real-time factor of a long text through the library.
// Both sides start each first-sample run idle, and their runs alternate, so that the load
// of the machine meets both alike. The library writes into a WAV file.
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/audio/audio.h"
#include "platform/codepage/codepage.h"
#include "speech/exports/qvtts.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char english[] = "The quick brown fox jumps over the lazy dog, and then it rests.";
constexpr int runs = 15;
constexpr int whole_runs = 3;

// About 200 characters of ordinary Chinese prose, repeated to 2,000 characters.
constexpr char chinese_paragraph[] =
    "今天天气很好，我们去公园散步吧。春天来了，河边的柳树长出了新芽，小草也从地里探出头来。"
    "孩子们在草地上放风筝，老人们坐在长椅上聊天，一切都显得那么安静而美好。"
    "傍晚的时候，太阳慢慢落下山去，天边的云彩被染成了金红色。我们沿着小路往回走，"
    "一边走一边说着今天看到的新鲜事，心里觉得十分满足。明天如果还是好天气，我们再来这里看看吧。";
constexpr size_t chinese_characters = 2000;

std::string chinese_text() {
  std::string text;
  size_t characters = 0;
  while (characters < chinese_characters)
    for (const char* p = chinese_paragraph; *p && characters < chinese_characters; ++characters) {
      size_t n = static_cast<unsigned char>(*p) >= 0x81 ? 2 : 1;
      text.append(p, n);
      p += n;
    }
  return text;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// What one text costs: time to the first samples, time for the whole text, its audio.
struct Measure {
  double first_ms = 0;
  double whole_s = 0;
  double audio_s = 0;
  double factor() const { return whole_s / audio_s; }
};

// espeak-ng on its own, in a child process forked before the library starts its thread:
// espeak-ng cannot be initialised again after it was terminated, and two of it in one
// process would share its state.
namespace direct {

Clock::time_point first;
bool seen = false, stop_at_first = false;
size_t samples = 0;

int callback(short* wav, int count, espeak_EVENT*) {
  if (!wav || count <= 0) return 0;
  if (!seen) {
    seen = true;
    first = Clock::now();
  }
  samples += count;
  return stop_at_first ? 1 : 0;
}

// Synthesizes the text; the first callback's time after the call, or the whole call's.
Clock::duration synth(const std::string& utf8, bool to_first) {
  seen = false;
  stop_at_first = to_first;
  samples = 0;
  auto start = Clock::now();
  espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
               nullptr);
  return (to_first ? first : Clock::now()) - start;
}

// Reads or writes the whole buffer through the pipe.
template <typename Io, typename Byte>
bool transfer(Io io, int fd, Byte* p, size_t size) {
  while (size > 0) {
    ssize_t n = io(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool read_all(int fd, void* data, size_t size) {
  return transfer(&::read, fd, static_cast<char*>(data), size);
}

bool write_all(int fd, const void* data, size_t size) {
  return transfer(&::write, fd, static_cast<const char*>(data), size);
}

bool read_text(int fd, std::string* text) {
  uint32_t size = 0;
  if (!read_all(fd, &size, sizeof size)) return false;
  text->resize(size);
  return read_all(fd, text->data(), size);
}

bool write_text(int fd, const std::string& text) {
  uint32_t size = static_cast<uint32_t>(text.size());
  return write_all(fd, &size, sizeof size) && write_all(fd, text.data(), size);
}

// Serves requests (voice, UTF-8 text, "first" or "whole") until the pipe closes: each is
// one run, timed to its first callback or to its end, answered with its time in
// milliseconds and the samples it gave.
[[noreturn]] void serve(int requests, int replies) {
  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0);
  espeak_SetSynthCallback(&callback);
  std::string voice, loaded, text, kind;
  while (read_text(requests, &voice) && read_text(requests, &text) && read_text(requests, &kind)) {
    if (voice != loaded) {
      espeak_SetVoiceByName(voice.c_str());
      loaded = voice;
    }
    double reply[2] = {ms(synth(text, kind == "first")), static_cast<double>(samples)};
    if (!write_all(replies, reply, sizeof reply)) break;
  }
  _exit(0);
}

}  // namespace direct

// The library, observed at its output.
struct Probe {
  std::mutex mutex;
  std::condition_variable changed;
  Clock::time_point first;
  bool seen = false;
  size_t samples = 0;
  int ended = 0;
};
Probe probe;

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

struct Library {
  decltype(&qvttsSpeakA) speak;
  decltype(&qvttsStop) stop;

  // Speaks the GBK text; with to_first, stops it at its first samples.
  Clock::duration run(const std::string& gbk, bool to_first) {
    std::unique_lock lock(probe.mutex);
    probe.seen = false;
    probe.samples = 0;
    int before = probe.ended;
    lock.unlock();
    auto start = Clock::now();
    speak(gbk.c_str());
    lock.lock();
    if (to_first) {
      probe.changed.wait(lock, [&] { return probe.seen; });
      Clock::duration d = probe.first - start;
      lock.unlock();
      stop();
      // Let the stopped text leave the synthesis thread before the next one.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return d;
    }
    probe.changed.wait(lock, [&] { return probe.ended > before; });
    return Clock::now() - start;
  }
};

}  // namespace

int main() {
  int requests[2], replies[2];
  if (pipe(requests) != 0 || pipe(replies) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    close(requests[1]);
    close(replies[0]);
    direct::serve(requests[0], replies[1]);
  }
  close(requests[0]);
  close(replies[1]);
  // One run of espeak-ng on its own: its time in ms and its samples.
  auto ask_direct = [&](const std::string& voice, const std::string& utf8, bool whole) {
    double reply[2];
    if (!direct::write_text(requests[1], voice) || !direct::write_text(requests[1], utf8) ||
        !direct::write_text(requests[1], whole ? "whole" : "first") ||
        !direct::read_all(replies[0], reply, sizeof reply)) {
      std::fprintf(stderr, "espeak-ng's own measurement failed\n");
      std::exit(1);
    }
    return std::make_pair(reply[0], reply[1]);
  };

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
  auto get_voice = bind<decltype(&qvttsGetVoiceA)>(lib, "qvttsGetVoiceA");
  auto set_notify = bind<decltype(&qvttsSetNotify)>(lib, "qvttsSetNotify");
  Library library{bind<decltype(&qvttsSpeakA)>(lib, "qvttsSpeakA"),
                  bind<decltype(&qvttsStop)>(lib, "qvttsStop")};

  platform::audio::set_sample_observer([](size_t n) {
    std::lock_guard lock(probe.mutex);
    if (!probe.seen) {
      probe.seen = true;
      probe.first = Clock::now();
    }
    probe.samples += n;
    if (probe.samples == n) probe.changed.notify_all();  // only the first block is awaited
  });
  init("bench", 0);
  set_notify(&ended, 1, 0);

  // The default voice: the IBM female mode speaks espeak-ng's Mandarin voice, female variant.
  if (!get_voice() || std::strcmp(get_voice(), "IBM Female Voice SC") != 0) {
    std::fprintf(stderr, "the default voice is not the IBM female voice\n");
    return 1;
  }
  // Runs of the two alternate, so that a change in the machine's load meets both alike.
  auto compare = [&](const std::string& voice, const std::string& gbk, bool whole) {
    std::string utf8 = platform::gbk_to_utf8(gbk);
    ask_direct(voice, utf8, false);  // the first runs load the voice
    library.run(gbk, true);
    std::vector<double> own_first, our_first, own_whole, our_whole;
    Measure own, ours;
    for (int i = 0; i < runs; ++i) {
      own_first.push_back(ask_direct(voice, utf8, false).first);
      our_first.push_back(ms(library.run(gbk, true)));
    }
    own.first_ms = median(own_first);
    ours.first_ms = median(our_first);
    for (int i = 0; whole && i < whole_runs; ++i) {
      auto [time, samples] = ask_direct(voice, utf8, true);
      own_whole.push_back(time / 1000);
      own.audio_s = samples / platform::audio::sample_rate;
      our_whole.push_back(ms(library.run(gbk, false)) / 1000);
      std::lock_guard lock(probe.mutex);
      ours.audio_s = static_cast<double>(probe.samples) / platform::audio::sample_rate;
    }
    if (whole) {
      own.whole_s = median(own_whole);
      ours.whole_s = median(our_whole);
    }
    std::printf(
        "  first sample: espeak_Synth %.3f ms, qvttsSpeakA %.3f ms, ratio %.2f (goal <= 1.2)\n",
        own.first_ms, ours.first_ms, ours.first_ms / own.first_ms);
    if (whole)
      std::printf(
          "  whole text: espeak-ng %.2f s for %.1f s of audio (real-time factor %.4f), library "
          "%.2f s for %.1f s (%.4f), ratio %.2f (goal <= 1.1)\n",
          own.whole_s, own.audio_s, own.factor(), ours.whole_s, ours.audio_s, ours.factor(),
          ours.factor() / own.factor());
  };

  std::printf("Mandarin, IBM Female Voice SC, %zu characters:\n", chinese_characters);
  compare(platform::audio::mandarin_voice() + "+f2", chinese_text(), true);
  if (!set_voice("English (America)")) {
    std::fprintf(stderr, "no English voice\n");
    return 1;
  }
  std::printf("English, English (America), one sentence:\n");
  compare("gmw/en-US", english, false);
  std::string long_text;
  for (int i = 0; i < 20; ++i)
    long_text += "Speech synthesis turns written text into sound, sentence after sentence. ";
  auto wall = std::chrono::duration<double>(library.run(long_text, false)).count();
  double audio = static_cast<double>(probe.samples) / platform::audio::sample_rate;
  std::printf("  long text: %.1f s of audio in %.2f s, real-time factor %.4f\n", audio, wall,
              wall / audio);

  close(requests[1]);
  waitpid(child, nullptr, 0);
  platform::audio::set_sample_observer(nullptr);
  uninit(0);
  std::filesystem::remove(wav);
  return 0;
}
