#pragma once
// The speech engine of the ECI library, which is opened from the library's own folder the
// first time the engine is probed: without it, only the ECI voices are missing.
#include "platform/eci/eci.h"
#include "speech/core/speech_voice.h"

class CViavoiceTts : public IQVSpeechVoice {
 public:
  ~CViavoiceTts() override;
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
  friend int eci_callback(ECIHand, int, long, void*);

  ECIHand engine_ = NULL_ECI_HAND;
  VoiceName names_[eciNumPresetVoices] = {};
  int current_voice_ = 0;
  IQVNotify* notify_ = nullptr;
  intptr_t parameter_ = 0;
  CQVSynthTextCore* core_ = nullptr;
};

int eci_callback(ECIHand engine, int message, long parameter, void* data);
