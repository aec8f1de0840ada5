// The synthesis core over scripted engines: voice probing, primary and secondary engines,
// text runs and the end-of-text accounting.
#include "speech/core/synth_core.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests the synthesis core without real speech. A factory gives the core ScriptedEngine objects,
// which take their voices from a shared Engines world, log each text they receive and end a text
// only when the test calls finish(). The test thus decides when ends arrive, late ones of stopped
// texts included, and reads the outcome from the log and from Reports. Voices are put into the
// world before init(), where the core meets its engines. The last tests take text runs and the
// segment queue on their own.
struct Engines;

// An engine whose texts end only when the test says so.
class ScriptedEngine : public IQVSpeechVoice {
 public:
  ScriptedEngine(Engines& world, int kind) : world_(world), kind_(kind) {}
  // Engine calls return 0 for success, whereas the core's own calls return 1.
  long Init(intptr_t) override;
  long Uninit() override { return 0; }
  long SetDevice(int) override { return 0; }
  long GetDevice(int* d) override { return *d = 0, 0; }
  long GetVoices(VoiceName* names, int capacity, int* count) override;
  long SetVoice(const char16_t* name) override;
  long GetVoice(char16_t* name) override { return copy_voice_name(name, voice_.c_str()), 0; }
  long SpeakPurge(const char16_t* text) override;
  long Speak(const char16_t* text) override;
  long Stop() override;
  long Pause() override { return 0; }
  long Resume() override { return 0; }
  long SetVolume(int v) override { return volume_ = v, 0; }
  long GetVolume(int* v) override { return *v = volume_, 0; }
  long SetSpeed(int) override { return 0; }
  long GetSpeed(int* v) override { return *v = 50, 0; }
  long SetPitch(int) override { return 0; }
  long GetPitch(int* v) override { return *v = 50, 0; }
  long SetNotify(IQVNotify* notify, intptr_t parameter, CQVSynthTextCore* core) override {
    notify_ = notify, parameter_ = parameter, core_ = core;
    return 0;
  }
  // Ends the oldest text this engine was given, as its notification would.
  void finish() {
    // The text must exist: front() on an empty list is undefined. The entry is copied and erased
    // before OnDone, because the core may answer by handing this same engine its next run, which
    // appends to spoken_. The generation passed on is the one from the time of speaking, so the
    // end of a stopped text carries an old number.
    auto [text, generation] = spoken_.front();
    spoken_.erase(spoken_.begin());
    if (notify_) notify_->OnDone(parameter_, core_, generation);
  }

  // Must outlive the engine; TearDown releases the core before the fixture's world_ is destroyed.
  Engines& world_;
  int kind_;
  std::u16string voice_;
  int volume_ = 50;
  // Texts not yet ended, oldest first, each with the queue generation in force when it was handed
  // over.
  std::vector<std::pair<std::u16string, uint32_t>> spoken_;
  IQVNotify* notify_ = nullptr;
  intptr_t parameter_ = 0;
  CQVSynthTextCore* core_ = nullptr;
};

struct Engines {
  std::map<int, std::vector<std::u16string>> voices;  // by kind; a kind absent fails Init
  std::vector<ScriptedEngine*> alive;
  std::vector<std::u16string> log;  // "kind:text" of every text handed to an engine
  // Read at each SetVoice call, so setting it also affects engines that already exist.
  bool refuse_voice = false;

  CQVSynthTextCore::EngineFactory factory() {
    return [this](int kind) -> std::unique_ptr<IQVSpeechVoice> {
      auto engine = std::make_unique<ScriptedEngine>(*this, kind);
      // Noted before ownership passes to the core; the list itself owns nothing.
      alive.push_back(engine.get());
      return engine;
    };
  }
  // Searches from the newest back, since the core may have made more than one engine of a kind.
  // Null if there was none.
  ScriptedEngine* latest(int kind) {
    for (auto it = alive.rbegin(); it != alive.rend(); ++it)
      if ((*it)->kind_ == kind) return *it;
    return nullptr;
  }
};

long ScriptedEngine::Init(intptr_t) {
  return world_.voices.count(kind_) ? 0 : 1;
}

// The count is the full number even when fewer names fit: with 5 voices and a capacity of 2, two
// are copied and 5 is reported. Null names ask for the count alone.
long ScriptedEngine::GetVoices(VoiceName* names, int capacity, int* count) {
  const auto& list = world_.voices[kind_];
  *count = static_cast<int>(list.size());
  for (int i = 0; names && i < capacity && i < *count; ++i)
    copy_voice_name(names[i], list[i].c_str());
  return 0;
}

long ScriptedEngine::SetVoice(const char16_t* name) {
  if (world_.refuse_voice) return 1;
  voice_ = name;
  return 0;
}

// As Stop keeps the texts, a purged text stays ahead of the new one in spoken_, and the next
// finish() delivers its late end.
long ScriptedEngine::SpeakPurge(const char16_t* text) {
  Stop();
  return Speak(text);
}

long ScriptedEngine::Speak(const char16_t* text) {
  spoken_.emplace_back(text, notify_ ? notify_->Generation(core_) : 0);
  // Makes a single digit of the kind, so kind 3 logs "3:Hello ". This works for kinds 0 to 9.
  world_.log.push_back(std::u16string(1, char16_t(u'0' + kind_)) + u":" + text);
  return 0;
}

long ScriptedEngine::Stop() {
  return 0;
}  // keeps its texts: their ends arrive late

struct Reports {
  // Static because the callback is a plain function without an object. The list is shared by the
  // tests, so SetUp clears it.
  static inline std::vector<std::pair<intptr_t, intptr_t>> calls;
  static void callback(intptr_t, intptr_t v1, intptr_t v2) { calls.emplace_back(v1, v2); }
};

class SynthCore : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::calls.clear();
    world_.voices[kind_ibm_sapi4] = {u"IBM Female Voice SC", u"IBM Male Voice SC"};
    world_.voices[kind_sapi5] = {u"English", u"Other"};
  }
  void init() {
    core_ = new CQVSynthTextCore(world_.factory());
    ASSERT_EQ(core_->Init(0), 1);
    // The 1 and 2 come back as the two values of each report.
    core_->SetNotify(&Reports::callback, 1, 2);
  }
  void TearDown() override {
    // The core is given up through Release, not delete. It is null if the test never reached
    // init().
    if (core_) core_->Release();
  }
  Engines world_;
  CQVSynthTextCore* core_ = nullptr;
};

TEST_F(SynthCore, ProbesEveryKindInOrderAndDefaultsToTheFirstVoice) {
  // Added last but expected in the middle of the list: the order is that of the kinds, not of
  // insertion.
  world_.voices[kind_eci] = {u"Adult Male 1"};
  init();
  std::vector<std::u16string> names;
  for (const char16_t* n = core_->GetFirstVoice(); n; n = core_->GetNextVoice()) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"IBM Female Voice SC", u"IBM Male Voice SC",
                                                u"Adult Male 1", u"English", u"Other"}));
  EXPECT_EQ(core_->GetNextVoice(), nullptr);
  EXPECT_EQ(std::u16string(core_->GetVoice()), u"IBM Female Voice SC");
  // The default voice is also set in the engine, not just reported by the core.
  EXPECT_EQ(world_.latest(kind_ibm_sapi4)->voice_, u"IBM Female Voice SC");
}

// With no kinds in the world each engine's Init fails. The core still starts, but has no voice,
// refuses texts and gives -1 as its volume.
TEST_F(SynthCore, WithoutEnginesNothingSpeaks) {
  world_.voices.clear();
  init();
  EXPECT_EQ(core_->GetFirstVoice(), nullptr);
  EXPECT_EQ(core_->GetVoice(), nullptr);
  EXPECT_EQ(core_->Speak(u"text"), 0);
  EXPECT_EQ(core_->GetVolume(), -1);
  EXPECT_EQ(core_->SetVolume(10), 0);
}

TEST_F(SynthCore, SetVoiceFindsExactNamesAndKeepsAFailedEngine) {
  init();
  EXPECT_EQ(core_->SetVoice(u"english"), 0);
  EXPECT_EQ(std::u16string(core_->GetVoice()), u"IBM Female Voice SC");
  EXPECT_EQ(core_->SetVoice(u"English"), 1);
  EXPECT_EQ(std::u16string(core_->GetVoice()), u"English");
  world_.refuse_voice = true;
  EXPECT_EQ(core_->SetVoice(u"Other"), 0);
  EXPECT_EQ(std::u16string(core_->GetVoice()), u"English");  // the position stays
  // The engine that refused the voice speaks from now on, and its ends are reported.
  ASSERT_EQ(core_->Speak(u"text"), 1);
  world_.latest(kind_sapi5)->finish();
  EXPECT_EQ(Reports::calls.size(), 1u);
  // The same for the secondary engine.
  EXPECT_EQ(core_->SetVoice2(u"Other"), 0);
  // A notify target shows that the engine was connected although it refused the voice; without one
  // its ends would be lost.
  ASSERT_NE(world_.latest(kind_sapi5)->notify_, nullptr);
}

TEST_F(SynthCore, EachTextIsReportedOnceAndStoppedTextsNever) {
  init();
  ScriptedEngine* engine = world_.latest(kind_ibm_sapi4);
  ASSERT_EQ(core_->SpeakQueued(u"one"), 1);
  ASSERT_EQ(core_->SpeakQueued(u"two"), 1);
  engine->finish();
  engine->finish();
  EXPECT_EQ(Reports::calls.size(), 2u);

  // "old" is stopped by the next Speak; its end arrives after "new" was queued.
  ASSERT_EQ(core_->Speak(u"old"), 1);
  ASSERT_EQ(core_->Speak(u"new"), 1);
  // spoken_ holds "old" and then "new". This end carries the generation from before the second
  // Speak, so the count stays at 2; the next one is current and makes it 3.
  engine->finish();  // the late end of "old"
  EXPECT_EQ(Reports::calls.size(), 2u);
  engine->finish();
  ASSERT_EQ(Reports::calls.size(), 3u);
  EXPECT_EQ(Reports::calls.back(), std::make_pair(intptr_t{1}, intptr_t{2}));

  EXPECT_EQ(core_->Speak(u""), 0);
  EXPECT_EQ(core_->Speak(nullptr), 0);
}

TEST_F(SynthCore, MixedTextsAlternateBetweenTheTwoEngines) {
  init();
  ASSERT_EQ(core_->SetVoice2(u"English"), 1);
  ScriptedEngine* chinese = world_.latest(kind_ibm_sapi4);
  ScriptedEngine* english = world_.latest(kind_sapi5);
  world_.log.clear();
  // Splits into "Hello ", "你好 " and "world". Only the first run is handed over at once; each later
  // one waits for the end of the run before it, so the two engines never talk over each other.
  ASSERT_EQ(core_->SpeakQueued(u"Hello 你好 world"), 1);
  EXPECT_EQ(world_.log, std::vector<std::u16string>{u"3:Hello "});
  english->finish();
  EXPECT_EQ(world_.log.back(), u"1:你好 ");
  chinese->finish();
  EXPECT_EQ(world_.log.back(), u"3:world");
  // Two of three runs are done, and the caller hears nothing until the last one ends: one text,
  // one report.
  EXPECT_TRUE(Reports::calls.empty());
  english->finish();
  EXPECT_EQ(Reports::calls.size(), 1u);

  world_.log.clear();
  ASSERT_EQ(core_->SpeakQueued(u"   "), 1);
  // Blanks alone count as class 0 and go to the secondary engine, so the text is still spoken and
  // can end.
  EXPECT_EQ(world_.log, std::vector<std::u16string>{u"3:   "});
}

TEST_F(SynthCore, IbmVoicesCannotBeSecondary) {
  init();
  // Makes a SAPI 5 voice the primary, so the IBM voice below is refused for its kind and not for
  // being the primary's own name.
  ASSERT_EQ(core_->SetVoice(u"English"), 1);
  EXPECT_EQ(core_->SetVoice2(u"IBM Male Voice SC"), 0);
  EXPECT_EQ(core_->GetVoice2(), nullptr);
  EXPECT_EQ(core_->SetVoice2(u"Other"), 1);
  EXPECT_EQ(std::u16string(core_->GetVoice2()), u"Other");
  EXPECT_EQ(core_->SetVoice2(u"English"), 1);  // the primary's own name removes it
  EXPECT_EQ(core_->GetVoice2(), nullptr);
}

TEST(TextRuns, SplitAtLetterBoundariesWithSpacesInTheirRun) {
  // Class 0 is a run of Latin letters, class 1 anything else, digits included: "123abc" is cut
  // before the a. Leading spaces take the class of the first character after them, so "  中文" is
  // one run of class 1, while trailing spaces stay with the run they follow.
  struct Case {
    const char16_t* text;
    int run_class;
    std::u16string run;
  } cases[] = {
      {u"Hello 你好 world", 0, u"Hello "},
      {u"你好 world", 1, u"你好 "},
      {u"123abc", 1, u"123"},
      {u"   ", 0, u"   "},
      {u"  中文", 1, u"  中文"},
      {u"a", 0, u"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_run_class(c.text), c.run_class);
    auto run = next_text_run(c.text);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(std::u16string(run.get()), c.run);
  }
  // Null means that no text is left, which is how a caller walking through the runs knows to stop.
  EXPECT_EQ(next_text_run(u""), nullptr);
  EXPECT_EQ(next_text_run(nullptr), nullptr);
  EXPECT_EQ(text_run_class(u""), 0);
}

TEST(SegmentQueue, LateEndsOfAnEarlierGenerationPopNothing) {
  SegmentQueue queue;
  uint32_t before = queue.generation();
  queue.push(Segment{});
  queue.clear();
  queue.push(Segment{});
  Segment s;
  // clear() began a new generation, so the old number is refused and the segment pushed afterwards
  // stays. The next call with the current number takes it, and the last one finds the queue empty.
  EXPECT_FALSE(queue.pop_current(before, &s));
  EXPECT_TRUE(queue.pop_current(queue.generation(), &s));
  EXPECT_FALSE(queue.pop_current(queue.generation(), &s));
}

TEST(SegmentQueue, ManyThreadsPushAndPop) {
  SegmentQueue queue;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        queue.push(Segment{'C', std::make_unique<char16_t[]>(2)});
        Segment s;
        // Each thread pushes before it pops, so there is a segment for every pop, though perhaps
        // one from another thread. All 2000 pushed are taken again, which leaves the queue empty
        // after the joins.
        queue.pop(&s);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
