// The library's exported interface, loaded as the main program loads it.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>

#include "platform/codepage/codepage.h"
#include "quenvox_library.h"
#include "speech/presence.h"

namespace {

using Speech = SpeechFolder;

// Checks the speech library through its exported functions: voice and device listings, cached
// settings, the settings file, and what is actually spoken. Most tests run on a fixture whose lib_
// starts uninitialised, so they call qvttsInitA before anything else they want to work. Speech
// ends asynchronously, so a speaking test notes the number of callback reports first and then
// waits for one more. The SpeechHeard tests compare the phoneme trace and the sample count with a
// reference made by a separate espeak-ng process.
std::u16string wide(const char16_t* text) {
  // Null becomes an empty string, so a missing voice shows up as a failed comparison and not as a
  // string built from null.
  return text ? text : u"";
}

// espeak_reference converts this text from GBK, so the literal has to hold GBK bytes.
constexpr char mandarin[] = "今天天气很好，我们去公园散步吧。";

// espeak-ng's own reading of a text, without the library.
struct Reference {
  // Stays -1 when the reference run fails; the tests demand more than 0 before they compare or
  // divide.
  long samples = -1;
  std::string trace;  // the phoneme trace
};

// Returns what lies from byte `from` onwards, which lets a caller read only what was appended
// since it last took the size. For a 10-byte file, 4 gives the last 6 bytes and 10 gives an empty
// string. A file that cannot be opened also reads as empty.
std::string file_text(const std::filesystem::path& file, size_t from = 0) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return from < text.size() ? text.substr(from) : "";
}

// Runs the reference program with voice, UTF-8 text and output path as its arguments, then reads
// the output file: the sample count on the first line, the phoneme trace after it. A failed start,
// a non-zero exit or a file without a line break gives the default Reference.
Reference espeak_reference(const char* voice, const char* gbk, const std::filesystem::path& out) {
  std::string utf8 = platform::gbk_to_utf8(gbk);
  std::string program = TESSARIN_ESPEAK_REFERENCE;
  // posix_spawn wants writable char pointers and a closing null. The pointers lead into local
  // strings, which must live until the call returns.
  char* argv[] = {program.data(), const_cast<char*>(voice), utf8.data(),
                  const_cast<char*>(out.c_str()), nullptr};
  pid_t child;
  int status = 0;
  // The order of the conditions matters: child is valid only after a successful spawn, and the
  // exit code only once WIFEXITED holds.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  std::string text = file_text(out);
  size_t line = text.find('\n');
  if (line == std::string::npos) return {};
  return {std::stol(text.substr(0, line)), text.substr(line + 1)};
}

// The library keeps the position of the enumeration between calls, so nothing else may enumerate
// or count voices during this loop. Each name is copied before the next call.
std::vector<std::u16string> voice_names(QuenvoxLibrary& lib) {
  std::vector<std::u16string> names;
  for (const char16_t* n = lib.qvttsGetFirstVoiceW(); n; n = lib.qvttsGetNextVoiceW())
    names.push_back(n);
  return names;
}

TEST(SpeechExports, OnlyTheQvttsFunctionsAreExported) {
  std::string command = "nm -D --defined-only " + QuenvoxLibrary::file().string();
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, nm)) {
    std::string text(line);
    // The symbol name is what follows the last blank of nm's line. Without a blank, npos + 1 wraps
    // to 0 and the whole line is taken.
    std::string name = text.substr(text.find_last_of(' ') + 1);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.insert(name);
  }
  ASSERT_EQ(pclose(nm), 0);
  // An export added or removed on purpose needs this number changed with it.
  EXPECT_EQ(names.size(), 31u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  for (const std::string& name : names) EXPECT_EQ(name.rfind("qvtts", 0), 0u) << name;
}

TEST_F(Speech, PresentWhenTheLibraryAndTheVoiceDataAreThere) {
  EXPECT_TRUE(speech_runtime_present(TESSARIN_PROGRAM_DIR));
  EXPECT_FALSE(speech_runtime_present(dir_));  // no library in this folder
  std::filesystem::copy_file(QuenvoxLibrary::file(), dir_ / "libquenvox.so");
  EXPECT_TRUE(speech_runtime_present(dir_));
  setenv("ESPEAK_DATA_PATH", (dir_ / "none").c_str(), 1);
  EXPECT_TRUE(speech_runtime_present(dir_));  // the installed data is still found
}

// Before init, voice names come back as null and the other calls give 0, even for a text that
// could be spoken after init.
TEST_F(Speech, EveryExportIsInertWithoutInit) {
  EXPECT_EQ(lib_.qvttsGetVoiceA(), nullptr);
  EXPECT_EQ(lib_.qvttsGetFirstVoiceW(), nullptr);
  EXPECT_EQ(lib_.qvttsGetCount(), 0);
  EXPECT_EQ(lib_.qvttsSetVolume(70), 0);
  EXPECT_EQ(lib_.qvttsSpeakA("hello"), 0);
  EXPECT_EQ(lib_.qvttsStop(), 0);
  EXPECT_EQ(lib_.qvttsSetDevice(0), 0);
  EXPECT_EQ(lib_.qvttsGetDeviceCount(), 0);
  EXPECT_EQ(lib_.qvttsSave(), 0);
  lib_.qvttsUninit(1);
  // The 70 was not cached: after init the engine's own volume is reported.
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  EXPECT_NE(lib_.qvttsGetVolume(), 70);
}

// The limit lies between 259 bytes, which pass, and 260, which are refused like null.
TEST_F(Speech, InitTakesCallerTextsBelow260Bytes) {
  std::string text(259, 'x');
  EXPECT_EQ(lib_.qvttsInitA(text.c_str(), 0), 1);
  ASSERT_NE(lib_.qvttsGetVoiceA(), nullptr);
  // A voice other than the default is chosen, so that a refused init which reset the library would
  // be noticed.
  lib_.qvttsSetVoiceA("IBM Male Voice SC");
  text.push_back('x');
  EXPECT_EQ(lib_.qvttsInitA(text.c_str(), 0), 0);
  EXPECT_EQ(lib_.qvttsInitA(nullptr, 0), 0);
  // The library stayed as it was.
  EXPECT_STREQ(lib_.qvttsGetVoiceA(), "IBM Male Voice SC");
  lib_.qvttsUninit(0);
  EXPECT_EQ(lib_.qvttsGetVoiceA(), nullptr);
}

TEST_F(Speech, VoiceListHoldsTheIbmThenTheEciThenTheSapi5Voices) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  std::vector<std::u16string> names = voice_names(lib_);
  // Ten fixed names and the two SAPI 5 names looked for below make 12. The check also keeps
  // names.begin() + 10 within the list.
  ASSERT_GE(names.size(), 12u);
  const std::u16string first[] = {u"IBM Female Voice SC", u"IBM Male Voice SC", u"Adult Male 1",
                                  u"Adult Female 1",      u"Child 1",           u"Adult Male 2",
                                  u"Adult Male 3",        u"Adult Female 2",    u"Elderly Female 1",
                                  u"Elderly Male 1"};
  for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(names[i], first[i]);
  // espeak-ng's voices through SAPI 5, each once.
  std::set<std::u16string> sapi5(names.begin() + 10, names.end());
  // The set drops duplicates, so equal sizes mean that each name occurs once.
  EXPECT_EQ(sapi5.size(), names.size() - 10);
  EXPECT_TRUE(sapi5.count(u"English (America)"));
  EXPECT_TRUE(sapi5.count(u"Chinese (Mandarin, latin as English)"));
  for (const auto& name : names) EXPECT_LT(name.size(), 64u);
  EXPECT_EQ(lib_.qvttsGetCount(), static_cast<int>(names.size()));
  EXPECT_EQ(wide(lib_.qvttsGetVoiceW()), u"IBM Female Voice SC");

  // The A enumeration gives the same names; counting moves it to its end.
  EXPECT_STREQ(lib_.qvttsGetFirstVoiceA(), "IBM Female Voice SC");
  lib_.qvttsGetCount();
  // Asked twice, because the enumeration has to stay at its end until GetFirstVoice starts it
  // again.
  EXPECT_EQ(lib_.qvttsGetNextVoiceA(), nullptr);
  EXPECT_EQ(lib_.qvttsGetNextVoiceA(), nullptr);
  EXPECT_STREQ(lib_.qvttsGetFirstVoiceA(), "IBM Female Voice SC");
  EXPECT_STREQ(lib_.qvttsGetNextVoiceA(), "IBM Male Voice SC");
}

// Wrong case, unknown, empty and null names are all refused with 0, and a refusal leaves the
// current voice in place.
TEST_F(Speech, SetVoiceTakesExactNamesOnly) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  EXPECT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice SC"), 1);
  EXPECT_STREQ(lib_.qvttsGetVoiceA(), "IBM Male Voice SC");
  EXPECT_EQ(lib_.qvttsSetVoiceA("ibm female voice sc"), 0);
  EXPECT_EQ(lib_.qvttsSetVoiceA("No Such Voice"), 0);
  EXPECT_EQ(lib_.qvttsSetVoiceA(""), 0);
  EXPECT_EQ(lib_.qvttsSetVoiceA(nullptr), 0);
  EXPECT_EQ(lib_.qvttsSetVoiceW(u"Microsoft Sam"), 0);
  EXPECT_STREQ(lib_.qvttsGetVoiceA(), "IBM Male Voice SC");
  EXPECT_EQ(lib_.qvttsSetVoiceW(u"IBM Female Voice SC"), 1);
  EXPECT_EQ(wide(lib_.qvttsGetVoiceW()), u"IBM Female Voice SC");
}

TEST_F(Speech, EveryAnsiNameOfTheListingSelectsItsVoice) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  std::vector<std::string> names;
  for (const char* n = lib_.qvttsGetFirstVoiceA(); n; n = lib_.qvttsGetNextVoiceA())
    names.push_back(n);
  // The right side walks the W list, so equal sizes show that no voice was dropped because its
  // name does not fit GBK.
  ASSERT_EQ(names.size(), voice_names(lib_).size());
  // Names that GBK cannot hold are listed with "?" in place of what it lacks.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& n) { return n.find('?') != std::string::npos; }));
  for (const std::string& name : names) {
    EXPECT_EQ(lib_.qvttsSetVoiceA(name.c_str()), 1) << name;
    // Only the text is compared: two voices whose names turn into the same GBK text would not be
    // told apart here.
    EXPECT_EQ(std::string(lib_.qvttsGetVoiceA()), name);
  }
  EXPECT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice S?"), 0);  // only what the listing gives
}

TEST_F(Speech, ParametersAreClampedAndCached) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  // The three settings share their signatures, so one table of function pointers runs the same
  // checks on each pair.
  struct Case {
    decltype(lib_.qvttsSetVolume) set;
    decltype(lib_.qvttsGetVolume) get;
  } cases[] = {{lib_.qvttsSetVolume, lib_.qvttsGetVolume},
               {lib_.qvttsSetSpeed, lib_.qvttsGetSpeed},
               {lib_.qvttsSetPitch, lib_.qvttsGetPitch}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(150), 1);
    EXPECT_EQ(c.get(), 100);
    // As unsigned, -5 is 4294967291, so it is clamped to the upper end, 100, and not to 0.
    EXPECT_EQ(c.set(static_cast<unsigned>(-5)), 1);
    EXPECT_EQ(c.get(), 100);
    EXPECT_EQ(c.set(37), 1);
    EXPECT_EQ(c.get(), 37);
    // 0 is cached as "ask the engine", which gives back what the engine holds now.
    EXPECT_EQ(c.set(0), 1);
    EXPECT_EQ(c.get(), 0);
  }
}

TEST_F(Speech, VoiceChangeRefreshesTheCachedValues) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  lib_.qvttsSetSpeed(80);
  EXPECT_EQ(lib_.qvttsGetSpeed(), 80);
  // Choosing another voice must drop the cached 80; otherwise the getter would report a speed that
  // the new engine was never given.
  ASSERT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice SC"), 1);
  int fresh = lib_.qvttsGetSpeed();
  EXPECT_NE(fresh, 80);  // the new engine starts with its own speed
  EXPECT_GT(fresh, 0);
  // The same voice again changes nothing cached.
  lib_.qvttsSetSpeed(80);
  ASSERT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice SC"), 1);
  EXPECT_EQ(lib_.qvttsGetSpeed(), 80);
}

TEST_F(Speech, DevicesAreTheOutputsOfTheSystem) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  ASSERT_EQ(lib_.qvttsGetDeviceCount(), 1);  // the WAV output
  // A null buffer asks for the length. The W form leaves out the terminator, hence length + 1 for
  // the buffer below.
  int length = lib_.qvttsGetDeviceNameW(0, nullptr, 0);
  ASSERT_GT(length, 5);
  std::vector<char16_t> name(length + 1);
  EXPECT_EQ(lib_.qvttsGetDeviceNameW(0, name.data(), length + 1), length);
  char16_t small[5];
  // Five units hold four characters and the terminator; the return value counts what was copied
  // without the terminator.
  EXPECT_EQ(lib_.qvttsGetDeviceNameW(0, small, 5), 4);
  EXPECT_EQ(std::u16string(small), std::u16string(name.data(), 4));
  EXPECT_EQ(lib_.qvttsGetDeviceNameW(7, nullptr, 0), 0);

  // With a null buffer the A form does count the terminator, unlike the W form. For a name of 10
  // single-byte characters it gives 11 here, but 10 once it fills a buffer. A missing device
  // therefore gives 1 below, where W gave 0.
  EXPECT_EQ(lib_.qvttsGetDeviceNameA(0, nullptr, 0), length + 1);
  char ansi[64];
  EXPECT_EQ(lib_.qvttsGetDeviceNameA(0, ansi, sizeof ansi), length);
  EXPECT_EQ(platform::to_utf16(ansi, platform::cp_gbk), std::u16string(name.data()));
  EXPECT_EQ(lib_.qvttsGetDeviceNameA(0, ansi, 3), 2);
  EXPECT_EQ(lib_.qvttsGetDeviceNameA(7, nullptr, 0), 1);
  EXPECT_EQ(lib_.qvttsGetDeviceNameA(7, ansi, sizeof ansi), 0);
  EXPECT_STREQ(ansi, "");

  // Here 0 is the good result and 1 a refusal, the reverse of the calls that return 1 on success.
  EXPECT_EQ(lib_.qvttsSetDevice(0), 0);
  // The IBM voices take any device; the others refuse one that does not exist.
  EXPECT_EQ(lib_.qvttsSetDevice(5), 0);
  ASSERT_EQ(lib_.qvttsSetVoiceA("English (America)"), 1);
  EXPECT_EQ(lib_.qvttsSetDevice(5), 1);
  ASSERT_EQ(lib_.qvttsSetVoiceA("Adult Male 1"), 1);
  EXPECT_EQ(lib_.qvttsSetDevice(5), 1);
  EXPECT_EQ(lib_.qvttsSetDevice(0), 0);
}

TEST_F(Speech, SettingsFileBesideTheLibrary) {
  // The library's folder is the build's program folder, shared by every test: work on a
  // copy of the library in this test's own folder.
  std::filesystem::path copy = dir_ / "libquenvox.so";
  std::filesystem::copy_file(QuenvoxLibrary::file(), copy);
  // Brings along the other libraries of the program folder. The speech library itself is left out
  // because it has already been copied, and copy throws when the target exists.
  for (auto& entry : std::filesystem::directory_iterator(TESSARIN_PROGRAM_DIR))
    if (entry.path().filename().string().rfind("lib", 0) == 0 &&
        entry.path() != QuenvoxLibrary::file())
      std::filesystem::copy(entry.path(), dir_ / entry.path().filename());
  // lib_ belongs to the library in the program folder, so this instance is reached only through
  // the pointers fetched with dlsym.
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // decltype does not evaluate its operand, so the signatures come from the header without linking
  // to the functions.
  auto init = reinterpret_cast<decltype(&qvttsInitA)>(dlsym(handle, "qvttsInitA"));
  auto uninit = reinterpret_cast<decltype(&qvttsUninit)>(dlsym(handle, "qvttsUninit"));
  auto voice = reinterpret_cast<decltype(&qvttsGetVoiceA)>(dlsym(handle, "qvttsGetVoiceA"));
  auto speed = reinterpret_cast<decltype(&qvttsGetSpeed)>(dlsym(handle, "qvttsGetSpeed"));
  auto set_speed = reinterpret_cast<decltype(&qvttsSetSpeed)>(dlsym(handle, "qvttsSetSpeed"));
  auto save = reinterpret_cast<decltype(&qvttsSave)>(dlsym(handle, "qvttsSave"));

  std::filesystem::path ini = dir_ / "qvttscfg.ini";
  // The temporary stream closes at the end of this statement, so the file is complete before init
  // reads it.
  std::ofstream(ini) << "[setting]\r\nvoice=IBM Male Voice SC\r\nspeed=64\r\n";
  ASSERT_EQ(init("x", 0), 1);
  EXPECT_STREQ(voice(), "IBM Female Voice SC");  // flag 0: the file is not read
  // A second init without an uninit between them takes effect: with flag 1 it replaces the default
  // voice by the one in the file.
  ASSERT_EQ(init("x", 1), 1);
  EXPECT_STREQ(voice(), "IBM Male Voice SC");
  EXPECT_EQ(speed(), 64);
  set_speed(71);
  EXPECT_EQ(save(), 1);
  uninit(0);
  std::ifstream in(ini);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("speed=71"), std::string::npos) << text;
  EXPECT_NE(text.find("voice=IBM Male Voice SC"), std::string::npos) << text;
  EXPECT_NE(text.find("volume="), std::string::npos) << text;
  // The file named neither volume nor pitch and the test set neither, yet saving writes both.
  EXPECT_NE(text.find("pitch=50"), std::string::npos) << text;
  dlclose(handle);
}

}  // namespace

namespace {

// The library's Mandarin voices, heard through espeak-ng's phoneme trace.
class SpeechHeard : public Speech {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from writing into one trace.
    trace_ = std::filesystem::temp_directory_path() /
             ("tessarin-trace-" + std::to_string(::getpid()) + ".txt");
    // Set before the base SetUp and init, so that it is in place by the time an engine starts.
    setenv("TESSARIN_PHONEME_TRACE", trace_.c_str(), 1);
    Speech::SetUp();
    ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
    lib_.qvttsSetNotify(&NotifyLog::callback, 1, 0);
  }
  void TearDown() override {
    unsetenv("TESSARIN_PHONEME_TRACE");
    std::filesystem::remove(trace_);
    Speech::TearDown();
  }
  // Speaks the text to its end; what espeak-ng's trace says of it.
  std::string said(const char* text) {
    // The trace grows with each text, so its present size marks where the part for this text
    // begins.
    size_t from = file_text(trace_).size();
    // Taken before speaking: a short text could otherwise end first, and the wait would be for a
    // report that never comes.
    size_t reports = log_.count();
    EXPECT_EQ(lib_.qvttsSpeakA(text), 1);
    EXPECT_TRUE(log_.wait_for(reports + 1));
    return file_text(trace_, from);
  }
  std::filesystem::path trace_;
};

TEST_F(SpeechHeard, TheIbmVoicesReadChineseAsMandarinAndEnglishAsEnglish) {
  // The pinyin voice reads Chinese characters as Mandarin in every version of espeak-ng.
  Reference reference = espeak_reference("sit/cmn-Latn-pinyin", mandarin, dir_ / "reference");
  ASSERT_GT(reference.samples, 0);
  // If the reference itself had switched to English, matching it would prove nothing about
  // Mandarin.
  ASSERT_EQ(reference.trace.find("(en)"), std::string::npos) << reference.trace;
  for (const char* voice : {"IBM Female Voice SC", "IBM Male Voice SC"}) {
    ASSERT_EQ(lib_.qvttsSetVoiceA(voice), 1);
    std::string heard = said(mandarin);
    EXPECT_EQ(heard, reference.trace) << voice;
    EXPECT_EQ(heard.find("(en)"), std::string::npos) << voice << ": " << heard;
    // An English word in Chinese text switches to English.
    std::string english = said("我的电脑是 computer。");
    EXPECT_NE(english.find("(en)"), std::string::npos) << voice << ": " << english;
  }
}

TEST_F(SpeechHeard, TheIbmVoicesSpeakAtEspeakNgsNormalRateAtTheMiddleSpeed) {
  Reference reference = espeak_reference("sit/cmn-Latn-pinyin", mandarin, dir_ / "reference");
  ASSERT_GT(reference.samples, 0);
  ASSERT_EQ(lib_.qvttsSetVoiceA("IBM Male Voice SC"), 1);
  EXPECT_EQ(lib_.qvttsGetSpeed(), 50);  // the engine's own speed
  // The bounds are for samples spoken divided by reference samples, so a larger ratio means slower
  // speech. With a reference of 100000 samples, speed 50 must give between 98000 and 102000, and
  // speed 52 fewer than 100000, which shows that a small step already has an effect.
  struct Case {
    unsigned speed;
    double low, high;  // the length against espeak-ng's normal rate
  } cases[] = {{50, 0.98, 1.02}, {52, 0.9, 1.0}, {0, 1.5, 3}, {100, 0.25, 0.6}};
  for (const Case& c : cases) {
    // Set after the voice was chosen, because a change of voice refreshes the cached speed.
    lib_.qvttsSetSpeed(c.speed);
    size_t before = samples();
    said(mandarin);
    double length = double(samples() - before) / reference.samples;
    EXPECT_GT(length, c.low) << c.speed;
    EXPECT_LT(length, c.high) << c.speed;
  }
}

// The machine as CI has it: no WAV device and, without a sound card, no PortAudio device.
class SpeechWithoutDevice : public Speech {
 protected:
  void SetUp() override {
    Speech::SetUp();
    // Comes after the base SetUp and before the test's init, so the library finds no WAV output
    // when it starts.
    unsetenv("TESSARIN_AUDIO_WAV");
  }
};

TEST_F(SpeechWithoutDevice, EveryVoiceCanBeChosenAndSpeaks) {
  ASSERT_EQ(lib_.qvttsInitA("tessarin", 0), 1);
  lib_.qvttsSetNotify(&NotifyLog::callback, 1, 0);
  EXPECT_GE(lib_.qvttsGetDeviceCount(), 1);  // the null output stands in for a sound card
  EXPECT_EQ(lib_.qvttsSetDevice(0), 0);
  std::vector<std::u16string> names = voice_names(lib_);
  // Makes sure the loop below covers the long espeak-ng list and not merely the fixed names.
  ASSERT_GT(names.size(), 100u);
  for (const std::u16string& name : names) {
    EXPECT_EQ(lib_.qvttsSetVoiceW(name.c_str()), 1)
        << platform::from_utf16(name, platform::cp_utf8);
    EXPECT_EQ(wide(lib_.qvttsGetVoiceW()), name);
  }
  // One voice of each engine speaks, and its end is reported.
  for (const char* voice : {"IBM Female Voice SC", "Adult Male 1", "English (America)"}) {
    ASSERT_EQ(lib_.qvttsSetVoiceA(voice), 1);
    size_t reports = log_.count();
    ASSERT_EQ(lib_.qvttsSpeakA("Yes."), 1);
    // The null output has to bring a text to its end too; without a report, a caller waiting to
    // read on would hang.
    EXPECT_TRUE(log_.wait_for(reports + 1, std::chrono::seconds(10))) << voice;
  }
}

}  // namespace
