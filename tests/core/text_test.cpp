#include "core/text.h"

#include <gtest/gtest.h>

#include <random>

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
      // The needle's first byte is the trail byte of the character before the match.
      {kTrailBracket + "x[x", "[x", 1, false, 4},
      {kTrailBracket + "x", "[x", 1, false, -1},
      {kTrailA + "bab", "ab", 1, true, 4},
      {kTrailA + "b", "ab", 1, true, -1},
      // A lead byte as the needle's first byte, met as a trail byte: "\xC4\xB0" then "A".
      {"\xC4\xB0\x41\xB0\x41", "\xB0\x41", 1, false, 4},
      {"\xC4\xB0\x41", "\xB0\x41", 1, false, -1},
      // Runs of two-byte characters decide by their length where the candidate stands.
      {"\xB0\xB0\xB0\x5B[", "[", 1, false, 5},
      {"x\xB0\xB0\xB0\x5B[", "[", 2, false, 6},
      {"\xB0\xB0\xB0[", "[", 1, false, -1},
      {"\xB0\xB0\xB0[", "[", 3, false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_find(c.text, c.needle, c.start, c.ignore_case), c.want)
        << c.text << " / " << c.needle;
}

// The definition of a find: walk the characters from the text's first byte and take the
// first match at or after start.
int reference_find(std::string_view text, std::string_view needle, int start, bool ignore_case) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  if (from > text.size()) return -1;
  if (needle.empty()) return from < text.size() ? start : -1;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < text.size(); i += is_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1) {
    if (i < from || i + needle.size() > text.size()) continue;
    bool match = true;
    for (size_t k = 0; match && k < needle.size(); ++k) {
      const char a = text[i + k], b = needle[k];
      if (is_lead_byte(a) && ignore_case) {
        match = a == b && k + 1 < needle.size() && text[i + k + 1] == needle[k + 1];
        ++k;
      } else {
        match = ignore_case ? fold(a) == fold(b) : a == b;
      }
    }
    if (match) return static_cast<int>(i + 1);
  }
  return -1;
}

// Texts of markers, letters and two-byte characters whose second bytes are those markers
// and letters, searched from every start, forwards, backwards and in jumps, and for the
// last match before every place.
TEST(Text, FindAndScannerAgreeWithTheWalkFromTheFirstByte) {
  const std::string alphabet[] = {"[",        "a",        "A",        "<",    "\xB0\x5B",
                                  "\xB0\x41", "\xB0\xB0", "\xC4\x61", "\r\n", "\xB0"};
  const std::string needles[] = {"[", "a", "<a", "\xB0", "\xB0\x5B", "\x5B\xB0", "A[", ""};
  std::mt19937 gen(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int pieces = static_cast<int>(gen() % 40);
    for (int k = 0; k < pieces; ++k) text += alphabet[gen() % std::size(alphabet)];
    const int n = static_cast<int>(text.size());
    for (const auto& needle : needles) {
      for (bool ci : {false, true}) {
        TextScanner forward(text), backward(text), jumping(text);
        for (int start = 0; start <= n + 1; ++start) {
          const int want = reference_find(text, needle, start, ci);
          ASSERT_EQ(text_find(text, needle, start, ci), want) << text << " @" << start;
          ASSERT_EQ(forward.find(needle, start, ci), want) << text << " @" << start;
          ASSERT_EQ(backward.find(needle, n + 1 - start, ci),
                    reference_find(text, needle, n + 1 - start, ci));
          const int jump = static_cast<int>(gen() % (n + 2));
          ASSERT_EQ(jumping.find(needle, jump, ci), reference_find(text, needle, jump, ci));
        }
        // The loop of finds that cuts a page: each search resumes after the last match.
        std::vector<int> all, want_all;
        for (int p = forward.find(needle, 1, ci); p > 0 && !needle.empty();
             p = forward.find(needle, p + 1, ci))
          all.push_back(p);
        for (int p = reference_find(text, needle, 1, ci); p > 0 && !needle.empty();
             p = reference_find(text, needle, p + 1, ci))
          want_all.push_back(p);
        ASSERT_EQ(all, want_all) << text;
        for (int before = -1; before <= n + 1; ++before) {
          int want_last = -1;
          for (int p : want_all)
            if (before <= 0 || p <= before) want_last = p;
          ASSERT_EQ(text_find_last(text, needle, before, ci), want_last)
              << text << " / " << needle << " before " << before;
        }
      }
    }
  }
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

// Whether needle matches text at byte offset i, as the walks below compare: when ignoring
// case only single-byte characters fold.
bool reference_matches_at(std::string_view text, size_t i, std::string_view needle,
                          bool ignore_case) {
  if (i + needle.size() > text.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t k = 0; k < needle.size(); ++k) {
    const char a = text[i + k], b = needle[k];
    if (is_lead_byte(a) && ignore_case) {
      if (a != b || k + 1 >= needle.size() || text[i + k + 1] != needle[k + 1]) return false;
      ++k;
    } else if (ignore_case ? fold(a) != fold(b) : a != b) {
      return false;
    }
  }
  return true;
}

size_t reference_step(std::string_view text, size_t i) {
  return is_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// The definitions of a replace and a split: a walk over the characters from the first byte,
// comparing at each, going on after a match right behind it.
std::string reference_replace(std::string_view text, std::string_view from, std::string_view to,
                              bool ignore_case) {
  if (from.empty()) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (reference_matches_at(text, i, from, ignore_case)) {
      out.append(to);
      i += from.size();
    } else {
      out.append(text.substr(i, reference_step(text, i)));
      i += reference_step(text, i);
    }
  }
  return out;
}

std::vector<std::string> reference_split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  size_t piece_start = 0;
  for (size_t i = 0; i < text.size();) {
    if (reference_matches_at(text, i, separator, false)) {
      pieces.emplace_back(text.substr(piece_start, i - piece_start));
      i += separator.size();
      piece_start = i;
    } else {
      i += reference_step(text, i);
    }
  }
  if (piece_start < text.size()) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

// Texts of markers, letters and two-byte characters whose second bytes are those markers,
// with needles that start or end on a lead byte, overlap themselves or are trail bytes:
// the block-copying replace and split give what the walk gives.
TEST(Text, ReplaceAndSplitAgreeWithTheWalk) {
  const std::string alphabet[] = {
      "[",    "a",        "A",        "&",  "\r\n", "\xB0\x5B", "\xB0\x41",
      "\xB0", "\xB0\x26", "\xC4\x61", "\r", "\n",   "aa",       std::string(1, '\0')};
  const std::string needles[] = {"[",
                                 "a",
                                 "A",
                                 "aa",
                                 "&a",
                                 "\r\n",
                                 "\n",
                                 "\xB0",
                                 "\xB0\x5B",
                                 "\x5B",
                                 "a\xB0",
                                 "[\xB0",
                                 "&",
                                 "\xB0\x41\xB0",
                                 "\x26",
                                 "",
                                 std::string(1, '\0')};
  std::mt19937 gen(23);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = static_cast<int>(gen() % 30); k > 0; --k)
      text += alphabet[gen() % std::size(alphabet)];
    for (const auto& needle : needles) {
      for (bool ci : {false, true})
        ASSERT_EQ(text_replace(text, needle, "<>", ci), reference_replace(text, needle, "<>", ci))
            << text << " / " << needle << " " << ci;
      ASSERT_EQ(text_split(text, needle), reference_split(text, needle)) << text << " / " << needle;
    }
  }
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
  EXPECT_EQ(trim_spaces_and_controls("  \t a b \r\n"), "a b");
  EXPECT_EQ(trim_spaces_and_controls("　中　"), "中");
  EXPECT_EQ(trim_spaces_and_controls("   "), "");
  // "啊" is B0 A1: its trail byte and the next lead byte are not a full-width space.
  EXPECT_EQ(trim_spaces_and_controls("啊　 "), "啊");
  EXPECT_EQ(trim_spaces_and_controls("\xA1\xB0\xA1"), "\xA1\xB0\xA1");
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
