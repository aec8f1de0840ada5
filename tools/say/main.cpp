// tessarin-say: reads lines "file<TAB>text" (UTF-8) from standard input and speaks each
// text with the Mandarin voice into its WAV file (16-bit mono, 22,050 Hz). Exit code 1
// when a text could not be spoken.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/audio/audio.h"

int main() {
  // The WAV output is chosen before the synthesis thread starts, so no device is opened.
  std::string line;
  bool first = true;
  int failures = 0;
  std::string voice;
  platform::audio::SpeechChannel* channel = nullptr;
  while (std::getline(std::cin, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) continue;
    // The synthesis thread reads the output file's name when a job starts; it waits
    // between jobs, so changing it here never overlaps that read.
    ::setenv("TESSARIN_AUDIO_WAV", line.substr(0, tab).c_str(), 1);
    if (first) {
      voice = platform::audio::mandarin_voice();
      channel = new platform::audio::SpeechChannel();
      first = false;
    }
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, spoken = false;
    platform::audio::SpeechJob job;
    job.text = line.substr(tab + 1);
    job.voice = voice;
    job.rate = 150;
    job.done = [&](bool ok) {
      std::lock_guard guard(lock);
      done = true;
      spoken = ok;
      ended.notify_all();
    };
    channel->speak(std::move(job));
    std::unique_lock wait(lock);
    ended.wait(wait, [&] { return done; });
    if (!spoken) {
      std::cerr << "tessarin-say: could not speak into " << line.substr(0, tab) << "\n";
      ++failures;
    }
  }
  delete channel;
  return failures == 0 ? 0 : 1;
}
