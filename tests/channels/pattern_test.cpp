#include "channels/frame/pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(Pattern, PerlSyntaxWhereDotMatchesLineBreaks) {
  const Pattern item(R"re(<a href="([^"]*)">(.*?)</a>)re");
  ASSERT_TRUE(item.valid());
  const auto all = item.all("<a href=\"/1\">一\r\n行</a> <a href=\"/2\">二</a>");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (Pattern::Groups{"<a href=\"/1\">一\r\n行</a>", "/1", "一\r\n行"}));
  EXPECT_EQ(all[1][2], "二");
  EXPECT_EQ(item.first("nothing"), std::nullopt);
}

TEST(Pattern, CaseMattersUnlessAsked) {
  EXPECT_FALSE(Pattern("<LI>").found_in("<li>"));
  EXPECT_TRUE(Pattern("<LI>", true).found_in("<li>"));
}

TEST(Pattern, EmptyMatchesStillMoveOn) {
  EXPECT_EQ(Pattern("x*").all("ab").size(), 3u);
}

TEST(Pattern, ABrokenPatternMatchesNothing) {
  const Pattern broken("(unclosed");
  EXPECT_FALSE(broken.valid());
  EXPECT_EQ(broken.first("(unclosed"), std::nullopt);
  EXPECT_TRUE(broken.all("(unclosed").empty());
}

TEST(Pattern, TheComplexityLimitIsNoMatch) {
  const Pattern runaway("(x+x+)+y");
  const std::string xs(30, 'x');
  EXPECT_EQ(runaway.first(xs), std::nullopt);
  // The walk keeps the matches before the search that hit the limit.
  const auto all = runaway.all("xxy " + xs);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0][0], "xxy");
}

}  // namespace
