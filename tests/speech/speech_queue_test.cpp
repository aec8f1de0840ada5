// Speaking through the exported interface into the WAV output: queueing, stopping,
// pausing and the end-of-text callback, for a voice of each engine.
#include <thread>

#include "quenvox_library.h"

namespace {

using namespace std::chrono_literals;

constexpr char english[] = "The quick brown fox jumps over the lazy dog.";
constexpr char mandarin[] = "今天天气很好，我们去公园散步吧。";
constexpr char long_text[] =
    "Speech synthesis turns written text into sound. This sentence is long enough that the "
    "synthesis takes a while, so that stopping and pausing can be seen to take effect before "
    "its end. It goes on for a few more words, and then a few more, and then it ends here.";

struct VoiceCase {
  const char* name;  // the voice, as the library lists it
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
  *os << c.name;
}

const VoiceCase voices[] = {
    {"IBM Female Voice SC"},
    {"IBM Male Voice SC"},
    {"Adult Male 1"},                          // ECI
    {"Adult Female 1"},                        // ECI
    {"English (America)"},                     // SAPI 5
    {"Chinese (Mandarin, latin as English)"},  // SAPI 5
};

class SpeechQueue : public SpeechFolder, public ::testing::WithParamInterface<VoiceCase> {
 protected:
  void SetUp() override {
    SpeechFolder::SetUp();
    ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
    ASSERT_EQ(lib_.qvttsSetVoiceA(GetParam().name), 1) << GetParam().name;
    lib_.qvttsSetNotify(&NotifyLog::callback, 1, 7);
  }

  // Speaks the text to its end; the number of samples it took.
  size_t speak_whole(const char* text) { return speak_and_record(text).size(); }
  // Speaks the text to its end; its samples.
  std::vector<int16_t> speak_and_record(const char* text) {
    size_t before = samples();
    size_t reports = log_.count();
    EXPECT_EQ(lib_.qvttsSpeakA(text), 1);
    EXPECT_TRUE(log_.wait_for(reports + 1));
    return samples_from(before);
  }
};

TEST_P(SpeechQueue, SpeaksMandarinAndEnglishIntoTheDevice) {
  size_t chinese = speak_whole(mandarin);
  size_t short_english = speak_whole("Hello.");
  size_t long_english = speak_whole(english);
  EXPECT_GT(chinese, 2000u);
  EXPECT_GT(short_english, 1000u);
  EXPECT_GT(long_english, short_english * 2);
  ASSERT_EQ(log_.count(), 3u);
  EXPECT_EQ(log_.calls[0], std::make_pair(intptr_t{1}, intptr_t{7}));
  EXPECT_EQ(log_.zeros[0], 0);

  // A faster speed gives fewer samples for the same text.
  lib_.qvttsSetSpeed(10);
  size_t slow = speak_whole(english);
  lib_.qvttsSetSpeed(90);
  size_t fast = speak_whole(english);
  EXPECT_LT(fast * 3, slow * 2) << fast << " " << slow;
}

TEST_P(SpeechQueue, VolumeAndPitchChangeTheSound) {
  struct Case {
    const char* what;
    int (*set)(unsigned);
    unsigned low, high;
    double (*measure)(const std::vector<int16_t>&);
    double ratio_min, ratio_max;  // of the measure at the high value to that at the low one
  } cases[] = {
      {"volume, RMS", lib_.qvttsSetVolume, 25, 100, &rms, 3.3, 5},
      {"pitch, Hz", lib_.qvttsSetPitch, 10, 90, &fundamental_hz, 1.3, 4},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.set(c.low), 1);
    double low = c.measure(speak_and_record(english));
    ASSERT_EQ(c.set(c.high), 1);
    double high = c.measure(speak_and_record(english));
    ASSERT_GT(low, 0) << c.what;
    EXPECT_GT(high / low, c.ratio_min) << c.what << ": " << low << " to " << high;
    EXPECT_LT(high / low, c.ratio_max) << c.what << ": " << low << " to " << high;
  }
}

TEST_P(SpeechQueue, Speak2QueuesAndReportsEachTextInOrder) {
  lib_.qvttsSetNotify(&NotifyLog::callback, 1, 1);
  ASSERT_EQ(lib_.qvttsSpeakA("One."), 1);
  lib_.qvttsSetNotify(&NotifyLog::callback, 1, 1);
  ASSERT_EQ(lib_.qvttsSpeak2A("Two."), 1);
  ASSERT_EQ(lib_.qvttsSpeak2W(u"Three."), 1);
  ASSERT_TRUE(log_.wait_for(3));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log_.count(), 3u);
  EXPECT_EQ(lib_.qvttsSpeak2A(""), 0);
  EXPECT_EQ(lib_.qvttsSpeak2A(nullptr), 0);
}

TEST_P(SpeechQueue, StoppedTextsAreNeverReported) {
  ASSERT_EQ(lib_.qvttsSpeakA(long_text), 1);
  ASSERT_EQ(lib_.qvttsSpeak2A(long_text), 1);
  EXPECT_EQ(lib_.qvttsStop(), 1);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(log_.count(), 0u);
  // Nothing is left queued: the next text is reported once, when it has been spoken.
  size_t n = speak_whole("Next.");
  EXPECT_GT(n, 0u);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log_.count(), 1u);
}

TEST_P(SpeechQueue, SpeakReplacesTheTextBeingSpoken) {
  // The stopped text's own end must not count as the end of the text that replaced it:
  // continuous reading would skip ahead.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(lib_.qvttsSpeakA(long_text), 1);
  size_t before = samples();
  ASSERT_EQ(lib_.qvttsSpeakW(u"Last one."), 1);
  ASSERT_TRUE(log_.wait_for(1));
  size_t after = samples();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(log_.count(), 1u);
  EXPECT_GE(after, before);
  EXPECT_EQ(samples(), after);  // nothing more was spoken after the report
}

TEST_P(SpeechQueue, PauseHoldsTheOutputUntilResume) {
  ASSERT_EQ(lib_.qvttsSpeakA(long_text), 1);
  EXPECT_EQ(lib_.qvttsPause(), 1);
  std::this_thread::sleep_for(100ms);
  size_t held = samples();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(samples(), held);
  EXPECT_EQ(log_.count(), 0u);
  EXPECT_EQ(lib_.qvttsResume(), 1);
  ASSERT_TRUE(log_.wait_for(1));
  EXPECT_GT(samples(), held);
}

TEST_P(SpeechQueue, ANewTextAfterPauseIsHeard) {
  // Speech control speaks a new text as not paused, while speaking and while idle alike.
  for (const char* first : {long_text, ""}) {
    if (*first) {
      ASSERT_EQ(lib_.qvttsSpeakA(first), 1);
    }
    EXPECT_EQ(lib_.qvttsPause(), 1);
    size_t before = samples();
    size_t reports = log_.count();
    ASSERT_EQ(lib_.qvttsSpeakA("Heard at once."), 1);
    EXPECT_TRUE(log_.wait_for(reports + 1, 10s)) << (*first ? "speaking" : "idle");
    EXPECT_GT(samples(), before + 1000);
  }
  // Stop ends a pause too.
  ASSERT_EQ(lib_.qvttsSpeakA(long_text), 1);
  lib_.qvttsPause();
  lib_.qvttsStop();
  size_t reports = log_.count();
  ASSERT_EQ(lib_.qvttsSpeak2A("Heard after stop."), 1);
  EXPECT_TRUE(log_.wait_for(reports + 1, 10s));
}

TEST_P(SpeechQueue, UninitWhileSpeakingReportsNothing) {
  ASSERT_EQ(lib_.qvttsSpeakA(long_text), 1);
  lib_.qvttsUninit(0);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log_.count(), 0u);
  EXPECT_EQ(lib_.qvttsSpeakA(long_text), 0);
}

using SpeechVoiceChange = SpeechFolder;

// A voice's pitch range is the same after another voice has spoken. After a short Mandarin
// text, the rough female voice's pitch was read as half in some frames, its period taken
// twice over, and its high pitch came out lower than the voice says it.
TEST_F(SpeechVoiceChange, AVoiceKeepsItsPitchRangeAfterAMandarinOne) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  lib_.qvttsSetNotify(&NotifyLog::callback, 1, 0);
  auto speak = [&](unsigned pitch, const char* text) {
    EXPECT_EQ(lib_.qvttsSetPitch(pitch), 1);
    size_t before = samples();
    size_t reports = log_.count();
    EXPECT_EQ(lib_.qvttsSpeak2A(text), 1);
    EXPECT_TRUE(log_.wait_for(reports + 1));
    return fundamental_hz(samples_from(before));
  };
  // The two voices alternate, the Mandarin one with a short text as a menu would speak.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice SC"), 1);
    speak(50, "One.");
    ASSERT_EQ(lib_.qvttsSetVoiceA("Adult Female 1"), 1);
    double low = speak(10, english);
    double high = speak(90, english);
    ASSERT_GT(low, 0);
    EXPECT_GT(high / low, 1.3) << "round " << round << ": " << low << " to " << high;
    EXPECT_LT(high / low, 4) << "round " << round << ": " << low << " to " << high;
  }
}

using SpeechMarkup = SpeechFolder;

TEST_F(SpeechMarkup, Sapi5SpeaksMarkupInTheTextAsText) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  ASSERT_EQ(lib_.qvttsSetVoiceA("English (America)"), 1);
  lib_.qvttsSetNotify(&NotifyLog::callback, 1, 0);
  size_t start = samples();
  ASSERT_EQ(lib_.qvttsSpeakA("yes"), 1);
  ASSERT_TRUE(log_.wait_for(1));
  size_t plain = samples() - start;
  start = samples();
  ASSERT_EQ(lib_.qvttsSpeakA("<silence msec=\"9000\"/><emph>yes</emph>"), 1);
  ASSERT_TRUE(log_.wait_for(2));
  size_t marked = samples() - start;
  // The tags are read out, not obeyed: far longer than the word, far shorter than 9 s.
  EXPECT_GT(marked, plain * 3);
  EXPECT_LT(marked, 9u * 22050);
}

INSTANTIATE_TEST_SUITE_P(Voices, SpeechQueue, ::testing::ValuesIn(voices), [](const auto& test) {
  std::string name;
  for (const char* c = test.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

}  // namespace
