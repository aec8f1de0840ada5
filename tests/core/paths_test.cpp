#include "core/paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class ProgramPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tessarin-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_ / "AppData");
    std::ofstream(dir_ / "AppData" / "item.DAT") << "x";
    set_program_folder(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ProgramPaths, ResolvesCaseInsensitivelyAndCreatesLowerCase) {
  EXPECT_EQ(program_path("\\appdata\\Item.dat"), dir_ / "AppData" / "item.DAT");
  EXPECT_EQ(program_path("\\Appdata\\"), dir_ / "AppData");
  EXPECT_EQ(program_path("\\UserData\\Song.dat"), dir_ / "userdata" / "Song.dat");
  EXPECT_EQ(program_path("\\config.ini"), dir_ / "config.ini");
  EXPECT_EQ(program_path("\\..\\..\\etc\\passwd"), dir_ / "etc" / "passwd");

  fs::path clock = ensure_program_path("\\Sound\\Clock\\");
  EXPECT_EQ(clock, dir_ / "sound" / "clock");
  EXPECT_TRUE(fs::is_directory(clock));
  fs::path song = ensure_program_path("\\UserData\\Song.dat");
  EXPECT_TRUE(fs::is_directory(dir_ / "userdata"));
  EXPECT_EQ(song, dir_ / "userdata" / "Song.dat");
}

TEST(SafeFileName, NeverLeavesItsFolder) {
  EXPECT_EQ(safe_file_name("a/b\\c"), "a_b_c");
  EXPECT_EQ(safe_file_name(".."), "_");
  EXPECT_EQ(safe_file_name(""), "_");
  EXPECT_EQ(safe_file_name("第1章.txt"), "第1章.txt");
  EXPECT_EQ(safe_file_name("\xD5\x5C.txt"), "\xD5\x5C.txt");  // trail byte 0x5C kept
}

}  // namespace
