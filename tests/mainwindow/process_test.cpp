// The program as its own processes: a second start raises the first, and a run ends
// cleanly with exit code 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "output/speech_library.h"
#include "platform/shell/shell.h"
#include "platform/vlc/vlc.h"
#include "speech/presence.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/elf_cut.h"
#include "tests/support/file_kinds.h"
#include "tests/support/speech_files.h"
#include "tests/support/wait_exit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ui::DialogRequest;

pid_t spawn_program(const fs::path& folder) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
        entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back("TMPDIR=" + folder.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = (folder / "tessarin").string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  return pid;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(WindowTest, ASecondStartRestoresTheHiddenOrMinimisedFirstAndEndsWithZero) {
  install_program_file(folder.path(), "tessarin");
  ASSERT_TRUE(start());
  const struct {
    const char* state;
    std::function<void()> leave;
  } cases[] = {
      {"hidden", [&] { window->ops_menu_hide_selected(); }},
      {"minimised", [&] { window->window().minimize(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    c.leave();
    ASSERT_TRUE(wait([&] { return !window->window().visible() || window->window().minimized(); }));
    const std::string settings = file_text(folder.path() / "config.ini");

    const pid_t second = spawn_program(folder.path());
    ASSERT_GT(second, 0);
    EXPECT_EQ(wait_exit(second, 60000), 0);
    EXPECT_TRUE(wait([&] {
      return window->window().visible() && !window->window().minimized() &&
             window->window().active();
    }));
    // The second instance stored nothing.
    EXPECT_EQ(file_text(folder.path() / "config.ini"), settings);
  }
}

TEST_F(WindowTest, LibVlcIsMadeForTheFirstSoundAndNeverByASecondStart) {
  // The process makes one libVLC instance.
  in_own_process([&] {
    install_program_file(folder.path(), "tessarin");
    const pid_t first = spawn_program(folder.path());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(wait([&] { return !read_config_value("location", "cabin").empty(); }, 60000));
    EXPECT_FALSE(start());
    EXPECT_FALSE(platform::vlc::instance_made()) << "a second start only raises the first";
    ::kill(first, SIGTERM);
    EXPECT_EQ(wait_exit(first, 60000), 0);
    window.reset();

    ASSERT_TRUE(start());
    EXPECT_FALSE(platform::vlc::instance_made()) << "made on its first use, not at start";
    window->play_cue("\\sound\\hide.wav");
    EXPECT_TRUE(platform::vlc::instance_made());
  });
}

TEST_F(WindowTest, TheSessionEndingSignalsRunTheShutDown) {
  install_program_file(folder.path(), "tessarin");
  write_config_value("settings", "autorun", "1");
  write_config_value("tts", "voice", "IBM Male Voice SC");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // 26 or below gives the players 56, and only the shut-down stores their volume: a stored
    // 56 tells a shut-down from an end without one.
    write_config_value("location", "volume", "26");
    write_config_value("location", "cabin");
    const pid_t program = spawn_program(folder.path());
    ASSERT_GT(program, 0);
    // Started once the first list has been asked for, which is the last step.
    ASSERT_TRUE(wait([&] { return !read_config_value("location", "cabin").empty(); }, 60000));
    EXPECT_TRUE(platform::shell::autorun_enabled("Tessarin"));
    ::kill(program, signal);
    EXPECT_EQ(wait_exit(program, 60000), 0);
    EXPECT_EQ(read_config_value("location", "volume"), "56");
    // No speech library beside the program: the stored voice stays for when it returns.
    EXPECT_EQ(read_config_value("tts", "voice"), "IBM Male Voice SC");
  }
}

TEST_F(WindowTest, SpeechIsSetUpWhenTheLibraryIsThereAndReleasedAtExit) {
  // The process looks for the speech library once.
  in_own_process([&] {
    install_speech_files(folder.path());
    if (!speech_runtime_present(folder.path())) GTEST_SKIP() << "no espeak-ng data";
    write_config_value("tts", "voice", "no such voice");
    ASSERT_TRUE(start());
    // The set-up runs beside the window; the library's first answer waits for it.
    ASSERT_NE(quenvox::qvttsGetVoiceA(), nullptr);
    EXPECT_STREQ(quenvox::qvttsGetVoiceA(), "IBM Female Voice SC");
    ASSERT_TRUE(quenvox::loaded());
    // The stored voice was refused, so the default voice was chosen and stored.
    EXPECT_EQ(read_config_value("tts", "voice"), "IBM Female Voice SC");
    window->ops_menu_exit_selected();
    EXPECT_TRUE(ended);
    EXPECT_EQ(quenvox::qvttsGetVoiceA(), nullptr);
  });
}

TEST_F(WindowTest, TheWindowIsUpBeforeSpeechIsSetUpAndTheFirstSpeechWaitsForIt) {
  in_own_process([&] {
    install_speech_files(folder.path());
    if (!speech_runtime_present(folder.path())) GTEST_SKIP() << "no espeak-ng data";
    const fs::path wav = folder.path() / "speech.wav";
    ::setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
    write_config_value("tts", "voice", "no such voice");
    ASSERT_TRUE(start());
    EXPECT_TRUE(window->window().visible());
    // Listing the voices and probing the devices has not held up the window.
    EXPECT_EQ(read_config_value("tts", "voice"), "no such voice");
    // The first speech comes after the whole set-up: the refused voice has been replaced.
    EXPECT_EQ(quenvox::qvttsSpeakA("Hello."), 1);
    EXPECT_EQ(read_config_value("tts", "voice"), "IBM Female Voice SC");
    EXPECT_TRUE(wait([&] { return fs::exists(wav) && fs::file_size(wav) > 44; }));
    window->ops_menu_exit_selected();
    EXPECT_TRUE(ended);
    ::unsetenv("TESSARIN_AUDIO_WAV");
  });
}

TEST_F(WindowTest, SettingsThatCannotBeSavedAreSaidAloudAndShownOnce) {
  // The process looks for the speech library once.
  in_own_process([&] {
    install_speech_files(folder.path());
    if (!speech_runtime_present(folder.path())) GTEST_SKIP() << "no espeak-ng data";
    const fs::path wav = folder.path() / "speech.wav";
    ::setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
    // What not even the super-user can replace: a folder where the settings file goes.
    fs::remove(folder.path() / "config.ini");
    fs::create_directory(folder.path() / "config.ini");
    ASSERT_TRUE(start());
    std::vector<std::string> reports;
    // Unreadable settings also leave the daily notices on; they share the title.
    for (const DialogRequest& box : boxes)
      if (box.title == "Tessarin提醒您：" && box.text.find("设置无法保存") != std::string::npos)
        reports.push_back(box.text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("设置无法保存"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(path_to_gbk(folder.path())), std::string::npos) << reports[0];
    // Spoken: the speech library's output device, a WAV file here, receives sound.
    EXPECT_TRUE(wait([&] { return fs::exists(wav) && fs::file_size(wav) > 44; }));
    ::unsetenv("TESSARIN_AUDIO_WAV");
  });
}

TEST_F(WindowTest, ACutSpeechLibraryCountsAsNoneAndIsNamed) {
  // The process looks for the speech library once.
  in_own_process([&] {
    // An interrupted copy: the library cut inside its last loadable segment.
    const std::string whole = file_text(fs::path(TESSARIN_PROGRAM_DIR) / "libquenvox.so");
    const std::string cut = cut_in_last_loadable_segment(whole);
    ASSERT_FALSE(cut.empty());
    std::ofstream(folder.path() / "libquenvox.so", std::ios::binary) << cut;
    write_config_value("tts", "voice", "IBM Female Voice SC");
    write_config_value("tts", "speed", "80");
    ASSERT_TRUE(start());
    EXPECT_FALSE(quenvox::loaded());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, platform::ui::Icon::warning);
    EXPECT_NE(boxes[0].text.find(path_to_gbk(folder.path() / "libquenvox.so")), std::string::npos)
        << boxes[0].text;
    // As without a library: the stored voice stays for when it returns.
    EXPECT_EQ(read_config_value("tts", "speed"), "80");
  });
}

// A folder or a named pipe in the speech library's place is named as a damaged library and
// the start goes on silent; a link to nothing is no library, as a missing file is.
class SpeechLibraryPlace : public WindowTest, public testing::WithParamInterface<FileKind> {};

TEST_P(SpeechLibraryPlace, WhatIsNotARegularFileNeitherHangsNorLoads) {
  // The process looks for the speech library once.
  in_own_process([&] {
    const fs::path file = folder.path() / "libquenvox.so";
    ASSERT_TRUE(plant_file_kind(file, GetParam()));
    bool started = false, loaded = true;
    const bool in_time = finishes_within(std::chrono::seconds(20), file, [&] {
      started = start();
      loaded = quenvox::loaded();
    });
    EXPECT_TRUE(in_time) << "the start hung on the speech library";
    ASSERT_TRUE(started);
    EXPECT_FALSE(loaded);
    if (GetParam() == FileKind::dangling_link) {
      EXPECT_TRUE(boxes.empty());
      return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "语音库文件 " + path_to_gbk(file) +
                                 " 已损坏或不完整，无法载入，程序将不能朗读。请重新安装这个文件。");
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpeechLibraryPlace, testing::ValuesIn(kAllFileKinds),
                         [](const testing::TestParamInfo<FileKind>& kind) {
                           std::string name(file_kind_name(kind.param));
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
