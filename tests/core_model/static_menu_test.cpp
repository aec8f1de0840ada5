/*
 * Checks how one section of a menu text becomes a list page. show_static_menu finds the section
 * named by an entry prefix, splits it into lines and makes each line a row, whose entry is the
 * prefix plus the text after the first comma. The fixture joins a list model to a recording view
 * and collects sound cues in place of playing them. A mode 1 call reads the menu text and pushes a
 * history element; a mode 2 call rebuilds the rows from the model's page text.
 */
#include "core/static_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/paths.h"
#include "tests/core_model/recording_view.h"

namespace fs = std::filesystem;

namespace {

// Serves both as the name inside the section's tags and as the front part of each row's entry.
const std::string charts = "‘5’{1}[bangdanxiangmu]()";

class StaticMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the fixture's address keep the folders of tests running at the same time
    // apart.
    dir_ = fs::temp_directory_path() / ("tessarin-menu-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_ / "AppData");
    set_program_folder(dir_);
    model_.play_sound = [this](std::string_view cue) { cues_.emplace_back(cue); };
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The menu file's text as its reader hands it over.
  void write_menu(std::string_view text) { menu_ = text; }
  std::vector<std::pair<std::string, std::string>> rows() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 0; r < model_.row_count(); ++r)
      out.emplace_back(model_.row_names()[r], model_.row_entries()[r]);
    return out;
  }

  fs::path dir_;
  std::string menu_;
  RecordingView view_;
  // Declared after view_, which has to exist when the model is constructed from it.
  ListModel model_{view_};
  std::vector<std::string> cues_;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST_F(StaticMenuTest, SectionsToRows) {
  struct Case {
    const char* name;
    std::string file;
    Rows rows;
  };
  // Two bytes after the opening tag are skipped as its line end. With "\r\n\r\n甲，a\r\n\r\n" that
  // leaves an empty line, "甲，a" and another empty line, hence three rows; the last line end starts
  // no further row. After a bare line feed the same skip also takes the "x" of "xy".
  const Case cases[] = {
      {"two lines in order",
       "<" + charts + ">\r\n新歌榜，http://m/new\r\n热歌榜，http://m/hot\r\n</" + charts + ">\r\n",
       {{"新歌榜", charts + "http://m/new"}, {"热歌榜", charts + "http://m/hot"}}},
      {"empty lines between line ends",
       "<" + charts + ">\r\n\r\n甲，a\r\n\r\n</" + charts + ">",
       {{"", charts}, {"甲", charts + "a"}, {"", charts}}},
      {"other sections and text around",
       "junk<‘5’{2}[bangdanxiangmu]()>\r\n乙，b\r\n</‘5’{2}[bangdanxiangmu]()>\r\n<" + charts +
           ">\r\n甲，a\r\n</" + charts + ">\r\n",
       {{"甲", charts + "a"}}},
      {"first opening tag counts",
       "<" + charts + ">\r\n甲，a\r\n</" + charts + "><" + charts + ">\r\n乙，b\r\n</" + charts +
           ">",
       {{"甲", charts + "a"}}},
      {"bare line feed loses the first byte",
       "<" + charts + ">\nxy，a\r\n</" + charts + ">",
       {{"y", charts + "a"}}},
      {"name cut at its first comma, line without comma is all tail",
       "<" + charts + ">\r\n甲，乙，c\r\nhttp://no-name\r\n</" + charts + ">",
       {{"甲", charts + "乙，c"}, {"", charts + "http://no-name"}}},
      {"missing section", "<‘5’{2}[bangdanxiangmu]()>\r\n乙，b\r\n</‘5’{2}[bangdanxiangmu]()>", {}},
      {"missing closing tag", "<" + charts + ">\r\n甲，a\r\n", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_menu(c.file);
    // The model is shared by all the cases, so without this the history would grow and the depth
    // check below would fail from the second case on.
    model_.clear_history(1);
    show_static_menu(model_, 1, charts, menu_);
    EXPECT_EQ(rows(), c.rows);
    ASSERT_EQ(view_.rows.size(), c.rows.size());
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(view_.rows[r], c.rows[r].first);
    // Holds for missing sections too: a page without rows still gets its history element.
    EXPECT_EQ(model_.history.depth(), 1);
    EXPECT_EQ(model_.history.top().page_text, model_.page_text);
  }
}

TEST_F(StaticMenuTest, PageProtocolAndPresentation) {
  write_menu("<" + charts + ">\r\n甲，a\r\n乙，b\r\n</" + charts + ">\r\n");
  model_.clear_history(1);
  show_static_menu(model_, 1, charts, menu_);
  EXPECT_EQ(model_.page_text, "甲，a\r\n乙，b\r\n");
  EXPECT_EQ(model_.open_caption, "打开\tEnter");
  ASSERT_EQ(view_.columns.size(), 1u);
  EXPECT_EQ(view_.columns[0].title, "");
  EXPECT_EQ(view_.columns[0].width, 100);
  EXPECT_FALSE(view_.header_visible);
  EXPECT_TRUE(view_.hot_tracking);
  EXPECT_EQ(view_.selected, 0);
  EXPECT_EQ(cues_, std::vector<std::string>{"\\sound\\finish.wav"});

  // Open row 1, then Back: the menu is rebuilt from the stored page text, without the file.
  view_.select_row(1);
  // Called by hand because this fixture leaves the view's on_select unset.
  model_.main_list_item_changed();
  model_.begin_list_page(1);
  // Goes into the new top element, so the menu's own text stays untouched in element 1.
  model_.store_page("sub");
  model_.finish_list_page(1);
  const auto& below = model_.history.at(1);
  model_.current_entry = below.entry;
  model_.page_text = below.page_text;
  model_.current_display_name = below.display_name;
  // The empty menu text shows that mode 2 builds the rows from page_text, which was put back just
  // above.
  show_static_menu(model_, 2, charts, "");
  EXPECT_EQ(rows(), (Rows{{"甲", charts + "a"}, {"乙", charts + "b"}}));
  EXPECT_EQ(view_.selected, 1);
  EXPECT_EQ(model_.history.depth(), 1);
}

TEST_F(StaticMenuTest, WithoutFocusNoRowIsSelectedAndMissingFileIsEmpty) {
  view_.focused = false;
  model_.clear_history(1);
  show_static_menu(model_, 1, charts, menu_);  // no file at all
  EXPECT_EQ(model_.row_count(), 0);
  EXPECT_EQ(model_.page_text, "");
  // The finishing sound plays for an empty page as well.
  EXPECT_EQ(cues_.size(), 1u);

  write_menu("<" + charts + ">\r\n甲，a\r\n</" + charts + ">");
  show_static_menu(model_, 1, charts, menu_);
  EXPECT_EQ(model_.row_count(), 1);
  EXPECT_EQ(view_.selected, -1);
  // The log is checked too, because a call of select_row(-1) would leave the same -1 behind.
  for (const auto& call : view_.log) EXPECT_EQ(call.rfind("select", 0), std::string::npos) << call;
}

}  // namespace
