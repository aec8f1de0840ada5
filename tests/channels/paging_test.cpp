/*
 * Checks the paging helpers on plain strings, without a server. A rule says where the page number
 * stands in a link; the helpers read it there, write another in its place, derive the next and
 * previous links and turn those into list rows.
 */
#include "channels/frame/paging.h"

#include <gtest/gtest.h>

namespace {

// The last mark counts: in "page=2&x=1" the equals rule reads 1 and changes x, not page. Text that
// is no number reads as 0 and is replaced. Where the mark is missing the number is also 0, and
// writing page 7 appends mark and number, so "none" becomes "none=7". With the custom "&start="
// rule and its empty second part, the rest after the number is dropped: "&y" is gone from the
// result.
TEST(Paging, PageNumbersByRule) {
  struct Case {
    std::string link;
    PageRule rule;
    double number;
    std::string page_7;
  } cases[] = {
      {"{1}[step2]()http://s/list-3.html", page_rule::dash, 3, "{1}[step2]()http://s/list-7.html"},
      {"{1}[step5]()http://s/a-b_12.html", page_rule::underscore, 12,
       "{1}[step5]()http://s/a-b_7.html"},
      {"{12}[step2]()http://s/sort/4", page_rule::slash, 4, "{12}[step2]()http://s/sort/7"},
      {"{1}[step4]()http://s/s?q=x&page=2", page_rule::equals, 2,
       "{1}[step4]()http://s/s?q=x&page=7"},
      {"{1}[step4]()http://s/s?page=2&x=1", page_rule::equals, 1,
       "{1}[step4]()http://s/s?page=2&x=7"},
      {"{1}[step4]()http://s/s?page=abc", page_rule::equals, 0, "{1}[step4]()http://s/s?page=7"},
      {"{6}[step2]()http://s/none", page_rule::equals, 0, "{6}[step2]()http://s/none=7"},
      {"x&start=20&y", PageRule{"&start=", ""}, 20, "x&start=7"},
      {"x", PageRule{"&start=", ""}, 0, "x&start=7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_number_in(c.link, c.rule), c.number) << c.link;
    EXPECT_EQ(link_for_page(c.link, c.rule, 7), c.page_7) << c.link;
  }
}

TEST(Paging, NumbersWithoutDecimalsAndTheTolerance) {
  EXPECT_EQ(number_text(20), "20");
  EXPECT_EQ(number_text(0), "0");
  EXPECT_EQ(number_text(-10), "-10");
  EXPECT_EQ(number_text(2.5), "2.5");
  // Page 3 at ten items a page starts at offset 20, since the first page starts at 0.
  EXPECT_EQ(number_text(page_offset(3, 10)), "20");
  // A shortfall of 0.00000001 still counts as 2, while 0.001 does not.
  EXPECT_TRUE(number_at_least(2 - 0.00000001, 2));
  EXPECT_FALSE(number_at_least(2 - 0.001, 2));
}

TEST(Paging, NextAndPreviousPages) {
  const std::string link = "{1}[step2]()http://s/list-";
  struct Case {
    double page;
    bool has_next;
    bool next, previous;
  } cases[] = {
      {1, true, true, false},    // the first page of several
      {3, true, true, true},     // a middle page
      {5, false, false, true},   // the last page
      {1, false, false, false},  // a single page
  };
  // The next link depends on has_next alone, the previous one on the page number: page 5 without a
  // next page still links back to 4, page 1 never links back.
  for (const Case& c : cases) {
    const std::string l = link + number_text(c.page) + ".html";
    const PageLinks links = page_links(l, page_rule::dash, c.has_next);
    EXPECT_EQ(links.next.empty(), !c.next) << c.page;
    EXPECT_EQ(links.previous.empty(), !c.previous) << c.page;
    if (c.next) {
      EXPECT_EQ(links.next, link + number_text(c.page + 1) + ".html");
    }
    if (c.previous) {
      EXPECT_EQ(links.previous, link + number_text(c.page - 1) + ".html");
    }
  }
  // Item offsets after "=": ten results a page, the first page at offset 0.
  const PageLinks first = page_links("{1}[step2]()http://s/s?pn=0", page_rule::equals, true, 10, 0);
  EXPECT_EQ(first.next, "{1}[step2]()http://s/s?pn=10");
  EXPECT_EQ(first.previous, "");
  const PageLinks second =
      page_links("{1}[step2]()http://s/s?pn=10", page_rule::equals, true, 10, 0);
  EXPECT_EQ(second.previous, "{1}[step2]()http://s/s?pn=0");
}

TEST(Paging, TheJumpRowFollowsANextOrPreviousRow) {
  struct Case {
    PageLinks links;
    std::vector<std::string> shown;
  } cases[] = {
      {{"n", "p"}, {"下一页", "上一页", "输入页数跳转"}},
      {{"n", ""}, {"下一页", "输入页数跳转"}},
      {{"", "p"}, {"上一页", "输入页数跳转"}},
      {{"", ""}, {}},
  };
  for (const Case& c : cases) {
    // One ordinary row comes first, so the loop starts at 1 and sees only the appended rows.
    Rows rows = {{"一", "e1", {}, {}}};
    append_paging_rows(rows, c.links, 3, "step31");
    std::vector<std::string> shown;
    for (size_t i = 1; i < rows.size(); ++i) {
      // Paging rows share one name and differ only in the text shown.
      EXPECT_EQ(rows[i].name, "#翻页专用#");
      shown.push_back(rows[i].shown);
    }
    EXPECT_EQ(shown, c.shown);
    if (!c.shown.empty()) {
      EXPECT_EQ(rows.back().entry, "{3}[step31]()fanyezhuanyong");
    }
  }
  // Without a page-jump step there is no jump row.
  Rows rows;
  append_paging_rows(rows, {"n", ""}, 3, "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry, "n");
}

}  // namespace
