#pragma once
// The update window in this process over a temporary program folder and temporary
// folder, talking to a loopback fixture server as the update server; message boxes are
// answered by a responder and the browser command only records the addresses.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/settings.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/core/temp_folder.h"
#include "tests/support/environment_guard.h"
#include "tests/support/fixture_server.h"
#include "tests/updater/zip_maker.h"
#include "updater/updater.h"

extern char** environ;

class UpdaterTest : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr char kSite[] = "http://site.example.test/";
  static constexpr char kInstaller[] = "http://site.example.test/setup.exe";

  void SetUp() override {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(temporary);
    set_program_folder(program);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    platform::ui::ensure_application();
    platform::ui::set_dialog_responder([this](const platform::ui::DialogRequest& request) {
      boxes.push_back(request);
      box_times.push_back(Clock::now());
      platform::ui::DialogAnswer answer;
      if (!answers.empty()) {
        answer.button = answers.front();
        answers.pop_front();
      } else {
        answer.button = request.buttons == platform::ui::Buttons::yes_no
                            ? platform::ui::answer_no
                            : platform::ui::answer_cancel;
      }
      return answer;
    });
    write_config_value("hosts", "update", server.url(""));
    write_config_value("hosts", "site", kSite);
    write_bytes(program / "tessarin", "old program");
  }

  void TearDown() override {
    window.reset();
    updater_exit_cleanup(g);
    platform::ui::process_events();
    platform::ui::set_dialog_responder({});
    for (pid_t pid : started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, WNOHANG);
    }
  }

  // A description with two servers whose packages are "/p1.zip" and "/p2.zip".
  std::string description() const {
    return "version=\"2.5\"\r\nlog=\"一、更新\r\n二、修正\"\r\nserver1=\"第一服务器，" +
           server.url("/p1.zip") + "\"\r\nserver2=\"第二服务器，" + server.url("/p2.zip") +
           "\"\r\npackageurl=\"" + kInstaller + "\"\r\n";
  }

  void serve_description(const std::string& text) {
    server.route("/vkr/update.txt", tessarin::test::FixtureAnswer::ok(text, "text/plain"));
  }

  void serve_package(const std::string& path, const std::string& bytes) {
    server.route(path, tessarin::test::FixtureAnswer::ok(bytes, "application/zip"));
  }

  // Starts the updater with its token; true when the window is up and ready.
  bool start() {
    window.reset();
    updater_exit_cleanup(g);
    std::string name = "update", token = "tsrnupdate";
    char* argv[] = {name.data(), token.data(), nullptr};
    updater_globals_init(g, 2, argv);
    gone = false;
    UpdateWindow::Options options;
    // Recorded, and refused where the desktop's opener refuses (not http or https).
    options.open_in_browser = [this](std::string_view url) {
      opened.emplace_back(url);
      return platform::shell::is_web_address(url);
    };
    options.main_program_end_ms = 3000;
    options.window_gone = [this] { gone = true; };
    window = updater_start(g, options);
    return window && !window->destroyed();
  }

  static bool wait(const std::function<bool()>& done, int ms = 30000) {
    return platform::ui::wait_until(done, ms);
  }

  bool wait_for_box(size_t count, int ms = 30000) {
    return wait([&] { return boxes.size() >= count; }, ms);
  }

  // The stand-in main program, started from the program folder.
  pid_t start_dummy() {
    const std::string path = (program / "tessarin").string();
    std::filesystem::copy_file(DUMMY_MAIN, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    started.push_back(pid);
    const std::string line = "started " + std::to_string(pid) + "\n";
    if (!wait([&] { return read_bytes(program / "dummy.log").find(line) != std::string::npos; }))
      return -1;
    return pid;
  }

  // Put back when the test ends; declared first, so that it outlives the folder.
  EnvironmentGuard restored_environment{"TMPDIR"};
  TempFolder temp;
  const std::filesystem::path program = temp.path() / "program";
  const std::filesystem::path temporary = temp.path() / "tmp";
  tessarin::test::FixtureServer server;
  UpdaterGlobals g;
  std::unique_ptr<UpdateWindow> window;
  std::vector<platform::ui::DialogRequest> boxes;
  std::vector<Clock::time_point> box_times;
  std::deque<int> answers;
  std::vector<std::string> opened;
  std::vector<pid_t> started;
  bool gone = false;
};
