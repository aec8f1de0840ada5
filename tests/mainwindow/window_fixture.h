#pragma once
// The main window in this process over a temporary program folder: its own settings, its
// own single-instance name (the temporary folder stands for the system's), the message
// and input boxes answered by a responder, and a test channel in a category's place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "mainwindow/program.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "platform/vlc/vlc.h"
#include "tests/core/temp_folder.h"
#include "tests/mainwindow/fakes.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/environment_guard.h"

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    // The single-instance name and the autostart entry live under these.
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    platform::ui::ensure_application();
    platform::vlc::set_instance_options({"--aout=dummy"});
    answer_dialogs(boxes, answers, platform::ui::answer_no);
    write_config_value("settings", "AP", "0");
    // The daily weather and the caption note are on when absent; tests of them switch
    // them on again.
    write_config_value("settings", "openweather", "0");
    write_config_value("set", "tsf", "0");
  }

  void TearDown() override {
    if (window) {
      window->commands().end_list_worker();
      channel.release_all();
      EXPECT_TRUE(wait([&] { return window->commands().worker().running() == 0; }));
      // Also after the program ended: a window left standing keeps its controls, whose
      // handlers would reach the main window object that goes below when a later test
      // moves the focus to them. Destroying a destroyed window does nothing.
      window->window().destroy();
      platform::ui::process_events();
    }
    window.reset();
    platform::ui::process_events();
    platform::ui::set_dialog_responder({});
    // Newest first: a category replaced twice gets its own routine back.
    for (auto it = previous.rbegin(); it != previous.rend(); ++it)
      register_channel(it->first, it->second);
  }

  // Runs body in a process of its own when other tests run in this one: a fresh run of this
  // binary for this test alone, for what a process makes only once (the libVLC instance,
  // the speech library found first, the application with its platform and accessibility
  // bridge), which an earlier test of a whole run has made already.
  template <class Body>
  void in_own_process(Body body) {
    if (!own_process_child() && runs_alone()) {
      body();
      return;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          body();
          const int code = HasFailure() ? 1 : 0;
          TearDown();
          print_failures_to_stderr();
          std::error_code ec;
          std::filesystem::remove_all(folder.path(), ec);
          std::fflush(nullptr);
          std::_Exit(code);
        },
        testing::ExitedWithCode(0), "");
  }

  // The failures so far, on the error output: a process of its own reports no failure to
  // the parent but what it wrote there.
  static void print_failures_to_stderr() {
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
      const testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.failed())
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?",
                     part.line_number(), part.message());
    }
  }

  // The process that in_own_process started for one test.
  static bool own_process_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
  // This is the one test of a run that runs once: its process is its own already.
  static bool runs_alone() {
    return testing::UnitTest::GetInstance()->test_to_run_count() == 1 &&
           GTEST_FLAG_GET(repeat) == 1;
  }
  // Whether in_own_process runs its body in this process.
  static bool runs_own_process_body_here() { return own_process_child() || runs_alone(); }

  // Puts the test channel in a category's place.
  void use_channel(int category) {
    previous.emplace_back(category, register_channel(category, channel.routine()));
  }

  // Makes the main window with the test's hooks, not yet created.
  void make_window() {
    MainWindow::Options options;
    options.end_process = [this](int code) {
      ended = true;
      exit_code = code;
    };
    options.cue_played = [this](std::string_view cue) { cues.emplace_back(cue); };
    options.tray_available = [this] { return tray; };
    window = std::make_unique<MainWindow>(globals, options);
  }

  // Makes and starts the main window as the program does; false for a second instance.
  bool start() {
    make_window();
    return start_main_window(*window);
  }

  // Lets the event loop run what the program queues once the window is shown (the tray
  // icon, the hot keys): it was queued first, so it has run when this marker has.
  bool wait_after_shown() {
    auto ran = std::make_shared<bool>(false);
    platform::ui::post_to_ui([ran] { *ran = true; });
    return wait([&] { return *ran; });
  }

  static bool wait(const std::function<bool()>& done, int ms = 10000) {
    return platform::ui::wait_until(done, ms);
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> texts;
    for (int r = 0; r < window->超级列表框1.row_count(); ++r)
      texts.push_back(window->超级列表框1.cell(r, 0));
    return texts;
  }

  // Selects a row and opens it as Enter does, then waits until its list is built.
  void open(int row, int ms = 10000) {
    window->超级列表框1.set_selected(row);
    window->超级列表框1.send_key(platform::ui::vk::enter, 0);
    ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }, ms));
  }

  // Put back when the test ends; declared first, so that it outlives the folder.
  EnvironmentGuard restored_environment{"TMPDIR",
                                        "XDG_RUNTIME_DIR",
                                        "XDG_CONFIG_HOME",
                                        "TESSARIN_AUDIO_WAV",
                                        "DISPLAY",
                                        "DBUS_SESSION_BUS_ADDRESS",
                                        "AT_SPI_BUS_ADDRESS",
                                        "QT_QPA_PLATFORM",
                                        "QT_ACCESSIBILITY",
                                        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"};
  TempFolder folder;
  ProgramGlobals globals;
  TestChannel channel;
  std::unique_ptr<MainWindow> window;
  std::vector<platform::ui::DialogRequest> boxes;
  std::deque<platform::ui::DialogAnswer> answers;
  std::vector<std::pair<int, ChannelRoutine>> previous;
  bool ended = false;
  int exit_code = -1;
  // The cues played, in order ("\\sound\\hide.wav"), and whether the desktop has a tray.
  std::vector<std::string> cues;
  bool tray = true;
};
