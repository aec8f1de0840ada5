/*
 * Checks how items are recorded in the recent lists, how favourites get the time of the last
 * visit, and what becomes of a damaged list file. The first tests take single functions: finding a
 * key in split lines, the files of a category, the text of a time. The others write real list
 * files through the fixture, put an item line into items, make the call and compare the file's
 * whole text. A recording call leaves the time it took in items.access_time_text, so the expected
 * text is built after the call; the favourites stamp uses the time it finds there.
 */
#include "userlists/recent_lists.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "tests/userlists/saved_lists_fixture.h"
#include "userlists/saved_list_file.h"

namespace fs = std::filesystem;

namespace {

TEST(SavedListFiles, AKeyIsFoundInALineFollowedByItsCrLf) {
  const std::vector<std::string> lines = {"歌，‘5’()http://m/a1", "歌，‘5’()http://m/a", "\xB0[b",
                                          "c\r", ""};
  const struct {
    const char* key;
    bool found;
    size_t line;
    int at;
  } cases[] = {
      {")http://m/a\r\n", true, 1, 11},  // the end of the line, not the longer address
      {")http://m/a", true, 0, 11},      // anywhere, the first line first
      {"m/a1\r", true, 0, 19},           // into the CR LF after the line
      {"[b", false, 0, 0},               // "[" is the second byte of a character there
      {"b\r\n", true, 2, 3},
      {"c\r\r\n", true, 3, 1},
      {"\r\n", true, 0, 23},
      {"\n\r", false, 0, 0},
      {"http://m/b", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<KeyPlace> place = find_key(lines, c.key);
    ASSERT_EQ(place.has_value(), c.found);
    if (!place) continue;
    EXPECT_EQ(place->line, c.line);
    EXPECT_EQ(place->at, c.at);
  }
}

// The password ends in the kind word, so the favourites and the recent list of one category have
// different ones. Categories 9 and 12 have neither file.
TEST(SavedListFiles, EachCategoryHasItsFilesAndPassword) {
  const struct {
    int category;
    const char* favourites;  // kind word; "" for none
    const char* recent;
  } cases[] = {
      {2, "Website", "Recently-Website"},
      {3, "RadioTv", "Recently-RadioTv"},
      {4, "News", "Recently-News"},
      {5, "Song", "Recently-Song"},
      {6, "Video", "Recently-Video"},
      {7, "Audio", "Recently-Audio"},
      {8, "Novel", "Recently-Novel"},
      {9, "", ""},
      {10, "Shopping", "Recently-Shopping"},
      {11, "Bbs", "Recently-Bbs"},
      {12, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    const auto favourites = favourites_file(c.category);
    const auto recent = recent_file(c.category);
    ASSERT_EQ(favourites.has_value(), *c.favourites != '\0');
    ASSERT_EQ(recent.has_value(), *c.recent != '\0');
    // The table leaves both words empty or neither, so this check also covers the use of recent
    // below.
    if (!favourites) continue;
    EXPECT_EQ(favourites->path, "\\userdata\\" + std::string(c.favourites) + ".dat");
    EXPECT_EQ(favourites->password, "Crystal Dove372PaleGreenRiver64" + std::string(c.favourites));
    EXPECT_EQ(recent->path, "\\userdata\\" + std::string(c.recent) + ".dat");
    EXPECT_EQ(recent->password, "Crystal Dove372PaleGreenRiver64" + std::string(c.recent));
    EXPECT_EQ(favourites->share_mode, share_deny_none);
  }
  // Chat rooms: a plain file named after the site, shared for reading only; no recent list.
  const auto chat = favourites_file(1, "聊天/室");
  // The "/" in the site's name would start a folder in the path; the full-width ／ takes its place.
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->path, "\\userdata\\聊天／室数据.txt");
  EXPECT_TRUE(chat->password.empty());
  EXPECT_EQ(chat->share_mode, share_deny_write);
  EXPECT_FALSE(recent_file(1));
}

// Zero units are dropped only from the end: 0时5分 keeps its zero hour because minutes follow, and
// midnight leaves the bare date.
TEST(AccessTime, DownToTheLastUnitThatIsNotZero) {
  const struct {
    DateParts time;
    const char* text;
  } cases[] = {
      {{2026, 12, 7, 9, 5, 0}, "2026年12月7日9时5分"},
      {{2026, 12, 7, 0, 0, 0}, "2026年12月7日"},
      {{2026, 1, 2, 10, 0, 0}, "2026年1月2日10时"},
      {{2026, 1, 2, 0, 5, 0}, "2026年1月2日0时5分"},
      {{2026, 1, 2, 0, 0, 5}, "2026年1月2日0时0分5秒"},
      {{2026, 1, 2, 23, 59, 59}, "2026年1月2日23时59分59秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(access_time_text(c.time), c.text);
  // The readers take it back as a time.
  EXPECT_TRUE(text_to_datetime("2026年12月7日").has_value());
  // Five bytes: two for each 刚 and one for the bracket. What follows depends on the clock and is
  // not compared.
  EXPECT_EQ(relative_time_text(access_time_now()).substr(0, 5), "刚刚(");
}

class RecentListsTest : public SavedListsTest {
 protected:
  // The item line as the writer stores it: its access time set to the one it took.
  std::string stamped(const std::string& line) const {
    // Call it after the recording call, which sets access_time_text; before that it would put in
    // an older time or none.
    return text_replace(line, "!@@!", "!@" + items.access_time_text + "@!");
  }
};

// The address alone decides what is an old line: opening b drops both B and B2, whatever their
// titles. The lines that stay keep their order and their own times.
TEST_F(RecentListsTest, RecordingPutsTheItemFirstAndDropsItsOldLine) {
  const std::string a = song("A", "a", "t1"), b = song("B", "b", "t2"), c = song("C", "c", "t3");
  const std::string b2 = song("B2", "b");  // the same address under another title
  const struct {
    const char* url;
    std::string old_text;
    std::vector<std::string> kept;
  } cases[] = {
      {"a", lines({a, b, c}), {b, c}},      // first
      {"b", lines({a, b, c}), {a, c}},      // middle
      {"c", lines({a, b, c}), {a, b}},      // last
      {"d", lines({a, b, c}), {a, b, c}},   // absent
      {"b", lines({a, b, c, b2}), {a, c}},  // two lines of the address
      {"b", "", {}},                        // no file yet
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.url);
    // Written anew for each case, as the call before has already changed the list.
    write_list("Recently-Song", k.old_text);
    items.opened_item_line = song("新", k.url);
    record_recent_item(items, item_kind::opened, "‘5’{1}[step7]()http://m/x");
    std::string expected = stamped(items.opened_item_line) + "\r\n";
    for (const std::string& line : k.kept) expected += line + "\r\n";
    EXPECT_EQ(list_text("Recently-Song"), expected);
  }
  // A year of four digits puts 年 at offset 4, which shows that the call filled in the time.
  EXPECT_EQ(items.access_time_text.find("年"), 4u);
}

// The item's address is just b.html, and the longer line ends in /b.html. Only the ")" before the
// address tells the two apart.
TEST_F(RecentListsTest, AnAddressThatMerelyEndsTheSameStays) {
  const std::string longer = "S，‘5’!@@!{1}[step7]()http://m/x/b.html";
  write_list("Recently-Song", lines({longer}));
  items.opened_item_line = "N，‘5’!@@!{1}[step7]()b.html";
  record_recent_item(items, item_kind::opened, "");
  EXPECT_EQ(list_text("Recently-Song"), lines({stamped(items.opened_item_line), longer}));
  // The favourites stamp passes it by too and goes to the line of the address itself.
  const std::string own = "O，‘5’!@@!{1}[step7]()b.html";
  write_list("Song", lines({longer, own}));
  items.access_time_text = "2026年1月1日";
  touch_favourite_item(items, item_kind::opened, "");
  EXPECT_EQ(list_text("Song"), lines({longer, "O，‘5’!@2026年1月1日@!{1}[step7]()b.html"}));
  // With its own line gone, the stamp must not fall back on the longer one.
  write_list("Song", lines({longer}));
  touch_favourite_item(items, item_kind::opened, "");
  EXPECT_EQ(list_text("Song"), lines({longer}));
}

// The limit counts old lines, so the new item makes 101. The old line of the item is looked for
// within the first hundred, and its place is not filled from below.
TEST_F(RecentListsTest, TheRecentListKeepsAtMostAHundredOldLines) {
  std::vector<std::string> old;
  std::string text;
  for (int i = 0; i < 150; ++i) {
    old.push_back(song("T" + std::to_string(i), std::to_string(i)));
    text += old.back() + "\r\n";
  }
  write_list("Recently-Song", text);
  items.opened_item_line = song("新", "new");
  record_recent_item(items, item_kind::opened, "");
  std::vector<std::string> got = text_split(list_text("Recently-Song"), "\r\n");
  ASSERT_EQ(got.size(), 101u);
  EXPECT_EQ(got[0], stamped(items.opened_item_line));
  EXPECT_EQ(got[100], old[99]);

  // An item among the first hundred leaves 99 old lines.
  write_list("Recently-Song", text);
  items.opened_item_line = song("新", "50");
  record_recent_item(items, item_kind::opened, "");
  got = text_split(list_text("Recently-Song"), "\r\n");
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got[50], old[49]);
  EXPECT_EQ(got[51], old[51]);
}

// A current entry marked 2 or 3 sends the item to that list, whatever its own mark: a song opened
// from a ‘2’ row lands in Recently-Website. In the other cases the item's mark decides, and 1 and
// 7 get no list from this call.
TEST_F(RecentListsTest, TheSelectedRowOrTheItemsMarkChoosesTheList) {
  const struct {
    const char* item_entry;
    const char* current_entry;
    const char* list;  // "" for none
  } cases[] = {
      {"‘5’{1}[step7]()u", "‘2’{1}[step1]()w", "Recently-Website"},
      {"‘5’{1}[step7]()u", "‘3’{1}[step1]()w", "Recently-RadioTv"},
      {"‘4’{2}[step8]()u", "", "Recently-News"},
      {"‘5’{1}[step7]()u", "‘5’{1}[step7]()v", "Recently-Song"},
      {"‘6’{1}[step2]()u", "", "Recently-Video"},
      {"‘10’{1}[step2]()u", "", "Recently-Shopping"},
      {"‘11’{1}[step2]()u", "", "Recently-Bbs"},
      {"‘1’{1}[step2]()u", "", ""},
      {"‘7’{1}[step2]()u", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item_entry);
    // Removes the lists of the case before, so the file count below belongs to this call alone.
    fs::remove_all(folder.path() / "userdata");
    // This line has no !@@! part to take a time, so it is expected in the file exactly as it
    // stands here.
    items.playing_item_line = std::string("项目，") + c.item_entry;
    record_recent_item(items, item_kind::playing, c.current_entry);
    if (*c.list) {
      EXPECT_EQ(list_text(c.list), items.playing_item_line + "\r\n");
    }
    const fs::path dir = folder.path() / "userdata";
    const size_t files =
        fs::exists(dir) ? std::distance(fs::directory_iterator(dir), fs::directory_iterator()) : 0;
    // The count also catches a second list written by mistake, which the comparison of the
    // expected list would not show.
    EXPECT_EQ(files, *c.list ? 1u : 0u);
  }
}

// A stamp replaces the time already there (旧 in line b) or fills an empty one. It neither adds,
// moves nor removes a line.
TEST_F(RecentListsTest, TheFavouritesStampGoesIntoTheItemsOwnLineOnly) {
  const std::string a = song("A", "a"), b = song("B", "b", "旧"),
                    c = "C，‘5’{1}[step7]()http://m/c";
  const std::string text = lines({a, b, c});
  items.access_time_text = "2026年3月4日5时";
  const struct {
    const char* url;
    std::string expected;
  } cases[] = {
      {"a", lines({song("A", "a", "2026年3月4日5时"), b, c})},
      {"b", lines({a, song("B", "b", "2026年3月4日5时"), c})},
      {"c", text},  // no access time of its own: the line above keeps its time
      {"d", text},  // no favourite: nothing is added
      {"", text},   // no address: it would match every line's end
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.url);
    write_list("Song", text);
    items.reading_item_line = *k.url ? song("X", k.url) : "X，‘5’!@@!{1}[step7]()";
    touch_favourite_item(items, item_kind::reading, "");
    EXPECT_EQ(list_text("Song"), k.expected);
  }
  // Stamping a favourite leaves the recent list alone.
  EXPECT_EQ(list_text("Recently-Song"), "");
}

// The second call finds the line the first one stored, by the address of the book, and replaces
// it. Chapter, row and time are then those of the second call: row -1 of the item has become 5 and
// then 6.
TEST_F(RecentListsTest, ReadingOnInABookKeepsOneLineWithTheLatestChapter) {
  items.reading_item_line = "书，‘8’#$$#!@@!{3}[step2](-1)http://n/book1";
  write_list("Recently-Novel", lines({"别的书，‘8’#$$#!@@!{3}[step2](0)http://n/book2"}));
  items.item_title = "第五章";
  items.item_row_text = "5";
  record_recent_episode_item(items, item_kind::reading);
  items.item_title = "第六章";
  items.item_row_text = "6";
  record_recent_episode_item(items, item_kind::reading);
  EXPECT_EQ(list_text("Recently-Novel"),
            lines({"书，‘8’#$第六章$#!@" + items.access_time_text + "@!{3}[step2](6)http://n/book1",
                   "别的书，‘8’#$$#!@@!{3}[step2](0)http://n/book2"}));
}

// The page is no part of the key: start=0 and start=20 of id=5 are one album, so the old line
// goes. The key still has to end where the id ends, or tid=42 would also remove tid=421.
TEST_F(RecentListsTest, AlbumsAndThreadsAreKnownByTheirAddressPrefix) {
  items.item_title = "第3集";
  items.item_row_text = "2";
  const struct {
    const char* name;
    std::string old_text;
    std::string item;
    std::string kept;  // the old line that stays
    const char* list;
  } cases[] = {
      {"album of site 7",
       lines({"专辑，‘7’#$e$#!@@!{7}[step3](1)http://a/album?id=5&start=0",
              "其他，‘7’#$e$#!@@!{7}[step3](1)http://a/other?id=9"}),
       "专辑，‘7’#$$#!@@!{7}[step3](0)http://a/album?id=5&start=20",
       "其他，‘7’#$e$#!@@!{7}[step3](1)http://a/other?id=9", "Recently-Audio"},
      {"thread of site 1",
       lines({"帖，‘11’!@@!{1}[step5](3)http://bbs/view?tid=42&extra=page%3D2",
              "帖2，‘11’!@@!{1}[step5](3)http://bbs/view?tid=421&page=1"}),
       "帖，‘11’!@@!{1}[step5](0)http://bbs/view?tid=42&page=1",
       "帖2，‘11’!@@!{1}[step5](3)http://bbs/view?tid=421&page=1", "Recently-Bbs"},
      // An address without its "?" is its own key.
      {"album without a query",
       lines({"专辑，‘7’#$e$#!@@!{8}[step3](1)http://a/album5",
              "其他，‘7’#$e$#!@@!{8}[step3](1)http://a/album6"}),
       "专辑，‘7’#$$#!@@!{8}[step3](0)http://a/album5",
       "其他，‘7’#$e$#!@@!{8}[step3](1)http://a/album6", "Recently-Audio"},
      // ... and up to the line's end: a longer address is another album or thread.
      {"album without a query, a longer one kept",
       lines({"专辑，‘7’#$e$#!@@!{8}[step3](1)http://a/album5",
              "其他，‘7’#$e$#!@@!{8}[step3](1)http://a/album50"}),
       "专辑，‘7’#$$#!@@!{8}[step3](0)http://a/album5",
       "其他，‘7’#$e$#!@@!{8}[step3](1)http://a/album50", "Recently-Audio"},
      {"thread without a part after its id",
       lines({"帖，‘11’!@@!{1}[step5](3)http://bbs/view?tid=5",
              "帖2，‘11’!@@!{1}[step5](3)http://bbs/view?tid=51"}),
       "帖，‘11’!@@!{1}[step5](0)http://bbs/view?tid=5",
       "帖2，‘11’!@@!{1}[step5](3)http://bbs/view?tid=51", "Recently-Bbs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_list(c.list, c.old_text);
    items.opened_item_line = c.item;
    record_recent_audio_or_forum(items, item_kind::opened);
    // Builds the expected line from the item: title, time and row filled in, the address with its
    // page unchanged. Forum lines have no #$$# part, so the first replacement leaves them as they
    // are.
    std::string updated = text_replace(c.item, "#$$#", "#$第3集$#");
    updated = text_replace(updated, "!@@!", "!@" + items.access_time_text + "@!");
    updated = text_replace(updated, "](0)", "](2)");
    EXPECT_EQ(list_text(c.list), lines({updated, c.kept}));
  }
}

// ---------------------------------------------------------------- damaged files

TEST_F(RecentListsTest, ATruncatedFileLosesOnlyItsCutLineAndIsReportedOnce) {
  // The last line breaks off before its CR LF, so it is dropped while a and b stay. The copy is
  // compared with the raw bytes taken before the call, as the list itself is rewritten by it.
  const std::string a = song("A", "a"), b = song("B", "b");
  write_list("Recently-Song", lines({a, b}) + "C，‘5’!@@!{1}[st");
  const fs::path file = program_path(list_path("Recently-Song"));
  const std::string original = raw_bytes(file);

  items.opened_item_line = song("新", "n");
  record_recent_item(items, item_kind::opened, "");
  const std::string first = stamped(items.opened_item_line);
  EXPECT_EQ(list_text("Recently-Song"), lines({first, a, b}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(boxes[0].icon, platform::ui::Icon::warning);
  EXPECT_NE(boxes[0].text.find("Recently-Song.dat.damaged"), std::string::npos);
  EXPECT_EQ(raw_bytes(file.string() + ".damaged"), original);

  // The next write meets a whole file and says nothing.
  items.opened_item_line = song("又", "m");
  record_recent_item(items, item_kind::opened, "");
  // Four lines: the two new items, then a and b. The rewrite had ended the list properly, hence no
  // second box.
  EXPECT_EQ(text_split(list_text("Recently-Song"), "\r\n").size(), 4u);
  EXPECT_EQ(boxes.size(), 1u);
}

// The mark \x1a cuts line B before its CR LF, so B is lost along with C behind it, and only a can
// be read.
TEST_F(RecentListsTest, AnEndMarkInsideTheFileKeepsTheLinesBeforeIt) {
  const std::string a = song("A", "a"), c = song("C", "c");
  write_list("Song", lines({a}) + "B，‘5’\x1a{1}[step7]()http://m/b\r\n" + lines({c}));
  const fs::path file = program_path(list_path("Song"));
  const std::string original = raw_bytes(file);

  // A read alone reports it and keeps a copy; nothing is written.
  EXPECT_EQ(read_list_lines(*favourites_file(5)), std::vector<std::string>{a});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(raw_bytes(file), original);
  EXPECT_EQ(raw_bytes(file.string() + ".damaged"), original);

  // A stamp rewrites the readable part, without a second report.
  items.access_time_text = "2026年1月1日";
  items.opened_item_line = song("A", "a");
  touch_favourite_item(items, item_kind::opened, "");
  EXPECT_EQ(list_text("Song"), lines({song("A", "a", "2026年1月1日")}));
  EXPECT_EQ(boxes.size(), 1u);
  // The list now holds a alone, so this copy is the only place that still has B and C.
  EXPECT_EQ(raw_bytes(file.string() + ".damaged"), original);
}

TEST_F(RecentListsTest, AnotherDamagedCopyGetsANameOfItsOwn) {
  // An output stream creates no folders, so userdata must exist before the older copy is written.
  fs::create_directories(folder.path() / "userdata");
  const fs::path file = program_path(list_path("Recently-Song"));
  std::ofstream(file.string() + ".damaged") << "an older copy";
  write_list("Recently-Song", "A，‘5’");
  items.opened_item_line = song("新", "n");
  record_recent_item(items, item_kind::opened, "");
  EXPECT_EQ(raw_bytes(file.string() + ".damaged"), "an older copy");
  // The older copy keeps its name and content, and the new one takes the next free name. The list
  // was a single cut line, so only the new item is left in it.
  EXPECT_FALSE(raw_bytes(file.string() + ".damaged2").empty());
  EXPECT_EQ(list_text("Recently-Song"), lines({stamped(items.opened_item_line)}));
}

// For example "\x81\r\r\n" is one line, "\x81\r": the first CR belongs to the character, and the
// second one forms the separator with LF.
TEST_F(RecentListsTest, ListsSplitIntoLinesAsTheTextFunctionsSplitThem) {
  // CR LF after a byte of 0x80 or above is the second byte of a character and CR, not a
  // separator; empty lines stay.
  for (const std::string& text :
       {std::string("a\r\n\x81\r\nb\r\n\r\n中\r\n"), std::string("\r\n\r\n"),
        std::string("\xB0\x5C\r\nx\r\r\n"), std::string("\x81\r\r\n")}) {
    SCOPED_TRACE(text);
    write_list("Song", text);
    EXPECT_EQ(read_list_lines(*favourites_file(5)), text_split(text, "\r\n"));
  }
  // Each text ends in a true separator, so none counts as cut off, not even those with a stray CR
  // or an empty last line.
  EXPECT_TRUE(boxes.empty());
}

// Unlike an ordinary file at that name, a link is replaced by the copy.
TEST_F(RecentListsTest, ALinkAtTheDamagedCopysNameIsNeverFollowed) {
  fs::create_directories(folder.path() / "userdata");
  const fs::path file = program_path(list_path("Recently-Song"));
  const fs::path outside = folder.path() / "outside";
  // The link's target does not exist. fs::exists follows links and would call the name free, and a
  // plain write would then create the file outside.
  fs::create_symlink(outside, file.string() + ".damaged");
  write_list("Recently-Song", "A，‘5’");
  const std::string original = raw_bytes(file);
  items.opened_item_line = song("新", "n");
  record_recent_item(items, item_kind::opened, "");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::is_symlink(file.string() + ".damaged"));
  EXPECT_EQ(raw_bytes(file.string() + ".damaged"), original);
  ASSERT_EQ(boxes.size(), 1u);
  // The closing quote right after the name rules out .damaged2.
  EXPECT_NE(boxes[0].text.find("Recently-Song.dat.damaged”"), std::string::npos);
}

}  // namespace
