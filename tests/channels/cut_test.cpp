#include "channels/frame/cut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/text.h"

namespace {

// "啊" is B0 A1 and "“" A1 B0, so "啊啊" holds the bytes of "“" across its two characters;
// "乕" is 81 5B, whose trail byte is "[".
TEST(Cut, MarkersNeverMatchInsideTwoByteCharacters) {
  struct Case {
    std::string page, left, right;
    std::vector<std::string> cuts;
  } cases[] = {
      {"啊啊x“一”“二”", "“", "”", {"一", "二"}},
      {"乕a]乕[b]", "[", "]", {"b"}},
      {"乕[乕]", "[", "]", {"乕"}},  // a cut holding a character whose trail byte is "["
      {"<li>甲</li><li>乙</li>", "<li>", "</li>", {"甲", "乙"}},
      {"<li>甲</li><li>乙", "<li>", "</li>", {"甲"}},  // a last cut without its end
      {"no markers", "<li>", "</li>", {}},
      {"", "<", ">", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cuts_between(c.page, c.left, c.right), c.cuts) << c.page;
}

TEST(Cut, TheCursorStaysWhereAMissingMarkerLeavesIt) {
  PageCursor cursor("<a>一</a><b>二</b>");
  EXPECT_EQ(cursor.between("<a>", "</a>"), std::optional<std::string>("一"));
  const int after_first = cursor.position();
  EXPECT_EQ(cursor.between("<a>", "</a>"), std::nullopt);
  EXPECT_EQ(cursor.between("<b>", "</c>"), std::nullopt);
  EXPECT_EQ(cursor.position(), after_first);
  EXPECT_TRUE(cursor.ahead("<b>"));
  EXPECT_EQ(cursor.take_until("<b>"), std::optional<std::string>(""));
  EXPECT_EQ(cursor.take_until("</b>"), std::optional<std::string>("二"));
  EXPECT_EQ(cursor.rest(), "");
  EXPECT_FALSE(cursor.skip("<"));
}

TEST(Cut, AMarkerEndingOnALeadByteStepsOverThatCharacter) {
  // "\xB0" alone is the first byte of "啊": the cursor may not stop in its middle.
  PageCursor cursor("x\xB0\xA1y");
  EXPECT_TRUE(cursor.skip("x\xB0"));
  EXPECT_EQ(cursor.rest(), "y");
}

TEST(Cut, PiecesAfterEachSeparatorSkipTheHead) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(pieces_after("head|a|b|", "|"), (V{"a", "b", ""}));
  EXPECT_EQ(pieces_after("head|a|b", "|"), (V{"a", "b"}));
  EXPECT_EQ(pieces_after("head only", "|"), V{});
  EXPECT_EQ(pieces_after("啊啊“一“二", "“"), (V{"一", "二"}));
  EXPECT_EQ(pieces_after("a|b", ""), V{});
}

TEST(Cut, SpansOfSearchPositions) {
  struct Case {
    int first, end;
    std::string cut;
  } cases[] = {
      {2, 4, "bc"}, {1, 6, "abcde"}, {4, 99, "de"},  // clamped at the end
      {3, 3, ""},   {4, 2, ""},                      // length 0 or less
      {-1, 3, ""},  {0, 3, ""},                      // before position 1 (a missing text)
      {6, 9, ""},                                    // beyond the text
  };
  for (const Case& c : cases) EXPECT_EQ(cut_span("abcde", c.first, c.end), c.cut) << c.first;
}

// Past a marker and the one character after it, whole: two bytes for a GBK character.
TEST(Cut, PastAMarkerAndTheCharacterAfterIt) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"<p>长摘要", 6},  // "长" is skipped whole: the cut starts at "摘"
      {"<p> 摘要", 5},   // a blank is one byte
      {"<p>", 4},        // nothing after the marker: the end of the text
      {"x<p>a", 6},     {"none", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(past_marker_and_character(c.text, text_find(c.text, "<p>"), "<p>"), c.expected)
        << c.text;
  const std::string page = "<p>长摘要";
  EXPECT_EQ(cut_span(page, past_marker_and_character(page, 1, "<p>"), -1), "");
  EXPECT_EQ(text_mid(page, past_marker_and_character(page, 1, "<p>")), "摘要");
}

// From past the marker and the character after it up to the end text searched from there.
TEST(Cut, FromPastAMarkerAndItsCharacterUpToTheEnd) {
  struct Case {
    std::string text, cut;
  } cases[] = {
      {"<a href=\"a/b\" x\"", "a/b"},
      {"href=长摘要\"", "摘要"},  // the end is searched past the whole character
      {"href=\"\"", ""},          // the character after the marker is no end
      {"href=\"a", ""},           // no end
      {"none\"", ""},             // no marker
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut_past_marker_and_character(c.text, text_find(c.text, "href="), "href=", "\""),
              c.cut)
        << c.text;
}

// The site goes in front of a path only; an absolute link stands as it is.
TEST(Cut, TheSiteGoesInFrontOfAPathOnly) {
  struct Case {
    std::string link, expected;
  } cases[] = {
      {"/a.shtml", "http://cn.test/a.shtml"},
      {"http://cn.test/a.shtml", "http://cn.test/a.shtml"},
      {"https://other.test/b", "https://other.test/b"},
      {"HTTP://other.test/b", "HTTP://other.test/b"},
      {"a.shtml?u=http://x", "http://cn.testa.shtml?u=http://x"},  // a query is no scheme
      {"x-1.a+b://other.test/c", "x-1.a+b://other.test/c"},
      {"1x://other.test/c", "http://cn.test1x://other.test/c"},  // a scheme begins with a letter
      {"://other.test/c", "http://cn.test://other.test/c"},
      {"", "http://cn.test"},
  };
  for (const Case& c : cases) EXPECT_EQ(site_link("http://cn.test", c.link), c.expected) << c.link;
}

// The span removals as the sites ran them before: a search from the start and a
// replacement over the whole text per round.
std::string spans_by_rounds(std::string text, std::string_view open, std::string_view close,
                            std::string_view by, int most_rounds) {
  for (int tries = 0; most_rounds <= 0 || tries < most_rounds; ++tries) {
    const int first = text_find(text, open);
    const int end = first < 0 ? -1 : text_find(text, close, first);
    if (end < 0) break;
    text =
        text_replace(text, text_mid(text, first, end + static_cast<int>(close.size()) - first), by);
  }
  return text;
}
// The music site's lyric lines, whose open tag without a close makes every "[" a break.
std::string baidu_lyrics_by_rounds(std::string file) {
  while (true) {
    const int open = text_find(file, "[");
    if (open < 1) break;
    const int close = text_find(file, "]", open);
    if (close < 1) {
      file = text_replace(file, "[", "\r\n");
      break;
    }
    file = text_replace(file, cut_span(file, open, close + 1), "\r\n");
  }
  return file;
}

std::string fixture(const std::string& path) {
  std::ifstream in(std::filesystem::path(TESSARIN_FIXTURES_DIR) / path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pages made of whole spans that repeat, plain text and, for the rough ones, loose pieces
// of the markers: nested spans, open spans and pieces that a removal joins into a marker.
std::vector<std::string> made_pages(const std::vector<std::string>& tidy,
                                    const std::vector<std::string>& rough, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::string> pages;
  for (int round = 0; round < 400; ++round) {
    const bool loose = round % 2 == 1;
    std::string page;
    const int pieces = static_cast<int>(gen() % 30);
    for (int k = 0; k < pieces; ++k)
      page += loose && gen() % 4 == 0 ? rough[gen() % rough.size()] : tidy[gen() % tidy.size()];
    pages.push_back(page);
  }
  return pages;
}

TEST(Cut, SpansReplacedInOnePassAsTheirRoundsLeaveThem) {
  struct Rule {
    const char* name;
    std::string open, close, by;
    int most_rounds;
    std::vector<std::string> pages;
  };
  // "乕" (81 5B) ends in "[", "乗" (81 5D) in "]", "亇" (81 7F) is neither.
  const std::vector<std::string> tag_pages = made_pages(
      {"[00:01.00]", "[00:05.50]", "[ti:月光]", "第一行", "\r\n", "乕", "乗", "[乕]", " "},
      {"[", "]", "[[a]", "[a[b]]", "乕[", "]乗"}, 1);
  const std::vector<std::string> mark_pages =
      made_pages({"<i title=\"注\">注一</i>", "<i title=\"注\">注二</i>", "正文", "<p>", "甲"},
                 {"<i title=", "</i>", "<i ti", "tle=", "</i", ">", "i>", "=",
                  "<i title=\"x\"><i title=\"y\">z</i>"},
                 2);
  std::vector<Rule> rules = {
      {"marks", "<i title=", "</i>", "", 10000, mark_pages},
      {"marks, three rounds", "<i title=", "</i>", "", 3, mark_pages},
      {"lyric tags", "[", "]", "\r\n", 0, tag_pages},
      {"lyric tags, two rounds", "[", "]", "\r\n", 2, tag_pages},
      {"tags removed", "[", "]", "", 0, tag_pages},
  };
  rules[0].pages.push_back(fixture("news/netease/article.html"));
  rules[2].pages.push_back(fixture("music/site2/lyrics.html"));
  rules[2].pages.push_back(fixture("music/site1/501.lrc"));
  for (const Rule& r : rules)
    for (const std::string& page : r.pages)
      ASSERT_EQ(replace_spans(page, r.open, r.close, r.by, r.most_rounds),
                spans_by_rounds(page, r.open, r.close, r.by, r.most_rounds))
          << r.name << ": " << page;
  for (const std::string& page : tag_pages)
    ASSERT_EQ(text_replace(replace_spans(page, "[", "]", "\r\n"), "[", "\r\n"),
              baidu_lyrics_by_rounds(page))
        << page;
}

TEST(Cut, SpanReplacementCases) {
  struct Case {
    std::string text, by;
    int most_rounds;
    std::string want;
  } cases[] = {
      {"[a]x[b]y[a]", "-", 0, "-x-y-"},
      {"[a]x[b]y[a]", "-", 1, "-x[b]y-"},  // past the last round only spans met are replaced
      {"x[a]y[b", "", 0, "xy[b"},          // an open tag without its close ends the rounds
      {"[a[b]c]", "", 0, "c]"},            // nested: the first "[" through the first "]"
      {"[b]x[a[b]", "", 0, "x[a"},         // the inner copy goes first, then nothing closes
      {"乕a]乕[b]", "-", 0, "乕a]乕-"},    // a "[" inside a character opens nothing
      {"", "-", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replace_spans(c.text, "[", "]", c.by, c.most_rounds), c.want) << c.text;
  // A removal that joins "<i ti" and "tle=" makes a new mark, as the rounds found it.
  EXPECT_EQ(replace_spans("<i ti<i title=1</i>tle=2</i>z", "<i title=", "</i>", ""), "z");
}

}  // namespace
