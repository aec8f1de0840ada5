/*
 * Gives each test a fixture that points the program folder at a fresh directory and removes it
 * afterwards, and a helper that reads a file's bytes unchanged.
 */
#pragma once
// A temporary program folder per test, so cookie files and downloads never meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/paths.h"
#include "core/text.h"

namespace tessarin::test {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the clock count does so
    // for tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("tessarin-http-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
    set_program_folder(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tessarin::test

using tessarin::test::read_file;
