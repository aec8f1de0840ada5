/*
 * Checks how saved lines, favourites and recent items, become list rows in four channels. Each
 * table row names a channel's routine and what its list must show; the fixture hands the routine
 * to its base class, writes lines to the list file and then runs entries such as "{100}[step1]()",
 * where the number is the site chosen just before. Lines must be written before the step that
 * reads them. Results are read from the view, the model and the captured sound cues, and a last
 * test calls the field parser directly.
 */
#include "channels/frame/channel_views.h"

#include <gtest/gtest.h>

#include "channels/forum/forum_channel.h"
#include "channels/live/radio_tv_channel.h"
#include "channels/shopping/shopping_channel.h"
#include "channels/video/video_channel.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/saved_list_file.h"

namespace {

using enum ListMenuItem;
using Columns = std::vector<std::pair<std::string, int>>;

struct ViewCase {
  const char* name;
  int category;
  void (*routine)(ChannelStep&);
  Columns columns;
  const char* caption;             // the main caption after the list step
  std::string line;                // a saved line
  std::vector<std::string> texts;  // the columns it gives, from column 1
  std::vector<ListMenuItem> hidden_in_favourites;
  // Whether a search of the recent items leaves the columns already on show in place instead of
  // setting its own.
  bool search_keeps_list;
  // Whether that search also reaches lines beyond the 100 that the list shows.
  bool recent_search_unlimited;
};

std::ostream& operator<<(std::ostream& out, const ViewCase& c) {
  return out << c.name;
}

// The forum name holds decoys: <假> and 【假】 stand before the last "，‘", and the columns must still
// read 老王 and 晴砚论坛 from behind it. The texts are one fewer than the columns, since column 0 is the
// name, and the last is empty because "!@@!" holds no time.
const ViewCase view_cases[] = {
    {"forum",
     category::forum,
     forum_channel,
     {{"标题", 360}, {"作者", 150}, {"来源", 100}, {"发表时间", 100}, {"浏览时间", 120}},
     "打开\tEnter",
     "<假>帖【假】子，‘11’【晴砚论坛】<老王>#%12-01%#!@@!{1}[tiezi]()http://bbs.example.cn/t",
     {"老王", "晴砚论坛", "12-01", ""},
     {play_all, details, ctrl_enter, batch, add_to_favourites},
     false,
     false},
    {"shopping",
     category::shopping,
     shopping_channel,
     {{"商品", 360}, {"来源", 126}, {"查看时间", 300}},
     "打开\tEnter",
     "商品，‘10’【淘宝】!@@!{1}[step5]()http://item.example.cn/1",
     {"淘宝", ""},
     {open_with, album, ctrl_shift_enter, add_to_favourites},
     false,
     true},
    {"video",
     category::video,
     video_channel,
     {{"作品", 360}, {"上次看到", 300}, {"观看时间", 126}},
     "打开\tEnter",
     "剧集，‘6’【视频】#$第3集$#!@@!{1}[step4]()http://v.example.cn/1",
     {"第3集", ""},
     {open_with, play_all, ctrl_enter, copy_url, batch, add_to_favourites},
     false,
     false},
    {"radio and television",
     category::radio_tv,
     radio_tv_channel,
     {{"频道", 360}, {"所属", 120}, {"播放时间", 150}},
     "播放\tEnter",
     "中国之声，‘3’$111$【广播频率】!@@!{2}[step4]()http://fm.example.cn/channels/386",
     {"广播频率", ""},
     {open_with, details, add_to_favourites},
     true,
     false},
};

class SavedViewTest : public ChannelRunTest, public testing::WithParamInterface<ViewCase> {
 protected:
  SavedViewTest() : ChannelRunTest(GetParam().category, GetParam().routine) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
    start_speech(host);
  }
  // A failed ASSERT ends this helper, not the test that called it. The callback replaces whatever
  // the file held.
  void write_lines(bool recent, const std::vector<std::string>& lines) {
    const int c = GetParam().category;
    const std::optional<ListFile> file = recent ? recent_file(c) : favourites_file(c);
    ASSERT_TRUE(file);
    ASSERT_TRUE(change_list_lines(*file, [&](std::vector<std::string>& old) {
      old = lines;
      return true;
    }));
  }
  // Leaves out cell 0, the name, so a row needs at least one cell; at() throws for a row that is
  // not there.
  std::vector<std::string> row_texts(int row) const {
    const auto& cells = view.rows.at(static_cast<size_t>(row));
    return {cells.begin() + 1, cells.end()};
  }

  ReaderHost host{reader};
  std::vector<std::string> cues;
};

TEST_P(SavedViewTest, FavouritesListShowsTheSavedLines) {
  const ViewCase& c = GetParam();
  const std::string timed = text_replace(c.line, "!@@!", "!@2026年12月1日8时@!");
  write_lines(false, {c.line, timed});
  choose_site("我的收藏", 100);
  // A leftover column that the list step must clear away for the columns to match.
  model.view().insert_column("旧", 10);
  run(1, "{100}[step1]()", "我的收藏");
  EXPECT_EQ(view.columns, c.columns);
  EXPECT_TRUE(view.header_visible);
  ASSERT_EQ(model.row_count(), 2);
  // The display name ends at the last "，‘"; the source comes from the entry.
  const int split = text_find_last(c.line, "，‘");
  EXPECT_EQ(names()[0], text_left(c.line, split - 1));
  EXPECT_EQ(model.row_entries()[0], text_mid(c.line, split + 2));
  EXPECT_EQ(row_texts(0), c.texts);
  EXPECT_TRUE(text_contains(row_texts(1).back(), "(2026年12月1日8时)")) << row_texts(1).back();
  EXPECT_EQ(model.open_caption, c.caption);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  for (ListMenuItem item : c.hidden_in_favourites)
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  EXPECT_TRUE(shown(delete_row));
  EXPECT_TRUE(shown(delete_all));
  EXPECT_TRUE(shown(copy_title));

  // Back (mode 2) reads the file again and selects the row that was selected.
  write_lines(false, {c.line, timed, c.line});
  view.select_row(1);
  // The search opens over the favourites, which gives back() a list to return to.
  run(1, "{100}[step2]()‘", "‘");
  back();
  EXPECT_EQ(model.row_count(), 3);
  EXPECT_EQ(view.selected, 1);
}

TEST_P(SavedViewTest, RecentSearchFindsHiddenTextAndKeepsTheLimit) {
  const ViewCase& c = GetParam();
  std::vector<std::string> lines;
  // The tails x1 to x101 end the address and are absent from the names, so a hit proves that
  // hidden text is searched.
  for (int k = 1; k <= 101; ++k)
    lines.push_back("条目" + std::to_string(k) + "，" +
                    text_mid(c.line, text_find_last(c.line, "，‘") + 2) + "x" + std::to_string(k));
  write_lines(true, lines);
  choose_site("最近访问", 101);
  run(1, "{101}[step1]()", "最近");
  EXPECT_EQ(model.row_count(), 100);
  EXPECT_TRUE(shown(add_to_favourites));

  // Marks the columns on show: a channel that sets its own loses this one, and a channel that
  // keeps them ends with one extra.
  model.view().insert_column("搜索前", 10);
  HeadlessStep& found = run(1, "{101}[step2]()x101", "x101");
  EXPECT_EQ(model.row_count(), c.recent_search_unlimited ? 1 : 0);
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{
                              {feedback_label::focus, c.recent_search_unlimited ? 1 : -1}}));
  HeadlessStep& hit = run(1, "{101}[step2]()x10", "x10");
  EXPECT_EQ(model.row_count(), c.recent_search_unlimited ? 3 : 2);
  EXPECT_EQ(hit.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_FALSE(shown(delete_row));
  EXPECT_FALSE(shown(delete_all));
  if (c.search_keeps_list) {
    EXPECT_EQ(view.columns.size(), c.columns.size() + 1);  // the list's, kept
  } else {
    EXPECT_EQ(view.columns, c.columns);
  }
}

// gtest accepts only letters, digits and underscores here, so "radio and television" becomes
// radio_and_television.
INSTANTIATE_TEST_SUITE_P(Channels, SavedViewTest, testing::ValuesIn(view_cases),
                         [](const testing::TestParamInfo<ViewCase>& p) {
                           std::string name = p.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(SavedLine, FieldsComeFromTheirMarks) {
  const SavedField all[] = {SavedField::author, SavedField::source, SavedField::posting_time,
                            SavedField::bookmark, SavedField::access_time};
  EXPECT_EQ(saved_fields("无分隔行【来源】", "无分隔行【来源】", all),
            (std::vector<std::string>{"", "来源", "", "", ""}));
  // 甲, 1 and 假 carry the same marks but stand before the "‘", so they belong to the name and must
  // not be taken.
  const std::string line = "<甲>#%1%#【假】，‘11’【论坛】<乙>#%2%##$第1集$#!@@!{1}()";
  EXPECT_EQ(saved_fields(line, line.substr(line.find("‘")), all),
            (std::vector<std::string>{"乙", "论坛", "2", "第1集", ""}));
}

}  // namespace
