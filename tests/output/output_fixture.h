#pragma once
// Speech and reading in this process over a temporary program folder: the real speech
// library linked into it with its sound going to a WAV file there, the message boxes and
// file dialogs answered by a responder, a stand-in browser first in PATH that records the
// addresses it is given, and a window in the main window's place.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/frame/text_item_action.h"
#include "core/paths.h"
#include "core/settings.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "speech/presence.h"
#include "tests/core/temp_folder.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/speech_files.h"

// The speech library is loaded once per process, on the first call, from the program folder
// of that moment: load it from the build's program folder before a test can make that
// call without a library in its own folder, so that the binary can also run whole.
inline void load_speech_library_once() {
  static const bool loaded = [] {
    set_program_folder(TESSARIN_PROGRAM_DIR);
    return quenvox::loaded();
  }();
  (void)loaded;
}

// Puts the speech library into a program folder; false without espeak-ng's data.
inline bool install_speech_library(const std::filesystem::path& folder) {
  install_speech_files(folder);
  return speech_runtime_present(folder);
}

class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    load_speech_library_once();
    set_program_folder(folder.path());
    wav = folder.path() / "out.wav";
    ::setenv("TESSARIN_AUDIO_WAV", wav.c_str(), 1);
    record = folder.path() / "browser.txt";
    fs::create_directories(folder.path() / "bin");
    const fs::path opener = folder.path() / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << record.string()
                          << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string()
                          << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH",
             ((folder.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    platform::ui::ensure_application();
    platform::ui::set_dialog_responder(recording_responder(boxes, answers));
    main = platform::ui::Window("主窗口", "Tessarin 2.244", {50, 50, 400, 300});
    platform::ui::Window::set_main_window(main);
    main.show();
  }

  void TearDown() override {
    quenvox::qvttsUninit(0);
    // Reports posted before the release run now, with nothing left to receive them.
    platform::ui::wait_ms(20);
    main.destroy();
    platform::ui::process_events();
    platform::ui::set_dialog_responder({});
  }

  bool install_library() { return install_speech_library(folder.path()); }

  // Samples written to the WAV output so far. The header's count may lag while the file is
  // written, so they are counted by the file's size.
  size_t samples() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wav, ec);
    return ec || size < 44 ? 0 : static_cast<size_t>(size - 44) / 2;
  }
  // Waits until no sample has been written for a while: the speech has ended.
  void wait_for_silence() {
    size_t last = samples();
    for (int quiet = 0, i = 0; quiet < 30 && i < 3000; ++i) {
      platform::ui::wait_ms(10);
      const size_t now = samples();
      quiet = now == last ? quiet + 1 : 0;
      last = now;
    }
  }

  static bool wait(const std::function<bool()>& done, int ms = 10000) {
    return platform::ui::wait_until(done, ms);
  }

  // The addresses the stand-in browser was given, once it has been started.
  std::vector<std::string> opened(size_t at_least = 1) {
    std::vector<std::string> lines;
    wait(
        [&] {
          lines.clear();
          std::ifstream in(record);
          for (std::string line; std::getline(in, line);)
            lines.push_back(platform::utf8_to_gbk(line));
          return lines.size() >= at_least;
        },
        5000);
    return lines;
  }

  static std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolder folder;
  std::filesystem::path wav, record;
  platform::ui::Window main;
  std::vector<platform::ui::DialogRequest> boxes;
  std::deque<platform::ui::DialogAnswer> answers;
};

// A step that hands its events over to the user-interface thread, as the list worker does.
class HandOverStep : public ChannelStep {
 public:
  explicit HandOverStep(std::function<void(int label)> handler)
      : ChannelStep(Start{}), handler_(std::move(handler)) {}
  bool ended() const override { return ended_flag; }
  bool send_feedback_event(int label, int) override {
    bool sent = false;
    platform::ui::call_on_ui([&] {
      if (ended_flag) return;
      labels.push_back(label);
      if (handler_) handler_(label);
      sent = true;
    });
    return sent;
  }
  bool start_follow_up(int, int) override { return false; }

  std::atomic<bool> ended_flag{false};
  std::vector<int> labels;

 protected:
  bool hand_over(const std::function<void(ListModel&)>&) override { return false; }

 private:
  std::function<void(int)> handler_;
};

constexpr char long_text[] =
    "Speech synthesis turns written text into sound. This sentence is long enough that the "
    "synthesis takes a while, so that stopping and pausing can be seen to take effect before "
    "its end. It goes on for a few more words, and then a few more, and then it ends here.";

class SpeechControlTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    control = std::make_unique<SpeechControl>(
        state, queue, reader, item,
        SpeechHooks{[this](std::string_view cue) { cues.emplace_back(cue); },
                    [this](int category, const std::string& name, const std::string& entry) {
                      items.emplace_back(category, name, entry);
                      if (on_item) on_item(entry);
                    },
                    [this](int mode, std::string_view text) {
                      saved.emplace_back(mode, std::string(text));
                    }});
  }
  void TearDown() override {
    control.reset();
    OutputTest::TearDown();
  }
  // What the item actions handed to the save queue: (1 own file or 2 book, text).
  std::vector<std::pair<int, std::string>> saved;

  // The speech library set up as at start, with an English voice for short texts.
  void start_speech() {
    const std::pair<const char*, const char*> values[] = {
        {"voice", "English (America)"}, {"speed", "50"}, {"pitch", "50"}, {"volume", "50"}};
    for (const auto& [key, value] : values) write_config_value("tts", key, value);
    control->speech_launch_setup();
    ASSERT_TRUE(quenvox::ready());
  }

  // Hands a text over to be spoken as an item action does.
  void speak(const std::string& text) {
    HandOverStep step([this](int label) {
      if (label == feedback_label::speak) control->main_label2_feedback_event();
    });
    text_item_action(step, channel_mode::back, text);
  }

  SpeechState state;
  ReadingQueue queue;
  ReaderState reader;
  ItemState item;
  std::vector<std::string> cues;
  std::vector<std::tuple<int, std::string, std::string>> items;
  std::function<void(const std::string& entry)> on_item;
  std::unique_ptr<SpeechControl> control;
};
