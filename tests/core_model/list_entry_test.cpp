/*
 * Checks the readers that pull single fields out of one packed entry string, and the splitting of
 * lines that join a display name to such an entry. A table of whole entries feeds the same text to
 * a group of readers, in several marker orders and with two-byte characters that contain a
 * marker's byte. Smaller tests then pin the URL rules, near-miss numbers and the choice between
 * the first and the last joining mark. The tests share no changing state: text goes in and the
 * result is compared.
 */
#include "core/list_entry.h"

#include <gtest/gtest.h>

namespace {

// One entry and what each reader must give for it. An absent text field is expected as an empty
// string and an absent category as 0.
struct FieldCase {
  const char* entry;
  int category;
  const char* source;
  const char* auxiliary;
  const char* access_time;
  const char* bookmark;
  int site;
  const char* step;
  const char* argument;
  const char* url;
  // The one row with this flag set carries both ￥111￥ and $111$.
  bool ui_thread;
  bool no_alternatives;
};

// Markers in several orders; outside text holds bytes that look like markers: "癅" is B0 40
// (its trail byte is "@"), "啊京" is B0 A1 BE A9 (A1 BE is "【"), "盵" is B1 5B ("[").
const FieldCase field_cases[] = {
    {"‘8’#$第一章$#【书站】!@2026-12-18 18:00:00@!<作者>{5}[step3](-1)http://x/a(b).htm", 8, "书站",
     "作者", "2026-12-18 18:00:00", "第一章", 5, "step3", "-1", "http://x/a(b).htm", false, false},
    {"<作者>!@2026-12-18 18:00:00@!#$第一章$#【书站】‘8’{5}[step3](-1)http://x/a(b).htm", 8, "书站",
     "作者", "2026-12-18 18:00:00", "第一章", 5, "step3", "-1", "http://x/a(b).htm", false, false},
    {"‘5’<>【本地音乐】!@@!{0}[step7]()/home/u/音乐/啊京.mp3", 5, "本地音乐", "", "", "", 0,
     "step7", "", "/home/u/音乐/啊京.mp3", false, false},
    {"￥111￥!@癅!10@!‘11’{2}$111$[step2](quanwen)http://bbs/t?id=1&a=盵", 11, "", "", "癅!10", "",
     2, "step2", "quanwen", "http://bbs/t?id=1&a=盵", true, true},
    {"{3}[step1]()", 0, "", "", "", "", 3, "step1", "", "", false, false},
    {"#$$#‘10’【店】{1}[step2](fenlei)http://shop/?q=盵x]", 10, "店", "", "", "", 1, "step2",
     "fenlei", "http://shop/?q=盵x]", false, false},
};

TEST(ListEntryFields, ReadersFindFieldsByDelimiters) {
  for (const auto& c : field_cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(entry_category(c.entry), c.category);
    // Category 0 means the entry has no quoted number, so there is nothing to ask
    // entry_has_category for.
    if (c.category) {
      EXPECT_TRUE(entry_has_category(c.entry, c.category));
    }
    EXPECT_EQ(entry_source(c.entry), c.source);
    EXPECT_EQ(entry_auxiliary(c.entry), c.auxiliary);
    EXPECT_EQ(entry_access_time(c.entry), c.access_time);
    EXPECT_EQ(entry_bookmark(c.entry), c.bookmark);
    EXPECT_EQ(entry_site(c.entry), c.site);
    EXPECT_TRUE(entry_has_site(c.entry, c.site));
    EXPECT_EQ(entry_step(c.entry), c.step);
    EXPECT_TRUE(entry_has_step(c.entry, c.step));
    EXPECT_EQ(entry_argument(c.entry), c.argument);
    // The URL runs to the end of the entry, so brackets inside it, such as "(b)" in the first row,
    // must come back unchanged.
    EXPECT_EQ(entry_url(c.entry), c.url);
    EXPECT_EQ(entry_runs_on_ui_thread(c.entry), c.ui_thread);
    EXPECT_EQ(entry_has_no_alternatives(c.entry), c.no_alternatives);
  }
}

TEST(ListEntryFields, EntryUrlRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"{3}[step1]()", ""},
      {"‘8’{5}[step3](-1)http://x/a(b).htm", "http://x/a(b).htm"},
      {"abc)def(g)h", "def(g)h"},                    // no "](": after the first ")"
      {"no brackets at all", "no brackets at all"},  // no ")": the whole text
      {"{1}[s](x)http://a](b)c", "c"},               // a "](" in the tail moves the split
      {"{1}[s](x", "{1}[s](x"},
      {"", ""},
  };
  for (const auto& [entry, url] : cases) EXPECT_EQ(entry_url(entry), url) << entry;
}

// A number counts only as a whole between its marks: ‘10’ and ‘11’ begin with 1 but are not
// category 1, and {12} is not site 1.
TEST(ListEntryFields, MarkersAndCategories) {
  EXPECT_FALSE(entry_has_category("‘10’{1}[step1]()", 1));
  EXPECT_FALSE(entry_has_category("‘11’{1}[step1]()", 1));
  EXPECT_TRUE(entry_has_category("‘11’{1}[step1]()", 11));
  EXPECT_EQ(entry_category("‘x’‘7’{1}[a]()"), 7);
  EXPECT_EQ(entry_category("‘100’{0}[step1]()"), 100);
  EXPECT_FALSE(entry_has_site("{12}[step1]()", 1));
  // A missing site gives -1 because 0 is a site value that entries do carry, as {0} in the table
  // shows.
  EXPECT_EQ(entry_site("‘5’[step1]()"), -1);
  EXPECT_TRUE(entry_needs_user_name("{1}[yonghuming](1)"));
  EXPECT_TRUE(entry_is_page_jump("{1}[step3](2)http://a/fanyezhuanyong"));
  EXPECT_FALSE(entry_runs_on_ui_thread("{1}[step1]()$11$"));
  // No access-time field: "@!" inside a two-byte character does not count.
  EXPECT_EQ(entry_access_time("!@癅!"), "");
}

// The joining mark is "，" followed by "‘". The comma inside the name has no quote after it and so
// never splits, while the second "，‘" inside the entry makes the first and the last split differ.
// The comma is dropped and the quote stays with the entry.
TEST(QueueLines, SplitRules) {
  const std::string line = queue_line("名，字", "‘5’{1}[s]()u，‘x");
  EXPECT_EQ(line, "名，字，‘5’{1}[s]()u，‘x");
  const QueueLineParts last = split_queue_line(line);
  EXPECT_EQ(last.display_name, "名，字，‘5’{1}[s]()u");
  EXPECT_EQ(last.entry, "‘x");
  const QueueLineParts none = split_queue_line("no entry");
  EXPECT_EQ(none.display_name, "no entry");
  EXPECT_EQ(none.entry, "");
  // A saved line splits at the same place, and without its mark is all entry.
  EXPECT_EQ(split_saved_line(line).display_name, last.display_name);
  EXPECT_EQ(split_saved_line(line).entry, last.entry);
  // Splitting at the first mark gives back the pair that queue_line joined, since this name does
  // not hold the mark itself.
  const QueueLineParts first = split_saved_line_first(line);
  EXPECT_EQ(first.display_name, "名，字");
  EXPECT_EQ(first.entry, "‘5’{1}[s]()u，‘x");
  for (const QueueLineParts& bare :
       {split_saved_line("‘7’{1}[step3]()/a"), split_saved_line_first("‘7’{1}[step3]()/a")}) {
    EXPECT_EQ(bare.display_name, "");
    EXPECT_EQ(bare.entry, "‘7’{1}[step3]()/a");
  }
}

// Text may follow the mark, but the # signs around it are part of it.
TEST(QueueLines, PageRowNames) {
  EXPECT_TRUE(is_page_row_name("#翻页专用#"));
  EXPECT_TRUE(is_page_row_name("#翻页专用#特殊"));
  EXPECT_FALSE(is_page_row_name("翻页专用"));
}

}  // namespace
