/*
 * Drives two fixed voices, one female and one male, through the SAPI 4 layer. Init looks up both
 * mode records and selects the female one; SetVoice rebuilds the holder and selects again.
 * Speaking, pausing and stopping go to the holder's central, while volume, speed and pitch go to
 * its attributes after mapping from 0 to 100. Each text takes its own sink, which brings the end
 * of the buffer back to the registered notify object. Init must come first, since without a holder
 * these calls return 1.
 */
#include "speech/sapi4/ibm_chstts.h"

#include <algorithm>
#include <string_view>

using namespace platform::sapi4;

namespace {

constexpr char16_t female_name[] = u"IBM Female Voice SC";
constexpr char16_t male_name[] = u"IBM Male Voice SC";

// Copies without a bound check, so the name and its terminating zero must fit in mode_name.
void set_mode_name(TtsModeInfo& record, std::u16string_view name) {
  std::copy(name.begin(), name.end(), record.mode_name);
  record.mode_name[name.size()] = 0;
}

// Maps 0 to 100 onto the mode's range, found by setting the lowest and the highest value
// and reading back what the mode accepted.
template <typename T>
long set_mapped(TtsAttributes& a, long (TtsAttributes::*get)(T*), long (TtsAttributes::*set)(T),
                T highest, bool low_word_of_max, int v) {
  T min = 0, max = 0;
  (a.*set)(0);
  (a.*get)(&min);
  (a.*set)(highest);
  (a.*get)(&max);
  // With low_word_of_max only the low 16 bits of the accepted maximum count. A maximum read back
  // as 0xFFFFFFFF gives 65535, so with a minimum of 0 a v of 50 sets 65535 * 50 / 100 = 32767.
  uint32_t top = low_word_of_max ? (max & 0xFFFF) : max;
  // The product is formed in 64 bits because a 32-bit range times 100 can overflow. v is not
  // clamped here, so callers must keep it within 0 to 100.
  uint64_t value = min + static_cast<uint64_t>(static_cast<uint32_t>(top - min)) *
                             static_cast<uint32_t>(v) / 100;
  return (a.*set)(static_cast<T>(value));
}

template <typename T>
long get_mapped(TtsAttributes& a, long (TtsAttributes::*get)(T*), long (TtsAttributes::*set)(T),
                T highest, bool restore_low_word, int* out) {
  // Probing the ends changes the live setting, so the current value is read before the first set
  // and written back at the end.
  T cur = 0, min = 0, max = 0;
  (a.*get)(&cur);
  (a.*set)(0);
  (a.*get)(&min);
  (a.*set)(highest);
  (a.*get)(&max);
  // An accepted range of 50 to 200 with a current value of 125 gives 75 * 100 / 150 = 50. A mode
  // whose two ends are equal reports 0 instead of dividing by zero.
  uint32_t range = static_cast<uint32_t>(max - min);
  *out =
      range
          ? static_cast<int>(static_cast<uint64_t>(static_cast<uint32_t>(cur - min)) * 100 / range)
          : 0;
  return (a.*set)(restore_low_word ? static_cast<T>(cur & 0xFFFF) : cur);
}

}  // namespace

uint32_t CIbmChsttsNotifySink::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

// Hands on the generation stored when the text was given, not the present one, so the receiver can
// tell which stop generation the finished text belongs to.
long CIbmChsttsNotifySink::TextDataDone(uint64_t, uint32_t) {
  if (owner_ && owner_->notify_)
    owner_->notify_->OnDone(owner_->parameter_, owner_->core_, generation_);
  return 0;
}

CIbmChstts::~CIbmChstts() {
  Uninit();
}

// Returns 0 on success and 1 on failure. A repeated Init passes through Uninit, which also clears
// the notify registration, so SetNotify has to be called again afterwards.
long CIbmChstts::Init(intptr_t parameter) {
  if (holder_) Uninit();
  direct_sound_ = platform::audio::DirectSound8::create_default();
  if (direct_sound_) direct_sound_->set_cooperative_level(parameter, 2);
  holder_ = std::make_unique<TtsModeHolder>();
  // Without DirectSound the destination stays empty here, and select then supplies an MMAudioDest.
  if (direct_sound_) {
    auto destination = std::make_unique<AudioDestDirect>();
    if (destination->Init(direct_sound_.get()) != s_ok) {
      direct_sound_.reset();
      holder_.reset();
      return 1;
    }
    holder_->audio_destination = std::move(destination);
  }
  female_ = TtsModeInfo{};
  male_ = TtsModeInfo{};
  TtsModeInfo female_search, male_search;
  set_mode_name(female_search, female_name);
  set_mode_name(male_search, male_name);
  TtsEnumerator enumerator;
  enumerator.Reset();
  // Both voices must be found. If either is missing, the half-built state is dropped, and an empty
  // holder_ marks the engine as not initialised.
  if (enumerator.Find(female_search, &female_) != s_ok ||
      enumerator.Find(male_search, &male_) != s_ok) {
    direct_sound_.reset();
    holder_.reset();
    return 1;
  }
  select(female_);
  return 0;
}

// Needs a fresh holder_. If the mode cannot be found, the holder stays without central and
// attributes, which is why the other methods test those pointers separately and return
// e_nointerface.
long CIbmChstts::select(const TtsModeInfo& record) {
  TtsEnumerator find;
  TtsModeInfo found;
  long result = find.Find(record, &found);
  if (result != s_ok) return result;
  if (!holder_->audio_destination) {
    auto destination = std::make_unique<MMAudioDest>();
    destination->DeviceNumSet(0xFFFFFFFFu);
    holder_->audio_destination = std::move(destination);
  }
  // Select gets a bare pointer to the destination. The holder keeps ownership, so the destination
  // must be stored there first and outlive the central.
  result = find.Select(found.mode_id, holder_->audio_destination.get(), &holder_->central);
  if (result != s_ok) return result;
  holder_->attributes = holder_->central->Attributes();
  return s_ok;
}

void CIbmChstts::release_holder() {
  // The central goes first: its queue is dropped before the destination it plays on.
  if (holder_) {
    holder_->attributes.reset();
    holder_->central.reset();
  }
  holder_.reset();
}

// Stops while the central still exists, then frees the holder before the DirectSound object its
// destination was initialised from. A repeated call does no harm, as Stop and release_holder both
// accept an empty holder_.
long CIbmChstts::Uninit() {
  Stop();
  release_holder();
  direct_sound_.reset();
  notify_ = nullptr;
  parameter_ = 0;
  core_ = nullptr;
  return 0;
}

// The index is ignored; the result only tells whether the engine is initialised. GetDevice
// correspondingly reports device 0.
long CIbmChstts::SetDevice(int) {
  return holder_ ? 0 : 1;
}

long CIbmChstts::GetDevice(int* device) {
  if (!device) return 1;
  *device = 0;
  return 0;
}

// With null names this is a pure count query. With a capacity of 1 only the female name is copied
// and the count becomes 1; a capacity of 0 or less fails with a count of 0.
long CIbmChstts::GetVoices(VoiceName* names, int capacity, int* count) {
  if (count) *count = 2;
  if (!holder_) return 1;
  if (!names) return count ? 0 : 1;
  if (capacity <= 0) {
    if (count) *count = 0;
    return 1;
  }
  copy_voice_name(names[0], female_.mode_name);
  if (capacity == 1) {
    if (count) *count = 1;
    return 0;
  }
  copy_voice_name(names[1], male_.mode_name);
  return 0;
}

// Takes the full mode name as GetVoices returns it, compared exactly. The old central and
// destination are released before new ones are made. A name that matches neither voice returns 1
// and leaves the new holder without a central.
long CIbmChstts::SetVoice(const char16_t* name) {
  if (!holder_) return 1;
  if (!name || !*name) return 1;
  release_holder();
  holder_ = std::make_unique<TtsModeHolder>();
  if (direct_sound_) {
    auto destination = std::make_unique<AudioDestDirect>();
    destination->Init(direct_sound_.get());
    holder_->audio_destination = std::move(destination);
  }
  std::u16string_view wanted(name);
  if (wanted == female_.mode_name) return select(female_) == s_ok ? 0 : 1;
  if (wanted == male_.mode_name) return select(male_) == s_ok ? 0 : 1;
  return 1;
}

long CIbmChstts::GetVoice(char16_t* name) {
  if (!holder_ || !name) return 1;
  if (!holder_->central) return e_nointerface;
  // The name comes from the selected mode itself, so no separate record of the current voice has
  // to be kept in step.
  TtsModeInfo mode{};
  long result = holder_->central->ModeGet(&mode);
  if (result != s_ok) return result;
  copy_voice_name(name, mode.mode_name);
  return 0;
}

long CIbmChstts::SpeakPurge(const char16_t* text) {
  if (!holder_) return 1;
  Stop();
  return Speak(text);
}

long CIbmChstts::Speak(const char16_t* text) {
  if (!holder_) return 1;
  if (!holder_->central) return e_nointerface;
  if (!text) return e_invalidarg;
  size_t length = std::u16string_view(text).size();
  // Read before the text is queued, so that a stop made later does not change the generation this
  // text carries. Without a notify object it is 0.
  uint32_t generation = notify_ ? notify_->Generation(core_) : 0;
  auto* sink = new CIbmChsttsNotifySink(this, generation);
  // The size is in bytes and includes the terminating zero: three characters give 2 * (3 + 1) = 8.
  long result = holder_->central->TextData(chartype_text, 0, text, 2 * (length + 1), sink);
  // Gives up the creator's reference. The sink lives on only through references taken by AddRef;
  // if there are none, it is deleted here.
  sink->Release();
  return result;
}

long CIbmChstts::Stop() {
  if (!holder_) return 1;
  return holder_->central ? holder_->central->AudioReset() : e_nointerface;
}

long CIbmChstts::Pause() {
  if (!holder_) return 1;
  return holder_->central ? holder_->central->AudioPause() : e_nointerface;
}

long CIbmChstts::Resume() {
  if (!holder_) return 1;
  return holder_->central ? holder_->central->AudioResume() : e_nointerface;
}

// Sets the lowest and highest volume for a moment on the way to the wanted one, as do the speed
// and pitch setters through the same helper.
long CIbmChstts::SetVolume(int v) {
  if (!holder_) return 1;
  if (!holder_->attributes) return e_nointerface;
  return set_mapped<uint32_t>(*holder_->attributes, &TtsAttributes::VolumeGet,
                              &TtsAttributes::VolumeSet, 0xFFFFFFFFu, true, v);
}

long CIbmChstts::GetVolume(int* v) {
  if (!holder_ || !v) return 1;
  if (!holder_->attributes) return e_nointerface;
  return get_mapped<uint32_t>(*holder_->attributes, &TtsAttributes::VolumeGet,
                              &TtsAttributes::VolumeSet, 0xFFFFFFFFu, true, v);
}

long CIbmChstts::SetSpeed(int v) {
  if (!holder_) return 1;
  if (!holder_->attributes) return e_nointerface;
  return set_mapped<uint32_t>(*holder_->attributes, &TtsAttributes::SpeedGet,
                              &TtsAttributes::SpeedSet, 0xFFFFFFFFu, true, v);
}

long CIbmChstts::GetSpeed(int* v) {
  if (!holder_ || !v) return 1;
  if (!holder_->attributes) return e_nointerface;
  return get_mapped<uint32_t>(*holder_->attributes, &TtsAttributes::SpeedGet,
                              &TtsAttributes::SpeedSet, 0xFFFFFFFFu, true, v);
}

long CIbmChstts::SetPitch(int v) {
  if (!holder_) return 1;
  if (!holder_->attributes) return e_nointerface;
  uint16_t current = 0;
  holder_->attributes->PitchGet(&current);  // read first, as the engine expects
  // Pitch is a 16-bit value, so the whole accepted maximum is used rather than a low word.
  return set_mapped<uint16_t>(*holder_->attributes, &TtsAttributes::PitchGet,
                              &TtsAttributes::PitchSet, 0xFFFF, false, v);
}

long CIbmChstts::GetPitch(int* v) {
  if (!holder_ || !v) return 1;
  if (!holder_->attributes) return e_nointerface;
  return get_mapped<uint16_t>(*holder_->attributes, &TtsAttributes::PitchGet,
                              &TtsAttributes::PitchSet, 0xFFFF, false, v);
}

// Keeps plain pointers without owning them. Register before Speak, because Speak reads the
// generation through notify_; Uninit clears all three values.
long CIbmChstts::SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) {
  notify_ = notify;
  parameter_ = parameter;
  core_ = core;
  return 0;
}
