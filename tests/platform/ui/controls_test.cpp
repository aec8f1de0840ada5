/*
 * Drives the controls, menus, timers and tray icon on live widgets and checks both what the
 * handles report and what Qt holds underneath. The fixture opens a main window, a test builds its
 * controls on it as handles, and native() reaches the Qt widget where the handle cannot show
 * enough. Handlers write into local counters and vectors, which is how a test tells the program's
 * own change from a key or a click. Keys are sent after set_focus. Chinese narrow literals are GBK
 * bytes, so Qt text is compared through QStringLiteral or UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "platform/ui/tray.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform::ui;

// Control handles are locals of a test body, so they are out of scope before TearDown destroys the
// window that the controls were built on.
class Controls : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that what it prepares is in place before a window is
    // created.
    UiTest::SetUp();
    window = Window("main", "Tessarin 2.244", {50, 50, 833, 523});
    window.show();
  }
  void TearDown() override { window.destroy(); }
  Window window;
};

// Walks one list through its index rules: rows and columns count from 0, an insertion returns the
// index where the entry landed, and whatever lies behind an insertion or a deletion shifts by one.
// Later checks rest on the state that earlier steps left, so the order matters.
TEST_F(Controls, ListViewColumnsRowsAndCells) {
  ListView list(window, "超级列表框1", {256, 40, 344, 389});
  EXPECT_EQ(list.insert_column(0, "名称", 200), 0);
  EXPECT_EQ(list.insert_column(1, "歌手", 100), 1);
  EXPECT_EQ(list.append_row("第一"), 0);
  list.set_cell(0, 1, "甲");
  EXPECT_EQ(list.append_row("第三"), 1);
  // Inserting at 1 pushes 第三 from 1 to 2; the rows now read 第一, 第二, 第三.
  EXPECT_EQ(list.insert_row(1, "第二"), 1);
  ASSERT_EQ(list.row_count(), 3);
  EXPECT_EQ(list.cell(1, 0), "第二");
  EXPECT_EQ(list.cell(2, 0), "第三");
  EXPECT_EQ(list.cell(0, 1), "甲");

  // A column inserted in front moves the texts along with their titles.
  list.insert_column(0, "序号", 40);
  EXPECT_EQ(list.column_count(), 3);
  EXPECT_EQ(list.column_title(1), "名称");
  EXPECT_EQ(list.cell(0, 1), "第一");
  EXPECT_EQ(list.cell(0, 2), "甲");
  EXPECT_EQ(list.cell(0, 0), "");
  // Taking the front column out moves the texts back to the left: 甲 goes from column 2 to column
  // 1.
  list.delete_column(0);
  EXPECT_EQ(list.column_title(0), "名称");
  EXPECT_EQ(list.cell(0, 1), "甲");
  list.set_column_title(1, "作者");
  EXPECT_EQ(list.column_title(1), "作者");
  // Out-of-range cells read empty and are not written.
  list.set_cell(7, 0, "x");
  // Row 0 exists but there are two columns, so one index out of range is enough for the write to
  // be ignored.
  list.set_cell(0, 9, "x");
  EXPECT_EQ(list.cell(7, 0), "");
  EXPECT_EQ(list.cell(0, 9), "");

  list.delete_row(1);
  EXPECT_EQ(list.row_count(), 2);
  EXPECT_EQ(list.cell(1, 0), "第三");
  list.clear();
  EXPECT_EQ(list.row_count(), 0);
  // Clearing empties the rows and keeps the columns, so the list can be refilled without setting
  // its titles again.
  EXPECT_EQ(list.column_count(), 2);
}

// A cell's text set after its row is shown reaches the model, and the views and readers
// that listen to the model hear that it changed, whichever way the row came; setting the
// same text again tells nobody.
TEST_F(Controls, ListViewCellChangesAreHeardThroughTheModel) {
  ListView list(window, "超级列表框1", {256, 40, 344, 389});
  list.insert_column(0, "名称", 200);
  list.insert_column(1, "歌手", 100);
  list.append_row("第一");
  const std::vector<std::string_view> cells = {"第二", "甲"};
  // An end is the index just past a row's last cell in the flat cell vector: {2} makes one row of
  // cells 0 and 1.
  const std::vector<size_t> ends = {2};
  list.append_rows(cells, ends);
  auto* table = static_cast<QTableWidget*>(list.native());
  std::vector<std::pair<int, int>> changed;
  // Connected after the rows exist, so the vector records the set_cell calls below and not the
  // filling.
  QObject::connect(table->model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     EXPECT_EQ(from, to);
                     changed.emplace_back(from.row(), from.column());
                   });
  list.set_cell(0, 0, "首");
  list.set_cell(1, 1, "乙");
  list.set_cell(0, 1, "丙");  // a cell the row did not have
  list.set_cell(1, 1, "乙");
  // Row 0 came with one text, so its cell 1 is new and is heard twice. The cells that were there
  // are heard once, and the repeated 乙 adds nothing.
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {0, 1}, {0, 1}}));
  // Spelled as UTF-8 bytes, because the narrow literal 首 is GBK and fromUtf8 could not read it.
  EXPECT_EQ(table->model()->data(table->model()->index(0, 0)).toString(),
            QString::fromUtf8("\xE9\xA6\x96"));  // 首
  EXPECT_EQ(list.cell(1, 1), "乙");
  EXPECT_EQ(list.cell(0, 1), "丙");
  EXPECT_EQ(table->item(1, 0)->data(Qt::EditRole).toString(), table->item(1, 0)->text());
}

// Whichever way rows come and go, no row gets a number for a reader to say; the rows share
// one empty header, which no removal and no end of the list frees twice (the sanitizers
// see that).
TEST_F(Controls, ListViewRowsNeverShowARowNumber) {
  // Qt numbers a vertical header section that has no item, so a row that was given no empty header
  // is listed here by its index.
  const auto numbered_rows = [](const ListView& list) {
    auto* table = static_cast<QTableWidget*>(list.native());
    std::vector<int> numbered;
    for (int r = 0; r < table->rowCount(); ++r)
      if (!table->model()->headerData(r, Qt::Vertical).toString().isEmpty()) numbered.push_back(r);
    return numbered;
  };
  const std::vector<std::string_view> cells = {"甲", "乙", "丙"};
  const std::vector<size_t> ends = {1, 2, 3};
  // The steps run in order on the same list and build on each other, so a step that adds or
  // removes a different number of rows changes the total checked after the loop.
  const struct {
    const char* how;
    std::function<void(ListView&)> change;
  } steps[] = {
      {"rows appended", [](ListView& l) { l.append_row("一"), l.append_row("二"); }},
      {"a row inserted in front", [](ListView& l) { l.insert_row(0, "零"); }},
      {"a page appended", [&](ListView& l) { l.append_rows(cells, ends); }},
      {"a row deleted in the middle", [](ListView& l) { l.delete_row(2); }},
      {"the first row deleted", [](ListView& l) { l.delete_row(0); }},
      {"a row inserted where one went", [](ListView& l) { l.insert_row(1, "新"); }},
      {"the last row deleted", [](ListView& l) { l.delete_row(l.row_count() - 1); }},
      {"all rows deleted", [](ListView& l) { l.clear(); }},
      {"rows after the list was emptied",
       [&](ListView& l) {
         l.append_row("再");
         l.append_rows(cells, ends);
       }},
  };
  Window own("lists", "lists", {0, 0, 400, 400});
  // A QPointer turns null when its object is deleted, so the end of a table can be seen without
  // touching freed memory.
  std::vector<QPointer<QObject>> tables;
  // The same steps run without columns too, since a row needs its empty header even where it has
  // no column for a cell.
  for (int columns : {0, 2}) {
    ListView list(own, "超级列表框1", {0, 0, 344, 389});
    tables.emplace_back(static_cast<QObject*>(list.native()));
    for (int c = 0; c < columns; ++c) list.insert_column(c, "名称", 100);
    for (const auto& step : steps) {
      SCOPED_TRACE(step.how);
      step.change(list);
      EXPECT_EQ(numbered_rows(list), std::vector<int>{});
    }
    // The count goes 2, 3, 6, 5, 4, 5, 4, 0 and then 1 + 3 = 4, with columns or without.
    EXPECT_EQ(list.row_count(), 4);
  }
  // The lists end with their rows, and a list that never had a row ends as well.
  tables.emplace_back(static_cast<QObject*>(ListView(own, "空", {0, 0, 100, 100}).native()));
  own.destroy();
  EXPECT_TRUE(wait_until(
      [&] {
        return std::all_of(tables.begin(), tables.end(), [](const auto& t) { return t.isNull(); });
      },
      5000));
}

// Loads a page into a list that already has a row, a selection, check boxes and handlers. The page
// must disturb none of them, and rows with too few or too many texts must still fit the two
// columns.
TEST_F(Controls, ListViewAppendsAPageOfRowsAtOnce) {
  ListView list(window, "超级列表框1", {256, 40, 344, 389});
  list.insert_column(0, "名称", 200);
  list.insert_column(1, "歌手", 100);
  list.append_row("第一");
  list.set_selected(0);
  std::vector<int> changes;
  list.on_selection_changed([&](int row) { changes.push_back(row); });
  std::vector<std::pair<int, bool>> checks;
  list.on_check_changed([&](int row, bool on) { checks.emplace_back(row, on); });
  list.set_check_boxes(true);

  const std::vector<std::string_view> cells = {"第二", "甲", "第三",
                                               "第四", "乙", "beyond the columns"};
  // Row 1 takes cells 0 and 1, row 2 takes cell 2, and row 3 takes cells 3 to 5, one more than
  // there are columns. Row 4 starts and ends at 6.
  const std::vector<size_t> ends = {2, 3, 6, 6};  // the last row has no cell at all
  list.append_rows(cells, ends);
  ASSERT_EQ(list.row_count(), 5);
  EXPECT_EQ(list.cell(1, 0), "第二");
  EXPECT_EQ(list.cell(1, 1), "甲");
  EXPECT_EQ(list.cell(2, 0), "第三");
  EXPECT_EQ(list.cell(2, 1), "");
  EXPECT_EQ(list.cell(3, 1), "乙");
  EXPECT_EQ(list.cell(4, 0), "");
  EXPECT_FALSE(list.checked(3));
  list.set_checked(3, true);
  EXPECT_TRUE(list.checked(3));
  EXPECT_EQ(list.selected(), 0);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(checks.empty());
  // Rows carry an empty header, so that a reader says no row number; the rows are
  // selectable and not editable, as rows appended one at a time.
  auto* table = static_cast<QTableWidget*>(list.native());
  for (int r = 0; r < table->rowCount(); ++r) {
    EXPECT_EQ(table->model()->headerData(r, Qt::Vertical).toString(), QString()) << r;
    // The check-box flag is masked out because check boxes are on and the other flags are what is
    // compared. Column 0 needs an item even in the row that brought no cell, or item(r, 0) would
    // be null.
    EXPECT_EQ(table->item(r, 0)->flags() & ~Qt::ItemIsUserCheckable,
              Qt::ItemIsEnabled | Qt::ItemIsSelectable)
        << r;
  }
  list.append_rows({}, {});
  EXPECT_EQ(list.row_count(), 5);
}

// Malformed GBK must come out the same from append_row and append_rows, so the two results are
// compared with each other and not with a fixed text.
TEST_F(Controls, ListViewShowsAPageOfRowsAsItShowsRowsOneByOne) {
  ListView list(window, "超级列表框1", {256, 40, 344, 389});
  // Two-byte characters, "€" (80), a lead byte without its trail, a lead byte before a
  // byte that ends no character, FF, and codes that name no character.
  const std::vector<std::string_view> texts = {
      "第一章 Chapter 1", "价格80\x80元", "尾\xB0", "\xB0\x20中", "\xFF", "\xA2\xA0\xAA\xA1", ""};
  for (std::string_view text : texts) list.append_row(text);
  std::vector<size_t> ends;
  for (size_t i = 1; i <= texts.size(); ++i) ends.push_back(i);
  list.append_rows(texts, ends);
  auto* table = static_cast<QTableWidget*>(list.native());
  const int n = static_cast<int>(texts.size());
  ASSERT_EQ(table->rowCount(), 2 * n);
  // The first 7 rows came one by one and the next 7 as a page, so row 7 is compared with row 0 and
  // row 13 with row 6.
  for (int r = 0; r < n; ++r)
    EXPECT_EQ(table->item(n + r, 0)->text(), table->item(r, 0)->text())
        << texts[static_cast<size_t>(r)];
}

// A selection set by the program does reach the handler, unlike a check mark set by the program.
// The first three events are checked by position; what delete_row may add after them is left open.
TEST_F(Controls, ListViewSelectionIsZeroBasedWithMinusOneForNone) {
  ListView list(window, "list", {0, 0, 300, 300});
  list.insert_column(0, "名称");
  for (const char* text : {"a", "b", "c"}) list.append_row(text);
  std::vector<int> changes;
  list.on_selection_changed([&](int row) { changes.push_back(row); });
  EXPECT_EQ(list.selected(), -1);
  list.set_selected(2);
  EXPECT_EQ(list.selected(), 2);
  list.set_selected(-1);
  EXPECT_EQ(list.selected(), -1);
  list.set_selected(0);
  list.delete_row(0);
  EXPECT_EQ(changes.front(), 2);
  EXPECT_EQ(changes.at(1), -1);
  EXPECT_EQ(changes.at(2), 0);
  // Two rows are left, so 10 is out of range and ends in no selection, not in the nearest row.
  list.set_selected(10);
  EXPECT_EQ(list.selected(), -1);
}

TEST_F(Controls, ListViewCheckBoxesAndEvents) {
  ListView list(window, "batch", {0, 0, 300, 300});
  list.insert_column(0, "名称");
  list.append_row("a");
  // Turned on between the two rows: the one already there and the one added later must both start
  // unchecked.
  list.set_check_boxes(true);
  list.append_row("b");
  std::vector<std::pair<int, bool>> checks;
  list.on_check_changed([&](int row, bool on) { checks.emplace_back(row, on); });
  EXPECT_FALSE(list.checked(0));
  EXPECT_FALSE(list.checked(1));
  list.set_checked(1, true);
  EXPECT_TRUE(list.checked(1));
  EXPECT_TRUE(checks.empty()) << "the program's own change is no user event";

  std::vector<int> activated;
  list.on_activated([&](int row) { activated.push_back(row); });
  list.set_selected(1);
  list.set_focus();
  // 0x0D is Enter, which activates the selected row of the focused list.
  list.send_key(0x0D, 0);
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated[0], 1);
}

// The handler sees a key before the edit does: true swallows it, false lets the edit type it.
// Plain A and Ctrl+Shift+A share a key code, so the handler has to compare the modifiers as well.
TEST_F(Controls, KeyHandlersActOnExactMatchesAndPassTheRestOn) {
  Edit edit(window, "edit", {0, 0, 200, 24});
  std::vector<std::pair<int, int>> seen;
  edit.on_key([&](int code, int mods) {
    seen.emplace_back(code, mods);
    return code == 'A' && mods == mod_ctrl + mod_shift;
  });
  edit.set_focus();
  edit.send_key('A', mod_ctrl + mod_shift);  // taken: nothing typed
  edit.send_key('B', 0);                     // not taken: typed into the edit
  edit.send_key('A', 0);
  EXPECT_EQ(edit.text(), "ba");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(int('A'), 3));
  EXPECT_EQ(seen[1], std::make_pair(int('B'), 0));
}

TEST_F(Controls, ComboItemsCarryTextAndValue) {
  ComboBox combo(window, "总分类", {44, 79, 120, 20});
  combo.add_item("聊天室", 1);
  combo.add_item("网站", 2);
  // The order becomes 新闻 (4), 聊天室 (1), 网站 (2). Positions shift but a value stays with its text, so
  // value 1 is found at position 1 and position 2 holds value 2.
  combo.insert_item(0, "新闻", 4);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.item_text(0), "新闻");
  EXPECT_EQ(combo.item_value(2), 2);
  EXPECT_EQ(combo.find_value(1), 1);
  EXPECT_EQ(combo.find_value(9), -1);
  EXPECT_EQ(combo.find_text("网站"), 2);
  int selected_events = 0;
  combo.on_selected([&](int) { ++selected_events; });
  combo.set_current(2);
  EXPECT_EQ(combo.current(), 2);
  EXPECT_EQ(combo.text(), "网站");
  EXPECT_EQ(selected_events, 0);
  // Past the last of three items, so the combo ends with nothing selected and does not keep item
  // 2.
  combo.set_current(5);
  EXPECT_EQ(combo.current(), -1);
  combo.remove_item(0);
  EXPECT_EQ(combo.item_text(0), "聊天室");
  combo.clear();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.current(), -1);
}

TEST_F(Controls, EditableComboKeepsTypedTextAndHasItsOwnEvents) {
  ComboBox combo(window, "用户名", {40, 220, 200, 20}, true);
  combo.add_item("历史一");
  int edits = 0;
  combo.on_edit_changed([&] { ++edits; });
  std::vector<std::pair<int, int>> keys;
  combo.on_key([&](int code, int mods) {
    keys.emplace_back(code, mods);
    return code == 0x0D;
  });
  combo.set_text("");
  combo.set_focus();
  combo.send_key('X', 0);
  combo.send_key(0x0D, 0);
  EXPECT_EQ(combo.text(), "x");
  // set_text was silent and Enter was taken by the key handler, so the typed x is the one change.
  EXPECT_EQ(edits, 1);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].first, 0x0D);
  // This drops the items but not the text in the edit part, so the list can be reloaded while a
  // user is typing.
  combo.clear();
  EXPECT_EQ(combo.text(), "x");
}

// A control's name comes from its own caption or from the label made its buddy, without the
// mnemonic mark: a single & goes and && stands for one real &. caption() still returns the text as
// it was set.
TEST_F(Controls, AccessibleNamesComeFromCaptionsAndLabels) {
  Label label(window, "标签1", "Tessarin(&X)", {48, 56, 72, 24});
  ComboBox combo(window, "总分类", {44, 79, 120, 20});
  Button button(window, "舱菜单按钮", "舱菜单(&M)", {40, 421, 120, 30});
  label.set_buddy(combo);
  EXPECT_EQ(combo.accessible_name(), "Tessarin(X)");
  EXPECT_EQ(button.accessible_name(), "舱菜单(M)");
  button.set_caption("搜索(&&S)");
  EXPECT_EQ(button.accessible_name(), "搜索(&S)");
  EXPECT_EQ(button.caption(), "搜索(&&S)");
  EXPECT_EQ(window.caption(), "Tessarin 2.244");
}

TEST_F(Controls, ReadersHearCaptionsThenLabelsThenRolesButNeverFormNames) {
  ListView list(window, "下载任务列表框", {8, 16, 512, 216});
  EXPECT_EQ(list.accessible_name(), "") << "no form name";
  list.set_role_name("下载任务");
  EXPECT_EQ(list.accessible_name(), "下载任务");

  // A label that has no caption yet: the role speaks, for the control and for its label.
  Label label(window, "标签4", "", {48, 128, 136, 20});
  ComboBox site(window, "检索框", {48, 152, 136, 20});
  site.set_role_name("站点");
  label.set_buddy(site);
  EXPECT_EQ(site.accessible_name(), "站点");
  EXPECT_EQ(label.accessible_name(), "站点");
  // The caption set at run time names the control from then on, and its going away too.
  label.set_caption("音乐站点(&S)");
  EXPECT_EQ(site.accessible_name(), "音乐站点(S)");
  EXPECT_EQ(label.accessible_name(), "音乐站点(S)");
  // An empty caption counts as none, so the name falls back to the role, which was kept while the
  // label spoke.
  label.set_caption("");
  EXPECT_EQ(site.accessible_name(), "站点");

  // An editable combo's edit part is named as the combo is.
  Label caption(window, "标签2", "输入搜索内容", {40, 196, 200, 20});
  ComboBox words(window, "用户名", {40, 220, 200, 20}, true);
  caption.set_buddy(words);
  EXPECT_EQ(words.accessible_name(), "输入搜索内容");
  // The inner line edit is a separate widget with an accessible name of its own, so naming the
  // combo alone would leave it without one.
  auto* combo = static_cast<QComboBox*>(words.native());
  ASSERT_NE(combo->lineEdit(), nullptr);
  EXPECT_EQ(combo->lineEdit()->accessibleName(), QStringLiteral("输入搜索内容"));
  // A button's own caption wins over any role.
  Button search(window, "搜索", "搜 索", {40, 376, 88, 32});
  search.set_role_name("按钮");
  EXPECT_EQ(search.accessible_name(), "搜 索");
}

TEST_F(Controls, EditInsertsAtTheCaret) {
  Edit body(window, "正文编辑框", {24, 96, 392, 208}, Edit::Kind::multi_line);
  int changes = 0;
  body.on_changed([&] { ++changes; });
  body.set_text("ab");
  body.set_caret_position(1);
  body.insert_text("[url]x[/url]");
  EXPECT_EQ(body.text(), "a[url]x[/url]b");
  // The inserted text has 12 characters, so the caret goes from 1 to 13, right behind it and
  // before the b.
  EXPECT_EQ(body.caret_position(), 13);
  EXPECT_EQ(changes, 0);
}

// An edit turned into another kind in place: the same handles, handlers, label, state and
// place in the form and its focus order, with its text kept.
TEST_F(Controls, AnEditChangesItsKindInPlace) {
  Label caption(window, "标签3", "密码", {40, 256, 200, 20});
  Edit before(window, "before", {40, 240, 200, 24});
  Edit field(window, "密码", {40, 280, 200, 24}, Edit::Kind::masked);
  Edit after(window, "after", {40, 320, 200, 24});
  caption.set_buddy(field);
  field.set_role_name("密码");
  int keys = 0, changes = 0;
  // For another code the && stops before the increment and the handler returns false, so the key
  // is typed. For Enter the count is above 0 and the key is taken.
  field.on_key([&](int code, int) { return code == 0x0D && ++keys > 0; });
  field.on_changed([&] { ++changes; });
  field.set_text("secret");
  const Edit copy = field;
  auto* parent = static_cast<QWidget*>(field.native())->parentWidget();
  // The place is noted now, because a QLineEdit holds a single line and another native widget must
  // stand behind the handle after the change.
  const int place =
      static_cast<int>(parent->children().indexOf(static_cast<QWidget*>(field.native())));
  EXPECT_EQ(static_cast<QLineEdit*>(field.native())->echoMode(), QLineEdit::Password);

  field.set_kind(Edit::Kind::multi_line);
  EXPECT_EQ(copy.kind(), Edit::Kind::multi_line);
  EXPECT_EQ(field.text(), "secret");
  EXPECT_EQ(field.name(), "密码");
  EXPECT_EQ(field.accessible_name(), "密码");
  EXPECT_EQ(field.geometry().top, 280);
  auto* widget = static_cast<QWidget*>(field.native());
  EXPECT_EQ(parent->children().indexOf(widget), place);
  EXPECT_EQ(static_cast<QWidget*>(before.native())->nextInFocusChain(), widget);
  // Children of the new widget can stand in the chain before the next control, so they are passed
  // over to reach it.
  QWidget* next = widget->nextInFocusChain();
  while (widget->isAncestorOf(next)) next = next->nextInFocusChain();  // its own scroll bars
  EXPECT_EQ(next, static_cast<QWidget*>(after.native()));
  caption.set_caption("翻译内容");
  EXPECT_EQ(field.accessible_name(), "翻译内容");
  field.set_focus();
  field.send_key('A', 0);
  field.send_key(0x0D, 0);
  EXPECT_EQ(keys, 1);
  // The typed A is the one change: setting the text and switching the kind reported nothing.
  EXPECT_EQ(changes, 1);
  field.set_text("一行\r\n两行");
  EXPECT_EQ(field.text(), "一行\r\n两行");

  field.set_enabled(false);
  field.set_kind(Edit::Kind::masked);
  EXPECT_EQ(field.kind(), Edit::Kind::masked);
  EXPECT_EQ(static_cast<QLineEdit*>(field.native())->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(field.enabled());
  // A single line cannot hold a break, so the \r\n pair becomes one space, not two. The disabled
  // state came along as well.
  EXPECT_EQ(field.text(), "一行 两行");
  field.set_kind(Edit::Kind::masked);  // the same kind: nothing changes
  EXPECT_EQ(field.kind(), Edit::Kind::masked);
}

// Finding goes by the caption, and the handle found carries the form name, window5. Once the
// window is destroyed its caption leads nowhere.
TEST_F(Controls, WindowsAreFoundByCaptionAndClipboardIsGbk) {
  Window save("window5", "文件保存", {0, 0, 300, 200}, &window);
  save.show();
  Window found = Window::find("文件保存");
  ASSERT_TRUE(found.valid());
  EXPECT_EQ(found.name(), "window5");
  EXPECT_FALSE(Window::find("批量操作").valid());
  save.destroy();
  EXPECT_FALSE(Window::find("文件保存").valid());

  set_clipboard_text("复制的文字");
  EXPECT_EQ(clipboard_text(), "复制的文字");
}

TEST_F(Controls, RichViewReadsTheCaretLine) {
  RichView view(window, "正文框", {24, 24, 688, 480});
  view.set_text("第一行\r\nhttp://example.org/a\r\n第三行");
  EXPECT_EQ(view.caret_line(), "第一行");
  // Positions count characters, not bytes: the first line has 3 characters but 6 GBK bytes, and
  // byte 6 would still be the end of that line.
  view.set_caret_position(6);  // inside the second line
  EXPECT_EQ(view.caret_line(), "http://example.org/a");
  EXPECT_EQ(view.text(), "第一行\r\nhttp://example.org/a\r\n第三行");
  EXPECT_EQ(view.selected_text(), "");
  view.select_all();
  EXPECT_EQ(view.selected_text(), "第一行\r\nhttp://example.org/a\r\n第三行");
  view.set_word_wrap(false);
  EXPECT_FALSE(view.word_wrap());
}

// The check box and the slider share a rule: a value set by the program is silent, while a click
// or a key is reported.
TEST_F(Controls, SimpleControls) {
  CheckBox wrap(window, "自动换行", "自动换行(&W)", {32, 512, 96, 16});
  int clicks = 0;
  wrap.on_click([&] { ++clicks; });
  wrap.set_checked(true);
  EXPECT_EQ(clicks, 0);
  wrap.click();
  EXPECT_FALSE(wrap.checked());
  EXPECT_EQ(clicks, 1);

  Slider speed(window, "语速", {24, 93, 120, 40});
  std::vector<int> moves;
  speed.on_changed([&](int v) { moves.push_back(v); });
  speed.set_value(60);
  EXPECT_EQ(speed.value(), 60);
  EXPECT_TRUE(moves.empty());
  speed.set_focus();
  speed.send_key(0x27, 0);  // Right moves it by one step
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], 61);

  Edit password(window, "密码", {40, 280, 200, 24}, Edit::Kind::masked);
  password.set_text("秘密");
  EXPECT_EQ(password.text(), "秘密");
  Edit notes(window, "notes", {0, 0, 100, 100}, Edit::Kind::multi_line);
  notes.set_text("a\r\nb");
  EXPECT_EQ(notes.text(), "a\r\nb");

  ProgressBar bar(window, "进度", {0, 0, 100, 10});
  bar.set_value(42);
  EXPECT_EQ(bar.value(), 42);
  bar.set_enabled(false);
  EXPECT_FALSE(bar.enabled());
}

// A close handler decides by its return value: false keeps the window, true destroys it. It may
// also act on the window itself, as here, where it hides the window and refuses to close it.
TEST_F(Controls, WindowCloseRequestCanBeRefused) {
  int hidden = 0;
  window.on_hidden([&] { ++hidden; });
  window.on_close_request([&] {
    window.hide();
    return false;
  });
  window.request_close();
  EXPECT_TRUE(window.valid());
  EXPECT_FALSE(window.visible());
  EXPECT_EQ(hidden, 1);
  int destroyed = 0;
  Window sub("window3", "读者", {0, 0, 200, 100}, &window);
  sub.on_destroy([&] { ++destroyed; });
  sub.show();
  sub.destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(sub.valid());
  sub.set_caption("gone");  // a handle to a destroyed window does nothing
  EXPECT_EQ(sub.caption(), "");

  // A sub-window that may close is destroyed by its close box.
  Window reader("window3", "reader", {0, 0, 200, 100}, &window);
  int reader_destroyed = 0;
  bool allow = false;
  // The flag is captured by reference, so the same handler refuses the first request and grants
  // the second.
  reader.on_close_request([&] { return allow; });
  reader.on_destroy([&] { ++reader_destroyed; });
  reader.show();
  reader.request_close();
  EXPECT_TRUE(reader.valid());
  EXPECT_TRUE(reader.visible());
  allow = true;
  reader.request_close();
  EXPECT_FALSE(reader.valid());
  EXPECT_EQ(reader_destroyed, 1);
}

TEST_F(Controls, MenusWithCheckMarksRadioGroupsAndRuntimeChanges) {
  MenuBar bar = window.menu_bar();
  Menu settings = bar.add_menu("设置(&S)");
  MenuItem hide_esc = settings.add_item("使用ESC见隐藏主窗口(&E)");
  Menu chime = settings.add_submenu("报时设置(&Y)");
  // The three items share group 1, so checking one of them takes the mark from the others.
  MenuItem hourly = chime.add_radio_item("整点报时(&W)", 1);
  MenuItem half = chime.add_radio_item("半点报时(&H)", 1);
  MenuItem stop = chime.add_radio_item("停止报时(&S)", 1);
  EXPECT_EQ(bar.menu_count(), 1);
  EXPECT_EQ(settings.item_count(), 2);

  // The check mark is the live state: choosing the item leaves it to the handler.
  int runs = 0;
  hide_esc.on_selected([&] {
    ++runs;
    hide_esc.set_checked(!hide_esc.checked());
  });
  hide_esc.set_checked(true);
  // The mark is on and the handler flips it off. If trigger toggled it too, the two changes would
  // cancel out and the mark would still be on.
  hide_esc.trigger();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(hide_esc.checked());
  hide_esc.trigger();
  EXPECT_TRUE(hide_esc.checked());

  chime.check_radio(half);
  EXPECT_TRUE(half.checked());
  chime.check_radio(stop);
  EXPECT_FALSE(half.checked());
  EXPECT_FALSE(hourly.checked());
  EXPECT_TRUE(stop.checked());
  stop.trigger();  // a radio item is not changed by choosing it either
  EXPECT_TRUE(stop.checked());

  Menu list_menu(window, "列表右键菜单");
  MenuItem back = list_menu.add_item("返回");
  back.set_caption("返回\tBackspace");
  EXPECT_EQ(back.caption(), "返回\tBackspace");
  // The whole caption is compared, the shortcut text behind the tab included.
  EXPECT_TRUE(list_menu.find("返回\tBackspace").valid());
  EXPECT_FALSE(list_menu.find("返回").valid());
  back.set_enabled(false);
  int backs = 0;
  back.on_selected([&] { ++backs; });
  back.trigger();
  EXPECT_EQ(backs, 0);
  back.set_visible(false);
  EXPECT_FALSE(back.visible());
  // as_item gives the submenu's own entry in its parent, which is position 1 under settings,
  // behind hide_esc.
  chime.as_item().set_caption("下载 11 月Windows系统补丁包(&D)");
  EXPECT_EQ(settings.item(1).caption(), "下载 11 月Windows系统补丁包(&D)");

  ListView list(window, "list", {0, 0, 300, 300});
  list.insert_column(0, "a");
  list.append_row("x");
  list.set_selected(0);
  list_menu.popup_at_control(list);
  // The popup call returns while the menu is open, so the test can look at it and close it.
  EXPECT_TRUE(list_menu.shown());
  list_menu.close();
  EXPECT_FALSE(list_menu.shown());
}

// A positive period starts a timer and 0 stops it. The waits are for a count with a generous
// limit, so a slow machine delays the test before it fails it.
TEST_F(Controls, TimersFireStopAndRearm) {
  int ticks = 0;
  Timer repeating([&] { ++ticks; });
  repeating.set_period(10);
  EXPECT_TRUE(repeating.active());
  EXPECT_TRUE(wait_until([&] { return ticks >= 3; }, 5000));
  repeating.set_period(0);
  EXPECT_FALSE(repeating.active());
  const int stopped_at = ticks;
  // Five periods long, so a timer still running would have had time to tick.
  wait_ms(50);
  EXPECT_EQ(ticks, stopped_at);

  int shots = 0;
  Timer once([&] { ++shots; }, true);
  once.set_period(5);
  EXPECT_TRUE(wait_until([&] { return shots == 1; }, 5000));
  wait_ms(40);
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(once.active());
  once.set_period(5);  // armed again
  EXPECT_TRUE(wait_until([&] { return shots == 2; }, 5000));
}

TEST_F(Controls, TrayIconTipAndEvents) {
  TrayIcon tray;
  tray.set_tip("Tessarin 2.244\r\n距离春节还有10天");
  EXPECT_EQ(tray.tip(), "Tessarin 2.244\n距离春节还有10天");
  std::vector<int> kinds;
  tray.on_event([&](int kind) { kinds.push_back(kind); });
  // The number goes straight to the handler, whether or not the icon has been shown yet.
  tray.simulate(3);
  tray.simulate(1);
  EXPECT_EQ(kinds, (std::vector<int>{3, 1}));
  Menu menu(window, "托盘菜单");
  menu.add_item("退出(&X)");
  tray.set_menu(menu);
  // The icon is made on its first show, with what was set before it.
  EXPECT_FALSE(tray.visible());
  tray.show();
  // A desktop without a tray cannot show the icon, so there the check passes; the tip is kept
  // either way.
  EXPECT_TRUE(tray.visible() || !TrayIcon::available());
  EXPECT_EQ(tray.tip(), "Tessarin 2.244\n距离春节还有10天");
  tray.set_tip("Tessarin 2.244");
  EXPECT_EQ(tray.tip(), "Tessarin 2.244");
  tray.simulate(2);
  EXPECT_EQ(kinds, (std::vector<int>{3, 1, 2}));
  tray.hide();
  EXPECT_FALSE(tray.visible());
}

}  // namespace
