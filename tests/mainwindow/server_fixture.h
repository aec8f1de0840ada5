#pragma once
// The main window with its update server on the fixture server, and stand-ins for the
// programs it starts: "xdg-open" first in PATH and, when a test asks for it, the updater
// "update" in the program folder. Each writes the arguments it was given, one a line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings.h"
#include "platform/codepage/codepage.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/fixture_server.h"

class ServerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    use_channel(1);
    write_config_value("hosts", "update", server.url(""));
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    write_recording_program(bin / "xdg-open", browser_record);
    const char* path = std::getenv("PATH");
    old_path = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    WindowTest::TearDown();
    ::setenv("PATH", old_path.c_str(), 1);
  }

  // A program that writes its arguments to record, which appears whole once written.
  static void write_recording_program(const std::filesystem::path& program,
                                      const std::filesystem::path& record) {
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record.string()
                           << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string()
                           << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  void install_updater() { write_recording_program(folder.path() / "update", updater_record); }

  // What a stand-in was started with (waits for it); empty when it never ran.
  static std::string recorded(const std::filesystem::path& record, int wait_ms = 5000) {
    for (int waited = 0; !std::filesystem::exists(record) && waited < wait_ms; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The description "update.txt" (GBK) the server gives from now on.
  void serve(const std::string& path, const std::string& text) {
    server.route(path, tessarin::test::FixtureAnswer::ok(text, "text/plain; charset=gbk"));
  }

  // Waits until the list worker's slot is empty and its threads have returned.
  bool worker_done() {
    return wait([&] { return window->commands().worker().running() == 0; });
  }

  tessarin::test::FixtureServer server;
  std::filesystem::path browser_record = folder.path() / "browser.txt";
  std::filesystem::path updater_record = folder.path() / "updater.txt";
  std::string old_path;
};
