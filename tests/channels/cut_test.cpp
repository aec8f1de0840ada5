#include "channels/frame/cut.h"

#include <gtest/gtest.h>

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

}  // namespace
