// File names made from titles, whole-file writes and the addresses of text lines.
#include "output/text_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/core/temp_folder.h"

namespace {

// Checks the helpers behind saving texts and opening links: titles turned into file names, texts
// written as whole files, and web addresses picked out of lines. The name and address tests are
// tables of input and expected result, with the input printed on failure. The write tests work in
// a temporary folder and look at what is left on disk afterwards, including the file used along
// the way.
TEST(SafeItemFileName, PutsFullWidthFormsInPlaceOfWhatFileNamesMayNotHold) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"a\\b/c:d*e?f<g>h|i\"j", "a＼b／c：d＊e？f＜g＞h｜i'j"},
      {"第1章\t开始\r\n", "第1章开始"},
      {"..", "_"},
      {"", "_"},
      {"../etc/passwd", "..／etc／passwd"},
      // Trail bytes that look like "\" or "|" belong to their character.
      {"\xD5\x5C\xB1\x7C", "\xD5\x5C\xB1\x7C"},
      // A "/" is never a trail byte: after a byte of 0x80 or above it is replaced too.
      {"\x81/..\x81/x", "\x81／..\x81／x"},
      {"\xC4\x3A\xC4\x2A", "\xC4：\xC4＊"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_item_file_name(c.title), c.name) << c.title;
  // The length is given because a plain literal would end at the zero byte; that byte is dropped
  // and the letters around it stay.
  EXPECT_EQ(safe_item_file_name(std::string("a\0b", 3)), "ab");
}

TEST(WriteTextFile, ReplacesTheWholeFileOrLeavesItAlone) {
  TempFolder folder;
  const auto file = folder.path() / "a.txt";
  ASSERT_TRUE(write_text_file(file, "第一遍，很长的内容"));
  // The second text is shorter than the first, so any remainder of the old content would show.
  ASSERT_TRUE(write_text_file(file, "短"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Saved texts are read by the desktop's editors: UTF-8.
  EXPECT_EQ(text.str(), "\xE7\x9F\xAD");
  // A missing folder is not created; the write reports failure.
  EXPECT_FALSE(write_text_file(folder.path() / "missing" / "b.txt", "x"));
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST(WriteTextFile, ALinkAtTheTemporaryNameIsNeverFollowed) {
  TempFolder folder;
  const auto file = folder.path() / "a.txt";
  const auto outside = folder.path() / "outside";
  std::ofstream(outside) << "keep";
  auto temporary = file;
  // The name the write uses on its way: the target's name, ".tmp" and the process number, so for
  // process 123 "a.txt.tmp123".
  temporary += ".tmp" + std::to_string(::getpid());
  std::filesystem::create_symlink(outside, temporary);
  ASSERT_TRUE(write_text_file(file, "abc"));
  std::ifstream in(outside, std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  // symlink_status looks at the link itself, while exists() on the path alone would follow it to
  // its target.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
}

TEST(WebAddressOfLine, OnlyWebAddressesWithADot) {
  const struct {
    const char* line;
    const char* address;
  } cases[] = {
      {"http://example.org/a?b=1", "http://example.org/a?b=1"},
      {"  HTTPS://Example.org/  ", "HTTPS://Example.org/"},
      {"www.example.org/news", "http://www.example.org/news"},
      {"http://localhost/", ""},
      {"今天天气很好。", ""},
      {"file:///etc/passwd.txt", ""},
      {"example.org:8080/a b", ""},
      {"example.org:8080/a", "http://example.org:8080/a"},
      {"javascript:alert(document.cookie)", ""},
      {"see example.org", ""},
      {"--help.x", ""},
      {"网址：www.example.org", ""},
      {"原文链接：http://example.org/a b", "http://example.org/a"},
      {"见 HTTPS://example.org/x。", "HTTPS://example.org/x。"},
      {"来自 http://localhost/ 的消息。", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web_address_of_line(c.line), c.address) << c.line;
}

}  // namespace
