/*
 * Keeps one engine per handle, with its parameters, a voice table, text not yet synthesized and a
 * channel to the audio layer. Text and index marks gather in a pending list until a synthesize
 * call cuts them into jobs, each a run of text followed by its marks. A job copies the settings in
 * force when it is queued, so later changes affect later jobs only. Once a job has been spoken,
 * its marks go to the registered callback. One mutex per engine guards the settings and the
 * pending list, and it is released before the channel or the callback is called.
 */
#include "platform/eci/eci.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/codepage/codepage.h"

namespace {

using VoiceParams = int[eciNumVoiceParams];

struct Preset {
  const char* name;
  const char* variant;  // espeak-ng's voice variant
  int gender, head, pitch, fluctuation, roughness, breathiness, speed, volume;
};

// Entry i describes voice number i + 1: voice 3 is presets[2], with variant f4.
constexpr Preset presets[eciNumPresetVoices] = {
    {"Adult Male 1", "m1", 0, 50, 50, 30, 0, 0, 50, 90},
    {"Adult Female 1", "f1", 1, 50, 65, 40, 0, 50, 50, 90},
    {"Child 1", "f4", 1, 22, 75, 35, 0, 40, 50, 90},
    {"Adult Male 2", "m2", 0, 56, 45, 20, 0, 0, 50, 90},
    {"Adult Male 3", "m3", 0, 45, 55, 35, 0, 0, 50, 90},
    {"Adult Female 2", "f2", 1, 45, 70, 45, 0, 50, 50, 90},
    {"Elderly Female 1", "f5", 1, 53, 60, 60, 30, 50, 40, 90},
    {"Elderly Male 1", "m7", 0, 58, 40, 55, 30, 0, 40, 90},
};

// The highest value of each voice parameter, indexed by the header's enum: entry 0 is gender with
// 1, entry 6 is speed with 250. The lowest is 0 throughout.
constexpr int voice_param_max[eciNumVoiceParams] = {1, 100, 100, 100, 100, 100, 250, 100};

struct Dialect {
  int id;
  const char* voice;
};

constexpr Dialect dialects[] = {
    {eciGeneralAmericanEnglish, "gmw/en-US"},
    {eciBritishEnglish, "gmw/en"},
    {eciCastilianSpanish, "roa/es"},
    {eciMexicanSpanish, "roa/es-419"},
    {eciStandardFrench, "roa/fr"},
    {eciCanadianFrench, "roa/fr-CA"},
    {eciStandardGerman, "gmw/de"},
    {eciStandardItalian, "roa/it"},
    {eciMandarinChinese, nullptr},  // espeak-ng's Mandarin voice
};

bool known_dialect(int id) {
  for (const Dialect& d : dialects)
    if (d.id == id) return true;
  return false;
}

// A null voice is asked of the audio layer at each call. An engine only ever stores known ids, so
// its own dialect does not reach the last return.
std::string dialect_voice(int id) {
  for (const Dialect& d : dialects)
    if (d.id == id) return d.voice ? d.voice : platform::audio::mandarin_voice();
  return "gmw/en-US";
}

struct Item {
  std::string text;  // GBK
  bool index = false;
  int value = 0;
};

struct Engine {
  std::mutex mutex;
  int params[eciNumParams] = {};
  // Slot 0 is the active voice, which jobs are spoken with; slots 1 to 8 are the presets, hence
  // the extra element.
  VoiceParams voices[eciNumPresetVoices + 1] = {};
  int active_preset = 1;  // the preset whose variant the active voice speaks with
  std::vector<Item> pending;
  ECICallback callback = nullptr;
  void* data = nullptr;
  int device = -1;
  // Declared last so that it is destroyed first, while the mutex and callback that the done
  // functions use still exist.
  platform::audio::SpeechChannel channel;
};

Engine* engine_of(ECIHand h) {
  return static_cast<Engine*>(h);
}

void load_preset(VoiceParams& to, const Preset& p) {
  // The order must follow the header's voice parameter enum, since the values are later read by
  // those indices.
  const int values[eciNumVoiceParams] = {p.gender,    p.head,        p.pitch, p.fluctuation,
                                         p.roughness, p.breathiness, p.speed, p.volume};
  std::copy(values, values + eciNumVoiceParams, to);
}

// Queues one job: the text, then its index marks once it has been spoken.
void queue_job(Engine* e, ECIHand h, std::string text, std::vector<int> indices) {
  platform::audio::SpeechJob job;
  job.text = platform::gbk_to_utf8(text);
  int dialect;
  const char* variant;
  {
    std::lock_guard lock(e->mutex);
    dialect = e->params[eciLanguageDialect];
    variant = presets[e->active_preset - 1].variant;
    const VoiceParams& v = e->voices[0];
    job.pitch = v[eciPitchBaseline];
    // Maps speed 0 to 250 linearly onto the audio layer's rate range, in whole numbers: 0 gives
    // the minimum, 125 the middle, 250 the maximum, and a preset's 50 a fifth of the way up.
    job.rate = platform::audio::rate_minimum +
               v[eciSpeed] * (platform::audio::rate_maximum - platform::audio::rate_minimum) / 250;
    job.volume = v[eciVolume];
    job.device = e->device;
  }
  // A new engine gets "gmw/en-US+m1": the dialect's voice, then the variant of the active preset.
  job.voice = dialect_voice(dialect) + "+" + variant;
  job.done = [e, h, indices = std::move(indices)](bool spoken) {
    if (!spoken) return;
    ECICallback callback;
    void* data;
    {
      // The callback is copied under the lock and called without it. The mutex is not recursive,
      // so a callback that calls back into this interface would otherwise deadlock.
      std::lock_guard lock(e->mutex);
      callback = e->callback;
      data = e->data;
    }
    for (int index : indices)
      if (callback && callback(h, eciIndexReply, index, data) == eciDataAbort) {
        // An abort from the callback drops the marks left in this job and cancels the channel.
        e->channel.cancel();
        return;
      }
  };
  e->channel.speak(std::move(job));
}

}  // namespace

extern "C" {

ECIHand eciNew(void) {
  auto* e = new Engine();
  e->params[eciSampleRate] = 1;
  e->params[eciLanguageDialect] = eciGeneralAmericanEnglish;
  for (int i = 0; i < eciNumPresetVoices; ++i) load_preset(e->voices[i + 1], presets[i]);
  // Voice 0 starts as a copy of preset 1, which matches the initial active_preset.
  load_preset(e->voices[0], presets[0]);
  return e;
}

ECIHand eciDelete(ECIHand h) {
  delete engine_of(h);
  return NULL_ECI_HAND;
}

int eciSetParam(ECIHand h, int parameter, int value) {
  Engine* e = engine_of(h);
  if (!e || parameter < 0 || parameter >= eciNumParams) return -1;
  if (parameter == eciSampleRate && (value < 0 || value > 2)) return -1;
  if (parameter == eciLanguageDialect && !known_dialect(value)) return -1;
  std::lock_guard lock(e->mutex);
  int previous = e->params[parameter];
  e->params[parameter] = value;
  return previous;
}

int eciGetParam(ECIHand h, int parameter) {
  Engine* e = engine_of(h);
  if (!e || parameter < 0 || parameter >= eciNumParams) return -1;
  std::lock_guard lock(e->mutex);
  return e->params[parameter];
}

int eciCopyVoice(ECIHand h, int from, int to) {
  Engine* e = engine_of(h);
  if (!e || from < 0 || from > eciNumPresetVoices || to < 0 || to > eciNumPresetVoices) return 0;
  std::lock_guard lock(e->mutex);
  std::copy(e->voices[from], e->voices[from] + eciNumVoiceParams, e->voices[to]);
  // Parameters alone do not carry the variant, so the preset's number is noted when it becomes the
  // active voice. Copying voice 0 into a preset leaves the variant alone.
  if (to == 0 && from > 0) e->active_preset = from;
  return 1;
}

int eciGetVoiceName(ECIHand h, int voice, char* name) {
  if (!engine_of(h) || !name || voice < 1 || voice > eciNumPresetVoices) return 0;
  std::strncpy(name, presets[voice - 1].name, 30);
  // strncpy writes no terminator when the name fills all 30 bytes, so the caller's buffer must
  // hold 31.
  name[30] = 0;
  return 1;
}

int eciGetVoiceParam(ECIHand h, int voice, int parameter) {
  Engine* e = engine_of(h);
  if (!e || voice < 0 || voice > eciNumPresetVoices || parameter < 0 ||
      parameter >= eciNumVoiceParams)
    return -1;
  std::lock_guard lock(e->mutex);
  return e->voices[voice][parameter];
}

int eciSetVoiceParam(ECIHand h, int voice, int parameter, int value) {
  Engine* e = engine_of(h);
  if (!e || voice < 0 || voice > eciNumPresetVoices || parameter < 0 ||
      parameter >= eciNumVoiceParams || value < 0 || value > voice_param_max[parameter])
    return -1;
  std::lock_guard lock(e->mutex);
  int previous = e->voices[voice][parameter];
  e->voices[voice][parameter] = value;
  return previous;
}

int eciAddText(ECIHand h, const char* text) {
  Engine* e = engine_of(h);
  if (!e || !text) return 0;
  std::lock_guard lock(e->mutex);
  // Text added in several calls joins one item until a mark comes between, so a GBK character
  // split over two calls is whole again before it is converted.
  if (e->pending.empty() || e->pending.back().index) e->pending.push_back(Item{});
  e->pending.back().text += text;
  return 1;
}

int eciInsertIndex(ECIHand h, int index) {
  Engine* e = engine_of(h);
  if (!e) return 0;
  std::lock_guard lock(e->mutex);
  e->pending.push_back(Item{"", true, index});
  return 1;
}

int eciSynthesize(ECIHand h) {
  Engine* e = engine_of(h);
  if (!e) return 0;
  std::vector<Item> items;
  {
    std::lock_guard lock(e->mutex);
    // Taking the whole list at once empties it for the next call and frees the mutex, which
    // queue_job locks itself.
    items.swap(e->pending);
  }
  std::string text;
  std::vector<int> indices;
  for (Item& item : items) {
    if (item.index) {
      indices.push_back(item.value);
      continue;
    }
    // Text that follows a mark closes the job before it. "A", mark 1, mark 2, "B", mark 3 become
    // two jobs: "A" with marks 1 and 2, then "B" with mark 3. Marks ahead of any text get a job
    // with empty text.
    if (!indices.empty()) {
      queue_job(e, h, std::move(text), std::move(indices));
      // A moved-from string or vector has no specified content, so both are cleared before reuse.
      text.clear();
      indices.clear();
    }
    text += item.text;
  }
  if (!text.empty() || !indices.empty()) queue_job(e, h, std::move(text), std::move(indices));
  return 1;
}

int eciStop(ECIHand h) {
  Engine* e = engine_of(h);
  if (!e) return 0;
  {
    std::lock_guard lock(e->mutex);
    e->pending.clear();
  }
  // Called with the mutex free, so that a done function on the synthesis thread can still take it.
  e->channel.cancel();
  return 1;
}

int eciSetOutputDevice(ECIHand h, int device) {
  Engine* e = engine_of(h);
  if (!e || device < -1 || device >= platform::audio::device_count()) return 0;
  std::lock_guard lock(e->mutex);
  e->device = device;
  return 1;
}

int eciPause(ECIHand h, int on) {
  Engine* e = engine_of(h);
  if (!e) return 0;
  if (on)
    e->channel.pause();
  else
    e->channel.resume();
  return 1;
}

void eciRegisterCallback(ECIHand h, ECICallback callback, void* data) {
  Engine* e = engine_of(h);
  if (!e) return;
  std::lock_guard lock(e->mutex);
  e->callback = callback;
  e->data = data;
}

}  // extern "C"
