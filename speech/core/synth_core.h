#pragma once
// The one object behind the library's exports: the voice list of every engine kind, the
// primary and optional secondary engine, and the segment queue that turns the engines'
// end notifications into one report per spoken text.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "speech/core/speech_voice.h"

struct VoiceEntry {
  VoiceName name = {};
  int32_t kind = 0;  // 1 SAPI 4 IBM, 2 ECI, 3 SAPI 5
};

inline constexpr int kind_ibm_sapi4 = 1, kind_eci = 2, kind_sapi5 = 3;

struct Segment {
  uint16_t kind = 0;  // 0 end of one text; 'C' a run for the primary, 'E' for the secondary
  std::unique_ptr<char16_t[]> text;
};

// Every push, pop and clear holds the lock. Clearing starts a new generation: ends of
// texts handed on before it are late.
class SegmentQueue {
 public:
  void push(Segment segment);
  bool pop(Segment* segment);
  // Pops the front only for an end of the current generation.
  bool pop_current(uint32_t generation, Segment* segment);
  void clear();
  bool empty();
  uint32_t generation();

 private:
  std::mutex mutex_;
  std::deque<Segment> segments_;
  uint32_t generation_ = 0;
};

// 0 for a text whose first non-space character is an ASCII letter (and for a text of
// spaces only or an empty one), 1 otherwise.
int text_run_class(const char16_t* text);
// A copy of the longest prefix whose non-space characters all have the text's class; null
// for a null or empty text.
std::unique_ptr<char16_t[]> next_text_run(const char16_t* text);

using NotifyCallback = void (*)(intptr_t, intptr_t, intptr_t);

class CQVSynthTextCore;

class CQVNotify : public IQVNotify {
 public:
  uint32_t Generation(CQVSynthTextCore* core) override;
  void OnDone(intptr_t parameter, CQVSynthTextCore* core, uint32_t generation) override;
};

// The core's interface, in its slot order.
class IQVSynthText {
 public:
  virtual ~IQVSynthText() = default;
  virtual int Init(intptr_t parameter) = 0;
  virtual void Uninit() = 0;
  virtual void Release() = 0;
  virtual int GetDeviceCount() = 0;
  virtual int GetDeviceName(int device, char16_t* buffer, int size, int* length) = 0;
  virtual int SetDevice(int device) = 0;
  virtual void SetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2) = 0;
  virtual const char16_t* GetFirstVoice() = 0;
  virtual const char16_t* GetNextVoice() = 0;
  virtual int SetVoice(const char16_t* name) = 0;
  virtual const char16_t* GetVoice() = 0;
  virtual int SetVolume(int value) = 0;
  virtual int GetVolume() = 0;
  virtual int SetSpeed(int value) = 0;
  virtual int GetSpeed() = 0;
  virtual int SetPitch(int value) = 0;
  virtual int GetPitch() = 0;
  virtual int SetVoice2(const char16_t* name) = 0;
  virtual const char16_t* GetVoice2() = 0;
  virtual int SetVolume2(int value) = 0;
  virtual int GetVolume2() = 0;
  virtual int SetSpeed2(int value) = 0;
  virtual int GetSpeed2() = 0;
  virtual int SetPitch2(int value) = 0;
  virtual int GetPitch2() = 0;
  virtual int Speak(const char16_t* text) = 0;
  virtual int SpeakQueued(const char16_t* text) = 0;
  virtual int SpeakWith(const char16_t* text, int engine) = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
};

class CQVSynthTextCore : public IQVSynthText {
 public:
  using EngineFactory = std::function<std::unique_ptr<IQVSpeechVoice>(int kind)>;
  explicit CQVSynthTextCore(EngineFactory factory);
  ~CQVSynthTextCore() override;

  int Init(intptr_t parameter) override;
  void Uninit() override;
  void Release() override;
  int GetDeviceCount() override;
  int GetDeviceName(int device, char16_t* buffer, int size, int* length) override;
  int SetDevice(int device) override;
  void SetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2) override;
  const char16_t* GetFirstVoice() override;
  const char16_t* GetNextVoice() override;
  int SetVoice(const char16_t* name) override;
  const char16_t* GetVoice() override;
  int SetVolume(int value) override;
  int GetVolume() override;
  int SetSpeed(int value) override;
  int GetSpeed() override;
  int SetPitch(int value) override;
  int GetPitch() override;
  int SetVoice2(const char16_t* name) override;
  const char16_t* GetVoice2() override;
  int SetVolume2(int value) override;
  int GetVolume2() override;
  int SetSpeed2(int value) override;
  int GetSpeed2() override;
  int SetPitch2(int value) override;
  int GetPitch2() override;
  int Speak(const char16_t* text) override;
  int SpeakQueued(const char16_t* text) override;
  int SpeakWith(const char16_t* text, int engine) override;
  int Stop() override;
  int Pause() override;
  int Resume() override;

  // The voice list, read without moving the enumeration.
  const std::vector<VoiceEntry>& voices() const { return voices_; }

 private:
  friend class CQVNotify;
  void on_done(uint32_t generation);
  int find_voice(const char16_t* name) const;
  // A new engine of the kind with the voice selected and the notify object set; result is
  // the first failure of Init and SetVoice, or 0.
  std::unique_ptr<IQVSpeechVoice> make_engine(int kind, const char16_t* name, long* result);
  void remove_secondary();

  EngineFactory factory_;
  intptr_t parameter_ = 0;
  std::unique_ptr<IQVSpeechVoice> primary_;
  std::unique_ptr<IQVSpeechVoice> secondary_;
  std::unique_ptr<CQVNotify> notify_;
  std::vector<VoiceEntry> voices_;
  size_t enumeration_ = 0;
  size_t primary_position_ = 0;
  size_t secondary_position_ = 0;
  SegmentQueue queue_;
  std::mutex callback_mutex_;  // the callback is set on the caller's thread, used on the engine's
  NotifyCallback callback_ = nullptr;
  intptr_t value1_ = 0, value2_ = 0;
};
