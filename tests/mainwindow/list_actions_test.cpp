// Category set-up, the main list's keys and menu, the alternate actions, the side list and
// the cabin menu, driven through the real main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "core/site_settings.h"
#include "core/url.h"
#include "mainwindow/alternate_actions.h"
#include "mainwindow/cabin_menu.h"
#include "mainwindow/list_keys.h"
#include "mainwindow/list_worker.h"
#include "platform/ui/keys.h"
#include "tests/mainwindow/window_fixture.h"

namespace {

namespace ui = platform::ui;
using Item = ListMenuItem;

// What a channel was asked to run.
struct ChannelRun {
  // Number the channel was registered under, which is not the position in the category box:
  // position 4 records 5, but position 8 records 11 and position 10 records 9.
  int category;
  std::string entry;
  // The step's mode as the channel received it. The same entry can run in several modes, so a test
  // that compared only the entry would miss a wrong way of opening: Ctrl+1 on a song gives 1,
  // Ctrl+2 gives 2.
  int mode;
  bool direct;  // on the user-interface thread, not the list worker
  // Compares all four fields, so an expected run also fixes the thread: the right entry run on the
  // worker instead of directly is a failure.
  bool operator==(const ChannelRun&) const = default;
  // GoogleTest finds this by argument-dependent lookup and uses it to print runs in failure
  // messages, also inside a vector.
  friend void PrintTo(const ChannelRun& r, std::ostream* os) {
    *os << "{" << r.category << ", " << r.entry << ", " << r.mode << ", "
        << (r.direct ? "direct" : "worker") << "}";
  }
};

// The three arguments of append_list_row, in its order: `entry` is what a later command runs and
// `shown` is the text given for the row.
struct Row {
  std::string name, entry, shown;
};

// Replaces every channel by a recorder, so that a test sees which entry, mode and thread a command
// ends in without any real site being asked. The usual order in a test is start(), choose() for a
// category, the command itself, then taken() to compare what ran.
class ListActionsTest : public WindowTest {
 protected:
  // The window is set up first, then each category number gets a recording channel. What
  // register_channel returns is kept with its number in the inherited `previous`. The lambda takes
  // `k` by value because the loop changes it, and it holds `this`, so it must not be called once
  // the fixture is gone.
  void SetUp() override {
    WindowTest::SetUp();
    for (int k = category::first; k <= category::last; ++k)
      previous.emplace_back(k,
                            register_channel(k, [this, k](ChannelStep& step) { record(k, step); }));
  }

  // Each first step builds the list `rows`; every step is recorded.
  void record(int k, ChannelStep& step) {
    {
      // Steps arrive on the list worker as well as on the user-interface thread, so `runs` is
      // locked. The lock ends with this block and is not held while the list page is built below.
      std::lock_guard guard(lock);
      // The dynamic type of the step tells the thread: only a DirectStep counts as run on the
      // user-interface thread.
      runs.push_back({k, step.entry(), step.mode(), dynamic_cast<DirectStep*>(&step) != nullptr});
    }
    // Other labels are recorded and leave the list as it is, so the rows built by the first step
    // stay selectable while a test runs commands on them.
    if (!text_contains(step.entry(), "[step1]")) return;
    step.begin_list_page();
    step.insert_column("", 100);
    // Tests that need other rows assign `rows` before the choose() call whose first step is to
    // read them here.
    for (const Row& r : rows) step.append_list_row(r.name, r.entry, r.shown);
    step.finish_list_page();
  }

  // The category at a position of "总分类" and its site at a position of "检索框".
  void choose(int category_position, int site_position = -1) {
    // The position is set and the handler is then called by hand, the same pair of calls as for
    // the site below.
    window->总分类.set_current(category_position);
    window->category_combo_item_selected();
    // A negative position leaves the site to the category's own handler, which may take it from
    // the stored location: tests write "location" settings and then call choose() without a site.
    if (site_position >= 0) {
      window->检索框.set_current(site_position);
      window->subsite_combo_item_selected();
    }
    // The order matters: the first step must have ended before the list of runs is emptied, or it
    // would turn up in the test's first expectation. With the worker idle the clear needs no lock.
    idle();
    runs.clear();
  }

  // The assertion leaves only this helper when the wait runs out. The failure is reported, but the
  // calling test goes on.
  void idle() {
    ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  }

  // Hands over the runs since the last taken() or choose() and starts afresh. Waiting first makes
  // an empty result mean that nothing ran, not that the worker had not got to it yet. Tests also
  // call it just to drop what a selection may have run.
  std::vector<ChannelRun> taken() {
    idle();
    std::lock_guard guard(lock);
    std::vector<ChannelRun> r = std::move(runs);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    runs.clear();
    return r;
  }

  // Makes a row current without having it in the list: the actions under test read the name and
  // entry from `globals.list`, so a test can give them entries that `rows` does not contain.
  void set_row(const std::string& name, const std::string& entry) {
    globals.list.current_display_name = name;
    globals.list.current_entry = entry;
  }

  // Guards `runs`, which the worker and the test's own thread both use.
  std::mutex lock;
  std::vector<ChannelRun> runs;
  // One row of each kind the commands tell apart: an ordinary song, a page row, and a song marked
  // ￥111￥, which has no alternatives. The key and menu tests refer to them as rows 0, 1 and 2.
  std::vector<Row> rows = {
      {"歌一", "‘5’{1}[step7]()http://h/song/12", "歌一"},
      {"#翻页专用#", "‘5’{1}[step1]()fanyezhuanyong", "下一页"},
      {"特", "‘5’{1}[step7]()￥111￥http://h/song/13", "特"},
  };
};

// ---------------------------------------------------------------- category set-up

constexpr HostControl switched[] = {
    HostControl::超级列表框1, HostControl::超级列表框2, HostControl::用户名, HostControl::标签2,
    HostControl::搜索,        HostControl::密码,        HostControl::标签3,  HostControl::搜索站点,
    HostControl::标签5,       HostControl::筛选框,      HostControl::标签6,  HostControl::地区框,
    HostControl::标签7};

// What one category must leave behind. For each property there is a value for "not touched", which
// the test tells from "set to the same value" by running every case from two opposite starting
// states.
struct CategoryCase {
  // Position in the category box; the channel number differs from it, see ChannelRun.
  int position;
  // "标签4", "标签2", "搜索", "标签5", "标签6"; null keeps the caption.
  const char* captions[5];
  // After the category and its first site: E, D or - (kept), in the order of `switched`.
  std::string_view enabled;
  const char* details;     // caption of the details item; null keeps it
  const char* favourites;  // ... of the favourites item
  // Caption of the "open in program" item; null keeps it.
  const char* first_way;
  // Items in neither list must keep the visibility they had before the category was chosen.
  std::vector<Item> shown, hidden;
};

// An initializer list at namespace scope, whose array lives as long as the program; each case that
// names it copies it into its own vector.
const auto ways = {Item::open_in_program, Item::open_alternate, Item::open_in_browser};

// The `enabled` string is read by index against `switched`, so both must keep 13 places in the
// same order. In the first case, "EDEE-D-DDDDDD", index 4 is "-" and leaves 搜索 alone, while index
// 5 is "D" and disables 密码.
const CategoryCase category_cases[] = {
    // No chat user name is chosen after the site's first step: the password box is closed.
    {0,
     {"聊天站点", nullptr, nullptr, nullptr, nullptr},
     "EDEE-D-DDDDDD",
     "查看当前聊天室信息\tShift+Enter",
     "添加当前聊天室至我的收藏\tCtrl+S",
     "客户端",
     {Item::open_in_program, Item::open_alternate},
     {Item::open_in_browser, Item::play_all, Item::batch, Item::singer, Item::album}},
    {1,
     {"选择类别", "输入搜索内容", "搜 索", "搜索范围", nullptr},
     "EDEEEDDEEDDDD",
     "查看当前网站IP及地理位置\tShift+Enter",
     "添加当前网站至我的收藏\tCtrl+S",
     nullptr,
     {},
     {Item::open_with, Item::batch, Item::singer, Item::album}},
    {2,
     {"选择类别", "输入搜索内容", "搜 索", nullptr, nullptr},
     "EDEEEDDDDDDDD",
     "节目详情\tShift+Enter",
     "添加当前项目至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {Item::play_all, Item::copy_title, Item::batch, Item::singer, Item::album}},
    {3,
     {"选择类别", "输入搜索内容", "搜 索", "搜索范围", nullptr},
     "EDEEEDD--DDDD",
     "文字简介\tShift+Enter",
     "添加当前项目至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {Item::ctrl_shift_enter, Item::singer, Item::album}},
    {4,
     {"音乐站点", "输入搜索内容", "搜 索", "搜索范围", nullptr},
     "-DEEEDD--DDDD",
     nullptr,
     "添加当前曲目至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {}},
    {5,
     {"视频站点", "输入搜索内容", "搜 索", "搜索范围", nullptr},
     "E-EEEDD--DDDD",
     "作品简介\tShift+Enter",
     "添加当前作品至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     {Item::open_in_program, Item::open_alternate},
     {Item::open_in_browser, Item::ctrl_shift_enter, Item::singer, Item::album}},
    {6,
     {"有声站点", "输入搜索内容", "搜 索", "搜索分类", "搜索范围"},
     "EDEEEDD----DD",
     "作品简介\tShift+Enter",
     "添加当前作品至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {Item::ctrl_shift_enter, Item::singer, Item::album}},
    {7,
     {"小说站点", "输入搜索内容", "搜 索", "搜索范围", nullptr},
     "EDEEEDD--DDDD",
     "作品简介\tShift+Enter",
     "添加当前作品至我的书架\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {Item::ctrl_shift_enter, Item::singer, Item::album}},
    // The forum's site selection sets the search captions and disables the second input.
    {8,
     {"选择站点", "输入搜索内容", "搜 索", nullptr, nullptr},
     "EDEEEDD--DDDD",
     "作者信息\tShift+Enter",
     "添加当前项目至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     {Item::open_in_program, Item::open_alternate},
     {}},
    {9,
     {"购物站点", "输入搜索内容", "搜 索", nullptr, nullptr},
     "E-EEEDD------",
     "商品详情\tShift+Enter",
     "添加当前商品至我的收藏\tCtrl+S",
     "Tessarin\tCtrl+1",
     ways,
     {Item::play_all, Item::batch, Item::singer}},
    // The query site at position 0 is not the translation: the second input is disabled.
    {10,
     {"查询类别", nullptr, nullptr, nullptr, nullptr},
     "-D---DD--DDDD",
     nullptr,
     nullptr,
     "Tessarin\tCtrl+1",
     ways,
     {Item::play_all, Item::ctrl_shift_enter, Item::batch, Item::delete_row, Item::delete_all,
      Item::add_to_favourites, Item::singer, Item::album}},
};

TEST_F(ListActionsTest, EachCategorySetsItsCaptionsEnabledStatesAndListMenu) {
  ASSERT_TRUE(start());
  constexpr HostControl captioned[] = {HostControl::标签4, HostControl::标签2, HostControl::搜索,
                                       HostControl::标签5, HostControl::标签6};
  // Twice: from everything on and from everything off, so that kept states show.
  for (bool before : {true, false}) {
    for (const CategoryCase& c : category_cases) {
      SCOPED_TRACE(testing::Message() << "position " << c.position << " from " << before);
      for (HostControl control : switched) window->set_enabled(control, before);
      // "旧" stands for a caption nobody has set. Finding it again after choose() proves that the
      // category left the caption alone, which is how the null entries of the table are checked.
      for (HostControl control : captioned) window->set_text(control, "旧");
      for (int i = 0; i < list_menu_item_count; ++i) {
        window->show_menu_item(static_cast<Item>(i), before);
        window->set_menu_caption(static_cast<Item>(i), "旧");
      }
      // Everything was reset just before, so no state from the previous category can satisfy this
      // case.
      choose(c.position);

      for (size_t i = 0; i < std::size(captioned); ++i)
        EXPECT_EQ(window->text(captioned[i]), c.captions[i] ? c.captions[i] : "旧") << i;
      for (size_t i = 0; i < std::size(switched); ++i) {
        const char state = c.enabled[i];
        // For "-" the expected state is the starting one. A control that is always enabled would
        // pass in the round from `true` and fail in the round from `false`.
        EXPECT_EQ(window->enabled(switched[i]), state == '-' ? before : state == 'E') << i;
      }
      EXPECT_EQ(window->menu_caption(Item::details), c.details ? c.details : "旧");
      EXPECT_EQ(window->menu_caption(Item::add_to_favourites), c.favourites ? c.favourites : "旧");
      EXPECT_EQ(window->menu_caption(Item::open_in_program), c.first_way ? c.first_way : "旧");
      for (int i = 0; i < list_menu_item_count; ++i) {
        const Item item = static_cast<Item>(i);
        // Starts from "kept" and lets the two lists override it. For position 4 only the three
        // ways are listed, so an item such as batch must be visible in the first round and hidden
        // in the second.
        bool expected = before;
        if (std::ranges::count(c.shown, item)) expected = true;
        if (std::ranges::count(c.hidden, item)) expected = false;
        EXPECT_EQ(window->list_menu_item(item).visible(), expected) << "menu item " << i;
      }
    }
  }
  // A caption set at run time names its input for the screen reader.
  choose(7);
  // The names are those of the neighbouring captions: 标签4 reads "小说站点" for position 7 and names
  // 检索框, and 标签2 names 用户名.
  EXPECT_EQ(window->检索框.accessible_name(), "小说站点");
  EXPECT_EQ(window->用户名.accessible_name(), "输入搜索内容");
}

TEST_F(ListActionsTest, CategoryCaptionsOfTheWaysAndTheWebSearchOptions) {
  ASSERT_TRUE(start());
  choose(1);
  // Asserted rather than expected, because item 5 is read next.
  ASSERT_EQ(window->搜索站点.count(), 6);
  EXPECT_EQ(window->搜索站点.item_text(5), "360");
  EXPECT_EQ(window->搜索站点.item_value(5), 5);
  EXPECT_EQ(window->搜索站点.current(), 0);
  EXPECT_EQ(window->menu_caption(Item::play_all), "将当前网站设为浏览器主页(&H)");
  EXPECT_EQ(window->menu_caption(Item::ctrl_enter), "定时开启当前网站\tCtrl+Enter");
  // The chat rooms' ways carry no shortcut; the video's second way is the browser.
  choose(0);
  EXPECT_EQ(window->menu_caption(Item::open_alternate), "网页版");
  EXPECT_EQ(window->menu_caption(Item::ctrl_shift_enter),
            "将当前聊天室设为一键登录\tCtrl+Shift+Enter");
  choose(5);
  EXPECT_EQ(window->menu_caption(Item::open_alternate), "Internet Explorer\tCtrl+2");
  EXPECT_EQ(window->menu_caption(Item::open_with), "播放方式(&H)");
  choose(4);
  EXPECT_EQ(window->menu_caption(Item::singer), "当前歌手作品(&S)");
  EXPECT_EQ(window->menu_caption(Item::delete_row), "删除当前曲目\tDelete");
}

// ---------------------------------------------------------------- keys and menu

TEST_F(ListActionsTest, TheKeyTableRunsEachCommandOnlyWhereItsConditionHolds) {
  write_config_value("settings", "playerfile", "/opt/player.exe");
  ASSERT_TRUE(start());
  choose(4);  // music, site 1
  // The first step of choose() has built the three rows. The cases select rows 0 to 2, so the test
  // stops here if the list is not the expected one.
  ASSERT_EQ(rows.size(), static_cast<size_t>(window->超级列表框1.row_count()));
  // These repeat the entries of rows 0 and 2 of the fixture and must change together with them.
  const std::string song = "‘5’{1}[step7]()http://h/song/12";
  const std::string marked = "‘5’{1}[step7]()￥111￥http://h/song/13";
  constexpr int ctrl = ui::mod_ctrl, shift = ui::mod_shift;
  // One key press on one row. An empty `runs` means that the key must start nothing.
  struct Case {
    int row;
    int vk, modifiers;
    std::vector<ChannelRun> runs;
    std::string clipboard;  // "" leaves it as it was
  } cases[] = {
      {0, '1', ctrl, {{5, song, 1, false}}, ""},
      {0, '2', ctrl, {{5, song, 2, false}}, ""},
      {0, ui::vk::enter, shift, {{5, "‘5’{1}[gequgeci]()http://h/song/12", 1, false}}, ""},
      {0,
       ui::vk::enter,
       ctrl | shift,
       {{5, "‘5’{1}[weisuxiazai]()http://h/song/12", 1, false}},
       ""},
      {0, 'C', ctrl, {}, "歌一"},
      {0, 'D', ctrl, {}, "http://h/song/12"},
      // A page row: only opening it works.
      {1, 'C', ctrl, {}, ""},
      {1, '1', ctrl, {}, ""},
      {1, ui::vk::enter, shift, {}, ""},
      {1, ui::vk::enter, ctrl | shift, {}, ""},
      // A row without alternatives: no details and no Ctrl+Shift+Enter, the rest works.
      {2, ui::vk::enter, shift, {}, ""},
      {2, ui::vk::enter, ctrl | shift, {}, ""},
      {2, '1', ctrl, {{5, marked, 1, false}}, ""},
      {2, 'C', ctrl, {}, "特"},
      // Modifier sums must match exactly.
      {0, '1', ctrl | ui::mod_alt, {}, ""},
      {0, 'C', ctrl | shift, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " key " << c.vk << " + " << c.modifiers);
    // A known text on the clipboard shows whether a refused copy really left it alone.
    ui::set_clipboard_text("前");
    // A fresh selection, so that the row's own entry is current again.
    window->超级列表框1.set_selected(-1);
    window->超级列表框1.set_selected(c.row);
    // Drops anything the selection itself ran, so that only the key's own runs are compared.
    taken();
    // Sent through the control, so the way from the list to its key handler is tested too. The
    // checks after the loop call main_list_key_pressed directly, because they need its return
    // value.
    window->超级列表框1.send_key(c.vk, c.modifiers);
    EXPECT_EQ(taken(), c.runs);
    EXPECT_EQ(ui::clipboard_text(), c.clipboard.empty() ? "前" : c.clipboard);
  }
  // Refused keys are silent: none of the cases may have shown a message.
  EXPECT_TRUE(boxes.empty());

  // Keys outside the table are left to the list.
  EXPECT_FALSE(main_list_key_pressed(*window, ui::vk::down, 0));
  EXPECT_FALSE(main_list_key_pressed(*window, 'X', ctrl));
  EXPECT_TRUE(main_list_key_pressed(*window, '3', ctrl | shift) == false);
  // A hidden item's key does nothing, whatever the row.
  window->show_menu_item(Item::copy_title, false);
  // A song row on which Ctrl+C worked in the loop above, so only the hidden item can be what stops
  // it now.
  window->超级列表框1.set_selected(0);
  ui::set_clipboard_text("前");
  // The key still counts as handled although its command does not run. The result is false only
  // for combinations that are not in the table, such as Ctrl+X above.
  EXPECT_TRUE(main_list_key_pressed(*window, 'C', ctrl));
  EXPECT_EQ(ui::clipboard_text(), "前");
  // Delete works on a page row, and asks first; No keeps the row.
  window->超级列表框1.set_selected(1);
  // Unlike the other commands, Delete is open to a page row. The question names the row by its
  // display name.
  window->超级列表框1.send_key(ui::vk::del, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "确实要删除“#翻页专用#”吗？");
  EXPECT_EQ(boxes[0].title, "确认删除");
  EXPECT_EQ(window->超级列表框1.row_count(), 3);
}

TEST_F(ListActionsTest, TheVideoCategoryHasNoThirdWay) {
  ASSERT_TRUE(start());
  rows = {{"片", "‘6’{1}[step4]()http://v/1", "片"}};
  write_config_value("location", "video", "0");
  choose(5);
  window->超级列表框1.set_selected(0);
  taken();
  // Ctrl+3 is refused (its item is hidden); Ctrl+1 runs nothing more in this category.
  window->超级列表框1.send_key('3', ui::mod_ctrl);
  window->超级列表框1.send_key('1', ui::mod_ctrl);
  // One check for both keys: a run started by either of them would be in the result.
  EXPECT_TRUE(taken().empty());
}

TEST_F(ListActionsTest, TheMenuEnablesItsItemsByTheSelectedRow) {
  ASSERT_TRUE(start());
  choose(4);
  // A hidden item is disabled too: every item is shown here.
  for (int i = 0; i < list_menu_item_count; ++i) window->show_menu_item(static_cast<Item>(i), true);
  // Row -1 means no selection. An item in neither list is not checked, which is why batch is
  // missing from the first case: without a selection its state depends on what came before.
  struct Case {
    int row;
    std::string open_caption;
    std::vector<Item> enabled, disabled;
  } cases[] = {
      {-1,
       "打开\tEnter",
       {Item::delete_all, Item::home, Item::back},
       {Item::open, Item::open_with, Item::play_all, Item::details, Item::ctrl_enter,
        Item::ctrl_shift_enter, Item::copy_title, Item::copy_url, Item::add_to_favourites,
        Item::delete_row, Item::singer, Item::album}},
      {1,
       "打开\tEnter",
       {Item::open, Item::delete_row, Item::delete_all, Item::home, Item::back},
       {Item::open_with, Item::play_all, Item::details, Item::batch, Item::copy_title,
        Item::copy_url, Item::ctrl_enter, Item::ctrl_shift_enter, Item::add_to_favourites,
        Item::singer, Item::album}},
      {2,
       "播放\tEnter",
       {Item::open, Item::delete_row, Item::open_with, Item::play_all, Item::batch,
        Item::copy_title, Item::copy_url, Item::ctrl_enter},
       {Item::details, Item::ctrl_shift_enter, Item::add_to_favourites, Item::singer, Item::album}},
      {0,
       "播放\tEnter",
       {Item::open, Item::delete_row, Item::open_with, Item::play_all, Item::batch,
        Item::copy_title, Item::copy_url, Item::ctrl_enter, Item::details, Item::ctrl_shift_enter,
        Item::add_to_favourites, Item::singer, Item::album},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The caption of the Open item is taken from here when the menu is prepared, so it follows the
    // current row and not the category.
    globals.list.open_caption = c.open_caption;
    window->超级列表框1.set_selected(c.row);
    // Without a row the current name and entry must be empty as well, as they are part of what the
    // menu's states are worked out from.
    if (c.row < 0) set_row("", "");
    set_list_menu_enabled(*window);
    EXPECT_EQ(window->menu_caption(Item::open), c.open_caption);
    for (Item item : c.enabled) EXPECT_TRUE(window->list_menu_item(item).enabled()) << int(item);
    for (Item item : c.disabled) EXPECT_FALSE(window->list_menu_item(item).enabled()) << int(item);
  }
  // With no row selected the batch item keeps the state it had.
  window->超级列表框1.set_selected(1);
  set_list_menu_enabled(*window);
  window->超级列表框1.set_selected(-1);
  set_list_menu_enabled(*window);
  // Row 1 is a page row and has disabled batch; preparing the menu again with no row must not turn
  // it back on.
  EXPECT_FALSE(window->list_menu_item(Item::batch).enabled());
}

// ---------------------------------------------------------------- alternate actions

TEST_F(ListActionsTest, TheAlternateActionsRewriteTheEntryAndRunItsChannel) {
  // The first case at position 10 passes no site and relies on this stored position. It comes
  // before the cases that select site 0 of the same category.
  write_config_value("location", "query", "4");  // "天气预报", site 19
  ASSERT_TRUE(start());
  using Action = void (*)(MainWindow&);
  struct Case {
    int position, site_position;
    // State of the voice output item. Where the details follow it, mode 1 becomes 2.
    bool voice;
    Action action;
    std::string entry;
    std::vector<ChannelRun> runs;
    std::string reader_title;  // "" leaves it
  } cases[] = {
      {0,
       -1,
       false,
       list_menu_details_selected,
       "{3}[step4]()1",
       {{1, "{3}[wenzijianjie]()1", 1, false}},
       "聊天室信息_名"},
      {1,
       -1,
       true,
       list_menu_details_selected,
       "{1}[step4]()http://w",
       {{2, "{1}[IPchaxun]()http://w", 2, false}},
       "IP查询_名"},
      // An entry without the label runs unchanged, in the same way.
      {3,
       -1,
       false,
       list_menu_details_selected,
       "{3}[step9]()n",
       {{4, "{3}[step9]()n", 1, false}},
       "新闻简介_名"},
      {4,
       0,
       false,
       list_menu_details_selected,
       "‘5’{1}[zhuanjiqumu]()http://a",
       {{5, "‘5’{1}[zhuanjijianjie]()http://a", 1, false}},
       "歌词_名"},
      {6,
       -1,
       false,
       list_menu_details_selected,
       "{8}[step3]()http://b",
       {{7, "{8}[zuopinjianjie]()http://b", 1, false}},
       "作品简介_《名》"},
      // The weather area runs directly and ignores voice output.
      {10,
       -1,
       true,
       list_menu_details_selected,
       "{19}[step6]()x[step8]",
       {{9, "{19}[zuopinjianjie]()x[zuopinjianjie]", 1, true}},
       "旧"},
      {10,
       0,
       true,
       list_menu_details_selected,
       "{1}[step6]()x",
       {{9, "{1}[zuopinjianjie]()x", 2, false}},
       "软件简介_名"},
      {9,
       -1,
       false,
       list_menu_details_selected,
       "{1}[step3]()http://s",
       {{10, "{1}[shangpinjianjie]()http://s", 1, true}},
       "商品详情_名"},
      {8,
       -1,
       false,
       list_menu_details_selected,
       "{1}[step8]()t",
       {{11, "{1}[yonghuziliao]()t", 1, false}},
       "用户资料_名"},
      {10,
       0,
       false,
       list_menu_open_in_program_selected,
       "{1}$111$[step2]()x",
       {{9, "{1}$111$[step2]()x", 1, true}},
       ""},
      {10,
       0,
       false,
       list_menu_open_in_program_selected,
       "{1}[step2]()x",
       {{9, "{1}[step2]()x", 1, false}},
       ""},
      {10,
       0,
       false,
       list_menu_open_alternate_selected,
       "{1}$111$[step2]()x",
       {{9, "{1}$111$[step2]()x", 2, true}},
       ""},
      {9,
       -1,
       false,
       list_menu_open_in_program_selected,
       "{1}[step3]()x",
       {{10, "{1}[step3]()x", 1, true}},
       ""},
      {0,
       -1,
       false,
       list_menu_open_alternate_selected,
       "{3}[step8]()1",
       {{1, "{3}[step8]()1", 2, true}},
       ""},
      {1, -1, false, list_menu_open_in_program_selected, "{1}[step2]()x", {}, ""},
      // Ctrl+Enter on a video also from the favourites view uses site 1's download step.
      {5,
       1,
       false,
       list_menu_ctrl_enter_selected,
       "‘6’{100}[step4]()http://v/9",
       {{6, "‘6’{1}[xiazaishipin]()http://v/9", 1, false}},
       ""},
      {9,
       -1,
       false,
       list_menu_ctrl_enter_selected,
       "{1}[step3]()http://s",
       {{10, "{1}[shangpinpingjia]()http://s", 1, false}},
       ""},
      {2,
       2,
       false,
       list_menu_ctrl_enter_selected,
       "{100}[step3]()r",
       {{3, "{100}[step3]()r", 2, false}},
       ""},
      {2,
       3,
       false,
       list_menu_ctrl_shift_enter_selected,
       "{101}[step3]()r",
       {{3, "{101}[step3]()r", 3, false}},
       ""},
      {7,
       -1,
       false,
       list_menu_ctrl_shift_enter_selected,
       "{6}[step5]()c",
       {{8, "{6}[step5]()c", 6, false}},
       ""},
      {9,
       -1,
       false,
       list_menu_ctrl_shift_enter_selected,
       "{1}[step3]()http://s",
       {{10, "{1}[step4]()http://s", 1, false}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "category position " << c.position << " " << c.entry);
    choose(c.position, c.site_position);
    window->menu_item(MenuId::voice_output).set_checked(c.voice);
    // Lets the weather case, which expects "旧", prove that its title is not replaced.
    globals.reader.reader_title = "旧";
    // Set last, so that the action works on exactly this name and entry, whatever list choose()
    // has built.
    set_row("名", c.entry);
    c.action(*window);
    EXPECT_EQ(taken(), c.runs);
    if (!c.reader_title.empty()) {
      EXPECT_EQ(globals.reader.reader_title, c.reader_title);
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ListActionsTest, RefusedAlternateActionsWarnAndRunNothing) {
  ASSERT_TRUE(start());
  using Action = void (*)(MainWindow&);
  // Each case is an entry for which the command has nothing to do. Texts, titles and owners are
  // compared literally: one title lacks the final colon, and its box is also the one without an
  // owner.
  struct Case {
    int position;
    Action action;
    std::string entry;
    std::string text, title;
    ui::Owner::Kind owner;
  } cases[] = {
      {5, list_menu_details_selected, "{1}[step8]()v", "当前项目没有简介。", "Tessarin提醒您",
       ui::Owner::Kind::none},
      {6, list_menu_details_selected, "{8}[step4]()a", "当前作品没有简介。", "Tessarin提醒您：",
       ui::Owner::Kind::main_window},
      {4, list_menu_ctrl_enter_selected, "‘5’{0}[step7]()/a.mp3", "傻了吧，本地音乐还要下载呀！",
       "Tessarin提醒您：", ui::Owner::Kind::main_window},
      {4, list_menu_open_in_browser_selected, "‘5’{0}[step7]()/a.mp3",
       "当前曲目不支持使用浏览器播放。", "Tessarin提醒您：", ui::Owner::Kind::main_window},
      {0, list_menu_ctrl_enter_selected, "{3}[step8]()1", "请先输入用户名。", "Tessarin提醒您：",
       ui::Owner::Kind::main_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    choose(c.position);
    // Cleared after choose(), so that the single box expected below can only come from the action.
    boxes.clear();
    set_row("名", c.entry);
    c.action(*window);
    EXPECT_TRUE(taken().empty());
    // A refusal must come before the entry is rewritten; the current entry is still the one the
    // row had.
    EXPECT_EQ(globals.list.current_entry, c.entry);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].title, c.title);
    EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
    EXPECT_EQ(boxes[0].owner, c.owner);
  }
  // The music singer and album without a page only warn, in front of every window.
  choose(4);
  window->超级列表框1.set_selected(0);
  // These lists count from 1: index 0 is a filler and row 0 uses index 1. A label with empty
  // brackets and no address after them means that the song has no such page.
  globals.singer_entries = {"", "‘5’{1}[geshou]()"};
  globals.album_entries = {"", "‘5’{1}[zhuanji]()"};
  boxes.clear();
  list_menu_singer_selected(*window);
  list_menu_album_selected(*window);
  EXPECT_TRUE(taken().empty());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "当前歌曲没有歌手");
  EXPECT_EQ(boxes[1].text, "当前歌曲没有专辑");
  EXPECT_TRUE(boxes[1].to_front);
  // The same index, now with an address: the stored entry runs unchanged on the worker.
  globals.singer_entries[1] = "‘5’{1}[geshou](1)http://m/s";
  list_menu_singer_selected(*window);
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{5, "‘5’{1}[geshou](1)http://m/s", 1, false}}));
}

TEST_F(ListActionsTest, ALocalSongsLyricsAreSearchedByAKeywordAskedAgainWhenEmpty) {
  write_config_value("hosts", "music1", "lrc.example");
  // Position 7 is the local music; the cabin menu's second item leaves the same value in this
  // setting. Its entries carry {0}, which is what makes the lyrics a search by keyword.
  write_config_value("location", "songmusic", "7");
  rows = {{"晴天", "‘5’{0}[step7]()/a.mp3", "晴天"}};
  ASSERT_TRUE(start());
  choose(4);
  window->超级列表框1.set_selected(0);
  taken();
  // Cancel first, then an empty keyword, then a word.
  answers = {{ui::answer_cancel, ""}};
  list_menu_details_selected(*window);
  EXPECT_TRUE(taken().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "歌词匹配");
  EXPECT_EQ(boxes[0].text, "关键字");
  // The question is prefilled with the name of the selected song.
  EXPECT_EQ(boxes[0].initial, "晴天");
  boxes.clear();
  // The second answer belongs to the warning, not to the question: the empty keyword brings up the
  // warning, and the question then returns and gets "晴天 周". That makes three boxes.
  answers = {{ui::answer_ok, ""}, {ui::answer_ok, ""}, {ui::answer_ok, "晴天 周"}};
  list_menu_details_selected(*window);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, "请输入匹配歌词的关键字。");
  // The local {0} becomes {4}, and the keyword goes into the address encoded, since it holds a
  // space and Chinese characters.
  EXPECT_EQ(
      taken(),
      (std::vector<ChannelRun>{
          {5, "‘5’{4}[gequgeci]()http://lrc.example/search/lrc?key=" + url_encode_utf8("晴天 周"),
           1, false}}));
  // The title keeps the name of the song, not the keyword that was searched for.
  EXPECT_EQ(globals.reader.reader_title, "歌词_晴天");
}

TEST_F(ListActionsTest, TheLyricSearchTakesTheMusicHostWithOrWithoutItsScheme) {
  write_config_value("location", "songmusic", "7");
  rows = {{"晴天", "‘5’{0}[step7]()/a.mp3", "晴天"}};
  ASSERT_TRUE(start());
  choose(4);
  window->超级列表框1.set_selected(0);
  for (const char* stored : {"http://lrc.example", "https://lrc.example/", "lrc.example"}) {
    // Written while the window is already running: each search reads the host anew.
    write_config_value("hosts", "music1", stored);
    taken();
    answers = {{ui::answer_ok, "晴天"}};
    list_menu_details_selected(*window);
    // A host stored without a scheme is given http, and a stored https is kept. The slash at the
    // end of the second value must not be doubled in front of "search".
    const std::string scheme = std::string_view(stored).starts_with("https") ? "https" : "http";
    EXPECT_EQ(
        taken(),
        (std::vector<ChannelRun>{{5,
                                  "‘5’{4}[gequgeci]()" + scheme +
                                      "://lrc.example/search/lrc?key=" + url_encode_utf8("晴天"),
                                  1, false}}))
        << stored;
  }
}

TEST_F(ListActionsTest, AForumReplyCarriesTheSelectedFloorsText) {
  rows = {{"一楼", "{1}[step8]()1", "一楼"}, {"二楼", "{1}[step8]()2", "二楼"}};
  ASSERT_TRUE(start());
  choose(8);
  // The texts are two places ahead of the rows: row 0 has index 2 and row 1 has index 3. Selecting
  // "二楼" must therefore pick "楼二".
  globals.forum_floor_texts = {"", "头", "楼一", "楼二"};
  window->超级列表框1.set_selected(1);
  taken();
  list_menu_ctrl_shift_enter_selected(*window);
  // The floor's text is appended straight to the end of the entry, here the "2" of the second row,
  // and the reply runs on the user-interface thread.
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{11, "{1}[huifulouceng]()2楼二", 1, true}}));
}

TEST(SongIdTest, Site1SongIdsEndAtASlashAHashOrTheEnd) {
  // An empty `id` is the answer for an entry from which no song number can be taken.
  const struct {
    std::string_view entry, id;
  } cases[] = {
      {"‘5’{1}[step7]()http://m/song/123/x", "123"},
      {"‘5’{1}[step7]()http://m/song/123#top", "123"},
      {"‘5’{1}[step7]()http://m/song/123", "123"},
      {"‘5’{1}[step7]()http://m/a#b/song/123", ""},  // the last "#" lies before the id
      {"‘5’{1}[step7]()http://m/a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(site1_song_id(c.entry), c.id) << c.entry;
}

// ---------------------------------------------------------------- side list and cabin menu

TEST_F(ListActionsTest, TheSideListOpensItsRowsByCategory) {
  ASSERT_TRUE(start());
  choose(5);
  // The recording channel builds only the main list, so the rows of the side list are added by
  // hand.
  window->add_item(HostControl::超级列表框2, "甲", 0);
  window->add_item(HostControl::超级列表框2, "乙", 0);
  // Counted from 1 like the singer entries: row 0 opens index 1. The mark $111$ in the first entry
  // makes it run directly; the second lacks it and goes to the worker.
  globals.side_entries = {"", "‘6’{1}[step2]()$111$a", "‘6’{1}[step2]()b"};
  side_list_got_focus(*window);
  // Nothing was selected here by the test: gaining the focus selects the first row, so that Enter
  // has something to open.
  EXPECT_EQ(window->超级列表框2.selected(), 0);
  window->超级列表框2.send_key(ui::vk::enter, 0);
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{6, "‘6’{1}[step2]()$111$a", 1, true}}));
  window->超级列表框2.set_selected(1);
  window->超级列表框2.send_key(ui::vk::enter, 0);
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{6, "‘6’{1}[step2]()b", 1, false}}));
  // Backspace goes back to the main list without going back in the history.
  window->超级列表框2.send_key(ui::vk::back, 0);
  EXPECT_TRUE(taken().empty());
  // Polled, as the focus need not have moved by the time send_key returns.
  EXPECT_TRUE(wait([&] { return window->超级列表框1.has_focus(); }, 2000));

  choose(6);
  window->add_item(HostControl::超级列表框2, "丙", 0);
  globals.side_entries = {"", "‘7’{8}[step2]()c"};
  window->超级列表框2.set_selected(0);
  side_list_item_activated(*window);
  // Opening a side row makes it current under the name used for page rows.
  EXPECT_EQ(globals.list.current_display_name, "#翻页专用#");
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{7, "‘7’{8}[step2]()c", 1, false}}));
  // A category without a side list changes the entry and runs nothing.
  choose(3);
  window->add_item(HostControl::超级列表框2, "丁", 0);
  globals.side_entries = {"", "‘4’{3}[step2]()d"};
  window->超级列表框2.set_selected(0);
  side_list_item_activated(*window);
  EXPECT_TRUE(taken().empty());
  EXPECT_EQ(globals.list.current_entry, "‘4’{3}[step2]()d");
}

TEST_F(ListActionsTest, TheCabinMenuFollowsTheCategoryAndSite) {
  ASSERT_TRUE(start());
  struct Case {
    int position, site_position;
    const char* items[5];  // null: hidden
  } cases[] = {
      {1, 2, {"输入地址访问网站(&R)", "添加网站至我的收藏(&S)", nullptr, nullptr, nullptr}},
      {1, 0, {"输入地址访问网站(&R)", nullptr, nullptr, nullptr, "更新数据(&U)"}},
      {0,
       0,
       {"输入号码进入聊天室(&R)", "添加聊天室至我的收藏(&S)", "注册YY账号(&R)", nullptr,
        "更新数据(&U)"}},
      {4, 1, {nullptr, "播放本地音乐(&P)", nullptr, nullptr, "访问QQ音乐首页(&W)"}},
      {4, 8, {nullptr, "播放本地音乐(&P)", nullptr, nullptr, nullptr}},
      {10, 6, {nullptr, nullptr, nullptr, nullptr, nullptr}},
      {10, 1, {"输入页面地址查看(&R)", nullptr, nullptr, nullptr, "访问百度知道首页(&W)"}},
      {8, 0, {nullptr, "登陆(&L)", "注册(&R)", nullptr, "访问晴砚论坛首页(&W)"}},
      {9, 1, {"我的京东(&R)", nullptr, nullptr, "注册京东商城账号(&R)", "访问京东商城首页(&W)"}},
      // The shopping favourites keep items 1, 2 and 4 as they were last opened.
      {9, 2, {"我的京东(&R)", nullptr, nullptr, "注册京东商城账号(&R)", nullptr}},
  };
  // The order of the cases is part of the test: they share one window, and 9/2 expects the
  // captions that 9/1 has just set.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "/" << c.site_position);
    choose(c.position, c.site_position);
    set_cabin_menu_items(*window);
    for (int i = 0; i < 5; ++i) {
      ui::MenuItem item = window->舱菜单.item(i);
      EXPECT_EQ(item.visible(), c.items[i] != nullptr) << i;
      // A hidden item may carry an old caption, so only the captions of visible ones are compared.
      if (c.items[i]) {
        EXPECT_EQ(item.caption(), c.items[i]) << i;
      }
    }
  }
}

TEST_F(ListActionsTest, TheCabinItemsRunTheirEntriesOnThisThread) {
  ASSERT_TRUE(start());
  choose(10, 2);  // "百度文库", site 3
  window->舱菜单.item(0).trigger();
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{9, "{3}[step201]()", 1, true}}));
  choose(6, 0);  // "喜马拉雅", site 8
  window->舱菜单.item(4).trigger();
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{7, "{8}[step206]()", 1, true}}));
  choose(8);
  window->舱菜单.item(1).trigger();
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{11, "{1}[dengluzhanghao]()", 1, true}}));
  // Music's second item switches to the local music and its first list.
  choose(4, 1);
  window->舱菜单.item(1).trigger();
  // Compares the site number behind the position, not the position itself: the local music is site
  // 0 and stands at position 7, which is what the setting stores below.
  EXPECT_EQ(window->检索框.item_value(window->检索框.current()), 0);
  EXPECT_EQ(taken(), (std::vector<ChannelRun>{{5, "{0}[step1]()", 1, true}}));
  EXPECT_EQ(read_config_value("location", "songmusic"), "7");
  // Enter on the button opens the menu.
  EXPECT_TRUE(cabin_menu_button_key_pressed(*window, ui::vk::enter, 0));
  // Closed again before the next key is tried; with Shift, Enter is left to the button.
  window->舱菜单.close();
  EXPECT_FALSE(cabin_menu_button_key_pressed(*window, ui::vk::enter, ui::mod_shift));
}

}  // namespace

namespace {

// A browser that writes the address it was given into a file of the temporary folder.
class BrowserTest : public ListActionsTest {
 protected:
  // Puts a script named xdg-open, the usual opener on Linux desktops, in front of everything else
  // on PATH. Each call appends its first argument as one line to "opened", so the tests can read
  // the addresses and no real browser starts.
  void SetUp() override {
    ListActionsTest::SetUp();
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    {
      // The inner block closes the stream, so the script is completely written before anything can
      // run it.
      std::ofstream script(bin / "xdg-open");
      script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (folder.path() / "opened").string()
             << "'\n";
    }
    // Without the execute permission the search along PATH would pass over the script.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, because the pointer from getenv need not stay valid after setenv.
    old_path = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  }
  // The environment belongs to the whole process, so PATH is put back before the next test runs.
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    ListActionsTest::TearDown();
  }

  // The addresses opened so far, once `count` have arrived.
  std::vector<std::string> opened(size_t count) {
    std::vector<std::string> lines;
    // The script runs in a process of its own, so its output is polled for. The file is read from
    // the start each time, hence the clear. When the time runs out the lines found so far are
    // returned, and the caller has to check their number.
    wait(
        [&] {
          lines.clear();
          std::ifstream in(folder.path() / "opened");
          for (std::string line; std::getline(in, line);) lines.push_back(line);
          return lines.size() >= count;
        },
        5000);
    return lines;
  }

  std::string old_path;
};

TEST_F(BrowserTest, CtrlThreeOpensTheRowsPageAndRecordsIt) {
  write_config_value("hosts", "music1", "m.example");
  write_config_value("hosts", "music1_player", "p.example");
  write_config_value("hosts", "music3", "x.example");
  ASSERT_TRUE(start());
  // For site 1 the address is put together from the entry: "/song/77/x" gives the number 77 for
  // `__a`, and the music host closes the address. A case with "旧" as its `item_line` must not be
  // recorded as an opened item.
  struct Case {
    int position;
    std::string entry, address, item_line;
  } cases[] = {
      {3, "{3}[step4]()http://n.example/1", "http://n.example/1",
       "名，{3}[step4]()http://n.example/1"},
      {4, "‘5’{1}[step7]()http://m.example/song/77/x",
       "http://p.example/?__m=mboxCtrl.playSong&__a=77&__o=/search||songListIcon&fr=-1||m.example",
       "名，‘5’{1}[step7]()http://m.example/song/77/x"},
      {4, "‘5’{3}[step7]()http://x.example/song/1234",
       "http://x.example/play?ids=/song/playlist/id/1234/object_name/default/object_id/0",
       "名，‘5’{3}[step7]()http://x.example/song/1234"},
      {9, "{1}[step3]()http://s.example/i", "http://s.example/i", "旧"},
  };
  // The file grows through the whole test, so this counts all addresses opened so far and each
  // case looks at the last line.
  size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    choose(c.position);
    globals.items.opened_item_line = "旧";
    set_row("名", c.entry);
    window->list_menu_item(Item::open_with).set_visible(true);
    list_menu_open_in_browser_selected(*window);
    const std::vector<std::string> lines = opened(++count);
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.back(), c.address);
    EXPECT_EQ(globals.items.item_title, "名");
    EXPECT_EQ(globals.item_entry, c.entry);
    EXPECT_EQ(globals.items.opened_item_line, c.item_line);
    // Opening the browser must not also run a step of the channel.
    EXPECT_TRUE(taken().empty());
  }
  // The player host is taken with or without its scheme.
  write_config_value("hosts", "music1_player", "https://p.example/");
  choose(4);
  set_row("名", "‘5’{1}[step7]()http://m.example/song/77/x");
  window->list_menu_item(Item::open_with).set_visible(true);
  list_menu_open_in_browser_selected(*window);
  EXPECT_EQ(opened(++count).back(),
            "https://p.example/?__m=mboxCtrl.playSong&__a=77&__o=/search||songListIcon&fr=-1||"
            "m.example");
  // The site's own host name comes from the one host rule, however music1 is written.
  for (const auto& [value, name] :
       {std::pair{"https://m.example", "m.example"}, std::pair{"m.example:8080", "m.example:8080"},
        std::pair{"http://m.example/", "m.example"}}) {
    SCOPED_TRACE(value);
    // The expected end of the address is this value without its scheme and final slash, but with
    // its port: "m.example:8080" stays whole.
    write_config_value("hosts", "music1", value);
    set_row("名", "‘5’{1}[step7]()http://m.example/song/77/x");
    window->list_menu_item(Item::open_with).set_visible(true);
    list_menu_open_in_browser_selected(*window);
    EXPECT_EQ(opened(++count).back(),
              "https://p.example/?__m=mboxCtrl.playSong&__a=77&__o=/search||songListIcon&fr=-1||" +
                  std::string(name));
  }
  // Without the player host the setting is named and nothing opens.
  write_config_value("hosts", "music1_player", "");
  boxes.clear();
  set_row("名", "‘5’{1}[step7]()http://m.example/song/77/x");
  window->list_menu_item(Item::open_with).set_visible(true);
  list_menu_open_in_browser_selected(*window);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, unset_site_message(site_setting::music1_player));
  // `count` is not raised here: the file must still hold just the earlier addresses.
  EXPECT_EQ(opened(count).size(), count);
}

// The forum's "注册(&R)" opens the sign-up page on [hosts] forum; while that is empty it
// names the setting instead of doing nothing.
TEST_F(BrowserTest, TheForumSignUpOpensItsPageOrNamesItsSetting) {
  ASSERT_TRUE(start());
  choose(8);
  // Emptied after the window has started; the menu item reads the setting when it is chosen, so
  // the same window can be tested with and without a host.
  write_config_value("hosts", "forum", "");
  boxes.clear();
  cabin_menu_item3_selected(*window);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, unset_site_message(site_setting::forum));
  EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  write_config_value("hosts", "forum", "https://bbs.example/");
  boxes.clear();
  cabin_menu_item3_selected(*window);
  EXPECT_TRUE(boxes.empty());
  // Asserted, because the first line is read next. Only the start of the address is compared; the
  // path of the sign-up page is left open.
  ASSERT_EQ(opened(1).size(), 1u);
  EXPECT_TRUE(opened(1)[0].starts_with("https://bbs.example/")) << opened(1)[0];
}

TEST_F(BrowserTest, AnAudioBookStepOffersTheEpisodesPageAsTheListCommandDoes) {
  ASSERT_TRUE(start());
  choose(6);  // audio books
  set_row("第1集", "‘7’{1}[step8]()http://a.example/play/1.html");
  // Called through the window's ChannelHost interface, the side a channel step sees, and not
  // through the list command the other tests use. The outcome must be the same.
  static_cast<ChannelHost&>(*window).open_in_browser_selected();
  EXPECT_EQ(opened(1), (std::vector<std::string>{"http://a.example/play/1.html"}));
  EXPECT_EQ(globals.items.item_title, "第1集");
  EXPECT_TRUE(taken().empty());
}

TEST_F(BrowserTest, ASingleProgrammeOnlyOpensAndTheRecentViewReturnsToRowZero) {
  rows = {{"集一", "{8}[step4](3)http://a.example/1", "集一"}};
  ASSERT_TRUE(start());
  choose(6, 7);  // audio books, recent view
  // Any value but 0 would do: it makes the return to row 0 visible.
  globals.list.history.top().selection = 5;
  globals.items.opened_item_line = "旧";
  set_row("集一", "{8}[step4](danqu)http://a.example/1");
  list_menu_open_in_browser_selected(*window);
  EXPECT_EQ(opened(1), (std::vector<std::string>{"http://a.example/1"}));
  // With "(danqu)" in the brackets the address is opened but the item line is not recorded, unlike
  // the entries with empty brackets above.
  EXPECT_EQ(globals.items.opened_item_line, "旧");
  EXPECT_EQ(globals.list.history.top().selection, 0);
  // A video episode's second way opens it in the browser as well.
  choose(5, 2);  // video, recent view
  globals.list.history.top().selection = 4;
  set_row("第2集", "‘6’{1}[step8](2)http://v.example/e2");
  list_menu_open_alternate_selected(*window);
  EXPECT_EQ(opened(2).back(), "http://v.example/e2");
  // The text in the round brackets of the entry, "(2)", is kept as the row text of the opened
  // item.
  EXPECT_EQ(globals.items.item_row_text, "2");
  EXPECT_EQ(globals.list.history.top().selection, 0);
  EXPECT_TRUE(taken().empty());
}

}  // namespace
