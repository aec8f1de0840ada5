#pragma once
// The speech library libquenvox.so as the main program calls it. It is loaded from the
// program folder on the first call and each export is bound by name when it is first
// called. Without the library, or without an export, a call does nothing and returns 0;
// the library itself returns 0 for every call before it has been initialised. Call
// everything from the user-interface thread, as the library asks; only its set-up may run
// beside it (set_up_beside), and the calls then wait for the set-up.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace quenvox {

// The end-of-speech callback: (0, value1, value2), on the library's synthesis thread.
using NotifyCallback = void (*)(intptr_t zero, intptr_t value1, intptr_t value2);

int qvttsInitA(const char* text, int load_settings);
void qvttsUninit(int save_settings);
void qvttsSetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2);
int qvttsSpeakA(const char* text);
int qvttsSetVoiceA(const char* name);
const char* qvttsGetVoiceA();
int qvttsGetCount();
const char* qvttsGetFirstVoiceA();
const char* qvttsGetNextVoiceA();
// The voices' names whole, as the ANSI listing cannot give every one (UTF-16).
const char16_t* qvttsGetFirstVoiceW();
const char16_t* qvttsGetNextVoiceW();
int qvttsSpeakW(const char16_t* text);
int qvttsSetSpeed(unsigned int speed);
int qvttsGetSpeed();
int qvttsSetPitch(unsigned int pitch);
int qvttsGetPitch();
int qvttsSetVolume(unsigned int volume);
int qvttsGetVolume();
// 0 when every engine took the device.
int qvttsSetDevice(int device);
int qvttsGetDeviceCount();
int qvttsGetDeviceNameA(int device, char* buffer, int size);
int qvttsStop();
int qvttsPause();
int qvttsResume();

// Whether the library file could be loaded (loads it when it has not been tried yet).
bool loaded();
// Whether the library has been initialised and not released since: only then does a
// refused voice mean that the stored one is unusable.
bool ready();
// Whether the library file is there but cut short or no library at all, told without
// loading it.
bool damaged();
// The library file: libquenvox.so in the program folder.
std::filesystem::path library_file();

// Queues a step of the library's set-up for the one set-up thread, after the steps queued
// before it, and returns at once. The steps run once release_set_up has been called, or as
// soon as a call needs them: until every queued step has run, each call of the library
// (ready() included) from any other thread waits for them, so that nothing reaches the
// library half set up. Starting the library lists every voice and probes the sound
// devices, and loading it holds the dynamic loader: the window is shown first.
void set_up_beside(std::function<void()> step);
void release_set_up();
// Waits until every queued set-up step has run.
void wait_for_set_up();

}  // namespace quenvox
