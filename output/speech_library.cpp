#include "output/speech_library.h"

#include <dlfcn.h>

#include <mutex>

#include "core/paths.h"
#include "platform/library/library.h"

namespace quenvox {

namespace {

// The library is looked for in the program folder only, the one place where its presence
// is tested: a bare file name would let the loader's search path pick another one. A file
// cut short (an interrupted copy or update) counts as no library.
void* library() {
  static std::once_flag once;
  static void* handle = nullptr;
  std::call_once(once, [] { handle = platform::open_library(library_file()); });
  return handle;
}

// One export, bound by name on its first call. Without the library a call does nothing
// and returns 0 (or null).
template <class Fn>
struct Export;

template <class R, class... Args>
struct Export<R (*)(Args...)> {
  using Fn = R (*)(Args...);
  explicit Export(const char* export_name) : name(export_name) {}
  const char* name;
  std::once_flag once;
  Fn fn = nullptr;

  R operator()(Args... args) {
    std::call_once(once, [this] {
      if (void* handle = library()) fn = reinterpret_cast<Fn>(::dlsym(handle, name));
    });
    if (!fn) return R();
    return fn(args...);
  }
};

}  // namespace

int qvttsInitA(const char* text, int load_settings) {
  static Export<int (*)(const char*, int)> e{"qvttsInitA"};
  return e(text, load_settings);
}

void qvttsUninit(int save_settings) {
  static Export<void (*)(int)> e{"qvttsUninit"};
  e(save_settings);
}

int qvttsSetVoiceA(const char* name) {
  static Export<int (*)(const char*)> e{"qvttsSetVoiceA"};
  return e(name);
}

int qvttsSetSpeed(unsigned int speed) {
  static Export<int (*)(unsigned int)> e{"qvttsSetSpeed"};
  return e(speed);
}

int qvttsSetPitch(unsigned int pitch) {
  static Export<int (*)(unsigned int)> e{"qvttsSetPitch"};
  return e(pitch);
}

int qvttsSetVolume(unsigned int volume) {
  static Export<int (*)(unsigned int)> e{"qvttsSetVolume"};
  return e(volume);
}

int qvttsSetDevice(int device) {
  static Export<int (*)(int)> e{"qvttsSetDevice"};
  return e(device);
}

void qvttsSetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2) {
  static Export<void (*)(NotifyCallback, intptr_t, intptr_t)> e{"qvttsSetNotify"};
  e(callback, value1, value2);
}

int qvttsStop() {
  static Export<int (*)()> e{"qvttsStop"};
  return e();
}

int qvttsSpeakA(const char* text) {
  static Export<int (*)(const char*)> e{"qvttsSpeakA"};
  return e(text);
}

const char* qvttsGetVoiceA() {
  static Export<const char* (*)()> e{"qvttsGetVoiceA"};
  return e();
}

bool loaded() { return library() != nullptr; }

std::filesystem::path library_file() {
  return program_folder() / "libquenvox.so";
}

}  // namespace quenvox
