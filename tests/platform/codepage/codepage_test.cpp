#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <vector>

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

// GBK read by iconv's CP936 alone into the encoding to, each sequence it cannot read
// replaced once for its first byte: the rule the table must give byte for byte.
std::string through_iconv(std::string_view gbk, const char* to, std::string_view replacement) {
  iconv_t cd = iconv_open(to, "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no iconv from CP936 to " << to;
    return {};
  }
  std::string out;
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  while (in_left > 0) {
    char bytes[256];
    char* dst = bytes;
    size_t out_left = sizeof bytes;
    const size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
    const int error = errno;
    out.append(bytes, sizeof bytes - out_left);
    if (r == static_cast<size_t>(-1) && error != E2BIG) {
      out += replacement;
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

std::string utf16le_bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

void expect_as_iconv_reads(const std::string& gbk) {
  ASSERT_EQ(utf16le_bytes(platform::to_utf16(gbk, platform::cp_gbk)),
            through_iconv(gbk, "UTF-16LE", std::string("\xFD\xFF", 2)))
      << testing::PrintToString(gbk);
  ASSERT_EQ(platform::gbk_to_utf8(gbk), through_iconv(gbk, "UTF-8", "\xEF\xBF\xBD"))
      << testing::PrintToString(gbk);
}

TEST(CodePage, GbkIsReadAsIconvReadsEveryCode) {
  // Every single byte and every lead byte with every second byte, alone and between ASCII
  // (so that a lead byte whose second byte is no trail is seen to take one byte).
  std::vector<std::string> codes;
  for (int b = 0; b < 256; ++b) codes.emplace_back(1, static_cast<char>(b));
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0; trail < 256; ++trail)
      codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
  for (const std::string& code : codes) {
    expect_as_iconv_reads(code);
    expect_as_iconv_reads("a" + code + "z");
    if (HasFatalFailure()) return;
  }
  // Texts of many codes, valid and not, as pages hold them.
  std::mt19937 random(936);
  std::uniform_int_distribution<size_t> pick(0, codes.size() - 1);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += codes[pick(random)];
    expect_as_iconv_reads(text);
    if (HasFatalFailure()) return;
  }
}

TEST(CodePage, TheTableReadsIntoACallersBufferOrSaysItCannot) {
  const std::string text = "下一页，a\x80";
  std::u16string out(text.size(), u'\0');
  const std::ptrdiff_t n = platform::gbk_to_utf16_units(text, out.data());
  ASSERT_EQ(n, 6);
  out.resize(6);
  EXPECT_EQ(out, u"下一页，a\u20AC");
  for (const char* lacking : {"a\xB0", "\xFF", "\x81\x30", "\xA2\xA0"})
    EXPECT_EQ(platform::gbk_to_utf16_units(lacking, out.data()), -1) << lacking;
  EXPECT_EQ(platform::gbk_to_utf16_units("", out.data()), 0);
}

}  // namespace
