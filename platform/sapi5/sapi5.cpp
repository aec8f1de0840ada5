/*
 * Lists voices and audio outputs as tokens and speaks text through a voice object.
 * ObjectTokenCategory builds a fresh token list for the category set by SetId, and SpVoice takes
 * its voice and output from such tokens. Speak copies the voice's settings into a job for
 * channel_; when the job ends, its done callback enters stream_ended, which queues an event and
 * runs the notify callback, from which GetEvents can fetch it. mutex_ guards the settings, the
 * queue and the counters, and is released before the channel or the callback is called.
 */
#include "platform/sapi5/sapi5.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/codepage/codepage.h"

namespace platform::sapi5 {

namespace {

std::u16string wide(const std::string& utf8) {
  return platform::to_utf16(utf8, platform::cp_utf8);
}

std::vector<Token> voice_tokens() {
  std::vector<Token> tokens;
  for (const auto& v : platform::audio::voices()) {
    auto token = std::make_shared<ObjectToken>();
    token->id_ = std::u16string(category_voices) + u"\\Tokens\\" + wide(v.identifier);
    token->values_[u""] = wide(v.name);
    token->voice_ = v.identifier;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::vector<Token> output_tokens() {
  std::vector<Token> tokens;
  int count = platform::audio::device_count();
  for (int i = 0; i < count; ++i) {
    auto token = std::make_shared<ObjectToken>();
    token->id_ = std::u16string(category_audio_outputs) + u"\\TokenEnums\\MMAudioOut\\" +
                 wide(std::to_string(i));
    token->values_[u""] = wide(platform::audio::device_name(i));
    // SetOutput checks this number; voice tokens keep -1 and so are refused as outputs.
    token->device_ = i;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// The voice of the user's language, else the first one.
Token default_voice() {
  std::vector<Token> tokens = voice_tokens();
  if (tokens.empty()) return nullptr;
  std::string wanted =
      user_default_ui_language() == 0x804 ? platform::audio::mandarin_voice() : "gmw/en-US";
  for (const Token& t : tokens)
    if (t->voice_ == wanted) return t;
  return tokens.front();
}

// The pitch element that may open an XML text: <pitch middle="n"/> or <pitch middle="n" />.
std::u16string_view take_pitch(std::u16string_view text, int* middle) {
  // Text that does not match the whole element comes back unchanged, with middle untouched. An
  // element with a middle of -3 followed by Hi stores -3 and returns Hi.
  constexpr std::u16string_view head = u"<pitch middle=\"";
  if (text.substr(0, head.size()) != head) return text;
  size_t i = head.size();
  bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  size_t digits = i;
  int value = 0;
  // Four digits at most keep value below 10000; a fifth digit then stands where the quote must be,
  // and the element is not accepted.
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - digits < 4)
    value = value * 10 + (text[i++] - u'0');
  if (i == digits || i >= text.size() || text[i] != u'"') return text;
  ++i;
  while (i < text.size() && text[i] == u' ') ++i;
  if (text.substr(i, 2) != u"/>") return text;
  *middle = std::clamp(negative ? -value : value, -10, 10);
  return text.substr(i + 2);
}

}  // namespace

HRESULT ObjectToken::GetStringValue(const char16_t* value_name, std::u16string* value) const {
  if (!value) return e_pointer;
  auto it = values_.find(value_name ? value_name : u"");
  if (it == values_.end()) return sperr_not_found;
  *value = it->second;
  return s_ok;
}

HRESULT TokenEnum::GetCount(uint32_t* count) const {
  if (!count) return e_pointer;
  *count = static_cast<uint32_t>(tokens_.size());
  return s_ok;
}

HRESULT TokenEnum::Item(uint32_t index, Token* token) const {
  if (!token) return e_pointer;
  if (index >= tokens_.size()) return e_invalidarg;
  *token = tokens_[index];
  return s_ok;
}

// Continues where the last call stopped; GetCount and Item leave the position alone. With 3 tokens
// and a count of 2, the first call returns s_ok, the second fetches 1 token and returns 1.
HRESULT TokenEnum::Next(uint32_t count, Token* tokens, uint32_t* fetched) {
  if (!tokens) return e_pointer;
  uint32_t n = 0;
  while (n < count && position_ < tokens_.size()) tokens[n++] = tokens_[position_++];
  if (fetched) *fetched = n;
  return n == count ? s_ok : 1;
}

HRESULT ObjectTokenCategory::SetId(const char16_t* id, bool) {
  if (!id) return e_pointer;
  std::u16string_view v(id);
  if (v != category_voices && v != category_audio_outputs) return sperr_not_found;
  id_ = v;
  return s_ok;
}

HRESULT ObjectTokenCategory::EnumTokens(const char16_t* required, const char16_t* optional,
                                        std::shared_ptr<TokenEnum>* tokens) const {
  if (!tokens) return e_pointer;
  if ((required && *required) || (optional && *optional)) return e_invalidarg;
  if (id_.empty()) return sperr_uninitialized;
  *tokens = std::make_shared<TokenEnum>(id_ == category_voices ? voice_tokens() : output_tokens());
  return s_ok;
}

HRESULT SpVoice::Create(std::shared_ptr<SpVoice>* voice) {
  if (!voice) return e_pointer;
  std::shared_ptr<SpVoice> v(new SpVoice());
  // Null when there are no voices; Create still succeeds, and Speak returns sperr_not_found until
  // a voice is set.
  v->voice_ = default_voice();
  *voice = std::move(v);
  return s_ok;
}

// channel_ is the last member and so is destroyed first, while the mutex and the event queue that
// stream_ended uses still exist.
SpVoice::~SpVoice() = default;

HRESULT SpVoice::SetPriority(int priority) {
  if (priority < spvpri_normal || priority > spvpri_over) return e_invalidarg;
  std::lock_guard lock(mutex_);
  priority_ = priority;
  return s_ok;
}

HRESULT SpVoice::SetInterest(uint64_t event_interest, uint64_t queued_interest) {
  std::lock_guard lock(mutex_);
  interest_ = event_interest;
  queued_interest_ = queued_interest;
  return s_ok;
}

HRESULT SpVoice::SetNotifyCallbackFunction(NotifyCallback callback, intptr_t wparam,
                                           intptr_t lparam) {
  std::lock_guard lock(mutex_);
  callback_ = callback;
  wparam_ = wparam;
  lparam_ = lparam;
  return s_ok;
}

HRESULT SpVoice::GetEvents(uint32_t count, SpEvent* events, uint32_t* fetched) {
  if (!events) return e_pointer;
  std::lock_guard lock(mutex_);
  uint32_t n = 0;
  for (; n < count && !events_.empty(); ++n) {
    events[n] = events_.front().first;
    // Remembers whether the event's stream was spoken whole, for GetStatus during the
    // notification; with several events the last one fetched decides.
    notifying_spoken_ = events_.front().second;
    events_.pop_front();
  }
  if (fetched) *fetched = n;
  return n == count ? s_ok : 1;
}

HRESULT SpVoice::SetOutput(const Token& token, bool) {
  std::lock_guard lock(mutex_);
  if (!token) {
    output_ = nullptr;  // the default output
    return s_ok;
  }
  if (token->device_ < 0 || token->device_ >= platform::audio::device_count()) return e_invalidarg;
  output_ = token;
  return s_ok;
}

HRESULT SpVoice::GetOutputObjectToken(Token* token) {
  if (!token) return e_pointer;
  std::lock_guard lock(mutex_);
  if (output_) {
    *token = output_;
    return s_ok;
  }
  // With no output chosen the first listed device is reported, but output_ stays null and Speak
  // goes on passing -1.
  std::vector<Token> outputs = output_tokens();
  if (outputs.empty()) return sperr_not_found;
  *token = outputs.front();
  return s_ok;
}

HRESULT SpVoice::SetVoice(const Token& token) {
  std::lock_guard lock(mutex_);
  if (!token) {
    voice_ = default_voice();
    return s_ok;
  }
  if (token->voice_.empty()) return e_invalidarg;
  voice_ = token;
  return s_ok;
}

HRESULT SpVoice::GetVoice(Token* token) {
  if (!token) return e_pointer;
  std::lock_guard lock(mutex_);
  if (!voice_) return sperr_not_found;
  *token = voice_;
  return s_ok;
}

HRESULT SpVoice::Speak(const char16_t* text, uint32_t flags, uint64_t* stream_number) {
  // Comes before the null check so that a null text can purge, and outside the mutex, which
  // stream_ended takes for each dropped stream.
  if (flags & spf_purgebeforespeak) channel_.cancel();
  if (!text) return (flags & spf_purgebeforespeak) ? s_ok : e_pointer;
  std::u16string_view body(text);
  int middle = 0;
  if (flags & spf_is_xml) body = take_pitch(body, &middle);

  platform::audio::SpeechJob job;
  job.text = platform::from_utf16(body, platform::cp_utf8);
  // Maps -10 to 10 onto 0 to 100: no pitch element gives 50, a middle of -3 gives 35.
  job.pitch = 50 + 5 * middle;
  uint64_t number;
  {
    std::lock_guard lock(mutex_);
    if (!voice_) return sperr_not_found;
    job.voice = voice_->voice_;
    job.device = output_ ? output_->device_ : -1;
    job.volume = volume_;
    // Each step of the rate is a factor of the cube root of 3 in speed: 10 is three times
    // the normal speed and -10 a third of it.
    job.rate = static_cast<int>(platform::audio::rate_normal * std::pow(3.0, rate_ / 10.0));
    number = next_stream_++;
    // Counted before the job reaches the channel: the synthesis thread may end it before speak
    // returns, and the unsigned count would then wrap below 0.
    ++active_;
  }
  job.rate = std::clamp(job.rate, platform::audio::rate_minimum, platform::audio::rate_maximum);
  job.done = [this, number](bool spoken) { stream_ended(number, spoken); };
  // Stored before speak so that the number is there when the notify callback runs for this stream.
  if (stream_number) *stream_number = number;
  channel_.speak(std::move(job));
  return s_ok;
}

void SpVoice::stream_ended(uint64_t number, bool spoken) {
  NotifyCallback callback = nullptr;
  intptr_t wparam, lparam;
  {
    std::lock_guard lock(mutex_);
    // Done even when the caller has no interest in the event, or GetStatus would go on reporting
    // sprs_is_speaking.
    --active_;
    if (current_stream_ == number) current_stream_ = 0;
    if (!(interest_ & spfei(spei_end_input_stream))) return;
    events_.push_back({SpEvent{spei_end_input_stream, number}, spoken});
    callback = callback_;
    wparam = wparam_;
    lparam = lparam_;
  }
  // Called without the mutex, since a callback that calls GetEvents or GetStatus would otherwise
  // lock it twice on this thread.
  if (callback) callback(wparam, lparam);
  std::lock_guard lock(mutex_);
  // Clears what GetEvents set during the callback, so that GetStatus can report sprs_done once no
  // stream is left.
  notifying_spoken_ = false;
}

HRESULT SpVoice::GetStatus(SpVoiceStatus* status) {
  if (!status) return e_pointer;
  std::lock_guard lock(mutex_);
  status->running_state = active_ > 0 || notifying_spoken_ ? sprs_is_speaking : sprs_done;
  status->current_stream = current_stream_;
  return s_ok;
}

HRESULT SpVoice::Pause() {
  channel_.pause();
  return s_ok;
}

HRESULT SpVoice::Resume() {
  channel_.resume();
  return s_ok;
}

HRESULT SpVoice::SetVolume(uint16_t volume) {
  if (volume > 100) return e_invalidarg;
  std::lock_guard lock(mutex_);
  volume_ = volume;
  return s_ok;
}

HRESULT SpVoice::GetVolume(uint16_t* volume) {
  if (!volume) return e_pointer;
  std::lock_guard lock(mutex_);
  *volume = volume_;
  return s_ok;
}

HRESULT SpVoice::SetRate(long rate) {
  // Refused rather than clamped, leaving the old rate. A new rate applies from the next Speak;
  // queued streams keep theirs.
  if (rate < -10 || rate > 10) return e_invalidarg;
  std::lock_guard lock(mutex_);
  rate_ = rate;
  return s_ok;
}

HRESULT SpVoice::GetRate(long* rate) {
  if (!rate) return e_pointer;
  std::lock_guard lock(mutex_);
  *rate = rate_;
  return s_ok;
}

uint16_t user_default_ui_language() {
  const char* locale = nullptr;
  // The first variable that is set and not empty decides, in the precedence POSIX gives them.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  std::string_view l = locale ? locale : "";
  struct Language {
    std::string_view prefix;
    uint16_t id;
  };
  // The first matching prefix wins, so the bare zh and en entries must follow the longer ones:
  // zh_HK.UTF-8 gives 0xC04 and not the 0x804 of zh. A locale that matches none, such as C, gives
  // US English.
  constexpr Language languages[] = {{"zh_CN", 0x804}, {"zh_SG", 0x1004}, {"zh_TW", 0x404},
                                    {"zh_HK", 0xC04}, {"zh", 0x804},     {"en_GB", 0x809},
                                    {"en", 0x409}};
  for (const Language& language : languages)
    if (l.substr(0, language.prefix.size()) == language.prefix) return language.id;
  return 0x409;
}

}  // namespace platform::sapi5
