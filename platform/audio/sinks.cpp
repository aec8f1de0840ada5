/*
 * Lists the output devices and writes 16-bit mono samples to one of them, to a WAV file or to a
 * silent sink that only advances a clock. Callers' device numbers are positions in a list built
 * once, which portaudio_index turns into PortAudio's own indexes. A WAV file named in the
 * environment takes the place of that list in device_count and device_name. A sink's write returns
 * false when its output failed.
 */
#include "platform/audio/sinks.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"

namespace platform::audio {

namespace {

// 16-bit mono on the PortAudio device; false for a device that does not exist.
bool our_format(int index, PaStreamParameters* out) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  if (!info) return false;
  *out = PaStreamParameters{};
  out->device = index;
  out->channelCount = 1;
  out->sampleFormat = paInt16;
  out->suggestedLatency = info->defaultLowOutputLatency;
  return true;
}

bool takes_our_format(int index) {
  PaStreamParameters out;
  return our_format(index, &out) &&
         Pa_IsFormatSupported(nullptr, &out, sample_rate) == paFormatIsSupported;
}

// PortAudio is initialised once, on first use, and left to the process's end: terminating
// it while another thread enumerates would pull the devices from under it.
std::vector<int> portaudio_outputs() {
  static std::once_flag once;
  static std::vector<int> outputs;
  std::call_once(once, [] {
    if (Pa_Initialize() == paNoError) {
      std::vector<int> all;
      int count = Pa_GetDeviceCount();
      for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels > 0) all.push_back(i);
      }
      outputs = output_order(all, Pa_GetDefaultOutputDevice(), &takes_our_format);
    }
    // A failed initialisation also ends here with an empty list, so it is treated like a machine
    // without devices.
    if (outputs.empty()) say_silent("no sound output device can be opened");
  });
  return outputs;
}

// Lowest byte first, whatever the machine's own order: 22050 (0x5622) in 4 bytes becomes 22 56 00
// 00.
void put_le(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::vector<int> output_order(const std::vector<int>& outputs, int default_output,
                              const std::function<bool(int)>& usable) {
  std::vector<int> order;
  // The default must be in the list and usable to lead it. With outputs {0, 2, 5}, default 2 and 5
  // unusable, the order is {2, 0}; a default of -1 matches nothing, and the rest keep their order.
  if (std::find(outputs.begin(), outputs.end(), default_output) != outputs.end() &&
      usable(default_output))
    order.push_back(default_output);
  for (int index : outputs)
    if (index != default_output && usable(index)) order.push_back(index);
  return order;
}

void say_silent(const std::string& why) {
  static std::atomic<bool> said{false};
  // exchange returns the old value, so one caller alone prints, even when several threads arrive
  // together.
  if (!said.exchange(true))
    std::fprintf(stderr, "quenvox: %s; speech goes on without sound\n", why.c_str());
}

std::filesystem::path wav_output_file() {
  const char* file = std::getenv("TESSARIN_AUDIO_WAV");
  return file && *file ? std::filesystem::path(file) : std::filesystem::path();
}

int portaudio_index(int device) {
  std::vector<int> outputs = portaudio_outputs();
  if (device < 0 || device >= static_cast<int>(outputs.size())) return -1;
  return outputs[device];
}

int device_count() {
  if (!wav_output_file().empty()) return 1;
  // An empty list still counts as one device, the null output that device_name reports for device
  // 0.
  return std::max<int>(1, static_cast<int>(portaudio_outputs().size()));
}

std::string device_name(int device) {
  if (!wav_output_file().empty()) return device == 0 ? "WAV file output" : "";
  int index = portaudio_index(device);
  if (index < 0) return device == 0 && portaudio_outputs().empty() ? null_output_name : "";
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  return info && info->name ? info->name : "";
}

void NullSink::begin() {
  until_ = std::chrono::steady_clock::now();
}

bool NullSink::write(const int16_t*, size_t count) {
  auto now = std::chrono::steady_clock::now();
  // until_ is the moment the samples taken so far would finish playing. After a gap it lies in the
  // past and is moved up to now, or the new block would seem to be over too early.
  if (until_ < now) until_ = now;
  // Multiplying before dividing, in 64 bits, keeps the fraction of a second: 2205 samples add
  // 100000 microseconds. Nothing sleeps here.
  until_ += std::chrono::microseconds(static_cast<int64_t>(count) * 1000000 / sample_rate);
  return true;
}

WavSink::WavSink(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Writing the header at once makes even a file without samples a complete WAV file. On failure
  // fd_ becomes -1, which makes each later write return false.
  if (fd_ >= 0 && !write_header()) {
    ::close(fd_);
    fd_ = -1;
  }
}

WavSink::~WavSink() {
  if (fd_ < 0) return;
  // write refreshes the header about once a second, so the last samples may not be counted in it
  // yet.
  if (header_samples_ != samples_) write_header();
  ::close(fd_);
}

void WavSink::text_ended() {
  if (fd_ >= 0 && header_samples_ != samples_) write_header();
}

bool WavSink::write_header() {
  unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                         'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
  uint32_t data_bytes = samples_ * 2;
  // The size leaves out the first 8 of the 44 header bytes. For 22050 samples data_bytes is 44100
  // and this field 44136.
  put_le(h + 4, 36 + data_bytes, 4);
  put_le(h + 24, sample_rate, 4);
  put_le(h + 28, sample_rate * 2, 4);
  put_le(h + 32, 2, 2);
  put_le(h + 34, 16, 2);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put_le(h + 40, data_bytes, 4);
  header_samples_ = samples_;
  header_written_ = std::chrono::steady_clock::now();
  return ::pwrite(fd_, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
}

bool WavSink::write(const int16_t* samples, size_t count) {
  if (fd_ < 0) return false;
  bytes_.resize(count * 2);
  for (size_t i = 0; i < count; ++i) put_le(&bytes_[i * 2], static_cast<uint16_t>(samples[i]), 2);
  // The place is computed from samples_, so rewriting the header at offset 0 never disturbs it:
  // after 100 samples the next block starts at byte 244.
  off_t at = 44 + static_cast<off_t>(samples_) * 2;
  // pwrite may take only part of the block, so the rest is offered again. On failure samples_
  // stays as it was, and a later block would start at the same place.
  for (size_t done = 0; done < bytes_.size();) {
    ssize_t n = ::pwrite(fd_, bytes_.data() + done, bytes_.size() - done, at + done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  samples_ += static_cast<uint32_t>(count);
  if (std::chrono::steady_clock::now() - header_written_ < std::chrono::seconds(1)) return true;
  return write_header();
}

std::unique_ptr<PortAudioSink> PortAudioSink::open(int pa_device) {
  PaStreamParameters out;
  if (!our_format(pa_device, &out)) return nullptr;
  PaStream* stream = nullptr;
  // Without a callback the stream is a blocking one, fed by Pa_WriteStream. It is opened but not
  // started, and the sink returned owns it and closes it.
  if (Pa_OpenStream(&stream, nullptr, &out, sample_rate, paFramesPerBufferUnspecified, paClipOff,
                    nullptr, nullptr) != paNoError)
    return nullptr;
  return std::unique_ptr<PortAudioSink>(new PortAudioSink(stream));
}

PortAudioSink::~PortAudioSink() {
  Pa_CloseStream(stream_);
}

bool PortAudioSink::write(const int16_t* samples, size_t count) {
  // Started by the first block, and again by the first one after abort, which clears started_.
  if (!started_) {
    if (Pa_StartStream(stream_) != paNoError) return false;
    started_ = true;
  }
  PaError e = Pa_WriteStream(stream_, samples, static_cast<unsigned long>(count));
  // An underflow reports a gap before this block; the samples themselves were taken, so it does
  // not count as a failure.
  return e == paNoError || e == paOutputUnderflowed;
}

void PortAudioSink::abort() {
  // Aborting discards the samples still buffered, where Pa_StopStream would first play them out.
  if (started_) Pa_AbortStream(stream_);
  started_ = false;
}

}  // namespace platform::audio
