#pragma once
// The speech engine of the SAPI 5 voices.
#include <map>
#include <memory>
#include <mutex>

#include "platform/sapi5/sapi5.h"
#include "speech/core/speech_voice.h"

class CSpVoice : public IQVSpeechVoice {
 public:
  ~CSpVoice() override;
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
  friend void sapi5_notify_callback(intptr_t, intptr_t);

  std::shared_ptr<platform::sapi5::SpVoice> voice_;
  // What the notification uses: changed only while no notification can be running.
  platform::sapi5::SpVoice* live_voice_ = nullptr;
  int pitch_ = 0;  // -10 to 10
  IQVNotify* notify_ = nullptr;
  intptr_t parameter_ = 0;
  CQVSynthTextCore* core_ = nullptr;
  // The stop generation each stream was given under, until its end event.
  std::mutex streams_mutex_;
  std::map<uint64_t, uint32_t> streams_;
};

void sapi5_notify_callback(intptr_t wparam, intptr_t lparam);

// The token's description: its value named by the user's interface language in upper-case
// hexadecimal, else its default value. False when it has neither.
bool sapi5_token_description(const platform::sapi5::Token& token, std::u16string* description);
