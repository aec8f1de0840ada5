/*
 * Offers the speech core as plain C functions that work on one shared core object, made by
 * qvttsInitW and deleted by qvttsUninit; without it the other calls return 0 or null or do
 * nothing. The narrow variants convert between GBK and UTF-16 around the same core calls and
 * return voice names in static buffers. Volume, speed and pitch are also kept in caches, which the
 * settings file fills and is written from. No lock guards the core pointer or the caches, so calls
 * must not overlap.
 */
#include "speech/exports/qvtts.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/profile/profile.h"
#include "speech/core/synth_core.h"
#include "speech/engines.h"

namespace {

// There is no COM here, and no Windows version either: the library behaves as on a
// current system, where three voices of an old engine generation are hidden.
constexpr int system_major_version = 10;

CQVSynthTextCore* core = nullptr;
// A cache of 0 means not known yet, and cached_or_asked then asks the engine.
int cached_volume = 0, cached_speed = 0, cached_pitch = 0;
// One buffer for each listing function: a first voice's name survives the calls for the next ones,
// but each call overwrites its own previous result.
char first_voice_buffer[64], next_voice_buffer[64], current_voice_buffer[64];

// What DllMain works out on Windows: the settings file lives beside the library itself.
const std::filesystem::path& settings_path() {
  // Worked out once, on first use. An empty path means that the place is unknown, and turns
  // loading and saving off.
  static const std::filesystem::path path = [] {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&settings_path), &info) || !info.dli_fname)
      return std::filesystem::path();
    std::error_code ec;
    std::filesystem::path library = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::filesystem::path() : library.parent_path() / "qvttscfg.ini";
  }();
  return path;
}

// Also true without a core or a name, so that qvttsSetVoiceW needs no other check before it uses
// both.
bool is_hidden_voice(const char16_t* name) {
  if (!core || !name) return true;
  if (system_major_version < 6) return false;
  std::u16string_view n(name);
  return n == u"Microsoft Mary" || n == u"Microsoft Mike" || n == u"Microsoft Sam";
}

// A freshly allocated wide copy of GBK text; null for a null text or one that converts to
// nothing.
std::unique_ptr<char16_t[]> to_wide(const char* text) {
  if (!text) return nullptr;
  std::u16string wide = platform::to_utf16(text, platform::cp_gbk);
  if (wide.empty()) return nullptr;
  auto buffer = std::make_unique<char16_t[]>(wide.size() + 1);
  std::copy(wide.begin(), wide.end(), buffer.get());
  buffer[wide.size()] = 0;
  return buffer;
}

// Converts a name into one of the 64-byte result buffers, cut at a character boundary so
// that the buffer always stays terminated.
const char* to_buffer(const char16_t* name, char (&buffer)[64]) {
  if (!name) return nullptr;
  std::memset(buffer, 0, sizeof buffer);
  std::string gbk = platform::from_utf16(name, platform::cp_gbk);
  size_t n = 0;
  while (n < gbk.size()) {
    // A byte from 0x81 up starts a two-byte character whose halves must stay together. Of 40 such
    // characters 31 fit in 62 bytes; the next would need 64, and only 63 are free beside the
    // terminator.
    size_t step = static_cast<unsigned char>(gbk[n]) >= 0x81 && n + 1 < gbk.size() ? 2 : 1;
    if (n + step > sizeof buffer - 1) break;
    n += step;
  }
  std::memcpy(buffer, gbk.data(), n);
  return buffer;
}

const char16_t* first_visible_voice() {
  const char16_t* name = core->GetFirstVoice();
  while (name && is_hidden_voice(name)) name = core->GetNextVoice();
  return name;
}

const char16_t* next_visible_voice() {
  const char16_t* name = core->GetNextVoice();
  while (name && is_hidden_voice(name)) name = core->GetNextVoice();
  return name;
}

// The voice that an ANSI name stands for: the voice of that name, else the one whose name
// the ANSI listing gives as it, since a name that GBK cannot hold is listed with "?" in
// place of what GBK lacks, and a long one cut.
const char16_t* listed_voice(const char* ansi, const char16_t* wide) {
  // Reads the list directly, since GetFirstVoice would reset an enumeration that the caller may be
  // in the middle of.
  const std::vector<VoiceEntry>& list = core->voices();
  for (const VoiceEntry& v : list)
    if (std::u16string_view(v.name) == wide) return wide;
  char listed[64];
  // Compares with exactly what the ANSI listing gave out, replaced characters and cut included. If
  // several voices are listed alike, the first one is taken.
  for (const VoiceEntry& v : list)
    if (!is_hidden_voice(v.name) && std::strcmp(to_buffer(v.name, listed), ansi) == 0)
      return v.name;
  // No voice fits, so the unchanged name goes on to SetVoice, which does not find it and returns
  // 0.
  return wide;
}

void release_core() {
  if (core) core->Release();
  core = nullptr;
}

// A setting that really is 0 cannot be told from an unknown one and is asked for again on each
// call.
int cached_or_asked(int& cache, int (CQVSynthTextCore::*get)()) {
  if (!core) return 0;
  if (cache == 0) cache = (core->*get)();
  return cache;
}

// Values above 100 are cut to 100. As the parameter is unsigned, a caller's -1 arrives as a huge
// number and becomes 100 too.
int cache_and_set(int& cache, unsigned int value, int (CQVSynthTextCore::*set)(int)) {
  if (!core) return 0;
  cache = static_cast<int>(std::min(value, 100u));
  return (core->*set)(cache);
}

// The fallback serves only an empty text: "70abc" gives 70, but "abc" gives 0.
int to_int(const std::string& text, int fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? 0 : static_cast<int>(v);
}

}  // namespace

extern "C" {

// The text only has to be non-null and shorter than 260 bytes; the wide function does not read it.
int qvttsInitA(const char* text, int load_settings) {
  if (!text || std::strlen(text) >= 260) return 0;
  std::u16string wide = platform::to_utf16(text, platform::cp_gbk);
  if (wide.size() > 260) wide.resize(260);
  return qvttsInitW(wide.c_str(), load_settings);
}

int qvttsInitW(const qvtts_wchar*, int load_settings) {
  release_core();
  core = new CQVSynthTextCore(make_speech_engine);
  core->Init(0);
  std::error_code ec;
  if (load_settings == 0 || settings_path().empty() ||
      !std::filesystem::exists(settings_path(), ec))
    return 1;
  std::string voice = platform::profile_read(settings_path(), "setting", "voice");
  std::u16string wide = platform::to_utf16(voice, platform::cp_gbk);
  // The voice comes before the three settings, because selecting it puts a new engine in place and
  // may refill the caches, which would undo values set earlier.
  qvttsSetVoiceW(wide.c_str());
  qvttsSetVolume(to_int(platform::profile_read(settings_path(), "setting", "volume"), 50));
  qvttsSetSpeed(to_int(platform::profile_read(settings_path(), "setting", "speed"), 50));
  qvttsSetPitch(to_int(platform::profile_read(settings_path(), "setting", "pitch"), 50));
  return 1;
}

void qvttsUninit(int save_settings) {
  if (!core) return;
  // Saved before the release, since saving asks the core for its voice and, where a cache holds 0,
  // for the setting.
  if (save_settings) qvttsSave();
  release_core();
}

int qvttsSave(void) {
  if (!core || settings_path().empty()) return 0;
  const char16_t* voice = core->GetVoice();
  std::optional<std::string> value;
  if (voice) value = platform::from_utf16(voice, platform::cp_gbk);
  platform::profile_write(settings_path(), "setting", "voice", value);
  for (auto [key, cache, get] : {std::tuple{"volume", &cached_volume, &CQVSynthTextCore::GetVolume},
                                 std::tuple{"speed", &cached_speed, &CQVSynthTextCore::GetSpeed},
                                 std::tuple{"pitch", &cached_pitch, &CQVSynthTextCore::GetPitch}}) {
    int v = cached_or_asked(*cache, get);
    platform::profile_write(settings_path(), "setting", key, std::to_string(v));
  }
  return 1;
}

// Walks the core's one enumeration to its end, so a caller in the middle of listing voices has to
// start again with the first.
int qvttsGetCount(void) {
  if (!core) return 0;
  int count = 0;
  for (const char16_t* name = first_visible_voice(); name; name = next_visible_voice()) ++count;
  return count;
}

const qvtts_wchar* qvttsGetFirstVoiceW(void) {
  return core ? first_visible_voice() : nullptr;
}
const qvtts_wchar* qvttsGetNextVoiceW(void) {
  return core ? next_visible_voice() : nullptr;
}

const char* qvttsGetFirstVoiceA(void) {
  return core ? to_buffer(first_visible_voice(), first_voice_buffer) : nullptr;
}

const char* qvttsGetNextVoiceA(void) {
  return core ? to_buffer(next_visible_voice(), next_voice_buffer) : nullptr;
}

const qvtts_wchar* qvttsGetVoiceW(void) {
  return core ? core->GetVoice() : nullptr;
}

const char* qvttsGetVoiceA(void) {
  return core ? to_buffer(core->GetVoice(), current_voice_buffer) : nullptr;
}

int qvttsSetVoiceW(const qvtts_wchar* name) {
  if (is_hidden_voice(name)) return 0;
  const char16_t* before = core->GetVoice();
  std::u16string old_name = before ? before : u"";
  bool had_voice = before != nullptr;
  int result = core->SetVoice(name);
  const char16_t* after = core->GetVoice();
  // The cached values came from the engine just replaced, so after a change of voice they are read
  // from the new one.
  if (had_voice && after && old_name != after) {
    cached_volume = core->GetVolume();
    cached_speed = core->GetSpeed();
    cached_pitch = core->GetPitch();
  }
  return result;
}

// The pointer from listed_voice may lead into the wide copy, which therefore has to live until the
// call returns.
int qvttsSetVoiceA(const char* name) {
  if (!core) return 0;
  std::unique_ptr<char16_t[]> wide = to_wide(name);
  if (!wide) return 0;
  return qvttsSetVoiceW(listed_voice(name, wide.get()));
}

int qvttsGetVolume(void) {
  return cached_or_asked(cached_volume, &CQVSynthTextCore::GetVolume);
}
int qvttsGetSpeed(void) {
  return cached_or_asked(cached_speed, &CQVSynthTextCore::GetSpeed);
}
int qvttsGetPitch(void) {
  return cached_or_asked(cached_pitch, &CQVSynthTextCore::GetPitch);
}

int qvttsSetVolume(unsigned int volume) {
  return cache_and_set(cached_volume, volume, &CQVSynthTextCore::SetVolume);
}
int qvttsSetSpeed(unsigned int speed) {
  return cache_and_set(cached_speed, speed, &CQVSynthTextCore::SetSpeed);
}
int qvttsSetPitch(unsigned int pitch) {
  return cache_and_set(cached_pitch, pitch, &CQVSynthTextCore::SetPitch);
}

int qvttsStop(void) {
  return core ? core->Stop() : 0;
}
int qvttsPause(void) {
  return core ? core->Pause() : 0;
}
int qvttsResume(void) {
  return core ? core->Resume() : 0;
}

int qvttsSpeakW(const qvtts_wchar* text) {
  return core ? core->Speak(text) : 0;
}
// Queues the text behind what is being spoken, where qvttsSpeakW stops that first.
int qvttsSpeak2W(const qvtts_wchar* text) {
  return core ? core->SpeakQueued(text) : 0;
}

// A text that is null or converts to nothing returns here without reaching the core, so current
// speech goes on; an empty text given to qvttsSpeakW still stops it.
int qvttsSpeakA(const char* text) {
  if (!core) return 0;
  std::unique_ptr<char16_t[]> wide = to_wide(text);
  return wide ? core->Speak(wide.get()) : 0;
}

int qvttsSpeak2A(const char* text) {
  if (!core) return 0;
  std::unique_ptr<char16_t[]> wide = to_wide(text);
  return wide ? core->SpeakQueued(wide.get()) : 0;
}

// The callback belongs to the core object: it has to be set after qvttsInitW, and again after each
// new one.
void qvttsSetNotify(qvtts_notify callback, intptr_t value1, intptr_t value2) {
  if (core) core->SetNotify(callback, value1, value2);
}

int qvttsGetDeviceCount(void) {
  return core ? core->GetDeviceCount() : 0;
}
int qvttsSetDevice(int device) {
  return core ? core->SetDevice(device) : 0;
}

// Without a usable buffer the result is the name's length, otherwise the number of characters
// copied, at most size - 1. An invalid device leaves the name empty, which gives an empty text and
// 0.
int qvttsGetDeviceNameW(int device, qvtts_wchar* buffer, int size) {
  if (!core) return 0;
  char16_t name[260] = {};
  int length = 0;
  core->GetDeviceName(device, name, 260, &length);
  if (!buffer || size <= 0) return length;
  size_t n = std::u16string_view(name).size();
  if (static_cast<int>(n) < size) {
    std::copy_n(name, n + 1, buffer);
  } else {
    std::copy_n(name, size - 1, buffer);
    buffer[size - 1] = 0;
  }
  return static_cast<int>(std::u16string_view(buffer).size());
}

int qvttsGetDeviceNameA(int device, char* buffer, int size) {
  if (!core) return 0;
  char16_t name[260] = {};
  int length = 0;
  core->GetDeviceName(device, name, 260, &length);
  std::string gbk = platform::from_utf16(name, platform::cp_gbk);
  if (gbk.size() > 259) gbk.resize(259);
  // Counts the terminator, unlike the wide function: a 9-byte name gives 10 when there is no
  // buffer, but 9 once it has been copied.
  int r = static_cast<int>(gbk.size()) + 1;
  if (!buffer || size <= 0) return r;
  if (r < size) {
    std::memcpy(buffer, gbk.c_str(), r);
  } else {
    // A size equal to r also comes here and loses nothing: with 10 for both, 9 bytes and the
    // terminator are written.
    std::memcpy(buffer, gbk.data(), size - 1);
    buffer[size - 1] = 0;
  }
  return static_cast<int>(std::strlen(buffer));
}

}  // extern "C"
