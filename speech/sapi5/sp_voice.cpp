/*
 * Speaks through one SAPI 5 voice object, finding voices and output devices by enumerating tokens
 * and naming voices by their descriptions. Speak queues text asynchronously and records the stop
 * generation under its stream number; the notification callback looks that number up and reports
 * the end to the notify object. streams_mutex_ guards the map shared by these two paths. Init must
 * come first and SetNotify after it, because Init begins by clearing all state.
 */
#include "speech/sapi5/sp_voice.h"

#include <algorithm>
#include <string>

using namespace platform::sapi5;

namespace {

// Returns null if the category cannot be opened or enumerated, so callers must test the result.
std::shared_ptr<TokenEnum> enumerate(const char16_t* category_id) {
  ObjectTokenCategory category;
  if (category.SetId(category_id, false) != s_ok) return nullptr;
  std::shared_ptr<TokenEnum> tokens;
  if (category.EnumTokens(nullptr, nullptr, &tokens) != s_ok) return nullptr;
  return tokens;
}

// Writes no leading zeros: 0x0804 becomes "804". The do-while makes 0 come out as "0" rather than
// as an empty string.
std::u16string hex_language(uint16_t language) {
  constexpr char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
  do {
    text.insert(text.begin(), digits[language & 0xF]);
    language >>= 4;
  } while (language);
  return text;
}

// v / 5 - 10, truncated toward zero.
long to_sapi_scale(int v) {
  // 50 gives 0, 75 gives 5 and 100 gives 10. Because of the truncation toward zero, both 48 and 52
  // give 0.
  return static_cast<long>(v / 5.0 - 10.0);
}

}  // namespace

bool sapi5_token_description(const Token& token, std::u16string* description) {
  if (!token) return false;
  HRESULT r = token->GetStringValue(hex_language(user_default_ui_language()).c_str(), description);
  // Only a missing language value leads to the default one; other errors make the function return
  // false.
  if (r == sperr_not_found) r = token->GetStringValue(nullptr, description);
  return r == s_ok;
}

void sapi5_notify_callback(intptr_t, intptr_t lparam) {
  // lparam is the object pointer that Init registered.
  auto* self = reinterpret_cast<CSpVoice*>(lparam);
  if (!self || !self->live_voice_) return;
  // The voice outlives this call: its queue waits for a notification in progress.
  SpVoice& voice = *self->live_voice_;
  SpEvent event;
  uint32_t fetched = 0;
  voice.GetEvents(1, &event, &fetched);
  if (fetched != 1) return;
  uint32_t generation = 0;
  {
    // The lock covers only the map lookup and is released before OnDone, so the receiver is not
    // called with the mutex held. A stream that is not in the map leaves the generation at 0.
    std::lock_guard lock(self->streams_mutex_);
    auto it = self->streams_.find(event.stream_number);
    if (it != self->streams_.end()) {
      generation = it->second;
      self->streams_.erase(it);
    }
  }
  if (event.event_id != spei_end_input_stream) return;
  SpVoiceStatus status;
  voice.GetStatus(&status);
  if ((status.running_state & sprs_is_speaking) && self->notify_)
    self->notify_->OnDone(self->parameter_, self->core_, generation);
}

CSpVoice::~CSpVoice() {
  Uninit();
}

long CSpVoice::Init(intptr_t) {
  Uninit();
  if (SpVoice::Create(&voice_) != s_ok) return 1;
  // Set before the callback is registered, because a notification that finds it null is dropped.
  live_voice_ = voice_.get();
  voice_->SetPriority(spvpri_over);
  uint64_t interest = spfei(spei_end_input_stream);
  // The event is named in both masks: the first asks for the notification, the second keeps the
  // event queued for GetEvents to fetch.
  voice_->SetInterest(interest, interest);
  return voice_->SetNotifyCallbackFunction(&sapi5_notify_callback, 0,
                                           reinterpret_cast<intptr_t>(this));
}

long CSpVoice::Uninit() {
  if (voice_) Stop();
  // The voice goes before live_voice_ is cleared, because a notification still in progress uses
  // that pointer.
  voice_.reset();
  live_voice_ = nullptr;
  pitch_ = 0;
  notify_ = nullptr;
  parameter_ = 0;
  core_ = nullptr;
  // Taken only after the voice is gone. Held earlier, it could block a callback that needs the
  // mutex while the voice waits for that callback to finish.
  std::lock_guard lock(streams_mutex_);
  streams_.clear();
  return 0;
}

// The index is a position in the present enumeration of audio outputs, the same numbering that
// GetDevice returns.
long CSpVoice::SetDevice(int device) {
  if (!voice_) return 1;
  std::shared_ptr<TokenEnum> outputs = enumerate(category_audio_outputs);
  if (!outputs) return 1;
  uint32_t count = 0;
  outputs->GetCount(&count);
  // The negative test comes first, as the cast would turn a negative index into a large positive
  // one.
  if (device < 0 || static_cast<uint32_t>(device) >= count) return 1;
  Token token;
  if (outputs->Item(device, &token) != s_ok) return 1;
  return voice_->SetOutput(token, true);
}

long CSpVoice::GetDevice(int* device) {
  if (!voice_ || !device) return 1;
  Token current;
  HRESULT r = voice_->GetOutputObjectToken(&current);
  if (r != s_ok) return r;
  std::u16string description;
  sapi5_token_description(current, &description);
  std::shared_ptr<TokenEnum> outputs = enumerate(category_audio_outputs);
  if (!outputs) return 1;
  uint32_t count = 0;
  outputs->GetCount(&count);
  // The same token is the one with the same identifier.
  for (uint32_t i = 0; i < count; ++i) {
    Token token;
    if (outputs->Item(i, &token) == s_ok && token->id() == current->id()) {
      *device = static_cast<int>(i);
      return 0;
    }
  }
  return 1;
}

// The count covers all voices with a description, even those beyond capacity: five voices with a
// capacity of 3 give three names and a count of 5. Null names ask for the count alone.
long CSpVoice::GetVoices(VoiceName* names, int capacity, int* count) {
  if (!voice_) return 1;
  if (!names && !count) return 1;
  std::shared_ptr<TokenEnum> tokens = enumerate(category_voices);
  if (!tokens) return 1;
  int n = 0, written = 0;
  Token token;
  uint32_t fetched = 0;
  while (tokens->Next(1, &token, &fetched) == s_ok && fetched == 1) {
    std::u16string description;
    if (!sapi5_token_description(token, &description)) continue;
    if (names && written < capacity) copy_voice_name(names[written++], description.c_str());
    ++n;
  }
  if (count) *count = n;
  return 0;
}

// The name must equal a description exactly, and the first match wins if several voices share one.
long CSpVoice::SetVoice(const char16_t* name) {
  if (!voice_ || !name || !*name) return 1;
  std::shared_ptr<TokenEnum> tokens = enumerate(category_voices);
  if (!tokens) return static_cast<long>(e_fail);
  Token token;
  uint32_t fetched = 0;
  while (tokens->Next(1, &token, &fetched) == s_ok && fetched == 1) {
    std::u16string description;
    if (!sapi5_token_description(token, &description) || description != name) continue;
    // The output is read before the voice changes and set again afterwards, so that the chosen
    // device is kept. If it cannot be determined, device 0 is used. The result returned is that of
    // SetDevice.
    int device = 0;
    if (GetDevice(&device) != 0) device = 0;
    voice_->SetVoice(token);
    return SetDevice(device);
  }
  return 1;
}

long CSpVoice::GetVoice(char16_t* name) {
  if (!voice_ || !name) return 1;
  Token token;
  if (voice_->GetVoice(&token) != s_ok || !token) return 1;
  std::u16string description;
  if (sapi5_token_description(token, &description)) copy_voice_name(name, description.c_str());
  return 0;
}

long CSpVoice::SpeakPurge(const char16_t* text) {
  if (!voice_) return e_fail;
  // Null text with the purge flag speaks nothing and only discards what is playing or queued.
  voice_->Speak(nullptr, spf_purgebeforespeak, nullptr);
  return Speak(text);
}

long CSpVoice::Speak(const char16_t* text) {
  if (!voice_ || !text) return e_fail;
  // The pitch travels as an XML element in front of each text, so a pitch_ of -4 gives <pitch
  // middle="-4" />. That is why the text is spoken with spf_is_xml.
  std::u16string xml = u"<pitch middle=\"" + [&] {
    std::string n = std::to_string(pitch_);
    return std::u16string(n.begin(), n.end());
  }() + u"\" />" + text;
  // Read before the mutex is taken, so the notify object is not called under the lock.
  uint32_t generation = notify_ ? notify_->Generation(core_) : 0;
  // Held across Speak so that an end event, which may come at once, finds its stream.
  std::lock_guard lock(streams_mutex_);
  uint64_t stream = 0;
  HRESULT r = voice_->Speak(xml.c_str(), spf_async | spf_is_xml, &stream);
  // Only a text that was accepted gets an entry; the end event removes it.
  if (r == s_ok) streams_[stream] = generation;
  return r;
}

long CSpVoice::Stop() {
  if (!voice_) return e_fail;
  return voice_->Speak(nullptr, spf_purgebeforespeak, nullptr);
}

long CSpVoice::Pause() {
  if (!voice_) return e_fail;
  SpVoiceStatus status;
  voice_->GetStatus(&status);
  // A voice that has finished is not paused, and the call still counts as successful.
  if (status.running_state == sprs_done) return 0;
  return voice_->Pause();
}

long CSpVoice::Resume() {
  if (!voice_) return e_fail;
  return voice_->Resume();
}

long CSpVoice::SetVolume(int v) {
  if (!voice_) return e_fail;
  // Clamped before the cast, since -1 would otherwise turn into 65535.
  return voice_->SetVolume(static_cast<uint16_t>(std::clamp(v, 0, 100)));
}

long CSpVoice::GetVolume(int* v) {
  if (!voice_) return e_fail;
  uint16_t volume = 0;
  HRESULT r = voice_->GetVolume(&volume);
  if (v) *v = volume;
  return r;
}

long CSpVoice::SetSpeed(int v) {
  if (!voice_) return e_fail;
  // The clamp handles input outside 0 to 100: 300 scales to 50 and is set as 10.
  return voice_->SetRate(std::clamp(to_sapi_scale(v), -10L, 10L));
}

long CSpVoice::GetSpeed(int* v) {
  if (!voice_) return e_fail;
  long rate = 0;
  HRESULT r = voice_->GetRate(&rate);
  // Reverses the scale in steps of five, so a speed set as 74 is stored as rate 4 and reads back
  // as 70.
  if (v) *v = static_cast<int>(rate * 5 + 50);
  return r;
}

// Only stores the value; it takes effect with the next Speak, and text already queued keeps its
// old pitch.
long CSpVoice::SetPitch(int v) {
  if (!voice_) return e_fail;
  pitch_ = v <= 0 ? -10 : v >= 100 ? 10 : static_cast<int>(to_sapi_scale(v));
  return 0;
}

long CSpVoice::GetPitch(int* v) {
  if (!voice_) return e_fail;
  // Maps -10, 0 and 10 back to 0, 50 and 100.
  if (v) *v = (pitch_ + 10) * 5;
  return 0;
}

// The pointers are kept but not owned, so they must stay valid until they are replaced or Uninit
// has cleared them.
long CSpVoice::SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) {
  notify_ = notify;
  parameter_ = parameter;
  core_ = core;
  return 0;
}
