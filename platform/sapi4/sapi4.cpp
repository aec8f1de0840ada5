/*
 * Offers two fixed voices and speaks text with them on a SpeechChannel. TtsEnumerator::Find
 * reports a mode whose number Select turns into a ModeState, and the TtsCentral and the
 * TtsAttributes made from it share that state. Attribute setters only store clamped values;
 * TextData reads them when it queues a buffer, so a change applies to later buffers and not to
 * those already queued. The state's mutex guards these values and is not held while the channel is
 * called.
 */
#include "platform/sapi4/sapi4.h"

#include <algorithm>
#include <mutex>

#include "platform/codepage/codepage.h"

namespace platform::sapi4 {

namespace {

constexpr uint16_t pitch_lowest = 50, pitch_highest = 350, pitch_default = 200;
constexpr uint32_t volume_highest = 0xFFFF;
constexpr uint32_t speed_normal = 100, speed_highest = 200;

// The speed level in words a minute: 0 to 100 spans espeak-ng's slowest rate to its normal
// one, 100 to 200 its normal rate to its fastest, so that the middle value is normal speech.
int words_per_minute(uint32_t speed) {
  using namespace platform::audio;
  // Signed arithmetic, multiplied before dividing so that little is lost to rounding. Both
  // branches meet at 100, which gives exactly rate_normal; 50 lies halfway up from rate_minimum,
  // 150 halfway to rate_maximum.
  int level = static_cast<int>(speed), normal = speed_normal, highest = speed_highest;
  if (level <= normal) return rate_minimum + level * (rate_normal - rate_minimum) / normal;
  return rate_normal + (level - normal) * (rate_maximum - rate_normal) / (highest - normal);
}

struct ModeDefinition {
  const char16_t* name;
  const char* variant;  // added to espeak-ng's Mandarin voice
  uint16_t gender;
};

// The order counts: a mode's number is its index plus 1, and Find falls back to the first entry.
constexpr ModeDefinition modes[] = {
    {u"IBM Female Voice SC", "+f2", 1},
    {u"IBM Male Voice SC", "", 2},
};
constexpr int mode_count = sizeof modes / sizeof modes[0];

void copy_name(char16_t (&to)[mode_name_size], std::u16string_view from) {
  size_t n = std::min(from.size(), size_t(mode_name_size - 1));
  std::copy_n(from.begin(), n, to);
  to[n] = 0;
}

char16_t fold(char16_t c) {
  return c >= u'A' && c <= u'Z' ? c + 32 : c;
}

bool same_name(std::u16string_view a, std::u16string_view b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ignore_case ? fold(a[i]) != fold(b[i]) : a[i] != b[i]) return false;
  return true;
}

TtsModeInfo mode_info(int index) {
  TtsModeInfo info;
  info.mode_id = index + 1;
  copy_name(info.mode_name, modes[index].name);
  copy_name(info.speaker, modes[index].name);
  info.language = 0x804;
  info.gender = modes[index].gender;
  return info;
}

// Holds one reference to a sink for as long as its buffer is outstanding.
class SinkRef {
 public:
  explicit SinkRef(BufNotifySink* sink) : sink_(sink) {
    if (sink_) sink_->AddRef();
  }
  // A copy takes its own reference, so copies of the callback that holds it can go in any order
  // and the sink gets one Release for each AddRef.
  SinkRef(const SinkRef& other) : SinkRef(other.sink_) {}
  SinkRef& operator=(const SinkRef&) = delete;
  ~SinkRef() {
    if (sink_) sink_->Release();
  }
  BufNotifySink* get() const { return sink_; }

 private:
  BufNotifySink* sink_;
};

}  // namespace

// What the interfaces of one selected mode share. The mode index and the device never change, so
// they are read without the mutex.
struct ModeState {
  explicit ModeState(int index, int device_number) : mode(index), device(device_number) {}
  const int mode;
  const int device;
  std::mutex mutex;
  uint16_t pitch = pitch_default;
  uint32_t speed = speed_normal;
  uint32_t volume = volume_highest;
  platform::audio::SpeechChannel channel;
};

HRESULT AudioDestDirect::Init(platform::audio::DirectSound8* direct_sound) {
  if (!direct_sound) return e_invalidarg;
  device_ = direct_sound->device();
  return s_ok;
}

HRESULT MMAudioDest::DeviceNumSet(uint32_t device) {
  if (device == 0xFFFFFFFFu) {
    device_ = -1;
    return s_ok;
  }
  if (device >= static_cast<uint32_t>(platform::audio::device_count())) return e_invalidarg;
  device_ = static_cast<int>(device);
  return s_ok;
}

HRESULT TtsAttributes::PitchGet(uint16_t* pitch) {
  if (!pitch) return e_invalidarg;
  std::lock_guard lock(mode_->mutex);
  *pitch = mode_->pitch;
  return s_ok;
}

HRESULT TtsAttributes::PitchSet(uint16_t pitch) {
  std::lock_guard lock(mode_->mutex);
  mode_->pitch = std::clamp(pitch, pitch_lowest, pitch_highest);
  return s_ok;
}

HRESULT TtsAttributes::SpeedGet(uint32_t* speed) {
  if (!speed) return e_invalidarg;
  std::lock_guard lock(mode_->mutex);
  *speed = mode_->speed;
  return s_ok;
}

HRESULT TtsAttributes::SpeedSet(uint32_t speed) {
  std::lock_guard lock(mode_->mutex);
  mode_->speed = std::min(speed, speed_highest);
  return s_ok;
}

HRESULT TtsAttributes::VolumeGet(uint32_t* volume) {
  if (!volume) return e_invalidarg;
  std::lock_guard lock(mode_->mutex);
  *volume = mode_->volume;
  return s_ok;
}

HRESULT TtsAttributes::VolumeSet(uint32_t volume) {
  std::lock_guard lock(mode_->mutex);
  mode_->volume = std::min(volume, volume_highest);
  return s_ok;
}

HRESULT TtsCentral::TextData(uint32_t char_set, uint32_t, const char16_t* text, size_t size_bytes,
                             BufNotifySink* sink) {
  if (char_set != chartype_text || !text) return e_invalidarg;
  // Stops at the terminator or at the last whole character within size_bytes, so the text need not
  // be terminated: 6 bytes hold at most 3 characters.
  size_t length = 0;
  while (length * 2 + 2 <= size_bytes && text[length]) ++length;
  platform::audio::SpeechJob job;
  job.text = platform::from_utf16(std::u16string_view(text, length), platform::cp_utf8);
  job.voice = platform::audio::mandarin_voice() + modes[mode_->mode].variant;
  job.device = mode_->device;
  {
    std::lock_guard lock(mode_->mutex);
    // Maps 50 to 350 Hz onto 0 to 100; the default 200 gives 150 * 100 / 300 = 50.
    job.pitch = (mode_->pitch - pitch_lowest) * 100 / (pitch_highest - pitch_lowest);
    job.rate = words_per_minute(mode_->speed);
    job.volume = static_cast<int>(mode_->volume * 100 / volume_highest);
  }
  // The captured reference keeps the sink alive until the job lets go of the callback; with a null
  // sink the end of the buffer is not reported.
  job.done = [ref = SinkRef(sink)](bool spoken) {
    if (ref.get()) ref.get()->TextDataDone(0, spoken ? 0 : ttsbns_aborted);
  };
  mode_->channel.speak(std::move(job));
  return s_ok;
}

HRESULT TtsCentral::AudioPause() {
  mode_->channel.pause();
  return s_ok;
}

HRESULT TtsCentral::AudioResume() {
  mode_->channel.resume();
  return s_ok;
}

HRESULT TtsCentral::AudioReset() {
  mode_->channel.cancel();
  return s_ok;
}

HRESULT TtsCentral::ModeGet(TtsModeInfo* mode) {
  if (!mode) return e_invalidarg;
  *mode = mode_info(mode_->mode);
  return s_ok;
}

// Each call makes a new object on the same state, which stays alive as long as either side holds
// it.
std::shared_ptr<TtsAttributes> TtsCentral::Attributes() {
  return std::make_shared<TtsAttributes>(mode_);
}

HRESULT TtsEnumerator::Find(const TtsModeInfo& search, TtsModeInfo* found) {
  if (!found) return e_invalidarg;
  std::u16string_view wanted(search.mode_name);
  int best = -1;
  // The exact pass covers all modes before the pass that ignores case starts, and a match ends
  // both. An empty name skips them, so gender decides: gender 2 alone yields mode 2.
  for (bool ignore_case : {false, true})
    for (int i = 0; i < mode_count && best < 0 && !wanted.empty(); ++i)
      if (same_name(modes[i].name, wanted, ignore_case)) best = i;
  for (int i = 0; i < mode_count && best < 0 && search.gender; ++i)
    if (modes[i].gender == search.gender) best = i;
  if (best < 0) best = 0;
  *found = mode_info(best);
  return s_ok;
}

HRESULT TtsEnumerator::Select(int mode_id, AudioDestination* destination,
                              std::shared_ptr<TtsCentral>* central) {
  if (!central) return e_invalidarg;
  // Mode numbers start at 1, so the 0 of an unfilled record is refused. The destination's device
  // is read here once; changing the destination later does not move this mode.
  if (mode_id < 1 || mode_id > mode_count || !destination) return tts_e_nomatch;
  *central =
      std::make_shared<TtsCentral>(std::make_shared<ModeState>(mode_id - 1, destination->device()));
  return s_ok;
}

}  // namespace platform::sapi4
