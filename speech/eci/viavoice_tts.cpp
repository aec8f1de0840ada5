/*
 * Drives the ECI synthesizer through functions looked up at run time. Speak turns the text into
 * GBK, adds it with an index mark behind it and starts synthesis; when the library reports the
 * mark, eci_callback passes its number to the notify object as the end of that text. Init has to
 * succeed first: without an engine handle the operations return 1, except Uninit, which may be
 * called at any time.
 */
#include "speech/eci/viavoice_tts.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/codepage/codepage.h"

namespace {

// The ECI library's functions, bound by name. The library stays loaded until the process
// ends: unloading it from inside our own unloading crashed the process.
struct EciLibrary {
  // clang-format off
#define ECI_FUNCTIONS(X)                                                                        \
  X(eciNew) X(eciDelete) X(eciSetParam) X(eciCopyVoice) X(eciGetVoiceName) X(eciGetVoiceParam) \
  X(eciSetVoiceParam) X(eciAddText) X(eciInsertIndex) X(eciSynthesize) X(eciStop)              \
  X(eciSetOutputDevice) X(eciPause) X(eciRegisterCallback)
  // clang-format on
#define ECI_POINTER(name) decltype(&::name) name = nullptr;
  // The list is expanded twice, here into pointers typed by the header's declarations and in open
  // into their lookups, so a function added to it is declared and bound together.
  ECI_FUNCTIONS(ECI_POINTER)
  void* handle = nullptr;

  // The address of eci_callback tells which file this code was loaded from, and a library beside
  // that file is preferred to one on the search path. A single missing function makes the whole
  // library count as absent.
  bool open() {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&eci_callback), &self) && self.dli_fname) {
      std::filesystem::path beside =
          std::filesystem::path(self.dli_fname).parent_path() / "libibmeci.so";
      handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) handle = dlopen("libibmeci.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
#define ECI_BIND(name)                                              \
  name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!name) return false;
    ECI_FUNCTIONS(ECI_BIND)
    return true;
  }

  // Both statics are set up once, on the first call, even with several threads. A failed opening
  // is remembered and not tried again.
  static const EciLibrary* get() {
    static EciLibrary library;
    static const bool opened = library.open();
    return opened ? &library : nullptr;
  }
};

const EciLibrary* eci() {
  return EciLibrary::get();
}

constexpr int active_voice = 0;

}  // namespace

// Only index replies mean an end; other messages are just acknowledged. The mark keeps all 32 bits
// of the generation: 0xFFFFFFFF goes in as -1 and is cast back to 0xFFFFFFFF here.
int eci_callback(ECIHand, int message, long parameter, void* data) {
  auto* self = static_cast<CViavoiceTts*>(data);
  if (self && message == eciIndexReply && self->notify_)
    self->notify_->OnDone(self->parameter_, self->core_, static_cast<uint32_t>(parameter));
  return eciDataProcessed;
}

CViavoiceTts::~CViavoiceTts() {
  Uninit();
}

long CViavoiceTts::Init(intptr_t) {
  if (engine_) Uninit();
  for (auto& name : names_) name[0] = 0;
  current_voice_ = 0;
  const EciLibrary* lib = eci();
  if (!lib) return 1;
  engine_ = lib->eciNew();
  if (!engine_) return 1;
  // The library counts presets from 1 and names_ from 0, so preset 3 lands in names_[2]. A preset
  // whose name cannot be read keeps an empty one.
  for (int i = 1; i <= eciNumPresetVoices; ++i) {
    char name[31] = {};
    if (lib->eciGetVoiceName(engine_, i, name)) {
      std::u16string wide = platform::to_utf16(name, platform::cp_gbk);
      copy_voice_name(names_[i - 1], wide.c_str());
    }
  }
  lib->eciSetParam(engine_, eciSampleRate, 2);
  lib->eciSetParam(engine_, eciLanguageDialect, eciGeneralAmericanEnglish);
  // The library now holds this object's address, so the object must stay where it is until
  // eciDelete.
  lib->eciRegisterCallback(engine_, &eci_callback, this);
  return 0;
}

long CViavoiceTts::Uninit() {
  // Without a handle the library may never have been opened and eci() may be null, so it is used
  // only inside this block.
  if (engine_) {
    Stop();
    eci()->eciDelete(engine_);  // waits for a callback in progress
  }
  engine_ = NULL_ECI_HAND;
  for (auto& name : names_) name[0] = 0;
  current_voice_ = 0;
  // Reset only after the deletion, because a callback still in progress until then reads these
  // fields.
  notify_ = nullptr;
  parameter_ = 0;
  core_ = nullptr;
  return 0;
}

long CViavoiceTts::SetDevice(int device) {
  if (!engine_) return 1;
  return eci()->eciSetOutputDevice(engine_, device) ? 0 : 1;
}

long CViavoiceTts::GetDevice(int* device) {
  if (!engine_) return 1;
  if (device) *device = 0;
  return 0;
}

// The count covers all preset slots, also those with an empty name. A smaller capacity gets the
// first names and their number.
long CViavoiceTts::GetVoices(VoiceName* names, int capacity, int* count) {
  if (!engine_) return 1;
  if (!names) {
    if (!count) return 1;
    *count = eciNumPresetVoices;
    return 0;
  }
  if (capacity <= 0) {
    if (count) *count = 0;
    return 1;
  }
  int n = capacity < eciNumPresetVoices ? capacity : eciNumPresetVoices;
  for (int i = 0; i < n; ++i) std::memcpy(names[i], names_[i], sizeof(VoiceName));
  if (count) *count = n;
  return 0;
}

// A voice is selected by copying its preset over the active voice, the same one that volume, speed
// and pitch are set on. A null or unknown name changes nothing and still returns 0.
long CViavoiceTts::SetVoice(const char16_t* name) {
  if (!engine_) return 1;
  if (!name) return 0;
  for (int i = 0; i < eciNumPresetVoices; ++i) {
    if (std::u16string_view(names_[i]) == name) {
      eci()->eciCopyVoice(engine_, i + 1, active_voice);
      current_voice_ = i;
      break;
    }
  }
  return 0;
}

long CViavoiceTts::GetVoice(char16_t* name) {
  if (!engine_) return 1;
  if (name) copy_voice_name(name, names_[current_voice_]);
  return 0;
}

long CViavoiceTts::SpeakPurge(const char16_t* text) {
  if (!engine_) return 1;
  eci()->eciStop(engine_);
  return Speak(text);
}

long CViavoiceTts::Speak(const char16_t* text) {
  if (!engine_) return 1;
  if (!text) return 1;
  // Characters that the ANSI code page lacks are replaced as its conversion replaces them.
  std::string ansi = platform::from_utf16(text, platform::cp_gbk);
  // Read before the text is handed over: if a stop comes in between, the mark carries the old
  // number and its end is ignored.
  uint32_t generation = notify_ ? notify_->Generation(core_) : 0;
  const EciLibrary* lib = eci();
  lib->eciAddText(engine_, ansi.c_str());
  // The index mark carries the stop generation, so that a late reply is recognised.
  lib->eciInsertIndex(engine_, static_cast<int>(generation));
  lib->eciAddText(engine_, "");
  lib->eciSynthesize(engine_);
  return 0;
}

long CViavoiceTts::Stop() {
  if (!engine_) return 1;
  eci()->eciStop(engine_);
  return 0;
}

long CViavoiceTts::Pause() {
  if (!engine_) return 1;
  eci()->eciPause(engine_, 1);
  return 0;
}

long CViavoiceTts::Resume() {
  if (!engine_) return 1;
  eci()->eciPause(engine_, 0);
  return 0;
}

long CViavoiceTts::SetVolume(int v) {
  if (!engine_) return 1;
  return eci()->eciSetVoiceParam(engine_, active_voice, eciVolume, v) == -1 ? 1 : 0;
}

long CViavoiceTts::GetVolume(int* v) {
  if (!engine_ || !v) return 1;
  *v = eci()->eciGetVoiceParam(engine_, active_voice, eciVolume);
  return 0;
}

// Scales 0 to 100 up to 0 to 250, and GetSpeed scales back. Both drop the fraction: 50 becomes 125
// and reads back as 50, while 33 becomes 82 and reads back as 32.
long CViavoiceTts::SetSpeed(int v) {
  if (!engine_) return 1;
  int speed = static_cast<int>(v * 2.5);
  return eci()->eciSetVoiceParam(engine_, active_voice, eciSpeed, speed) == -1 ? 1 : 0;
}

long CViavoiceTts::GetSpeed(int* v) {
  if (!engine_ || !v) return 1;
  *v = static_cast<int>(eci()->eciGetVoiceParam(engine_, active_voice, eciSpeed) / 2.5);
  return 0;
}

long CViavoiceTts::SetPitch(int v) {
  if (!engine_) return 1;
  return eci()->eciSetVoiceParam(engine_, active_voice, eciPitchBaseline, v) == -1 ? 1 : 0;
}

long CViavoiceTts::GetPitch(int* v) {
  if (!engine_ || !v) return 1;
  *v = eci()->eciGetVoiceParam(engine_, active_voice, eciPitchBaseline);
  return 0;
}

// Needs the handle, and Uninit forgets these values, so it has to be called after every Init.
long CViavoiceTts::SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) {
  if (!engine_) return 1;
  notify_ = notify;
  parameter_ = parameter;
  core_ = core;
  return 0;
}
