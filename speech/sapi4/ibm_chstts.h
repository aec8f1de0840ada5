/*
 * Declares an engine that keeps everything belonging to the selected mode in one holder, so that
 * changing the voice means replacing the holder. The sink is a separate reference-counted object
 * because the end of a text is reported after Speak has returned.
 */
#pragma once
// The speech engine of the two IBM Chinese voices of the SAPI 4 layer.
#include <atomic>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/sapi4/sapi4.h"
#include "speech/core/speech_voice.h"

class CIbmChstts;

// The holder of a selected mode's interfaces.
struct TtsModeHolder {
  // Declared first and so destroyed last, after the central that plays on it.
  std::unique_ptr<platform::sapi4::AudioDestination> audio_destination;
  std::shared_ptr<platform::sapi4::TtsAttributes> attributes;
  std::shared_ptr<platform::sapi4::TtsCentral> central;
};

// The end of one buffer. A sink is made for each text, so that it carries the stop
// generation that the text was given under.
class CIbmChsttsNotifySink final : public platform::sapi4::BufNotifySink {
 public:
  CIbmChsttsNotifySink(CIbmChstts* owner, uint32_t generation)
      : owner_(owner), generation_(generation) {}
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override;
  long TextDataDone(uint64_t time_stamp, uint32_t flags) override;
  long TextDataStarted(uint64_t) override { return 0; }
  long BookMark(uint64_t, uint32_t) override { return 0; }
  long WordPosition(uint64_t, uint32_t) override { return 0; }

 private:
  // Private, so that a sink can be neither placed on the stack nor deleted from outside; it ends
  // through Release.
  ~CIbmChsttsNotifySink() = default;
  // Starts at 1 for the creator, which must call Release once after handing the sink over.
  std::atomic<uint32_t> references_{1};
  // Not owned: the sink does not keep the engine alive.
  CIbmChstts* owner_;
  uint32_t generation_;
};

class CIbmChstts : public IQVSpeechVoice {
 public:
  ~CIbmChstts() override;
  long Init(intptr_t parameter) override;
  long Uninit() override;
  long SetDevice(int device) override;
  long GetDevice(int* device) override;
  long GetVoices(VoiceName* names, int capacity, int* count) override;
  long SetVoice(const char16_t* name) override;
  long GetVoice(char16_t* name) override;
  long SpeakPurge(const char16_t* text) override;
  long Speak(const char16_t* text) override;
  long Stop() override;
  long Pause() override;
  long Resume() override;
  long SetVolume(int value) override;
  long GetVolume(int* value) override;
  long SetSpeed(int value) override;
  long GetSpeed(int* value) override;
  long SetPitch(int value) override;
  long GetPitch(int* value) override;
  long SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) override;

 private:
  // The sink reads notify_, parameter_ and core_ directly.
  friend class CIbmChsttsNotifySink;
  long select(const platform::sapi4::TtsModeInfo& record);
  void release_holder();

  // Declared before holder_, so that it is destroyed after the destination that uses it.
  std::unique_ptr<platform::audio::DirectSound8> direct_sound_;
  std::unique_ptr<TtsModeHolder> holder_;
  // Both records are filled by Init; SetVoice compares names with them and selects from them.
  platform::sapi4::TtsModeInfo female_{};
  platform::sapi4::TtsModeInfo male_{};
  IQVNotify* notify_ = nullptr;
  intptr_t parameter_ = 0;
  CQVSynthTextCore* core_ = nullptr;
};
