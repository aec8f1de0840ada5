#include "output/speech_library.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

// The set-up thread and its queue. The thread is started with the first step and stays,
// idle, to the end of the process.
struct SetUp {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> steps;
  size_t unfinished = 0;  // queued or running
  std::thread::id thread_id;
  bool started = false;
  bool released = false;

  void run() {
    std::unique_lock lock(mutex);
    thread_id = std::this_thread::get_id();
    for (;;) {
      changed.wait(lock, [&] { return released && !steps.empty(); });
      std::function<void()> step = std::move(steps.front());
      steps.pop_front();
      lock.unlock();
      step();
      step = nullptr;
      lock.lock();
      --unfinished;
      changed.notify_all();
    }
  }
};

SetUp& set_up() {
  static SetUp* s = new SetUp;  // never destroyed: its thread may outlive static objects
  return *s;
}

// Every call of the library passes here: off the set-up thread it waits for the set-up.
void wait_unless_setting_up() {
  SetUp& s = set_up();
  std::unique_lock lock(s.mutex);
  if (s.unfinished == 0 || std::this_thread::get_id() == s.thread_id) return;
  s.released = true;
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return s.unfinished == 0; });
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
    wait_unless_setting_up();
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
QUENVOX_EXPORT(const char16_t*, qvttsGetFirstVoiceW, (), ())
QUENVOX_EXPORT(const char16_t*, qvttsGetNextVoiceW, (), ())
QUENVOX_EXPORT(int, qvttsSpeakW, (const char16_t* text), (text))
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
  wait_unless_setting_up();
  return initialised;
}

bool damaged() {
  std::error_code ec;
  return std::filesystem::exists(library_file(), ec) &&
         !platform::whole_shared_object(library_file());
}

std::filesystem::path library_file() {
  return program_folder() / "libquenvox.so";
}

void set_up_beside(std::function<void()> step) {
  SetUp& s = set_up();
  std::lock_guard lock(s.mutex);
  s.steps.push_back(std::move(step));
  ++s.unfinished;
  if (!s.started) {
    s.started = true;
    std::thread([&s] { s.run(); }).detach();
  }
  s.changed.notify_all();
}

void release_set_up() {
  SetUp& s = set_up();
  std::lock_guard lock(s.mutex);
  s.released = true;
  s.changed.notify_all();
}

void wait_for_set_up() {
  wait_unless_setting_up();
}

}  // namespace quenvox
