#pragma once
// Players over real libVLC with a dummy audio output, in a temporary program folder with
// generated WAV files.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/paths.h"
#include "platform/ui/ui.h"
#include "platform/vlc/vlc.h"
#include "tests/core/temp_folder.h"
#include "tests/support/wav_file.h"

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::vlc::set_instance_options({"--aout=dummy"});
    set_program_folder(folder.path());
    platform::ui::ensure_application();
  }
  std::string wav(const std::string& name, int ms) {
    tessarin::test::write_wav(folder.path() / name, ms);
    return (folder.path() / name).string();
  }
  // Polls on the user-interface thread, which keeps its events flowing.
  static bool wait_for(const std::function<bool()>& done, int ms = 8000) {
    return platform::ui::wait_until(done, ms);
  }
  TempFolder folder;
};
