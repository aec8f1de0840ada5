// Each back-end on its own: value mappings, voice lists and their edge cases, over the real
// layers and the WAV output.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/codepage/codepage.h"
#include "platform/eci/eci.h"
#include "speech/eci/viavoice_tts.h"
#include "speech/sapi4/ibm_chstts.h"
#include "speech/sapi5/sp_voice.h"

namespace {

using namespace std::chrono_literals;

// Counts OnDone calls; the generation is always current here.
class CountingNotify : public IQVNotify {
 public:
  uint32_t Generation(CQVSynthTextCore*) override { return 0; }
  // The count changes under the mutex that wait_for holds while it tests its condition, so a
  // report cannot slip in unseen between that test and the sleep.
  void OnDone(intptr_t, CQVSynthTextCore*, uint32_t) override {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // n is the total since the object was made, not the number still to come: after wait_for(1), the
  // next text needs wait_for(2). Reports that came earlier satisfy it at once; false means the
  // limit ran out.
  bool wait_for(int n, std::chrono::milliseconds limit = 30s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class Engines : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from writing to one file.
    // Tests within a process share the path, one after another.
    wav_ = std::filesystem::temp_directory_path() /
           ("tessarin-engines-" + std::to_string(::getpid()) + ".wav");
    setenv("TESSARIN_AUDIO_WAV", wav_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(wav_); }
  std::filesystem::path wav_;
  // A member of the fixture, so it outlives the engine that reports to it, which is a local of the
  // test body.
  CountingNotify notify_;
};

// The buffer starts zeroed, so an engine that writes no name yields an empty string instead of
// leftover memory.
std::u16string name_of(IQVSpeechVoice& engine) {
  VoiceName name = {};
  engine.GetVoice(name);
  return name;
}

TEST_F(Engines, Sapi5MapsSpeedAndPitchOntoItsScale) {
  CSpVoice engine;
  ASSERT_EQ(engine.Init(0), 0);
  // The values read back fit steps of 5 counted from the middle and cut towards it: 1 is (1 - 50)
  // / 5 = -9.8, cut to -9, which reads back as 50 - 45 = 5. Likewise 99 becomes step 9 and reads
  // 95.
  struct Case {
    int set, speed_back, pitch_back;
  } cases[] = {
      {0, 0, 0},    {1, 5, 5},    {3, 5, 5},       {50, 50, 50},
      {52, 50, 50}, {99, 95, 95}, {100, 100, 100}, {250, 100, 100},
  };
  for (const Case& c : cases) {
    int speed = -1, pitch = -1;
    // Values above 100 are tried on the pitch alone, which accepts 250 and holds it at 100.
    if (c.set <= 100) {
      EXPECT_EQ(engine.SetSpeed(c.set), 0);
      engine.GetSpeed(&speed);
      EXPECT_EQ(speed, c.speed_back) << c.set;
    }
    EXPECT_EQ(engine.SetPitch(c.set), 0);
    engine.GetPitch(&pitch);
    EXPECT_EQ(pitch, c.pitch_back) << c.set;
  }
  EXPECT_EQ(engine.SetVolume(37), 0);
  int volume = 0;
  engine.GetVolume(&volume);
  EXPECT_EQ(volume, 37);
}

TEST_F(Engines, Sapi5ListsAndSelectsVoicesOnItsDevices) {
  CSpVoice engine;
  ASSERT_EQ(engine.Init(0), 0);
  int count = 0;
  // A null buffer of size 0 asks only for the number of voices.
  ASSERT_EQ(engine.GetVoices(nullptr, 0, &count), 0);
  ASSERT_GT(count, 10);
  VoiceName names[3];
  int written = 0;
  ASSERT_EQ(engine.GetVoices(names, 3, &written), 0);
  EXPECT_EQ(written, count);  // the count is of all voices, only three were written
  EXPECT_EQ(engine.SetVoice(names[1]), 0);
  EXPECT_EQ(name_of(engine), std::u16string(names[1]));
  EXPECT_EQ(engine.SetVoice(u"No such voice"), 1);
  EXPECT_EQ(engine.SetVoice(u""), 1);

  EXPECT_EQ(engine.SetDevice(0), 0);
  EXPECT_EQ(engine.SetDevice(1), 1);  // one output: the WAV file
  int device = -1;
  EXPECT_EQ(engine.GetDevice(&device), 0);
  EXPECT_EQ(device, 0);
}

TEST_F(Engines, Sapi5SpeaksTheMandarinVoiceUnderAChineseLocale) {
  const char* was = std::getenv("LC_ALL");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  // Afterwards the pointer serves only to tell an unset variable from an empty one.
  std::string saved = was ? was : "";
  // Has to come before Init, so that the engine picks its starting voice under the Chinese locale.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  CSpVoice engine;
  ASSERT_EQ(engine.Init(0), 0);
  std::string mandarin = platform::audio::mandarin_voice();
  std::u16string expected;
  for (const auto& voice : platform::audio::voices())
    if (voice.identifier == mandarin) expected = platform::to_utf16(voice.name, platform::cp_utf8);
  EXPECT_EQ(name_of(engine), expected) << mandarin;
  // Without this, a missing Mandarin voice would pass the comparison above if the engine's name
  // were empty too.
  EXPECT_FALSE(expected.empty());
  if (was)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST_F(Engines, Sapi5PauseWhileIdleDoesNotHoldTheNextText) {
  CSpVoice engine;
  ASSERT_EQ(engine.Init(0), 0);
  engine.SetNotify(&notify_, 0, nullptr);
  EXPECT_EQ(engine.Pause(), 0);
  EXPECT_EQ(engine.Speak(u"Heard at once."), 0);
  EXPECT_TRUE(notify_.wait_for(1));
  // A purged stream is not reported: nothing is speaking when its end arrives.
  EXPECT_EQ(engine.Speak(u"This one is dropped before it can end, it is long enough."), 0);
  EXPECT_EQ(engine.Stop(), 0);
  // A report that must not come cannot be waited for, so the test allows time for a late one and
  // then checks that the count is still 1.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(notify_.count(), 1);
  engine.Uninit();
  EXPECT_EQ(engine.Speak(u"x"), static_cast<long>(platform::sapi5::e_fail));
  EXPECT_EQ(engine.SetDevice(0), 1);
}

TEST_F(Engines, Sapi4OffersTheTwoIbmVoices) {
  CIbmChstts engine;
  ASSERT_EQ(engine.Init(0), 0);
  int count = 0;
  EXPECT_EQ(engine.GetVoices(nullptr, 0, &count), 0);
  EXPECT_EQ(count, 2);
  VoiceName names[2] = {};
  // The count here is of the names written, 1 of 2, while the SAPI 5 engine reports all its voices
  // whatever the buffer holds. The zeroed second entry shows that nothing was written past the
  // size given.
  EXPECT_EQ(engine.GetVoices(names, 1, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::u16string(names[0]), u"IBM Female Voice SC");
  EXPECT_EQ(names[1][0], 0);
  // Size 0 is a query only with a null buffer; with a real one it fails and sets the count to 0.
  EXPECT_EQ(engine.GetVoices(names, 0, &count), 1);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(name_of(engine), u"IBM Female Voice SC");
  EXPECT_EQ(engine.SetVoice(u"IBM Male Voice SC"), 0);
  EXPECT_EQ(name_of(engine), u"IBM Male Voice SC");
  EXPECT_EQ(engine.SetVoice(u"Other"), 1);
  // Without a selected mode everything fails until a voice is selected again.
  EXPECT_EQ(engine.Speak(u"x"), static_cast<long>(platform::sapi4::e_nointerface));
  EXPECT_EQ(engine.SetVoice(u"IBM Female Voice SC"), 0);
  for (int device : {0, 5, -1}) EXPECT_EQ(engine.SetDevice(device), 0);
}

TEST_F(Engines, Sapi4MapsValuesOntoTheModeRanges) {
  CIbmChstts engine;
  ASSERT_EQ(engine.Init(0), 0);
  // Volume 0 to 0xFFFF, speed levels 0 to 200, pitch 50 to 350 Hz; the reading back
  // truncates. The engine starts at the middle speed.
  int speed = -1;
  EXPECT_EQ(engine.GetSpeed(&speed), 0);
  EXPECT_EQ(speed, 50);
  // Pointers to members pair each setter with its getter, so one loop covers volume, speed and
  // pitch.
  struct Case {
    long (CIbmChstts::*set)(int);
    long (CIbmChstts::*get)(int*);
    int value, back;
  } cases[] = {
      {&CIbmChstts::SetVolume, &CIbmChstts::GetVolume, 50, 49},
      {&CIbmChstts::SetVolume, &CIbmChstts::GetVolume, 100, 100},
      {&CIbmChstts::SetSpeed, &CIbmChstts::GetSpeed, 52, 52},
      {&CIbmChstts::SetSpeed, &CIbmChstts::GetSpeed, 0, 0},
      {&CIbmChstts::SetPitch, &CIbmChstts::GetPitch, 32, 32},
      {&CIbmChstts::SetPitch, &CIbmChstts::GetPitch, 100, 100},
  };
  // Volume 50 shows the truncation: 50 * 65535 / 100 is 32767, and 32767 * 100 / 65535 is 49.99,
  // read as 49. Pitch 32 survives because each step is a whole 3 Hz: 50 + 96 = 146 Hz and back.
  for (const Case& c : cases) {
    EXPECT_EQ((engine.*c.set)(c.value), 0);
    int back = -1;
    EXPECT_EQ((engine.*c.get)(&back), 0);
    EXPECT_EQ(back, c.back) << c.value;
    // Reading leaves the value where it was.
    (engine.*c.get)(&back);
    EXPECT_EQ(back, c.back) << c.value;
  }
  int out;
  EXPECT_EQ(engine.GetVolume(nullptr), 1);
  EXPECT_EQ(engine.GetDevice(&out), 0);
  EXPECT_EQ(out, 0);
}

TEST_F(Engines, EciOffersItsPresetsAndMapsSpeed) {
  CViavoiceTts engine;
  ASSERT_EQ(engine.Init(0), 0);
  int count = 0;
  EXPECT_EQ(engine.GetVoices(nullptr, 0, &count), 0);
  EXPECT_EQ(count, 8);
  VoiceName names[8] = {};
  EXPECT_EQ(engine.GetVoices(names, 3, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::u16string(names[2]), u"Child 1");
  EXPECT_EQ(names[3][0], 0);

  EXPECT_EQ(engine.SetVoice(u"Adult Female 2"), 0);
  EXPECT_EQ(name_of(engine), u"Adult Female 2");
  // An unknown name reports success here and keeps the current voice, whereas the SAPI 4 engine
  // returns 1 and loses its selection.
  EXPECT_EQ(engine.SetVoice(u"Nobody"), 0);
  EXPECT_EQ(name_of(engine), u"Adult Female 2");

  EXPECT_EQ(engine.SetSpeed(52), 0);
  int speed = 0;
  engine.GetSpeed(&speed);
  EXPECT_EQ(speed, 52);  // 130 / 2.5
  EXPECT_EQ(engine.SetVolume(20), 0);
  EXPECT_EQ(engine.SetVolume(20), 0);  // whatever the previous value was
  EXPECT_EQ(engine.SetPitch(101), 1);  // out of ECI's range
  EXPECT_EQ(engine.SetDevice(0), 0);
  EXPECT_EQ(engine.SetDevice(3), 1);
}

TEST_F(Engines, EciSpeaksAndReportsEachText) {
  CViavoiceTts engine;
  ASSERT_EQ(engine.Init(0), 0);
  engine.SetNotify(&notify_, 0, nullptr);
  EXPECT_EQ(engine.Speak(u"One."), 0);
  // A character that the code page lacks must not cost the text its report: the wait below needs
  // both.
  EXPECT_EQ(engine.Speak(u"Two, with \u20AC9 in it."), 0);  // the euro sign is not in GBK
  EXPECT_TRUE(notify_.wait_for(2));
  EXPECT_EQ(engine.Speak(u"A text long enough to be stopped before its index comes back."), 0);
  EXPECT_EQ(engine.Stop(), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(notify_.count(), 2);
}

struct IndexLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<long> indices;
  // Static, since the library takes a plain function pointer; the log to fill arrives through the
  // data argument given at registration.
  static int callback(ECIHand, int message, long parameter, void* data) {
    auto* log = static_cast<IndexLog*>(data);
    std::lock_guard lock(log->mutex);
    if (message == eciIndexReply) log->indices.push_back(parameter);
    log->changed.notify_all();
    return eciDataProcessed;
  }
};

TEST_F(Engines, EciLibraryRepliesToIndexMarksInOrder) {
  ECIHand h = eciNew();
  ASSERT_NE(h, NULL_ECI_HAND);
  IndexLog log;
  eciRegisterCallback(h, &IndexLog::callback, &log);
  // A refused value returns -1 and changes nothing: the next call returns the previous setting,
  // which is still American English.
  EXPECT_EQ(eciSetParam(h, eciLanguageDialect, 0x12345), -1);
  EXPECT_EQ(eciSetParam(h, eciLanguageDialect, eciMandarinChinese), eciGeneralAmericanEnglish);
  // A successful set returns the old value, 50. The refused 251 then leaves 131 in place.
  EXPECT_EQ(eciSetVoiceParam(h, 0, eciSpeed, 131), 50);
  EXPECT_EQ(eciSetVoiceParam(h, 0, eciSpeed, 251), -1);
  EXPECT_EQ(eciGetVoiceParam(h, 0, eciSpeed), 131);
  char name[31];
  EXPECT_EQ(eciGetVoiceName(h, 8, name), 1);
  EXPECT_STREQ(name, "Elderly Male 1");
  EXPECT_EQ(eciGetVoiceName(h, 9, name), 0);

  eciAddText(h, "你好");
  eciInsertIndex(h, 7);
  eciAddText(h, "再见");
  eciInsertIndex(h, 8);
  // Two marks with no text between them still get a reply each.
  eciInsertIndex(h, 9);
  eciSynthesize(h);
  {
    // The inner block releases the mutex before eciDelete, so a callback still under way can take
    // it and return.
    std::unique_lock lock(log.mutex);
    ASSERT_TRUE(log.changed.wait_for(lock, 30s, [&] { return log.indices.size() == 3; }));
    EXPECT_EQ(log.indices, (std::vector<long>{7, 8, 9}));
  }
  EXPECT_EQ(eciDelete(h), NULL_ECI_HAND);
}

}  // namespace
