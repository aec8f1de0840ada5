#pragma once
// The part of the Speech API 5 that the SAPI 5 back-end uses, on the shared synthesis
// thread: object-token categories for the voices (one token per espeak-ng voice) and for
// the audio outputs (one per output device), and the voice object with its event queue
// and notify callback. Results are 0 for success or an error code.
//
// Only the pitch element that the back-end puts at the head of an XML text is obeyed;
// everything after it is spoken as text, so markup inside a spoken text never takes effect.
// Every Speak call is one stream, and every stream ends with one end-of-input-stream event,
// a purged stream included; the notify callback runs on the synthesis thread.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform::sapi5 {

using HRESULT = long;
inline constexpr HRESULT s_ok = 0;
inline constexpr HRESULT e_fail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT e_invalidarg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT e_outofmemory = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT e_pointer = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT sperr_not_found = static_cast<HRESULT>(0x8004503A);
inline constexpr HRESULT sperr_uninitialized = static_cast<HRESULT>(0x80045001);

inline constexpr uint32_t spf_async = 1;
inline constexpr uint32_t spf_purgebeforespeak = 2;
inline constexpr uint32_t spf_is_xml = 8;

inline constexpr int spei_end_input_stream = 2;
inline constexpr uint64_t spfei(int event) {
  return uint64_t{1} << event;
}

inline constexpr uint32_t sprs_done = 1;
inline constexpr uint32_t sprs_is_speaking = 2;

inline constexpr int spvpri_normal = 0, spvpri_alert = 1, spvpri_over = 2;

inline constexpr char16_t category_voices[] =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
inline constexpr char16_t category_audio_outputs[] =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\AudioOutput";

class ObjectToken {
 public:
  // A null or empty name is the default value; sperr_not_found when there is no such value.
  HRESULT GetStringValue(const char16_t* value_name, std::u16string* value) const;
  const std::u16string& id() const { return id_; }

  // What the layer keeps behind a token.
  std::u16string id_;
  std::map<std::u16string, std::u16string> values_;
  std::string voice_;  // espeak-ng voice of a voice token
  int device_ = -1;    // output device of an audio-output token
};

using Token = std::shared_ptr<const ObjectToken>;

class TokenEnum {
 public:
  explicit TokenEnum(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
  HRESULT GetCount(uint32_t* count) const;
  HRESULT Item(uint32_t index, Token* token) const;
  // Fetches up to count tokens from the enumeration's position; 1 (S_FALSE) when fewer came.
  HRESULT Next(uint32_t count, Token* tokens, uint32_t* fetched);

 private:
  std::vector<Token> tokens_;
  size_t position_ = 0;
};

class ObjectTokenCategory {
 public:
  HRESULT SetId(const char16_t* id, bool create_if_not_exist);
  // Attributes are not supported: both must be null or empty.
  HRESULT EnumTokens(const char16_t* required, const char16_t* optional,
                     std::shared_ptr<TokenEnum>* tokens) const;

 private:
  std::u16string id_;
};

struct SpEvent {
  int event_id = 0;
  uint64_t stream_number = 0;
};

struct SpVoiceStatus {
  uint32_t running_state = sprs_done;
  uint64_t current_stream = 0;
};

using NotifyCallback = void (*)(intptr_t wparam, intptr_t lparam);

class SpVoice {
 public:
  // The voice object, on the default output with the default voice of the user's language.
  static HRESULT Create(std::shared_ptr<SpVoice>* voice);
  ~SpVoice();
  SpVoice(const SpVoice&) = delete;
  SpVoice& operator=(const SpVoice&) = delete;

  HRESULT SetPriority(int priority);
  HRESULT SetInterest(uint64_t event_interest, uint64_t queued_interest);
  HRESULT SetNotifyCallbackFunction(NotifyCallback callback, intptr_t wparam, intptr_t lparam);
  HRESULT GetEvents(uint32_t count, SpEvent* events, uint32_t* fetched);
  HRESULT SetOutput(const Token& token, bool allow_format_changes);
  HRESULT GetOutputObjectToken(Token* token);
  HRESULT SetVoice(const Token& token);
  HRESULT GetVoice(Token* token);
  // Streams are spoken asynchronously one after the other. With spf_purgebeforespeak
  // everything queued or speaking is dropped first; a null text then only purges.
  HRESULT Speak(const char16_t* text, uint32_t flags, uint64_t* stream_number);
  // Running state: sprs_is_speaking while a stream is queued or speaking, and during the
  // notification of a stream that was spoken to its end; sprs_done otherwise.
  HRESULT GetStatus(SpVoiceStatus* status);
  HRESULT Pause();
  HRESULT Resume();
  HRESULT SetVolume(uint16_t volume);  // 0 to 100
  HRESULT GetVolume(uint16_t* volume);
  HRESULT SetRate(long rate);  // -10 to 10
  HRESULT GetRate(long* rate);

 private:
  SpVoice() = default;
  void stream_ended(uint64_t number, bool spoken);

  std::mutex mutex_;
  std::deque<std::pair<SpEvent, bool>> events_;  // with whether the stream was spoken whole
  NotifyCallback callback_ = nullptr;
  intptr_t wparam_ = 0, lparam_ = 0;
  uint64_t interest_ = 0, queued_interest_ = 0;
  int priority_ = spvpri_normal;
  Token voice_, output_;
  uint16_t volume_ = 100;
  long rate_ = 0;
  uint64_t next_stream_ = 1;
  uint64_t current_stream_ = 0;
  size_t active_ = 0;
  bool notifying_spoken_ = false;
  platform::audio::SpeechChannel channel_;
};

// The user's default user-interface language as a language identifier (0x804 simplified
// Chinese, 0x409 US English), from the locale of the environment.
uint16_t user_default_ui_language();

}  // namespace platform::sapi5
