#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string gbk;
  std::string utf8;
};

TEST(CodePage, GbkAndUtf8RoundTrip) {
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "abc 123", "abc 123"},
      {"chinese", "下一页", "\xE4\xB8\x8B\xE4\xB8\x80\xE9\xA1\xB5"},
      {"full-width comma", "，", "\xEF\xBC\x8C"},
      {"euro at 0x80", "\x80", "\xE2\x82\xAC"},
      {"trail byte 0x5C", "\xD5\x5C", "\xE8\xAA\xA0"},  // 誠  // trail byte is a backslash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::gbk_to_utf8(c.gbk), c.utf8) << c.name;
    EXPECT_EQ(platform::utf8_to_gbk(c.utf8), c.gbk) << c.name;
    EXPECT_EQ(platform::from_utf16(platform::to_utf16(c.gbk, platform::cp_gbk), platform::cp_utf8),
              c.utf8)
        << c.name;
    EXPECT_EQ(platform::from_utf16(platform::to_utf16(c.utf8, platform::cp_utf8), platform::cp_gbk),
              c.gbk)
        << c.name;
  }
}

TEST(CodePage, BadInputIsReplacedNotDropped) {
  // A lone lead byte at the end, and invalid UTF-8 in the middle.
  EXPECT_EQ(platform::to_utf16("a\xB0", platform::cp_gbk), u"a\uFFFD");
  EXPECT_EQ(platform::to_utf16("a\xFF"
                               "b",
                               platform::cp_utf8),
            u"a\uFFFDb");
  // A character that GBK lacks becomes one "?", whatever its UTF-8 length.
  EXPECT_EQ(platform::utf8_to_gbk("x\xF0\x9F\x98\x80y"), "x?y");
  EXPECT_EQ(platform::from_utf16(u"x\U0001F600y", platform::cp_gbk), "x?y");
  EXPECT_EQ(platform::from_utf16(u"\u00E9", platform::cp_gbk), "\xA8\xA6");  // é is in GBK
}

TEST(CodePage, LongTextCrossesBufferGrowth) {
  std::string gbk;
  for (int i = 0; i < 100000; ++i) gbk += "中a";
  std::string utf8 = platform::gbk_to_utf8(gbk);
  EXPECT_EQ(utf8.size(), 400000u);
  EXPECT_EQ(platform::utf8_to_gbk(utf8), gbk);
}

}  // namespace
