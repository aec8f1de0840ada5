#pragma once
// The text-to-speech part of the Speech API 4 that the IBM SAPI 4 back-end uses, on the
// shared synthesis thread: an enumerator that finds and selects modes, the central and
// attributes interfaces of a selected mode, audio destinations and the buffer notify sink.
// Two modes exist, "IBM Female Voice SC" and "IBM Male Voice SC", spoken by espeak-ng's
// Mandarin voice (platform::audio::mandarin_voice) with a female and a male variant. Results are 0
// for success or an error code; end-of-buffer notifications arrive on the synthesis thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace platform::sapi4 {

using HRESULT = long;
inline constexpr HRESULT s_ok = 0;
inline constexpr HRESULT e_fail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT e_invalidarg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT e_nointerface = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT tts_e_nomatch = static_cast<HRESULT>(0x80040E11);  // no mode at all

inline constexpr uint32_t chartype_text = 0;   // plain text in TextData
inline constexpr uint32_t ttsbns_aborted = 1;  // TextDataDone for a buffer dropped by a reset

inline constexpr int mode_name_size = 262;

// The mode-information record: what Find matches on and what ModeGet reports.
struct TtsModeInfo {
  int mode_id = 0;  // 0 in a search record
  char16_t mode_name[mode_name_size] = {};
  char16_t speaker[mode_name_size] = {};
  uint16_t language = 0;
  uint16_t gender = 0;  // 1 female, 2 male
};

// Receives the end of each buffer given to TextData; reference-counted as the platform's
// sinks are, and kept alive by the mode until its notification has been delivered.
class BufNotifySink {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HRESULT TextDataDone(uint64_t time_stamp, uint32_t flags) = 0;
  virtual HRESULT TextDataStarted(uint64_t time_stamp) = 0;
  virtual HRESULT BookMark(uint64_t time_stamp, uint32_t mark) = 0;
  virtual HRESULT WordPosition(uint64_t time_stamp, uint32_t byte_offset) = 0;

 protected:
  ~BufNotifySink() = default;
};

// Where a selected mode sends its audio.
class AudioDestination {
 public:
  virtual ~AudioDestination() = default;
  int device() const { return device_; }

 protected:
  int device_ = -1;  // -1 the default output
};

// The DirectSound audio destination, initialised with the DirectSound object.
class AudioDestDirect : public AudioDestination {
 public:
  HRESULT Init(platform::audio::DirectSound8* direct_sound);
};

// The multimedia audio destination on a wave-out device number (-1, all bits set: the mapper).
class MMAudioDest : public AudioDestination {
 public:
  HRESULT DeviceNumSet(uint32_t device);
};

struct ModeState;

// Pitch in hertz; speed as a level from 0 (espeak-ng's slowest rate) through 100 (its normal
// rate, the mode's default) to 200 (its fastest); volume as two 16-bit channel levels (low
// word left, high word right; speech is mono, so the left level applies). Setters clamp to
// the mode's range, so setting the lowest and the highest value and reading back gives it.
class TtsAttributes {
 public:
  explicit TtsAttributes(std::shared_ptr<ModeState> mode) : mode_(std::move(mode)) {}
  HRESULT PitchGet(uint16_t* pitch);
  HRESULT PitchSet(uint16_t pitch);
  HRESULT SpeedGet(uint32_t* speed);
  HRESULT SpeedSet(uint32_t speed);
  HRESULT VolumeGet(uint32_t* volume);
  HRESULT VolumeSet(uint32_t volume);

 private:
  std::shared_ptr<ModeState> mode_;
};

// The central interface of a selected mode: buffers are spoken one after the other.
class TtsCentral {
 public:
  explicit TtsCentral(std::shared_ptr<ModeState> mode) : mode_(std::move(mode)) {}
  // Queues the text (size in bytes, terminator included); the sink gets TextDataDone when
  // it has been spoken, or with ttsbns_aborted when AudioReset dropped it.
  HRESULT TextData(uint32_t char_set, uint32_t flags, const char16_t* text, size_t size_bytes,
                   BufNotifySink* sink);
  HRESULT AudioPause();
  HRESULT AudioResume();
  HRESULT AudioReset();
  HRESULT ModeGet(TtsModeInfo* mode);
  std::shared_ptr<TtsAttributes> Attributes();

 private:
  std::shared_ptr<ModeState> mode_;
};

// The enumerator with its find interface.
class TtsEnumerator {
 public:
  HRESULT Reset() { return s_ok; }
  // The installed mode that best matches the search record: the same name first (exactly,
  // then without regard to case), then the same gender, then the first mode.
  HRESULT Find(const TtsModeInfo& search, TtsModeInfo* found);
  // Opens the mode with its output on the destination.
  HRESULT Select(int mode_id, AudioDestination* destination, std::shared_ptr<TtsCentral>* central);
};

}  // namespace platform::sapi4
