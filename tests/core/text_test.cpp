#include "core/text.h"

#include <gtest/gtest.h>

namespace {

// Two-byte characters whose trail bytes are ASCII markers: "[" 0x5B, "}" 0x7D, "A" 0x41.
const std::string kTrailBracket = "\xB0\x5B";
const std::string kTrailBrace = "\xB0\x7D";
const std::string kTrailA = "\xB0\x41";

TEST(Text, FindNeverStartsOnATrailByte) {
  struct Case {
    std::string text, needle;
    int start;
    bool ignore_case;
    int want;
  } cases[] = {
      {kTrailBracket + "[x]", "[", 1, false, 3},
      {kTrailBracket, "[", 1, false, -1},
      {kTrailA + "a", "a", 1, true, 3},
      {kTrailA, "a", 1, true, -1},
      {kTrailA, "A", 1, false, -1},
      {"abcABC", "abc", 2, true, 4},
      {"abc", "", 1, false, 1},
      {"abc", "x", 1, false, -1},
      {"abc", "c", 0, false, 3},  // a start below 1 counts as 1
      {"abc", "c", 9, false, -1},
      // A start inside a character does not make its trail byte a start.
      {kTrailBracket + "[", "[", 2, false, 3},
      {"下一页", "一", 1, false, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_find(c.text, c.needle, c.start, c.ignore_case), c.want)
        << c.text << " / " << c.needle;
}

TEST(Text, FindLastAndCount) {
  EXPECT_EQ(text_find_last("a]b]" + kTrailBracket, "]"), 4);
  EXPECT_EQ(text_find_last("a]b]c", "]", 3), 2);
  EXPECT_EQ(text_find_last("abc", "x"), -1);
  EXPECT_EQ(text_find_last("xABxab", "ab", -1, true), 5);
  EXPECT_EQ(text_count("aaaa", "aa"), 2);
  EXPECT_EQ(text_count(kTrailBrace + "}}", "}"), 2);
}

TEST(Text, SubstringsClampToTheText) {
  EXPECT_EQ(text_mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(text_mid("abcdef", 5), "ef");
  EXPECT_EQ(text_mid("abcdef", 7), "");
  EXPECT_EQ(text_mid("abcdef", 0, 2), "a");
  EXPECT_EQ(text_left("abc", 5), "abc");
  EXPECT_EQ(text_left("abc", -1), "");
  EXPECT_EQ(text_right("abc", 2), "bc");
  EXPECT_EQ(text_right("abc", 9), "abc");
}

TEST(Text, ReplaceIsCharacterAware) {
  EXPECT_EQ(text_replace("a[b[" + kTrailBracket, "[", "("), "a(b(" + kTrailBracket);
  EXPECT_EQ(text_replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(text_replace("xNBSPx&nbsp;", "&NBSP;", " ", true), "xNBSPx ");
  EXPECT_EQ(text_replace("abc", "", "z"), "abc");
}

TEST(Text, SplitDropsOnlyTheFinalEmptyPiece) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text, sep;
    V want;
  } cases[] = {
      {"a,b,c", ",", V{"a", "b", "c"}},
      {"a,b,", ",", V{"a", "b"}},
      {",a,,b", ",", V{"", "a", "", "b"}},
      {"", ",", V{}},
      {",", ",", V{""}},
      {"abc", "", V{"abc"}},
      {"a#||#b#||#", "#||#", V{"a", "b"}},
      {"x" + kTrailBrace + "}y", "}", V{"x" + kTrailBrace, "y"}},
      {"甲，乙，", "，", V{"甲", "乙"}},
  };
  for (const auto& c : cases) EXPECT_EQ(text_split(c.text, c.sep), c.want) << c.text;
}

TEST(Text, TrimTakesBlanksAndFullWidthSpaces) {
  EXPECT_EQ(text_trim("  \t a b \r\n"), "a b");
  EXPECT_EQ(text_trim("　中　"), "中");
  EXPECT_EQ(text_trim("   "), "");
  // "啊" is B0 A1: its trail byte and the next lead byte are not a full-width space.
  EXPECT_EQ(text_trim("啊　 "), "啊");
  EXPECT_EQ(text_trim("\xA1\xB0\xA1"), "\xA1\xB0\xA1");
}

TEST(Text, CaseFoldingLeavesTrailBytes) {
  EXPECT_EQ(ascii_lower("AbC" + kTrailA), "abc" + kTrailA);
  EXPECT_EQ(ascii_upper("abc\xB0\x61"), "ABC\xB0\x61");
}

TEST(Text, Between) {
  struct Case {
    std::string text, left, right;
    int start;
    bool ignore_case;
    std::string want;
  } cases[] = {
      {"<a href=\"x\">", "href=#引号", "#引号", 1, false, "x"},
      {"{12}[step1](3)url", "{", "}", 1, false, "12"},
      {"{12}[step1]", "[", "]", 1, false, "step1"},
      {"left only", "left", "]", 1, false, ""},
      {"none", "[", "]", 1, false, ""},
      {"[]", "[", "]", 1, false, ""},
      {"a[1]b[2]", "[", "]", 4, false, "2"},
      {"<TITLE>t</title>", "<title>", "</TITLE>", 1, true, "t"},
      {kTrailBracket + "[x]", "[", "]", 1, false, "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_between(c.text, c.left, c.right, c.start, c.ignore_case), c.want) << c.text;
}

TEST(Text, BeforeAndAfter) {
  EXPECT_EQ(text_before("name，entry", "，"), "name");
  EXPECT_EQ(text_after("name，entry，x", "，"), "entry，x");
  EXPECT_EQ(text_before("abc", "x"), "");
  EXPECT_EQ(text_after("abc", "x"), "");
}

}  // namespace
