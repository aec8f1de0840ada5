#pragma once
// Output devices and the one synthesis thread behind every speech layer. espeak-ng is
// process-global and not re-entrant, so each engine instance of each layer owns a
// SpeechChannel and hands its texts to that thread as jobs tagged with the engine's voice,
// rate, pitch, volume and device; every job is reported once, as spoken or as cancelled.
//
// Output goes to the chosen PortAudio device, or to a null sink that keeps real time when
// there is none or it cannot be opened. When the environment variable TESSARIN_AUDIO_WAV names a
// file, that WAV file (16-bit mono at sample_rate) is the one and only output device: tests listen
// there. When TESSARIN_PHONEME_TRACE names a file, espeak-ng's phoneme trace of every text is
// appended to it: tests read there what was said.
//
// This is a shared library so that the speech library and the ECI library, which the
// speech library opens at run time, share the one thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

inline constexpr int sample_rate = 22050;
inline constexpr int rate_minimum = 80;  // words per minute
inline constexpr int rate_normal = 175;
inline constexpr int rate_maximum = 450;

// Output devices, in a fixed order for the life of the process: the system's default output
// first, then the others. Without one that can be opened, the null output is device 0, so
// that there is always at least one.
inline constexpr char null_output_name[] = "No sound device (silent)";
int device_count();
// The device's name (UTF-8); empty for a device that does not exist.
std::string device_name(int device);

// A voice of espeak-ng; mbrola voices, which need another synthesizer, are left out.
struct VoiceInfo {
  std::string name;        // "English (America)"
  std::string identifier;  // "gmw/en-US": what SpeechJob::voice takes
  std::string language;    // "en-us"
  int gender = 0;          // 0 none, 1 male, 2 female
};
// espeak-ng's voices, listed once by the synthesis thread; empty without espeak-ng data.
std::vector<VoiceInfo> voices();
// The identifier of the Mandarin voice that reads Chinese characters as Mandarin and
// English words as English, chosen once by the phonemes espeak-ng gives for each.
std::string mandarin_voice();

struct SpeechJob {
  std::string text;        // UTF-8, spoken as plain text: markup in it is never obeyed
  std::string voice;       // espeak-ng voice name, optionally with a variant ("cmn+f2")
  int rate = rate_normal;  // words per minute, rate_minimum to rate_maximum
  int pitch = 50;          // espeak-ng's pitch, 0 to 100
  int volume = 100;        // percent of full scale, 0 to 100
  int device = -1;         // output device; -1 the default one
  // Called once on the synthesis thread, with no lock held: true when the text was spoken
  // to its end, false when it was cancelled. It may queue or cancel further jobs.
  std::function<void(bool spoken)> done;
};

struct ChannelState;

// The queue of one engine instance on the shared synthesis thread. Jobs of all channels
// are spoken one after the other in the order they were queued.
class SpeechChannel {
 public:
  SpeechChannel();
  // Drops the channel's jobs without reporting them and, unless called on the synthesis
  // thread, waits until none of them is being spoken or reported.
  ~SpeechChannel();
  SpeechChannel(const SpeechChannel&) = delete;
  SpeechChannel& operator=(const SpeechChannel&) = delete;

  // Queues the job; returns its number (1, 2, ... within the channel).
  uint64_t speak(SpeechJob job);
  // Cancels every queued or speaking job of the channel; they are reported as cancelled.
  // It ends a pause too, so that the text spoken after a stop is heard. Never waits for the
  // synthesis thread.
  void cancel();
  // A paused channel holds its sink: its speaking job stops producing samples and its
  // queued jobs wait, until resume or cancel.
  void pause();
  void resume();
  bool paused() const;
  // Jobs queued or speaking and not yet reported.
  size_t pending() const;

 private:
  std::shared_ptr<ChannelState> state_;
};

// For benchmarks: called on the synthesis thread with the size of each block of samples
// as it reaches a sink. An empty function removes the observer.
void set_sample_observer(std::function<void(size_t samples)> observer);

// The DirectSound 8 object of the default device, in place of the platform's: it exists
// only when there is an output device.
class DirectSound8 {
 public:
  static std::unique_ptr<DirectSound8> create_default();
  long set_cooperative_level(intptr_t window, int level);
  int device() const { return device_; }

 private:
  DirectSound8() = default;
  int device_ = 0;
};

}  // namespace platform::audio
