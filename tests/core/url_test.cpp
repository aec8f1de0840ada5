/*
 * Checks the URL escaping, unescaping and charset helpers against tables of inputs and wanted
 * outputs. The encoder results are computed while their table is built, and a loop then compares
 * them row by row. Narrow literals here hold GBK bytes, so "中" gives %D6%D0 from a bytewise
 * encoder and %E4%B8%AD where the helper goes through UTF-8.
 */
#include "core/url.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncode, Table) {
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"alnum", url_encode_alnum("a +中"), "a%20%2B%D6%D0"},
      {"alnum keeps nothing else", url_encode_alnum("-._~"), "%2D%2E%5F%7E"},
      {"keep marks", url_encode_keep_marks("*,-./@_+ 中"), "*,-./@_%2B%20%D6%D0"},
      {"bytes keep", url_encode_bytes("a-b.c_d~", true), "a-b.c%5Fd%7E"},
      {"bytes all", url_encode_bytes("ab", false), "%61%62"},
      {"bytes utf8", url_encode_bytes("中-", true, true), "%E4%B8%AD-"},
      {"bytes empty", url_encode_bytes("", true, true), ""},
      {"utf8", url_encode_utf8("中 a"), "%E4%B8%AD a"},
      {"utf8 marks", url_encode_utf8("-_.\t\n\r\""), "%2D%5F%2E%09%0A%0D%22"},
      {"utf8 keeps other ascii", url_encode_utf8("abc XYZ 09"), "abc XYZ 09"},
      {"low byte", url_encode_alnum("\x01"), "%01"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(UrlDecode, Table) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"%e4%b8%ad", "\xE4\xB8\xAD"},
      {"%D6%D0a", "中a"},
      {"a%00b", "ab"},  // an escape of 0 yields nothing
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"%%41", "%A"},
      {"+", "+"},
  };
  // In "%%41" the first percent sign has no two hex digits after it and stays, then %41 becomes A.
  for (const auto& c : cases) EXPECT_EQ(url_decode(c.in), c.want) << c.in;
}

TEST(UrlHelpers, Utf8AndUtf16) {
  EXPECT_EQ(gbk_to_utf8("中"), "\xE4\xB8\xAD");
  // The length 3 keeps the zero in the input; the conversion stops there and drops the b.
  EXPECT_EQ(gbk_to_utf8(std::string("a\0b", 3)), "a");
  EXPECT_EQ(ansi_to_utf16("中a"), u"中a");
}

}  // namespace
