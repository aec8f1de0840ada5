/*
 * Checks how Windows-style paths are mapped onto a case-sensitive disk below the program folder,
 * and how free text is turned into a single file name. The path tests share a fixture that builds
 * a small folder tree and makes it the program folder before each test; the file name tests need
 * no disk.
 */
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
    // The mixed case matters: a lookup spelled otherwise can only give this name by reading the
    // disk.
    std::ofstream(dir_ / "AppData" / "item.DAT") << "x";
    set_program_folder(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ProgramPaths, ResolvesCaseInsensitivelyAndCreatesLowerCase) {
  EXPECT_EQ(program_path("\\appdata\\Item.dat"), dir_ / "AppData" / "item.DAT");
  EXPECT_EQ(program_path("\\Appdata\\"), dir_ / "AppData");
  // Nothing matches here, so the new folder name is lowered while the last part keeps its case.
  EXPECT_EQ(program_path("\\UserData\\Song.dat"), dir_ / "userdata" / "Song.dat");
  EXPECT_EQ(program_path("\\config.ini"), dir_ / "config.ini");
  // The parent steps are dropped, so the result stays below dir_.
  EXPECT_EQ(program_path("\\..\\..\\etc\\passwd"), dir_ / "etc" / "passwd");

  // The closing backslash marks the whole path as a folder, so clock itself is made; for Song.dat
  // below, the folder before the last part is made.
  fs::path clock = ensure_program_path("\\Sound\\Clock\\");
  EXPECT_EQ(clock, dir_ / "sound" / "clock");
  EXPECT_TRUE(fs::is_directory(clock));
  fs::path song = ensure_program_path("\\UserData\\Song.dat");
  EXPECT_TRUE(fs::is_directory(dir_ / "userdata"));
  EXPECT_EQ(song, dir_ / "userdata" / "Song.dat");
}

// Names on disk are UTF-8, where a character can take three bytes: a path is split and
// its letters fold as UTF-8, never as GBK.
TEST_F(ProgramPaths, ResolvesNamesWithChineseCharacters) {
  fs::create_directories(dir_ / gbk_to_path("音") / "Sub");
  std::ofstream(dir_ / gbk_to_path("音") / "ABC.txt") << "x";
  fs::create_directories(dir_ / gbk_to_path("歌abc"));
  // 新 is E6 96 B0 in UTF-8. Read as GBK, B0 would pair with the A (41) after it, and that A would
  // not fold.
  const struct {
    const char* windows_path;
    fs::path want;
  } cases[] = {
      {"\\音\\abc.txt", dir_ / gbk_to_path("音") / "ABC.txt"},
      {"\\音\\sub\\", dir_ / gbk_to_path("音") / "Sub"},
      {"\\歌ABC\\x.dat", dir_ / gbk_to_path("歌abc") / "x.dat"},
      {"\\新AB\\Song.dat", dir_ / gbk_to_path("新ab") / "Song.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(program_path(c.windows_path), c.want) << c.windows_path;
}

// A GBK trail byte is 40 to 7E or 80 to FE. So after B0 a backslash (5C) belongs to the character
// and stays, while a slash (2F) or colon (3A) stands alone and is replaced.
TEST(SafeFileName, NeverLeavesItsFolder) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a/b\\c", "a／b＼c"},
      {"../../etc/passwd", "..／..／etc／passwd"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"\t\r\n", "_"},
      {"第1章.txt", "第1章.txt"},
      {"\xD5\x5C.txt", "\xD5\x5C.txt"},  // trail byte 0x5C kept
      {"a:b*c?d\"e<f>g|h", "a：b＊c？d'e＜f＞g｜h"},
      {"x\ty\r\nz\x01\x7F", "xyz"},
      {std::string_view("n\0ul", 4), "nul"},
      // A byte of 0x80 or above before a byte that is no trail byte stands alone: what
      // follows it is replaced as anywhere else.
      {"\x81/..\x81/x", "\x81／..\x81／x"},
      {"\xB0/\xB0\\\xB0:\xB0\"", "\xB0／\xB0\\\xB0：\xB0'"},
      {"\xFF\t\xFF*\x80?", "\xFF\xFF＊\x80？"},
      {"\x81<\x81>\x81|", "\x81＜\x81＞\x81|"},
      {"末\xB0", "末\xB0"},
  };
  for (const auto& [name, safe] : cases) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(safe_file_name(name), safe);
  }
}

}  // namespace
