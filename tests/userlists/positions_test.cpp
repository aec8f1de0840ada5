/*
 * Checks that bookmarks are stored in the saved lists and come back as a marked, selected row.
 * Each test writes list files through the fixture, sets the item's fields or last_list_link, calls
 * a bookmark operation and compares rows, link or files. The last argument picks the action: 1
 * marks the row of a novel or video but gives an audio or forum link its stored page; higher
 * numbers mark or store, depending on the operation.
 */
#include "userlists/positions.h"

#include <gtest/gtest.h>

#include "tests/userlists/saved_lists_fixture.h"

namespace {

// Rows are reached with at(), so a row of -1 or past the end throws and fails the test instead of
// touching other memory.
class RowList : public MarkableList {
 public:
  int row_count() const override { return static_cast<int>(rows.size()); }
  std::string row_text(int row) const override { return rows.at(static_cast<size_t>(row)); }
  void set_row_text(int row, std::string_view text) override {
    rows.at(static_cast<size_t>(row)) = text;
  }
  void select_row(int row) override { selected = row; }

  std::vector<std::string> rows;
  int selected = -1;
};

class PositionsTest : public SavedListsTest {
 protected:
  void SetUp() override {
    SavedListsTest::SetUp();
    for (int i = 0; i < 20; ++i) rows.rows.push_back("第" + std::to_string(i) + "章");
  }

  RowList rows;
  std::string current_entry;
  std::string last_list_link;
  // Built from the three members above, which must therefore be declared first. The tests assign
  // the strings later, and the operations see them and change last_list_link through it.
  ListPlace place{current_entry, last_list_link, rows};
};

TEST_F(PositionsTest, ANovelIsMarkedAtTheRowTheRecentListHolds) {
  // The recent list says row 12 and the favourites row 3; the mark on row 12 alone shows that the
  // recent list wins.
  const std::string book = "书，‘8’#$第12章$#!@t@!{3}[step2](12)http://n/b1";
  last_list_link = "书，‘8’{3}[step2](-1)http://n/b1";
  write_list("Recently-Novel", lines({book}));
  write_list("Novel", lines({"书，‘8’#$第3章$#!@t@!{3}[step2](3)http://n/b1"}));
  novel_bookmark(items, place, 1);
  EXPECT_EQ(rows.rows[12], "上次读到：第12章");
  EXPECT_EQ(rows.selected, 12);
  EXPECT_EQ(rows.rows[3], "第3章");
}

// Row -1, row 40 of 20, a title no row has, an empty title and an empty list end alike: row 0 is
// selected and no text changes.
TEST_F(PositionsTest, WithoutAPositionTheFirstRowIsSelectedUnmarked) {
  const struct {
    const char* name;
    const char* recent;  // the stored line
    void (*operation)(const ItemState&, ListPlace&, int);
    int kind;
  } cases[] = {
      {"novel never read", "书，‘8’#$$#!@@!{3}[step2](-1)http://n/b1", novel_bookmark, 1},
      {"novel past the rows", "书，‘8’#$$#!@@!{3}[step2](40)http://n/b1", novel_bookmark, 1},
      {"video episode not listed", "剧，‘6’#$第99集$#!@@!{1}[step2]()http://n/b1", video_bookmark,
       1},
      {"audio without a bookmark", "书，‘7’#$$#!@@!{1}[step2]()http://n/b1", audio_bookmark, 2},
      {"not stored at all", "", novel_bookmark, 1},
  };
  last_list_link = "x，‘8’{1}[step2]()http://n/b1";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = rows.rows;
    // All three lists are rewritten in each round, so no line of an earlier case can answer for
    // this one.
    for (const char* word : {"Recently-Novel", "Recently-Video", "Recently-Audio"})
      write_list(word, *c.recent ? lines({c.recent}) : "");
    // Reset, or the 0 left by the round before would pass the check below.
    rows.selected = -1;
    c.operation(items, place, c.kind);
    EXPECT_EQ(rows.selected, 0);
    EXPECT_EQ(rows.rows, before);
  }
}

// These lines hold no row number, only (), so the stored title has to find the row. The row keeps
// its own spelling behind the mark.
TEST_F(PositionsTest, EpisodesAreMarkedByTitleIgnoringCase) {
  rows.rows[7] = "Episode Seven";
  last_list_link = "剧，‘6’{1}[step2]()http://v/s1";
  write_list("Video", lines({"剧，‘6’#$episode seven$#!@t@!{1}[step2]()http://v/s1"}));
  video_bookmark(items, place, 1);
  EXPECT_EQ(rows.rows[7], "上次看到：Episode Seven");
  EXPECT_EQ(rows.selected, 7);

  rows.rows[7] = "第7集";
  // The link has start=40 and the stored line no start at all; id=5 still makes them one album.
  last_list_link = "专辑，‘7’{7}[step3]()http://a/album?id=5&start=40";
  current_entry = "‘7’{7}[step3]()http://a/album?id=5&start=40";
  write_list("Recently-Audio", lines({"专辑，‘7’#$第7集$#!@t@!{7}[step3]()http://a/album?id=5"}));
  audio_bookmark(items, place, 2);
  EXPECT_EQ(rows.rows[7], "上次听到：第7集");
}

// A store fills in title, time and row but leaves the line's own name: 我的书 stays although the item
// is called 书.
TEST_F(PositionsTest, StoresGoToTheFavouritesLineOnly) {
  items.item_title = "第6章";
  items.item_row_text = "6";
  items.access_time_text = "2026年5月6日7时";
  items.opened_item_line = "书，‘8’#$$#!@@!{3}[step2](-1)http://n/b1";
  // Only in the recent list: nothing is written anywhere.
  const std::string recent = lines({"书，‘8’#$第1章$#!@t@!{3}[step2](1)http://n/b1"});
  write_list("Recently-Novel", recent);
  novel_bookmark(items, place, 2);
  EXPECT_EQ(list_text("Novel"), "");
  EXPECT_EQ(list_text("Recently-Novel"), recent);

  const std::string other = "别的，‘8’#$$#!@@!{3}[step2](0)http://n/b2";
  write_list("Novel", lines({other, "我的书，‘8’#$第1章$#!@t@!{3}[step2](1)http://n/b1"}));
  novel_bookmark(items, place, 2);
  EXPECT_EQ(list_text("Novel"),
            lines({other, "我的书，‘8’#$第6章$#!@2026年5月6日7时@!{3}[step2](6)http://n/b1"}));

  // A video stores its episode and time but no row.
  items.reading_item_line = "剧，‘6’#$$#!@@!{1}[step2](0)http://v/s1";
  write_list("Video", lines({"剧，‘6’#$第1集$#!@t@!{1}[step2](0)http://v/s1"}));
  // The row stays (0) although item_row_text still holds 6.
  video_bookmark(items, place, 3);
  EXPECT_EQ(list_text("Video"),
            lines({"剧，‘6’#$第6章$#!@2026年5月6日7时@!{1}[step2](0)http://v/s1"}));
}

// An address that ends another line's address is not that line's item: the stores and the
// marks find a line by ")" + address + CR LF, as the other writers do.
TEST_F(PositionsTest, AnAddressThatEndsAnotherOneIsNotItsItem) {
  items.item_title = "第6章";
  items.item_row_text = "6";
  items.access_time_text = "2026年5月6日7时";
  items.opened_item_line = "书，‘8’#$$#!@@!{3}[step2](-1)b.html";
  const std::string longer = "别的书，‘8’#$第1章$#!@t@!{3}[step2](1)http://n/a/b.html";
  write_list("Novel", lines({longer}));
  novel_bookmark(items, place, 2);
  EXPECT_EQ(list_text("Novel"), lines({longer}));

  last_list_link = "书，‘8’{3}[step2](-1)b.html";
  write_list("Recently-Novel", lines({longer}));
  rows.selected = -1;
  novel_bookmark(items, place, 1);
  // The longer line stores row 1, so a match on the end of its address would have marked this row.
  EXPECT_EQ(rows.rows[1], "第1章");
  EXPECT_EQ(rows.selected, 0);
}

// The stored line moves from start=0 to start=20, and a link with id=5 alone is then sent to that
// page.
TEST_F(PositionsTest, APagedAlbumIsStoredAndResumedOnItsPage) {
  items.item_title = "第25集";
  items.access_time_text = "2026年5月6日";
  items.playing_item_line = "专辑，‘7’#$$#!@@!{7}[step3](0)http://a/album?id=5&start=20";
  write_list("Audio", lines({"其他，‘7’#$$#!@@!{7}[step3](0)http://a/other?id=9",
                             "专辑，‘7’#$第1集$#!@t@!{7}[step3](0)http://a/album?id=5&start=0"}));
  audio_bookmark(items, place, 3);
  EXPECT_EQ(
      list_text("Audio"),
      lines({"其他，‘7’#$$#!@@!{7}[step3](0)http://a/other?id=9",
             "专辑，‘7’#$第25集$#!@2026年5月6日@!{7}[step3](0)http://a/album?id=5&start=20"}));

  current_entry = "专辑，‘7’{7}[step3](0)http://a/album?id=5";
  last_list_link = "‘7’{7}[step3](0)http://a/album?id=5";
  audio_bookmark(items, place, 1);
  EXPECT_EQ(last_list_link, "‘7’{7}[step3](0)http://a/album?id=5&start=20");

  // An album that is nowhere keeps its link.
  last_list_link = "‘7’{7}[step3](0)http://a/new?id=1";
  audio_bookmark(items, place, 1);
  EXPECT_EQ(last_list_link, "‘7’{7}[step3](0)http://a/new?id=1");
}

// tid=42 is one thread with extra=x or page=3, while tid=421, which begins with the same digits,
// keeps its line.
TEST_F(PositionsTest, AForumThreadIsOneThreadWhateverFollowsItsId) {
  items.item_row_text = "4";
  items.access_time_text = "2026年5月6日";
  items.reading_item_line = "帖，‘11’!@@!{1}[step5](0)http://bbs/view?tid=42&page=3";
  write_list("Bbs", lines({"帖，‘11’!@t@!{1}[step5](1)http://bbs/view?tid=42&extra=x",
                           "帖2，‘11’!@t@!{1}[step5](1)http://bbs/view?tid=421&page=1"}));
  forum_bookmark(items, place, 4);
  EXPECT_EQ(list_text("Bbs"),
            lines({"帖，‘11’!@2026年5月6日@!{1}[step5](4)http://bbs/view?tid=42&page=3",
                   "帖2，‘11’!@t@!{1}[step5](1)http://bbs/view?tid=421&page=1"}));

  current_entry = "帖，‘11’{1}[step5](0)http://bbs/view?tid=42&page=1";
  last_list_link = "‘11’{1}[step5](0)http://bbs/view?tid=42&page=1";
  // This call and the next read what the store above wrote: row 4 for the mark, page 3 for the
  // link.
  forum_bookmark(items, place, 2);
  EXPECT_EQ(rows.rows[4], "上次看到：第4章");
  EXPECT_EQ(rows.selected, 4);
  forum_bookmark(items, place, 1);
  EXPECT_EQ(last_list_link, "‘11’{1}[step5](0)http://bbs/view?tid=42&page=3");
}

}  // namespace
