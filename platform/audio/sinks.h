#pragma once
// Where the synthesis thread sends samples: a PortAudio stream, a null sink that keeps
// real time, or a WAV file. Sinks are used on the synthesis thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

class Sink {
 public:
  virtual ~Sink() = default;
  // Starts a new text: the null sink restarts its clock.
  virtual void begin() {}
  // Plays the block; false when the sink failed.
  virtual bool write(const int16_t* samples, size_t count) = 0;
  // The moment until which the sink is busy with what it was given (the null sink's clock);
  // others return a time in the past.
  virtual std::chrono::steady_clock::time_point busy_until() const { return {}; }
  // Drops what the sink still holds (a cancelled text).
  virtual void abort() {}
  // A text has been spoken or cancelled: what the sink keeps for later is settled now.
  virtual void text_ended() {}
};

class NullSink : public Sink {
 public:
  void begin() override;
  bool write(const int16_t* samples, size_t count) override;
  std::chrono::steady_clock::time_point busy_until() const override { return until_; }
  void abort() override { until_ = {}; }

 private:
  std::chrono::steady_clock::time_point until_{};
};

// 16-bit mono. The samples go out as they come; the header's sizes are brought up to date
// when the file closes, when a text ends and otherwise at most about once a second, so that
// a block costs one write. While the file is written its
// header may lag: a reader that wants every sample so far counts them by the file's size.
class WavSink : public Sink {
 public:
  explicit WavSink(const std::filesystem::path& file);
  ~WavSink() override;
  WavSink(const WavSink&) = delete;
  WavSink& operator=(const WavSink&) = delete;
  bool write(const int16_t* samples, size_t count) override;
  void text_ended() override;

 private:
  bool write_header();
  int fd_ = -1;
  uint32_t samples_ = 0;
  uint32_t header_samples_ = 0;  // the count the header holds
  std::chrono::steady_clock::time_point header_written_{};
  std::vector<unsigned char> bytes_;
};

class PortAudioSink : public Sink {
 public:
  // pa_device is PortAudio's device index; nullptr when the stream cannot be opened.
  static std::unique_ptr<PortAudioSink> open(int pa_device);
  ~PortAudioSink() override;
  PortAudioSink(const PortAudioSink&) = delete;
  PortAudioSink& operator=(const PortAudioSink&) = delete;
  bool write(const int16_t* samples, size_t count) override;
  void abort() override;

 private:
  explicit PortAudioSink(void* stream) : stream_(stream) {}
  void* stream_;
  bool started_ = false;
};

// The environment's WAV file, or empty.
std::filesystem::path wav_output_file();
// PortAudio's index of our output device, or -1 (also for the null output).
int portaudio_index(int device);
// Our output devices from PortAudio's outputs (its indexes, in its order): its default
// output first, then the others in its order, each only when usable (it takes 22,050 Hz
// 16-bit mono and is not held elsewhere).
std::vector<int> output_order(const std::vector<int>& outputs, int default_output,
                              const std::function<bool(int)>& usable);
// Tells once per process, on stderr, that speech goes to the null output, and why.
void say_silent(const std::string& why);

}  // namespace platform::audio
