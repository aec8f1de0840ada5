#pragma once
// The interfaces between the synthesis core and its speech engines.
#include <cstdint>

class CQVSynthTextCore;

inline constexpr int voice_name_size = 64;  // wide characters, terminator included
using VoiceName = char16_t[voice_name_size];

// The core's end-of-text receiver, handed to every engine.
class IQVNotify {
 public:
  virtual ~IQVNotify() = default;
  // The core's current stop generation. An engine takes it when it is given a text and
  // hands it back with that text's end, so that the end of a text stopped meanwhile is
  // recognised as late and does not count for the text spoken after it.
  virtual uint32_t Generation(CQVSynthTextCore* core) = 0;
  virtual void OnDone(intptr_t parameter, CQVSynthTextCore* core, uint32_t generation) = 0;
};

// One speech engine. Every operation returns 0 for success and non-zero (1 or the
// platform's error code) for failure.
class IQVSpeechVoice {
 public:
  virtual ~IQVSpeechVoice() = default;
  virtual long Init(intptr_t parameter) = 0;
  virtual long Uninit() = 0;
  virtual long SetDevice(int device) = 0;
  virtual long GetDevice(int* device) = 0;
  // With null names only the count; else up to capacity names, one per slot.
  virtual long GetVoices(VoiceName* names, int capacity, int* count) = 0;
  virtual long SetVoice(const char16_t* name) = 0;
  virtual long GetVoice(char16_t* name) = 0;  // voice_name_size characters
  virtual long SpeakPurge(const char16_t* text) = 0;
  // Speaks asynchronously; the end of the text reaches the notify object's OnDone once.
  virtual long Speak(const char16_t* text) = 0;
  virtual long Stop() = 0;
  virtual long Pause() = 0;
  virtual long Resume() = 0;
  virtual long SetVolume(int value) = 0;  // 0 to 100
  virtual long GetVolume(int* value) = 0;
  virtual long SetSpeed(int value) = 0;
  virtual long GetSpeed(int* value) = 0;
  virtual long SetPitch(int value) = 0;
  virtual long GetPitch(int* value) = 0;
  virtual long SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) = 0;
};

// Copies a name into a voice-name slot, cut to 63 characters and terminated.
void copy_voice_name(char16_t* to, const char16_t* from);
