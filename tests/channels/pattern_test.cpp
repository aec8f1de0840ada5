#include "channels/frame/pattern.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text.h"
#include "tests/channels/pattern_reference.h"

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

TEST(Pattern, TheRecordMarkIsTheLiteralTheExpressionBeginsWith) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"title:'(.+?)',url:'(.+?)'", "title:'"},
      {"<li class=\"li3\"><a href=\"(.+?)\"", "<li class=\"li3\"><a href=\""},
      {"tag-item.+?/tag/(.+?)\\?", "tag-item"},
      {"&quot;id&quot;:(\\d+?)", "&quot;id&quot;:"},
      {"c-title\\.x", "c-title.x"},
      {"aname.+?", "aname"},
      {"abcd?e", "abc"},                  // a quantified byte is no part of it
      {"ab(.+?)", ""},                    // too short to tell records apart
      {".+?,(\\d+?),", ""},               // no literal first
      {"(<a>|<b>)x", ""},                 // alternatives first
      {"<a>x|<b>y", ""},                  // alternatives at the top
      {"<a href='(.+?)'><a href='", ""},  // a record that spells its mark twice
      {"\\A(?:abc)\\z", ""},
  };
  for (const auto& [expression, mark] : cases)
    EXPECT_EQ(Pattern(expression).record_mark(), mark) << expression;
}

// A record whose field is empty, or that lacks a field, gives no match, and the next record
// keeps its own: the match stays inside its record.
TEST(Pattern, AMatchStaysInsideItsRecord) {
  struct Case {
    std::string_view expression;
    bool ignore_case;
    std::string page;
    std::vector<std::string> firsts;  // group 1 of each match
  };
  const Case cases[] = {
      {"title:'(.+?)',url:'(.+?)',pic.+?year:(.+?),month",
       true,
       "{title:'事件一',url:'http://h/1.html',pic:'',year:1990,month:1},"
       "{title:'',url:'http://h/2.html',pic:'',year:1991,month:1},"
       "{title:'事件三',url:'http://h/3.html',pic:'',year:1992,month:1}",
       {"事件一", "事件三"}},
      {"ccss\">.+?href=\"(.+?)\">(.+?)</a>",
       false,
       "<td class=\"ccss\"><a href=\"1.html\">第一章</a></td>"
       "<td class=\"ccss\"><a href=\"2.html\"></a></td>"
       "<td class=\"ccss\"><a href=\"3.html\">第三章</a></td>",
       {"1.html", "3.html"}},
      // The last record lacks its last field: nothing runs on past the page's end either.
      {"raw_title\":\"(.+?)\".+?shopLink\":\"(.+?)\"",
       false,
       "{\"raw_title\":\"甲\",\"shopLink\":\"s1\"}{\"raw_title\":\"乙\",\"nick\":\"n\"}",
       {"甲"}},
  };
  for (const Case& c : cases) {
    const Pattern pattern(c.expression, c.ignore_case);
    std::vector<std::string> firsts;
    for (const Pattern::Groups& g : pattern.all(c.page)) firsts.push_back(g.at(1));
    EXPECT_EQ(firsts, c.firsts) << c.expression;
  }
}

// On pages of whole records, in either letter case where case is ignored, with text
// between them, the records give what the walk over the whole page gave.
TEST(Pattern, RecordsGiveWhatTheWholePageGaveOnWholeRecords) {
  const std::pair<std::string_view, bool> expressions[] = {
      {"title:'(.+?)',url:'(.+?)',pic.+?year:(.+?),month", true},
      {"<li class=\"li3\"><a href=\"(.+?)\".+?\">(.+?)</.+?li4\">(.+?)</li>.+?li5\">.+?>(.+?)</"
       ".+?li6\">(.+?)</",
       false},
      {"s\">作者：(<a href=.+?\">(.+?)</a><br />|(.+?)<br />)大小：(.+?)<br>.+?>更新：(.+?)</"
       "div>.+?href=\"(.+?)\".+?>《(.+?)》.+?",
       true},
      {"<div class=\"p-name.+?href=\"(.+?)\".+?'\\)\">(.+?)</a.+?已有<a id=.+?\">(.+?)</a>", false},
      {"<a href=\"(.+?)\"><li class=\"li_xian\" ?>(.+?)<br>(.+?)</li>", false},
  };
  std::mt19937 gen(7);
  for (const auto& [expression, ignore_case] : expressions) {
    const Pattern pattern(expression, ignore_case);
    ASSERT_FALSE(pattern.record_mark().empty()) << expression;
    reference::RecordMaker maker(expression);
    for (int round = 0; round < 50; ++round) {
      std::string page = "<html>";
      for (int k = static_cast<int>(gen() % 12); k > 0; --k) {
        std::string record = maker.make(gen);
        if (ignore_case && gen() % 2) record = ascii_upper(record);
        page += record + (gen() % 2 ? "\r\n" : "<br>");
      }
      const std::vector<Pattern::Groups> whole = reference::all_over_page(pattern, page);
      EXPECT_EQ(pattern.all(page), whole) << expression << "\n" << page;
      EXPECT_FALSE(whole.empty() && page.size() > 200) << page;
    }
  }
}

}  // namespace
