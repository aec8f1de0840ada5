// The synthesis thread: one espeak-ng, one queue of jobs from every channel.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/sinks.h"

namespace platform::audio {

struct ChannelState {
  bool paused = false;
  bool closed = false;
  size_t pending = 0;
  uint64_t next_job = 1;
};

namespace {

// espeak-ng hands over its samples 50 ms at a time (the buffer length given to
// espeak_Initialize), so that pause and cancel take effect within about that; each buffer
// goes to the sink in one block of at most this many samples.
constexpr int buffer_ms = 50;
constexpr size_t block_samples = 2048;

// espeak-ng's Mandarin voices, the one that keeps English words English first.
constexpr const char* mandarin_candidates[] = {"sit/cmn", "sit/cmn-Latn-pinyin"};

// espeak-ng's phoneme trace of one text, appended to the file that TESSARIN_PHONEME_TRACE
// names, for tests that check what is said.
class PhonemeTrace {
 public:
  PhonemeTrace() {
    const char* file = std::getenv("TESSARIN_PHONEME_TRACE");
    if (file && *file) file_ = std::fopen(file, "a");
    if (file_) espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, file_);
  }
  ~PhonemeTrace() {
    if (!file_) return;
    espeak_SetPhonemeTrace(0, nullptr);
    std::fclose(file_);
  }
  PhonemeTrace(const PhonemeTrace&) = delete;
  PhonemeTrace& operator=(const PhonemeTrace&) = delete;

 private:
  std::FILE* file_ = nullptr;
};

struct Job {
  std::shared_ptr<ChannelState> channel;
  SpeechJob job;
  bool cancelled = false;
};

class Synthesizer {
 public:
  static Synthesizer& instance() {
    static Synthesizer synthesizer;
    return synthesizer;
  }

  std::mutex mutex;
  std::condition_variable changed;

  void queue(std::shared_ptr<Job> job) {
    std::lock_guard lock(mutex);
    start_locked();
    jobs_.push_back(std::move(job));
    ++queued_;
    changed.notify_all();
  }

  // Marks every job of the channel cancelled; with close, they are dropped unreported.
  void cancel_locked(const ChannelState* channel) {
    for (auto& job : jobs_)
      if (job->channel.get() == channel) job->cancelled = true;
    if (current_ && current_->channel.get() == channel) current_->cancelled = true;
    changed.notify_all();
  }

  void wait_idle_locked(std::unique_lock<std::mutex>& lock, const ChannelState* channel) {
    if (std::this_thread::get_id() == thread_id_) return;
    changed.wait(lock, [&] {
      return reporting_ != channel && !(current_ && current_->channel.get() == channel);
    });
  }

  std::vector<VoiceInfo> voices() {
    std::unique_lock lock(mutex);
    start_locked();
    changed.wait(lock, [&] { return voices_ready_; });
    return voices_;
  }

  std::string mandarin() {
    std::unique_lock lock(mutex);
    start_locked();
    changed.wait(lock, [&] { return voices_ready_; });
    return mandarin_;
  }

  void set_observer(std::function<void(size_t)> observer) {
    std::lock_guard lock(mutex);
    observer_ = std::move(observer);
  }

  ~Synthesizer() {
    {
      std::lock_guard lock(mutex);
      stopping_ = true;
      for (auto& job : jobs_) job->cancelled = true;
      changed.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  Synthesizer() = default;

  void start_locked() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
    thread_id_ = thread_.get_id();
  }

  static int on_samples(short* samples, int count, espeak_EVENT* events) {
    auto* self = static_cast<Synthesizer*>(events ? events->user_data : nullptr);
    if (!self) return 1;
    return self->play(samples, count) ? 0 : 1;
  }

  // Sends one block of samples to the sink; false aborts the synthesis.
  bool play(short* samples, int count) {
    Job* job = current_.get();
    if (!samples || count <= 0) return !cancelled(job);
    if (first_block_) {
      sink_->begin();
      first_block_ = false;
    }
    int volume = std::clamp(job->job.volume, 0, 100);
    for (int done = 0; done < count;) {
      std::function<void(size_t)> observer;
      {
        // A paused channel holds its job here.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return job->cancelled || !job->channel->paused; });
        if (job->cancelled) return false;
        if (observer_) observer = observer_;
      }
      int n = std::min<int>(block_samples, count - done);
      const int16_t* block = samples + done;
      if (volume != 100) {
        scaled_.assign(block, block + n);
        for (auto& s : scaled_) s = static_cast<int16_t>(s * volume / 100);
        block = scaled_.data();
      }
      if (observer) observer(static_cast<size_t>(n));
      if (!sink_->write(block, static_cast<size_t>(n))) return false;
      done += n;
      // The null sink keeps real time: wait until its clock has caught up.
      if (auto until = sink_->busy_until(); until > Clock::now()) {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, until, [&] { return job->cancelled; });
        if (job->cancelled) return false;
      }
    }
    return true;
  }

  bool cancelled(Job* job) {
    std::lock_guard lock(mutex);
    return job->cancelled;
  }

  Sink* sink_for(int device) {
    std::filesystem::path wav = wav_output_file();
    if (device < 0 || device >= device_count()) device = 0;
    if (sink_ && device == sink_device_ && wav == sink_wav_) return sink_.get();
    sink_.reset();
    if (!wav.empty()) {
      sink_ = std::make_unique<WavSink>(wav);
    } else if (int index = portaudio_index(device); index >= 0) {
      sink_ = PortAudioSink::open(index);
      if (!sink_) say_silent("the sound device \"" + device_name(device) + "\" cannot be opened");
    }
    if (!sink_) sink_ = std::make_unique<NullSink>();
    sink_device_ = device;
    sink_wav_ = wav;
    return sink_.get();
  }

  void speak(Job& job) {
    if (!ready_) return;
    sink_for(job.job.device);
    PhonemeTrace trace;
    if (job.job.voice != voice_) {
      if (espeak_SetVoiceByName(job.job.voice.c_str()) == EE_OK) voice_ = job.job.voice;
    }
    espeak_SetParameter(espeakRATE, std::clamp(job.job.rate, rate_minimum, rate_maximum), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(job.job.pitch, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, 100, 0);
    first_block_ = true;
    const std::string& text = job.job.text;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 this);
    if (cancelled(&job)) sink_->abort();
    // Before the text is reported: whoever waits for its end finds the output whole.
    sink_->text_ended();
  }

  // The Mandarin voice that reads Chinese characters as Mandarin and keeps English words
  // English, judged by the phonemes espeak-ng gives for a probe of each: a stretch read by
  // another language's rules is marked by a switch such as "(en)". Some versions of
  // espeak-ng read Chinese characters with the plain Mandarin voice as English-spoken
  // pinyin, others read Latin letters with the pinyin voice as pinyin.
  std::string choose_mandarin(const std::vector<VoiceInfo>& list) {
    auto phonemes = [](const char8_t* text) {
      std::string out;
      const void* at = text;
      while (at) {
        const char* p = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
        if (p) out += p;
      }
      return out;
    };
    std::string chosen, fallback;
    for (const char* candidate : mandarin_candidates) {
      bool listed = std::any_of(list.begin(), list.end(),
                                [&](const VoiceInfo& v) { return v.identifier == candidate; });
      if (!listed || espeak_SetVoiceByName(candidate) != EE_OK) continue;
      if (phonemes(u8"今天天气很好").find('(') != std::string::npos) continue;
      if (fallback.empty()) fallback = candidate;
      if (phonemes(u8"Hello computer").find("(en)") != std::string::npos) {
        chosen = candidate;
        break;
      }
    }
    voice_.clear();  // the next job sets its own voice
    if (chosen.empty()) chosen = fallback.empty() ? mandarin_candidates[0] : fallback;
    return chosen;
  }

  void initialise() {
    ready_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, buffer_ms, nullptr, 0) > 0;
    std::vector<VoiceInfo> list;
    if (ready_) {
      espeak_SetSynthCallback(&Synthesizer::on_samples);
      for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        std::string identifier = (*v)->identifier ? (*v)->identifier : "";
        if (identifier.empty() || identifier.rfind("mb/", 0) == 0) continue;
        VoiceInfo info;
        info.name = (*v)->name ? (*v)->name : identifier;
        info.identifier = identifier;
        // languages: a priority byte, then the language name, then further pairs.
        if ((*v)->languages && (*v)->languages[0]) info.language = (*v)->languages + 1;
        info.gender = (*v)->gender;
        list.push_back(std::move(info));
      }
    }
    std::string mandarin = ready_ ? choose_mandarin(list) : mandarin_candidates[0];
    std::lock_guard lock(mutex);
    voices_ = std::move(list);
    mandarin_ = std::move(mandarin);
    voices_ready_ = true;
    changed.notify_all();
  }

  void run() {
    initialise();
    std::unique_lock lock(mutex);
    auto ready = [&] {
      return stopping_ ||
             (!jobs_.empty() && (jobs_.front()->cancelled || !jobs_.front()->channel->paused));
    };
    for (;;) {
      if (!ready()) {
        // A text often follows the end of the last one at once (the next line, the next
        // item): watch for it a moment before sleeping, which saves the wake-up.
        uint64_t seen = queued_.load();
        lock.unlock();
        auto until = Clock::now() + std::chrono::microseconds(500);
        while (queued_.load() == seen && Clock::now() < until) std::this_thread::yield();
        lock.lock();
      }
      changed.wait(lock, ready);
      if (jobs_.empty() && stopping_) break;
      current_ = jobs_.front();
      jobs_.pop_front();
      if (!current_->cancelled) {
        lock.unlock();
        speak(*current_);
        lock.lock();
      }
      std::shared_ptr<Job> job = std::move(current_);
      current_.reset();
      ChannelState* channel = job->channel.get();
      --channel->pending;
      if (!channel->closed && job->job.done) {
        reporting_ = channel;
        bool spoken = !job->cancelled;
        lock.unlock();
        job->job.done(spoken);
        job.reset();
        lock.lock();
        reporting_ = nullptr;
      }
      changed.notify_all();
    }
    lock.unlock();
    if (ready_) espeak_Terminate();
    sink_.reset();
  }

  using Clock = std::chrono::steady_clock;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::atomic<uint64_t> queued_{0};
  std::shared_ptr<Job> current_;
  const ChannelState* reporting_ = nullptr;
  std::function<void(size_t)> observer_;
  bool stopping_ = false;
  std::thread thread_;
  std::thread::id thread_id_;
  std::vector<VoiceInfo> voices_;
  std::string mandarin_;
  bool voices_ready_ = false;
  // Used on the synthesis thread only.
  bool ready_ = false;
  bool first_block_ = false;
  std::vector<int16_t> scaled_;  // a block at a volume below full
  std::string voice_;
  std::unique_ptr<Sink> sink_;
  int sink_device_ = -1;
  std::filesystem::path sink_wav_;
};

}  // namespace

SpeechChannel::SpeechChannel() : state_(std::make_shared<ChannelState>()) {}

SpeechChannel::~SpeechChannel() {
  Synthesizer& s = Synthesizer::instance();
  std::unique_lock lock(s.mutex);
  state_->closed = true;
  s.cancel_locked(state_.get());
  s.wait_idle_locked(lock, state_.get());
}

uint64_t SpeechChannel::speak(SpeechJob job) {
  Synthesizer& s = Synthesizer::instance();
  auto entry = std::make_shared<Job>();
  entry->channel = state_;
  entry->job = std::move(job);
  uint64_t number;
  {
    std::lock_guard lock(s.mutex);
    number = state_->next_job++;
    ++state_->pending;
  }
  s.queue(std::move(entry));
  return number;
}

void SpeechChannel::cancel() {
  Synthesizer& s = Synthesizer::instance();
  std::lock_guard lock(s.mutex);
  state_->paused = false;
  s.cancel_locked(state_.get());
}

void SpeechChannel::pause() {
  Synthesizer& s = Synthesizer::instance();
  std::lock_guard lock(s.mutex);
  state_->paused = true;
  s.changed.notify_all();
}

void SpeechChannel::resume() {
  Synthesizer& s = Synthesizer::instance();
  std::lock_guard lock(s.mutex);
  state_->paused = false;
  s.changed.notify_all();
}

bool SpeechChannel::paused() const {
  Synthesizer& s = Synthesizer::instance();
  std::lock_guard lock(s.mutex);
  return state_->paused;
}

size_t SpeechChannel::pending() const {
  Synthesizer& s = Synthesizer::instance();
  std::lock_guard lock(s.mutex);
  return state_->pending;
}

std::vector<VoiceInfo> voices() {
  return Synthesizer::instance().voices();
}

std::string mandarin_voice() {
  return Synthesizer::instance().mandarin();
}

void set_sample_observer(std::function<void(size_t)> observer) {
  Synthesizer::instance().set_observer(std::move(observer));
}

std::unique_ptr<DirectSound8> DirectSound8::create_default() {
  if (device_count() == 0) return nullptr;
  return std::unique_ptr<DirectSound8>(new DirectSound8());
}

long DirectSound8::set_cooperative_level(intptr_t, int) {
  return 0;
}

}  // namespace platform::audio
