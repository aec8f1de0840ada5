#include "userlists/favourites.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/list_model.h"
#include "core/text.h"
#include "tests/core/file_limits.h"
#include "tests/core_model/recording_view.h"
#include "tests/support/file_kinds.h"
#include "tests/support/process_io.h"
#include "tests/support/stopped_lock_holder.h"
#include "tests/userlists/saved_lists_fixture.h"
#include "userlists/saved_list_file.h"

namespace ui = platform::ui;

namespace {

class FakeFavouritesWindow : public FavouritesWindow {
 public:
  int category_value = 5, site_value = 101;
  std::string site_name;
  int site_selections = 0;

  int category() const override { return category_value; }
  int site() const override { return site_value; }
  std::string site_text() const override { return site_name; }
  void select_site() override { ++site_selections; }
};

class FavouritesTest : public SavedListsTest {
 protected:
  // A view of the given lines, as the favourites and recent views list them.
  void show(const std::vector<std::string>& view_lines, int selected = 0) {
    while (list.row_count() > 0) list.remove_list_row(0);
    for (const std::string& line : view_lines) {
      const QueueLineParts parts = split_queue_line(line);
      list.append_list_row(parts.display_name, parts.entry, parts.display_name);
    }
    select(selected);
  }
  void select(int row) {
    view.select_row(row);
    list.main_list_item_changed();
  }
  const ui::DialogRequest* box_titled(std::string_view title) const {
    for (const auto& b : boxes)
      if (b.title == title) return &b;
    return nullptr;
  }

  RecordingView view;
  ListModel list{view};
  FakeFavouritesWindow window;
  FavouritesCommands commands{list, items, window};
};

TEST_F(FavouritesTest, AddingTakesBookmarkTimeAndRowFromTheRecentList) {
  window.category_value = 8;
  write_list("Recently-Novel", lines({"书名，‘8’#$第二章$#!@2026年1月1日@!{3}[step2](2)http://n/b1",
                                      "别的，‘8’#$$#!@@!{3}[step2](-1)http://n/b2"}));
  show({"我的书名，‘8’#$$#!@@!{3}[step2](-1)http://n/b1"});
  commands.list_menu_add_to_favourites_selected();
  EXPECT_EQ(list_text("Novel"),
            lines({"我的书名，‘8’#$第二章$#!@2026年1月1日@!{3}[step2](2)http://n/b1"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].kind, ui::DialogRequest::Kind::input);
  EXPECT_EQ(boxes[0].text, "插入位置：");
  EXPECT_EQ(boxes[0].title, "请输入：");
  EXPECT_EQ(boxes[0].initial, "1");
  EXPECT_TRUE(boxes[0].whole_number);
  EXPECT_EQ(boxes[1].text, "添加成功！");
  EXPECT_EQ(boxes[1].title, "恭喜您：");
  EXPECT_EQ(boxes[1].icon, ui::Icon::information);
  EXPECT_EQ(boxes[1].timeout_ms, 2000);
  EXPECT_EQ(window.site_selections, 0);
}

TEST_F(FavouritesTest, ThePositionTypedPlacesTheNewLine) {
  const std::string x1 = song("X1", "1"), x2 = song("X2", "2"), x3 = song("X3", "3");
  const std::string added = song("新", "n");
  const struct {
    const char* typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"1", {added, x1, x2, x3}},   {"2", {x1, added, x2, x3}}, {"4", {x1, x2, x3, added}},
      {"9", {x1, x2, x3, added}},   {"0", {added, x1, x2, x3}}, {"-3", {added, x1, x2, x3}},
      {"abc", {added, x1, x2, x3}},
  };
  show({added});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    write_list("Song", lines({x1, x2, x3}));
    boxes.clear();
    answers.push_back({ui::answer_ok, c.typed});
    commands.list_menu_add_to_favourites_selected();
    EXPECT_EQ(boxes.at(0).initial, "4");
    std::string expected;
    for (const std::string& line : c.expected) expected += line + "\r\n";
    EXPECT_EQ(list_text("Song"), expected);
  }
}

TEST_F(FavouritesTest, ADuplicateIsReplacedOnlyAfterYes) {
  // The second line's address begins like the duplicate's; only the duplicate goes.
  std::vector<std::string> five;
  for (const char* url : {"1", "35", "3", "4", "5"}) five.push_back(song("X", url));
  const std::string text = lines({five[0], five[1], five[2], five[3], five[4]});
  show({song("新的三", "3")});

  write_list("Song", text);
  answers.push_back({ui::answer_no, ""});
  commands.list_menu_add_to_favourites_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "相同数据已经存在。是否覆盖？");
  EXPECT_EQ(boxes[0].title, "添加");
  EXPECT_EQ(boxes[0].icon, ui::Icon::question);
  EXPECT_EQ(list_text("Song"), text);

  boxes.clear();
  commands.list_menu_add_to_favourites_selected();  // Yes, and the position offered
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].initial, "5");
  EXPECT_EQ(list_text("Song"), lines({five[0], five[1], five[3], five[4], song("新的三", "3")}));
}

// A folder, a named pipe or a link to nothing in the list's place fails at once, and nothing
// is created where the link points.
TEST_F(FavouritesTest, AFileThatCannotBeWrittenIsNoSuccess) {
  const std::filesystem::path file = program_path("\\userdata\\Song.dat");
  std::filesystem::create_directories(file.parent_path());
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    boxes.clear();
    show({song("新", "n")});
    const bool in_time = finishes_within(std::chrono::seconds(20), file,
                                         [&] { commands.list_menu_add_to_favourites_selected(); });
    EXPECT_TRUE(in_time) << "adding hung on the list file";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "添加失败！收藏文件无法写入。");
    EXPECT_EQ(boxes[1].icon, ui::Icon::warning);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "userdata" / "Song.dat.nowhere"));
}

// Another program on the same userdata folder that keeps its lock and never lets go (a
// stopped process) holds neither the add nor a read up beyond the bounded wait: the add
// fails as on a file that cannot be written, and the list is left as it was.
TEST_F(FavouritesTest, AListsFolderAStoppedProcessKeepsLockedFailsTheAdd) {
  const std::filesystem::path file = program_path("\\userdata\\Song.dat");
  std::filesystem::create_directories(file.parent_path());
  show({song("旧", "o")});
  commands.list_menu_add_to_favourites_selected();
  ASSERT_EQ(read_list_lines(*favourites_file(5)), std::vector<std::string>{song("旧", "o")});
  {
    StoppedLockHolder holder(file.parent_path());
    ASSERT_TRUE(holder.held());
    boxes.clear();
    show({song("新", "n")});
    commands.list_menu_add_to_favourites_selected();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "添加失败！收藏文件无法写入。");
    EXPECT_EQ(boxes[1].icon, ui::Icon::warning);
    EXPECT_TRUE(read_list_lines(*favourites_file(5)).empty());
    // Nor is a list emptied: that is said, and the rows stay.
    boxes.clear();
    commands.list_menu_delete_all_selected();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "删除失败！收藏文件无法写入。");
    EXPECT_EQ(list.row_count(), 1);
  }
  EXPECT_EQ(read_list_lines(*favourites_file(5)), std::vector<std::string>{song("旧", "o")});
  boxes.clear();
  commands.list_menu_add_to_favourites_selected();
  EXPECT_EQ(read_list_lines(*favourites_file(5)),
            (std::vector<std::string>{song("旧", "o"), song("新", "n")}));
}

TEST_F(FavouritesTest, CancellingThePositionWritesNothing) {
  write_list("Song", lines({song("X", "x")}));
  show({song("新", "n")});
  answers.push_back({ui::answer_cancel, ""});
  commands.list_menu_add_to_favourites_selected();
  EXPECT_EQ(list_text("Song"), lines({song("X", "x")}));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FavouritesTest, TheFavouritesViewShowsTheNewLineAtOnce) {
  window.site_value = 100;
  show({song("新", "n")});
  commands.list_menu_add_to_favourites_selected();
  EXPECT_EQ(window.site_selections, 1);
  EXPECT_EQ(list_text("Song"), lines({song("新", "n")}));
}

TEST_F(FavouritesTest, ChatRoomsKeepAPlainFileAndQueriesNone) {
  window.category_value = 1;
  window.site_name = "聊天室";
  show({"房间，‘1’{1}[step2]()room1"});
  commands.list_menu_add_to_favourites_selected();
  EXPECT_EQ(raw_bytes(program_path("\\userdata\\聊天室数据.txt")),
            "房间，‘1’{1}[step2]()room1\r\n");

  window.category_value = 9;
  boxes.clear();
  commands.list_menu_add_to_favourites_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前没有可以收藏的项目。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
}

TEST_F(FavouritesTest, TheReadingAndPlayingItemsAreAddedWithTheirOwnTitleAndAddress) {
  window.site_value = 100;
  // Nothing being read, or a kind the command does not keep.
  for (const char* line : {"", "歌，‘5’{1}[step7]()http://m/a"}) {
    items.reading_item_line = line;
    boxes.clear();
    commands.add_reading_item_to_favourites();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "当前没有可以收藏的项目。");
    EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  }

  write_list("Recently-News", lines({"旧标题，‘4’!@2026年2月2日@!{2}[step8]()http://news/1"}));
  items.reading_item_line = "新闻标题，‘4’!@@!{2}[step8]()http://news/1";
  boxes.clear();
  commands.add_reading_item_to_favourites();
  EXPECT_EQ(list_text("News"), lines({"新闻标题，‘4’!@2026年2月2日@!{2}[step8]()http://news/1"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "添加“新闻标题”至我的收藏成功！");
  EXPECT_EQ(boxes[1].timeout_ms, 6000);
  EXPECT_EQ(window.site_selections, 0);

  // An album of site {7}: the fields from the recent line of any page, the address the
  // item's own; a bookmark holding ")" stays whole.
  write_list("Recently-Audio",
             lines({"专辑，‘7’#$第3集(上)$#!@t@!{7}[step3](2)http://a/album?id=5&start=0"}));
  items.playing_item_line = "专辑名，‘7’#$$#!@@!{7}[step3](0)http://a/album?id=5&start=20";
  boxes.clear();
  commands.add_playing_item_to_favourites();
  EXPECT_EQ(list_text("Audio"),
            lines({"专辑名，‘7’#$第3集(上)$#!@t@!{7}[step3](2)http://a/album?id=5&start=20"}));
  EXPECT_EQ(boxes.at(1).text, "添加“专辑名”至我的收藏成功！");
}

// ---------------------------------------------------------------- deleting

TEST_F(FavouritesTest, DeletingARowSelectsItsNeighbourAndRewritesTheFile) {
  const std::string a = song("A", "a"), b = song("B", "b"), c = song("C", "c");
  write_list("Recently-Song", lines({a, b, c}));
  show({a, b, c}, 2);
  commands.delete_saved_entry();
  EXPECT_EQ(view.rows, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(list_text("Recently-Song"), lines({a, b}));

  // The names and entries below move up together.
  select(0);
  commands.delete_saved_entry();
  EXPECT_EQ(list.row_names(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(list.current_display_name, "B");
  EXPECT_EQ(list.current_entry, split_queue_line(b).entry);
  EXPECT_EQ(list_text("Recently-Song"), lines({b}));

  commands.delete_saved_entry();
  EXPECT_EQ(list.row_count(), 0);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(list_text("Recently-Song"), "");

  // The favourites view deletes from the favourites file.
  window.site_value = 100;
  write_list("Song", lines({a, b}));
  show({a, b}, 0);
  commands.delete_saved_entry();
  EXPECT_EQ(list_text("Song"), lines({b}));

  // A site's own list shows no file: its rows leave the list only.
  window.site_value = 1;
  write_list("Recently-Song", lines({a, b}));
  show({a, b}, 0);
  commands.delete_saved_entry();
  EXPECT_EQ(view.rows, (std::vector<std::string>{"B"}));
  EXPECT_EQ(list_text("Recently-Song"), lines({a, b}));
}

TEST_F(FavouritesTest, DeletingRemovesTheRowsOwnLineAfterTheListWasReordered) {
  const std::string a = song("A", "a", "t1"), b = song("B", "b", "t2"), c = song("C", "c", "t3");
  // Another item was recorded after the view was built: every line moved down.
  write_list("Recently-Song", lines({a, b, c}));
  show({a, b, c}, 1);
  items.opened_item_line = song("D", "d");
  record_recent_item(items, item_kind::opened, "");
  const std::string d = text_split(list_text("Recently-Song"), "\r\n")[0];
  commands.delete_saved_entry();
  EXPECT_EQ(list_text("Recently-Song"), lines({d, a, c}));

  // The row's item itself was recorded again, with a new time, at the top.
  write_list("Recently-Song", lines({a, b, c}));
  show({a, b, c}, 1);
  items.opened_item_line = song("B", "b");
  record_recent_item(items, item_kind::opened, "");
  commands.delete_saved_entry();
  EXPECT_EQ(list_text("Recently-Song"), lines({a, c}));

  // The line is gone already: nothing else goes.
  write_list("Recently-Song", lines({a, c}));
  show({a, b, c}, 1);
  commands.delete_saved_entry();
  EXPECT_EQ(list_text("Recently-Song"), lines({a, c}));
}

// Deleting all rows of a view narrowed by a search removes the lines of the rows shown, as
// deleting each of them would, and keeps every line the search did not show; only a whole
// view empties its file.
TEST_F(FavouritesTest, DeletingAllOfASearchRemovesOnlyTheLinesShown) {
  const std::string apple = song("Apple", "a"), banana = song("Banana", "b"),
                    cherry = song("Cherry", "c"), apple_pie = song("Apple pie", "p");
  const struct {
    const char* what;
    int site;
    std::string link;
    std::vector<std::string> file, shown, left;
  } cases[] = {
      {"a favourites search",
       100,
       "{100}[step2]()Apple",
       {apple, banana, cherry, apple_pie},
       {apple, apple_pie},
       {banana, cherry}},
      {"a recent search",
       101,
       "{101}[step2]()Cherry",
       {apple, banana, cherry},
       {cherry},
       {apple, banana}},
      // The row's line was stamped since the view was built: its address finds it.
      {"a line changed since",
       100,
       "{100}[step2]()Apple",
       {song("Apple", "a", "2026-12-27"), banana},
       {apple},
       {banana}},
      // Two rows that show the same line take two lines.
      {"a line twice",
       100,
       "{100}[step2]()Banana",
       {banana, apple, banana, cherry},
       {banana, banana},
       {apple, cherry}},
      {"the whole favourites view",
       100,
       "{100}[step1]()",
       {apple, banana, cherry},
       {apple, banana, cherry},
       {}},
      {"the whole recent view", 101, "{101}[step1]()", {apple, banana}, {apple}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.site_value = c.site;
    const std::string word = c.site == 100 ? "Song" : "Recently-Song";
    std::string text;
    for (const std::string& line : c.file) text += line + "\r\n";
    write_list(word, text);
    show(c.shown, 0);
    list.last_list_link = c.link;
    boxes.clear();
    commands.list_menu_delete_all_selected();
    std::string left;
    for (const std::string& line : c.left) left += line + "\r\n";
    EXPECT_EQ(list_text(word), left);
    EXPECT_EQ(list.row_count(), 0);
    EXPECT_EQ(boxes.size(), 1u);  // the question alone
  }
}

// Emptying a whole view's file reads none of it, yet a damaged file whose copy could not be
// kept when the view read it stays as it is.
TEST_F(FavouritesTest, DeletingAllLeavesADamagedFileWithoutItsCopyAlone) {
  const std::string a = song("A", "a");
  window.site_value = 100;
  write_list("Song", lines({a}) + "B，‘5’!@@!{1}[st");
  const std::string path = program_path(list_path("Song")).string();
  for (int n = 1; n < 100; ++n)
    std::ofstream(path + (n == 1 ? ".damaged" : ".damaged" + std::to_string(n))) << "other";
  const std::string original = raw_bytes(path);
  ASSERT_EQ(read_list_lines(*favourites_file(5)), std::vector<std::string>{a});
  show({a}, 0);
  list.last_list_link = "{100}[step1]()";
  boxes.clear();
  commands.list_menu_delete_all_selected();
  EXPECT_EQ(raw_bytes(path), original);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "删除失败！收藏文件无法写入。");
  EXPECT_EQ(list.row_count(), 1);
}

TEST_F(FavouritesTest, ADeleteThatCannotBeWrittenIsSaidAndKeepsTheRows) {
  const std::string a = song("A", "a"), b = song("B", "b");
  for (const int site : {101, 100}) {
    SCOPED_TRACE(site);
    window.site_value = site;
    const std::string word = site == 100 ? "Song" : "Recently-Song";
    write_list(word, lines({a, b}));
    show({a, b}, 1);
    boxes.clear();
    {
      FileSizeLimit full_disk(8);
      commands.delete_saved_entry();
    }
    {
      OpenFileLimit read_only_disk;
      commands.list_menu_delete_all_selected();
    }
    ASSERT_EQ(boxes.size(), 3u);
    for (const size_t i : {0u, 2u}) {
      EXPECT_EQ(boxes[i].text, "删除失败！收藏文件无法写入。");
      EXPECT_EQ(boxes[i].title, "Tessarin提醒您：");
      EXPECT_EQ(boxes[i].icon, ui::Icon::warning);
    }
    EXPECT_EQ(view.rows, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.row_names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(view.selected, 1);
    EXPECT_EQ(list_text(word), lines({a, b}));
  }
  // A row whose line has gone already, and an empty file, have nothing to write.
  write_list("Song", "");
  show({a}, 0);
  boxes.clear();
  {
    FileSizeLimit full(8);
    commands.delete_saved_entry();
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(list.row_count(), 0);
}

TEST_F(FavouritesTest, AddingReadsTheListOnceAndKeepsWhatChangedMeanwhile) {
  // A large list, so that what else is read counts for little.
  std::vector<std::string> many;
  std::string text;
  for (int i = 0; i < 4000; ++i) {
    const std::string number = std::to_string(i);
    std::string title = "X";
    title += number;
    many.push_back(song(title, number));
    text += many.back() + "\r\n";
  }
  write_list("Song", text);
  show({song("新", "n")});
  const auto read_bytes = [] { return process_io_count("rchar:"); };
  const long long before = read_bytes();
  commands.list_menu_add_to_favourites_selected();
  const long long read = read_bytes() - before;
  EXPECT_EQ(list_text("Song"), text + song("新", "n") + "\r\n");
  EXPECT_LT(read, static_cast<long long>(text.size()) * 3 / 2);

  // A line stamped while the position is asked for (by this program, or by another one
  // that rewrote the file) is kept: the file is read again then.
  for (const bool here : {true, false}) {
    SCOPED_TRACE(here);
    write_list("Song", lines({many[0], many[1]}));
    const std::string stamped = song("X0", "0", "2026年1月1日");
    ui::set_dialog_responder([&](const ui::DialogRequest& request) {
      ui::DialogAnswer answer;
      if (request.kind == ui::DialogRequest::Kind::input) {
        if (here) {
          items.access_time_text = "2026年1月1日";
          items.opened_item_line = song("X0", "0");
          touch_favourite_item(items, item_kind::opened, "");
        } else {
          write_list("Song", lines({stamped, many[1]}));
        }
        answer.text = "3";
      }
      return answer;
    });
    commands.list_menu_add_to_favourites_selected();
    EXPECT_EQ(list_text("Song"), lines({stamped, many[1], song("新", "n")}));
  }
}

TEST_F(FavouritesTest, AListInALinksPlaceIsNeitherWrittenThroughNorReplaced) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(folder.path() / "userdata");
  ASSERT_TRUE(rewrite_encrypted_text(elsewhere / "Song.dat", data_password("Song"),
                                     lines({song("A", "a")})));
  const fs::path link = folder.path() / "userdata" / "Song.dat";
  const fs::path dangling = folder.path() / "userdata" / "Recently-Song.dat";
  fs::create_symlink(elsewhere / "Song.dat", link);
  fs::create_symlink(elsewhere / "Recently-Song.dat", dangling);
  window.site_value = 100;
  show({song("新", "n")});
  commands.list_menu_add_to_favourites_selected();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "添加失败！收藏文件无法写入。");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(read_encrypted_text(elsewhere / "Song.dat", data_password("Song")).text,
            lines({song("A", "a")}));
  EXPECT_FALSE(fs::exists(elsewhere / "Recently-Song.dat"));
}

TEST_F(FavouritesTest, DeleteAndDeleteAllAskFirst) {
  const std::string a = song("A", "a"), b = song("B", "b");
  write_list("Recently-Song", lines({a, b}));
  show({a, b}, 1);
  answers.push_back({ui::answer_no, ""});
  commands.list_menu_delete_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "确实要删除“B”吗？");
  EXPECT_EQ(boxes[0].title, "确认删除");
  EXPECT_EQ(boxes[0].buttons, ui::Buttons::yes_no);
  EXPECT_EQ(list.row_count(), 2);

  answers.push_back({ui::answer_no, ""});
  commands.list_menu_delete_all_selected();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "确实要删除当前列表所有项目吗？");
  EXPECT_EQ(boxes[1].title, "删除全部项目");
  EXPECT_EQ(boxes[1].default_button, 2);
  EXPECT_EQ(list_text("Recently-Song"), lines({a, b}));

  commands.list_menu_delete_all_selected();
  EXPECT_EQ(list.row_count(), 0);
  EXPECT_TRUE(list.row_names().empty());
  EXPECT_TRUE(view.rows.empty());
  EXPECT_EQ(list_text("Recently-Song"), "");
}

}  // namespace
