#include "output/speech_library.h"

#include <dlfcn.h>

#include <atomic>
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

// Whether qvttsInitA succeeded and qvttsUninit has not been called since.
std::atomic<bool> initialised{false};

}  // namespace

// One export a line: its result, its name, its parameters and the arguments passed on.
#define QUENVOX_EXPORT(result, name, params, args) \
  result name params {                             \
    static Export<result(*) params> e{#name};      \
    return e args;                                 \
  }

int qvttsInitA(const char* text, int load_settings) {
  static Export<int (*)(const char*, int)> e{"qvttsInitA"};
  const int result = e(text, load_settings);
  initialised = result == 1;
  return result;
}

void qvttsUninit(int save_settings) {
  static Export<void (*)(int)> e{"qvttsUninit"};
  initialised = false;
  e(save_settings);
}

QUENVOX_EXPORT(void, qvttsSetNotify, (NotifyCallback callback, intptr_t value1, intptr_t value2),
               (callback, value1, value2))
QUENVOX_EXPORT(int, qvttsSpeakA, (const char* text), (text))
QUENVOX_EXPORT(int, qvttsSetVoiceA, (const char* name), (name))
QUENVOX_EXPORT(const char*, qvttsGetVoiceA, (), ())
QUENVOX_EXPORT(int, qvttsGetCount, (), ())
QUENVOX_EXPORT(const char*, qvttsGetFirstVoiceA, (), ())
QUENVOX_EXPORT(const char*, qvttsGetNextVoiceA, (), ())
QUENVOX_EXPORT(int, qvttsSetSpeed, (unsigned int speed), (speed))
QUENVOX_EXPORT(int, qvttsGetSpeed, (), ())
QUENVOX_EXPORT(int, qvttsSetPitch, (unsigned int pitch), (pitch))
QUENVOX_EXPORT(int, qvttsGetPitch, (), ())
QUENVOX_EXPORT(int, qvttsSetVolume, (unsigned int volume), (volume))
QUENVOX_EXPORT(int, qvttsGetVolume, (), ())
QUENVOX_EXPORT(int, qvttsSetDevice, (int device), (device))
QUENVOX_EXPORT(int, qvttsGetDeviceCount, (), ())
QUENVOX_EXPORT(int, qvttsGetDeviceNameA, (int device, char* buffer, int size),
               (device, buffer, size))
QUENVOX_EXPORT(int, qvttsStop, (), ())
QUENVOX_EXPORT(int, qvttsPause, (), ())
QUENVOX_EXPORT(int, qvttsResume, (), ())

#undef QUENVOX_EXPORT

bool loaded() {
  return library() != nullptr;
}

bool ready() {
  return initialised;
}

std::filesystem::path library_file() {
  return program_folder() / "libquenvox.so";
}

}  // namespace quenvox
