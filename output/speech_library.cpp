#include "output/speech_library.h"

#include <dlfcn.h>

#include <mutex>

#include "core/paths.h"

namespace quenvox {

namespace {

// The library is looked for in the program folder only, the one place where its presence
// is tested: a bare file name would let the loader's search path pick another one.
void* library() {
  static std::once_flag once;
  static void* handle = nullptr;
  std::call_once(once, [] {
    const auto path = program_folder() / "libquenvox.so";
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  });
  return handle;
}

// One export, bound by name on its first call; null without the library.
template <class Fn>
struct Export {
  explicit Export(const char* export_name) : name(export_name) {}
  const char* name;
  std::once_flag once;
  Fn fn = nullptr;

  Fn get() {
    std::call_once(once, [this] {
      if (void* handle = library()) fn = reinterpret_cast<Fn>(::dlsym(handle, name));
    });
    return fn;
  }
};

}  // namespace

int qvttsInitA(const char* text, int load_settings) {
  static Export<int (*)(const char*, int)> e{"qvttsInitA"};
  auto f = e.get();
  return f ? f(text, load_settings) : 0;
}

void qvttsUninit(int save_settings) {
  static Export<void (*)(int)> e{"qvttsUninit"};
  if (auto f = e.get()) f(save_settings);
}

int qvttsSetVoiceA(const char* name) {
  static Export<int (*)(const char*)> e{"qvttsSetVoiceA"};
  auto f = e.get();
  return f ? f(name) : 0;
}

int qvttsSetSpeed(unsigned int speed) {
  static Export<int (*)(unsigned int)> e{"qvttsSetSpeed"};
  auto f = e.get();
  return f ? f(speed) : 0;
}

int qvttsSetPitch(unsigned int pitch) {
  static Export<int (*)(unsigned int)> e{"qvttsSetPitch"};
  auto f = e.get();
  return f ? f(pitch) : 0;
}

int qvttsSetVolume(unsigned int volume) {
  static Export<int (*)(unsigned int)> e{"qvttsSetVolume"};
  auto f = e.get();
  return f ? f(volume) : 0;
}

int qvttsSetDevice(int device) {
  static Export<int (*)(int)> e{"qvttsSetDevice"};
  auto f = e.get();
  return f ? f(device) : 0;
}

void qvttsSetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2) {
  static Export<void (*)(NotifyCallback, intptr_t, intptr_t)> e{"qvttsSetNotify"};
  if (auto f = e.get()) f(callback, value1, value2);
}

int qvttsStop() {
  static Export<int (*)()> e{"qvttsStop"};
  auto f = e.get();
  return f ? f() : 0;
}

int qvttsSpeakA(const char* text) {
  static Export<int (*)(const char*)> e{"qvttsSpeakA"};
  auto f = e.get();
  return f ? f(text) : 0;
}

const char* qvttsGetVoiceA() {
  static Export<const char* (*)()> e{"qvttsGetVoiceA"};
  auto f = e.get();
  return f ? f() : nullptr;
}

bool loaded() { return library() != nullptr; }

}  // namespace quenvox
