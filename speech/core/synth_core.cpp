/*
 * Builds one voice list from the engines the factory makes, keeps a primary and an optional
 * secondary engine, and speaks mixed text by handing its runs to them in turn. With two engines, a
 * text is cut at the borders between ASCII letters and other characters; a run that cannot start
 * at once waits in the queue. An engine's end report comes back through the notify object to
 * on_done, which pops the front segment and either speaks it or, at an end marker, calls the
 * client's callback. Stop empties the queue and moves the generation on, so that reports for
 * stopped texts are ignored. Init has to come first, as speaking and choosing voices need the list
 * and the primary engine it sets up.
 */
#include "speech/core/synth_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/audio/audio.h"
#include "platform/codepage/codepage.h"

namespace {

size_t wide_length(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

bool same_text(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a) == std::u16string_view(b);
}

bool is_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

// A null source gives an empty name. The limit is tested before from[n] is read, and index 63
// stays free for the terminator.
void copy_voice_name(char16_t* to, const char16_t* from) {
  size_t n = 0;
  for (; from && n < voice_name_size - 1 && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

void SegmentQueue::push(Segment segment) {
  std::lock_guard lock(mutex_);
  segments_.push_back(std::move(segment));
}

bool SegmentQueue::pop(Segment* segment) {
  std::lock_guard lock(mutex_);
  if (segments_.empty()) return false;
  *segment = std::move(segments_.front());
  segments_.pop_front();
  return true;
}

// The comparison and the pop share one lock: if a clear could come between them, a late end would
// take a segment of the next text.
bool SegmentQueue::pop_current(uint32_t generation, Segment* segment) {
  std::lock_guard lock(mutex_);
  if (generation != generation_ || segments_.empty()) return false;
  *segment = std::move(segments_.front());
  segments_.pop_front();
  return true;
}

// Emptying and counting up form one step for the other threads. Generations are only compared for
// equality, so the counter may wrap round to 0.
void SegmentQueue::clear() {
  std::lock_guard lock(mutex_);
  segments_.clear();
  ++generation_;
}

bool SegmentQueue::empty() {
  std::lock_guard lock(mutex_);
  return segments_.empty();
}

uint32_t SegmentQueue::generation() {
  std::lock_guard lock(mutex_);
  return generation_;
}

// Digits, punctuation and Chinese characters all count as 1: " Hello" gives 0, "3 cats" gives 1.
int text_run_class(const char16_t* text) {
  if (!text) return 0;
  for (; *text; ++text)
    if (*text != u' ') return is_letter(*text) ? 0 : 1;
  return 0;
}

// Spaces never end a run and so stay with the one before them: "Hi 你好 ok" is cut into "Hi ", "你好 "
// and "ok", and "Hi, Bob" into "Hi", ", " and "Bob". A non-empty text gives a run of at least one
// character, which the loop in SpeakQueued needs in order to advance.
std::unique_ptr<char16_t[]> next_text_run(const char16_t* text) {
  if (!text || !*text) return nullptr;
  int run_class = text_run_class(text);
  size_t n = 0;
  for (; text[n]; ++n)
    if (text[n] != u' ' && (is_letter(text[n]) ? 0 : 1) != run_class) break;
  auto run = std::make_unique<char16_t[]>(n + 1);
  std::copy_n(text, n, run.get());
  run[n] = 0;
  return run;
}

uint32_t CQVNotify::Generation(CQVSynthTextCore* core) {
  return core ? core->queue_.generation() : 0;
}

void CQVNotify::OnDone(intptr_t, CQVSynthTextCore* core, uint32_t generation) {
  if (core) core->on_done(generation);
}

CQVSynthTextCore::CQVSynthTextCore(EngineFactory factory)
    : factory_(std::move(factory)), notify_(std::make_unique<CQVNotify>()) {}

// The engines have to go here, while notify_ still exists. Members are destroyed in reverse order
// of declaration, which would take notify_ away before the engines that hold its pointer.
CQVSynthTextCore::~CQVSynthTextCore() {
  Uninit();
}

// The object must have been made with new, and the caller's pointer is dead afterwards. The
// destructor runs Uninit a second time, which then finds no engines and an empty list.
void CQVSynthTextCore::Release() {
  Uninit();
  delete this;
}

// An empty voice list still returns 1. The result is 0 only when the engine of the first voice
// cannot be started; the list can be enumerated even then, but there is no primary.
int CQVSynthTextCore::Init(intptr_t parameter) {
  Uninit();
  parameter_ = parameter;
  SetNotify(nullptr, 0, 0);
  for (int kind : {kind_ibm_sapi4, kind_eci, kind_sapi5}) {
    std::unique_ptr<IQVSpeechVoice> engine = factory_(kind);
    if (!engine) continue;
    if (engine->Init(parameter) == 0) {
      int count = 0;
      if (engine->GetVoices(nullptr, 0, &count) == 0 && count > 0) {
        std::vector<VoiceName> names(count);
        for (auto& name : names) name[0] = 0;
        if (engine->GetVoices(names.data(), count, &count) == 0) {
          // The second GetVoices call writes count again, so the loop is bounded by the buffer as
          // well.
          for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
            VoiceEntry entry;
            copy_voice_name(entry.name, names[i]);
            entry.kind = kind;
            voices_.push_back(entry);
          }
        }
      }
    }
    // This engine served only to list its voices and is shut down even after a failed Init. The
    // one that speaks is made afresh below.
    engine->Uninit();
  }
  // A position equal to the list's size means none: GetVoice and GetVoice2 answer null for it.
  enumeration_ = primary_position_ = secondary_position_ = voices_.size();
  if (voices_.empty()) return 1;
  // The kinds were probed in the order 1, 2, 3, so the first entry belongs to the lowest kind that
  // has voices.
  primary_ = factory_(voices_.front().kind);
  if (!primary_ || primary_->Init(parameter_) != 0) {
    if (primary_) primary_->Uninit();
    primary_.reset();
    return 0;
  }
  primary_->SetNotify(notify_.get(), 0, this);
  primary_position_ = 0;
  primary_->SetVoice(voices_.front().name);
  return 1;
}

// The callback goes first, so that ends arriving from here on find none to call; Stop then makes
// them late before the engines are deleted. Name pointers handed out earlier point into voices_
// and die with its clearing.
void CQVSynthTextCore::Uninit() {
  SetNotify(nullptr, 0, 0);
  Stop();
  if (primary_) primary_->Uninit();
  primary_.reset();
  if (secondary_) secondary_->Uninit();
  secondary_.reset();
  voices_.clear();
  enumeration_ = primary_position_ = secondary_position_ = 0;
}

int CQVSynthTextCore::GetDeviceCount() {
  return platform::audio::device_count();
}

// A null buffer asks for the length alone. Otherwise the name is cut to size - 1 characters and
// length becomes what was really copied: 31 characters into a size of 10 give 9.
int CQVSynthTextCore::GetDeviceName(int device, char16_t* buffer, int size, int* length) {
  if (!buffer && !length) return 0;
  if (device < 0 || device >= platform::audio::device_count()) return 0;
  std::u16string name = platform::to_utf16(platform::audio::device_name(device), platform::cp_utf8);
  if (name.size() > 31) name.resize(31);  // the wave-out product name's limit
  if (length) *length = static_cast<int>(name.size());
  if (!buffer) return 1;
  if (static_cast<int>(name.size()) < size) {
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
  } else {
    // A size of zero or less ends up in this branch and has to be refused before size - 1 serves
    // as a count and an index.
    if (size <= 0) return 0;
    std::copy_n(name.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
  }
  if (length) *length = static_cast<int>(wide_length(buffer));
  return 1;
}

// Keeps the engines' convention of 0 for success, unlike SetVolume and its like. The secondary is
// tried even when the primary has failed.
int CQVSynthTextCore::SetDevice(int device) {
  int result = 0;
  if (primary_ && primary_->SetDevice(device) != 0) result = 1;
  if (secondary_ && secondary_->SetDevice(device) != 0) result = 1;
  return result;
}

void CQVSynthTextCore::SetNotify(NotifyCallback callback, intptr_t value1, intptr_t value2) {
  std::lock_guard lock(callback_mutex_);
  callback_ = callback;
  value1_ = value1;
  value2_ = value2;
}

const char16_t* CQVSynthTextCore::GetFirstVoice() {
  enumeration_ = 0;
  return voices_.empty() ? nullptr : voices_.front().name;
}

// Steps before it reads and stops at the list's size, so calls past the end keep returning null.
// After Init it also gives null until GetFirstVoice has been called.
const char16_t* CQVSynthTextCore::GetNextVoice() {
  if (enumeration_ < voices_.size()) ++enumeration_;
  return enumeration_ < voices_.size() ? voices_[enumeration_].name : nullptr;
}

// Where two engines list the same name, the entry of the kind probed first wins.
int CQVSynthTextCore::find_voice(const char16_t* name) const {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (same_text(voices_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Null means only that the factory made nothing. After a failed Init or SetVoice the engine is
// still returned, so callers have to check result too.
std::unique_ptr<IQVSpeechVoice> CQVSynthTextCore::make_engine(int kind, const char16_t* name,
                                                              long* result) {
  std::unique_ptr<IQVSpeechVoice> engine = factory_(kind);
  *result = 1;
  if (!engine) return nullptr;
  *result = engine->Init(parameter_);
  if (*result == 0) *result = engine->SetVoice(name);
  // An engine that stays in place speaks, so its ends must be reported even when it
  // refused the voice: without them continuous reading would wait for ever.
  engine->SetNotify(notify_.get(), 0, this);
  return engine;
}

// Speech stops before the name is looked up, so even an unknown name silences it, though the
// engine stays. A known name replaces the engine object, also within the same kind, and no volume,
// speed or pitch is carried over.
int CQVSynthTextCore::SetVoice(const char16_t* name) {
  if (!name) return 0;
  Stop();
  if (!primary_) return 0;
  int entry = find_voice(name);
  if (entry < 0) return 0;
  primary_->Uninit();
  primary_.reset();
  long result;
  primary_ = make_engine(voices_[entry].kind, voices_[entry].name, &result);
  if (!primary_ || result != 0) return 0;
  primary_position_ = entry;
  return 1;
}

const char16_t* CQVSynthTextCore::GetVoice() {
  if (!primary_ || primary_position_ >= voices_.size()) return nullptr;
  return voices_[primary_position_].name;
}

void CQVSynthTextCore::remove_secondary() {
  if (secondary_) secondary_->Uninit();
  secondary_.reset();
  secondary_position_ = voices_.size();
}

// Choosing the primary's own voice counts as success and removes the secondary, after which texts
// are no longer split. A kind 1 voice is refused and removes it too, while an unknown name leaves
// it in place.
int CQVSynthTextCore::SetVoice2(const char16_t* name) {
  if (!name) return 0;
  Stop();
  const char16_t* primary_name = GetVoice();
  if (primary_name && same_text(primary_name, name)) {
    remove_secondary();
    return 1;
  }
  int entry = find_voice(name);
  if (entry < 0) return 0;
  if (voices_[entry].kind == kind_ibm_sapi4) {
    remove_secondary();
    return 0;
  }
  remove_secondary();
  long result;
  secondary_ = make_engine(voices_[entry].kind, voices_[entry].name, &result);
  if (!secondary_ || result != 0) return 0;
  secondary_position_ = entry;
  return 1;
}

const char16_t* CQVSynthTextCore::GetVoice2() {
  if (!secondary_ || secondary_position_ >= voices_.size()) return nullptr;
  return voices_[secondary_position_].name;
}

namespace {

// Turns the engines' 0 for success into this interface's 1; a missing engine counts as failure.
int set_on(IQVSpeechVoice* engine, long (IQVSpeechVoice::*set)(int), int value) {
  return engine && (engine->*set)(value) == 0 ? 1 : 0;
}

int get_on(IQVSpeechVoice* engine, long (IQVSpeechVoice::*get)(int*)) {
  int value = -1;
  if (!engine || (engine->*get)(&value) != 0) return -1;
  return value;
}

}  // namespace

int CQVSynthTextCore::SetVolume(int v) {
  return set_on(primary_.get(), &IQVSpeechVoice::SetVolume, v);
}
int CQVSynthTextCore::GetVolume() {
  return get_on(primary_.get(), &IQVSpeechVoice::GetVolume);
}
int CQVSynthTextCore::SetSpeed(int v) {
  return set_on(primary_.get(), &IQVSpeechVoice::SetSpeed, v);
}
int CQVSynthTextCore::GetSpeed() {
  return get_on(primary_.get(), &IQVSpeechVoice::GetSpeed);
}
int CQVSynthTextCore::SetPitch(int v) {
  return set_on(primary_.get(), &IQVSpeechVoice::SetPitch, v);
}
int CQVSynthTextCore::GetPitch() {
  return get_on(primary_.get(), &IQVSpeechVoice::GetPitch);
}
int CQVSynthTextCore::SetVolume2(int v) {
  return set_on(secondary_.get(), &IQVSpeechVoice::SetVolume, v);
}
int CQVSynthTextCore::GetVolume2() {
  return get_on(secondary_.get(), &IQVSpeechVoice::GetVolume);
}
int CQVSynthTextCore::SetSpeed2(int v) {
  return set_on(secondary_.get(), &IQVSpeechVoice::SetSpeed, v);
}
int CQVSynthTextCore::GetSpeed2() {
  return get_on(secondary_.get(), &IQVSpeechVoice::GetSpeed);
}
int CQVSynthTextCore::SetPitch2(int v) {
  return set_on(secondary_.get(), &IQVSpeechVoice::SetPitch, v);
}
int CQVSynthTextCore::GetPitch2() {
  return get_on(secondary_.get(), &IQVSpeechVoice::GetPitch);
}

// Stop has to come before the queueing, as it would clear the new segments too.
int CQVSynthTextCore::Speak(const char16_t* text) {
  if (!primary_) return 0;
  Stop();
  return SpeakQueued(text);
}

// Each queued segment is used up by one end report. With two engines and an empty queue, "Hi 你好"
// sends "Hi " to the secondary at once and queues a 'C' run and the end marker: the first end
// speaks "你好", the second reaches the marker and calls the callback.
int CQVSynthTextCore::SpeakQueued(const char16_t* text) {
  if (!text || !*text || !primary_) return 0;
  if (!secondary_) {
    // Pushed before speaking, so that an end reported early from the engine's thread already finds
    // its marker.
    queue_.push(Segment{});
    return primary_->Speak(text) == 0 ? 1 : 0;
  }
  bool first = true;
  for (const char16_t* rest = text; *rest;) {
    int run_class = text_run_class(rest);
    std::unique_ptr<char16_t[]> run = next_text_run(rest);
    rest += wide_length(run.get());
    // While an earlier text is speaking its end marker keeps the queue from being empty, so the
    // new runs wait behind it. Without the test of first, the second run would also go straight
    // out and could purge the first.
    if (first && queue_.empty()) {
      (run_class == 1 ? primary_ : secondary_)->SpeakPurge(run.get());
    } else {
      queue_.push(Segment{static_cast<uint16_t>(run_class == 1 ? 'C' : 'E'), std::move(run)});
    }
    first = false;
  }
  queue_.push(Segment{});
  return 1;
}

// Gives the whole text to one engine without splitting it. Engine 1 falls back to the primary when
// there is no secondary; other numbers return 0, but speech has been stopped by then.
int CQVSynthTextCore::SpeakWith(const char16_t* text, int engine) {
  Stop();
  if (!text || !*text || !primary_) return 0;
  IQVSpeechVoice* chosen;
  if (engine == 0) {
    chosen = primary_.get();
  } else if (engine == 1) {
    chosen = secondary_ ? secondary_.get() : primary_.get();
  } else {
    return 0;
  }
  chosen->SpeakPurge(text);
  queue_.push(Segment{});
  return 1;
}

int CQVSynthTextCore::Stop() {
  // Cleared before the engines are stopped, so that an end reported during the stopping already
  // belongs to an old generation.
  queue_.clear();
  if (primary_) primary_->Stop();
  if (secondary_) secondary_->Stop();
  return 1;
}

int CQVSynthTextCore::Pause() {
  if (primary_) primary_->Pause();
  if (secondary_) secondary_->Pause();
  return 1;
}

int CQVSynthTextCore::Resume() {
  if (primary_) primary_->Resume();
  if (secondary_) {
    long result = secondary_->Resume();
    if (result != 0) {
      // Written where a debugger would show it.
      char line[80];
      std::snprintf(line, sizeof line, "英文语音恢复错误：0x%x,0x%x", static_cast<unsigned>(result),
                    static_cast<unsigned>(errno));
      std::fprintf(stderr, "%s\n", platform::gbk_to_utf8(line).c_str());
    }
  }
  return 1;
}

// A late end, or one that finds the queue empty, does nothing.
void CQVSynthTextCore::on_done(uint32_t generation) {
  Segment segment;
  if (!queue_.pop_current(generation, &segment)) return;
  if (segment.kind == 0) {
    // Copied under the lock but called after its release, so that the callback may itself call
    // SetNotify without a deadlock.
    NotifyCallback callback;
    intptr_t value1, value2;
    {
      std::lock_guard lock(callback_mutex_);
      callback = callback_;
      value1 = value1_;
      value2 = value2_;
    }
    if (callback) callback(0, value1, value2);
    return;
  }
  IQVSpeechVoice* engine = nullptr;
  // If the engine meant for a run is missing the other one speaks it, since the segments behind it
  // wait for its end.
  if (segment.kind == 'C') engine = primary_ ? primary_.get() : secondary_.get();
  if (segment.kind == 'E') engine = secondary_ ? secondary_.get() : primary_.get();
  if (engine) engine->SpeakPurge(segment.text.get());
}
