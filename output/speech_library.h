#pragma once
// The speech library libquenvox.so as the main program calls it. It is loaded from the
// program folder on the first call and each export is bound by name when it is first
// called. Without the library every call does nothing and returns 0; the library itself
// returns 0 for every call before it has been initialised. Call everything from the
// user-interface thread, as the library asks.
#include <cstdint>
#include <filesystem>

namespace quenvox {

// The end-of-speech callback: (0, value1, value2), on the library's synthesis thread.
using NotifyCallback = void (*)(intptr_t zero, intptr_t value1, intptr_t value2);

int qvttsInitA(const char* text, int load_settings);
void qvttsUninit(int save_settings);
int qvttsSetVoiceA(const char* name);
int qvttsSetSpeed(unsigned int speed);
int qvttsSetPitch(unsigned int pitch);
int qvttsSetVolume(unsigned int volume);
int qvttsSetDevice(int device);
void qvttsSetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2);
int qvttsStop();
int qvttsSpeakA(const char* text);
const char* qvttsGetVoiceA();

// Whether the library file could be loaded (loads it when it has not been tried yet).
bool loaded();
// The library file: libquenvox.so in the program folder.
std::filesystem::path library_file();

}  // namespace quenvox
