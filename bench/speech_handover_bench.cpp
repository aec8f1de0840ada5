// Time to the first audio sample of a text handed over for speech: a worker's "标签2"
// hand-over to the user-interface thread, whose handler calls qvttsSpeakA, against
// qvttsSpeakA called directly on the user-interface thread, on the same text in the same
// run. Goal: a ratio of at most 1.3, the hop costing next to nothing. The whole item
// action (the texts set on the user-interface thread, then the hand-over) is shown beside.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/text_item_action.h"
#include "core/paths.h"
#include "core/settings.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

constexpr char sentence[] = "The quick brown fox jumps over the lazy dog, and then it rests.";
constexpr int runs = 15;

std::mutex probe_lock;
Clock::time_point first_sample;
bool sample_seen = false;
std::atomic<int> ended{0};

void on_end(intptr_t, intptr_t, intptr_t) {
  ++ended;
}

// A list step whose events go to the user-interface thread and wait there, as the list
// worker's do.
class WorkerStep : public ChannelStep {
 public:
  explicit WorkerStep(SpeechControl& control) : ChannelStep(Start{}), control_(control) {}
  bool ended() const override { return false; }
  bool send_feedback_event(int label, int) override {
    ui::call_on_ui([&] {
      if (label == feedback_label::speak) control_.main_label2_feedback_event();
    });
    return true;
  }
  bool start_follow_up(int, int) override { return false; }

 protected:
  bool hand_over(const std::function<void(ListModel&)>&) override { return false; }

 private:
  SpeechControl& control_;
};

// Runs speak, which starts the text, and waits while events run until the text has been
// spoken; the milliseconds from start to the first sample.
double time_to_first_sample(const std::function<Clock::time_point()>& speak) {
  {
    std::lock_guard lock(probe_lock);
    sample_seen = false;
  }
  const int before = ended.load();
  const Clock::time_point start = speak();
  ui::wait_until([&] { return ended.load() > before; }, 30000);
  std::lock_guard lock(probe_lock);
  return std::chrono::duration<double, std::milli>(first_sample - start).count();
}

}  // namespace

int main() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path folder =
      fs::temp_directory_path() / ("tessarin-handover-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::error_code ec;
  fs::create_hard_link(fs::path(TESSARIN_PROGRAM_DIR) / "libquenvox.so", folder / "libquenvox.so",
                       ec);
  if (ec) fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / "libquenvox.so", folder / "libquenvox.so");
  set_program_folder(folder);
  ::setenv("TESSARIN_AUDIO_WAV", (folder / "out.wav").c_str(), 1);
  ui::ensure_application();

  SpeechState state;
  ReadingQueue queue;
  ReaderState reader;
  ItemState items;
  SpeechControl control(state, queue, reader, items, {});
  for (const auto& [key, value] : {std::pair{"voice", "English (America)"},
                                   {"speed", "50"},
                                   {"pitch", "50"},
                                   {"volume", "50"}})
    write_config_value("tts", key, value);
  control.speech_launch_setup();
  if (!quenvox::ready()) {
    std::fprintf(stderr, "the speech library could not be set up\n");
    return 1;
  }
  quenvox::qvttsSetNotify(&on_end, 0, 0);
  platform::audio::set_sample_observer([](size_t) {
    std::lock_guard lock(probe_lock);
    if (!sample_seen) {
      sample_seen = true;
      first_sample = Clock::now();
    }
  });

  auto direct = [] {
    const Clock::time_point start = Clock::now();
    quenvox::qvttsSpeakA(sentence);
    return start;
  };
  // Runs send on a worker while this thread handles what it hands over; its start time.
  auto on_worker = [](const std::function<Clock::time_point()>& send) {
    Clock::time_point start;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
      start = send();
      sent = true;
    });
    ui::wait_until([&] { return sent.load(); }, 30000);
    worker.join();
    return start;
  };
  // The sender sets the speak text, then fires "标签2" from its own thread.
  auto handed_over = [&] {
    return on_worker([&] {
      ui::call_on_ui([&] { state.speech_text = sentence; });
      WorkerStep step(control);
      const Clock::time_point start = Clock::now();
      step.send_feedback_event(feedback_label::speak, 0);
      return start;
    });
  };
  auto item_action = [&] {
    return on_worker([&] {
      WorkerStep step(control);
      const Clock::time_point start = Clock::now();
      text_item_action(step, channel_mode::back, sentence);
      return start;
    });
  };

  std::vector<double> direct_ms, handover_ms, action_ms;
  for (int i = 0; i <= runs; ++i) {
    const double d = time_to_first_sample(direct);
    const double h = time_to_first_sample(handed_over);
    const double a = time_to_first_sample(item_action);
    if (i == 0) continue;  // the first run loads the voice
    direct_ms.push_back(d);
    handover_ms.push_back(h);
    action_ms.push_back(a);
  }
  const double d = median(direct_ms), h = median(handover_ms), a = median(action_ms);
  std::printf(
      "first sample: qvttsSpeakA %.3f ms, speak hand-over %.3f ms, ratio %.2f (goal <= 1.3); "
      "whole item action %.3f ms, ratio %.2f\n",
      d, h, h / d, a, a / d);

  platform::audio::set_sample_observer(nullptr);
  quenvox::qvttsUninit(0);
  fs::remove_all(folder, ec);
  return 0;
}
