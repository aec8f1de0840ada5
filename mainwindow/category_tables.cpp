/*
 * Sets up the input area and the list menu for a chosen category from parallel tables.
 * apply_category_controls turns the category number, 1 to 11, into a row index and applies that
 * row of each table: captions first, then enabled states, menu captions and visibility. The tables
 * hold changes, not full states: a null caption, a "-" or an item left out keeps what was there
 * before. What the user sees can therefore depend on the category chosen earlier, and a row must
 * name whatever it needs reset.
 */
#include "mainwindow/category_tables.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "mainwindow/main_window.h"

namespace {

using Item = ListMenuItem;

// Captions of the input area; null keeps the caption.
struct Captions {
  const char* site_label;     // "标签4"
  const char* search_label;   // "标签2"
  const char* search_button;  // "搜索"
  const char* option_label;   // "标签5"
  const char* filter_label;   // "标签6"
};
constexpr const char* search_text = "输入搜索内容";
constexpr const char* search_caption = "搜 索";
// Row n - 1 belongs to category n, here and in the other category tables, so a row added or moved
// in one has to be added or moved in all of them.
constexpr Captions captions[] = {
    {"聊天站点", nullptr, nullptr, nullptr, nullptr},
    {"选择类别", search_text, search_caption, "搜索范围", nullptr},
    {"选择类别", search_text, search_caption, nullptr, nullptr},
    {"选择类别", search_text, search_caption, "搜索范围", nullptr},
    {"音乐站点", search_text, search_caption, "搜索范围", nullptr},
    {"视频站点", search_text, search_caption, "搜索范围", nullptr},
    {"有声站点", search_text, search_caption, "搜索分类", "搜索范围"},
    {"小说站点", search_text, search_caption, "搜索范围", nullptr},
    {"查询类别", nullptr, nullptr, nullptr, nullptr},
    {"购物站点", search_text, search_caption, nullptr, nullptr},
    {"选择站点", nullptr, nullptr, nullptr, nullptr},
};

// The search options of the web sites.
constexpr struct {
  // The text is what the combo shows, and the value is stored with the entry to identify the
  // choice.
  std::string_view text;
  int value;
} website_search_options[] = {{"数据搜索", 0}, {"百度", 1}, {"谷歌", 2},
                              {"搜狗", 3},     {"必应", 4}, {"360", 5}};

// Enabled states: E enabled, D disabled, - unchanged, one letter per control in the order
// of enabled_controls, grouped as main list, side list, "用户名" "标签2" "搜索", "密码"
// "标签3", "搜索站点" "标签5", "筛选框" "标签6", "地区框" "标签7".
constexpr HostControl enabled_controls[] = {
    HostControl::超级列表框1, HostControl::超级列表框2, HostControl::用户名, HostControl::标签2,
    HostControl::搜索,        HostControl::密码,        HostControl::标签3,  HostControl::搜索站点,
    HostControl::标签5,       HostControl::筛选框,      HostControl::标签6,  HostControl::地区框,
    HostControl::标签7};
// Each row needs 13 letters, one per control; the spaces are for reading and are skipped. Row 1
// reads: main list enabled, side list disabled, "用户名" and "标签2" enabled, "搜索", "密码" and "标签3"
// unchanged, the last six disabled. The letter count is not checked at compile time, and an E or D
// beyond the thirteenth would index past enabled_controls.
constexpr std::string_view enabled_states[] = {
    "E D EE- -- DD DD DD",  // 1
    "E D EEE DD EE DD DD",  // 2
    "E D EEE DD DD DD DD",  // 3
    "E D EEE DD -- DD DD",  // 4
    "- D EEE DD -- DD DD",  // 5
    "E - EEE DD -- DD DD",  // 6
    "E D EEE DD -- -- DD",  // 7
    "E D EEE DD -- DD DD",  // 8
    "- D --- -- -- DD DD",  // 9
    "E - EEE DD -- -- --",  // 10
    "- D EEE -- -- DD DD",  // 11
};

// Captions of the list menu's items; null keeps the caption.
struct MenuCaptions {
  // This captions the submenu that holds the ways of opening a row; the next three fields caption
  // the ways themselves.
  const char* way_submenu;
  const char* first_way;
  const char* second_way;
  const char* third_way;
  const char* details;
  const char* play_all;
  const char* ctrl_enter;
  const char* ctrl_shift_enter;
  const char* copy_title;
  const char* copy_url;
  const char* favourites;
  const char* delete_row;
};
// These names of ways are shared by many rows, so a change here shows in each category that uses
// them.
constexpr const char* in_program = "Tessarin";
constexpr const char* voice = "语音库";
constexpr const char* browser = "Internet Explorer";
constexpr const char* player = "默认播放器";
// The position of a way is not tied to its meaning. In the sixth row the browser is the second way
// and the third is null, and the sixth visibility row hides Item::open_in_browser to match.
constexpr MenuCaptions menu_captions[] = {
    {"进入方式(&H)", "客户端", "网页版", nullptr, "查看当前聊天室信息", nullptr,
     "定时开启当前聊天室", "将当前聊天室设为一键登录", "复制当前聊天室名称", "复制当前聊天室号码",
     "添加当前聊天室至我的收藏", "删除当前聊天室"},
    {nullptr, nullptr, nullptr, nullptr, "查看当前网站IP及地理位置", "将当前网站设为浏览器主页(&H)",
     "定时开启当前网站", "将当前网站设为一键登录", "复制当前网站名称", "复制当前网站地址",
     "添加当前网站至我的收藏", "删除当前网站"},
    {"查看方式(&H)", in_program, voice, browser, "节目详情", nullptr, nullptr, nullptr, nullptr,
     nullptr, "添加当前项目至我的收藏", "删除当前项目"},
    {"阅读方式(&H)", in_program, voice, browser, "文字简介", "从当前列表位置朗读全部项目(&A)",
     "保存当前项目为文本文件", nullptr, "复制项目标题", "复制页面地址", "添加当前项目至我的收藏",
     "删除当前项目"},
    {"播放方式(&P)", in_program, player, browser, nullptr, "从当前列表位置播放全部曲目(&A)",
     nullptr, "歌曲地址解析", nullptr, nullptr, "添加当前曲目至我的收藏", "删除当前曲目"},
    {"播放方式(&H)", in_program, browser, nullptr, "作品简介", "从当前列表位置观看全部项目(&A)",
     "下载", nullptr, nullptr, "复制播放地址", "添加当前作品至我的收藏", "删除当前作品"},
    {"播放方式(&H)", in_program, player, browser, "作品简介", "从当前列表位置播放全部章节(&A)",
     "下载", nullptr, nullptr, "复制播放地址", "添加当前作品至我的收藏", "删除当前作品"},
    {"阅读方式(&H)", in_program, voice, browser, "作品简介", "从当前列表位置朗读全部章节(&A)",
     "保存当前章节为文本文件", nullptr, nullptr, "复制章节地址", "添加当前作品至我的书架",
     "删除当前作品"},
    {nullptr, in_program, voice, browser, nullptr, nullptr, "保存当前项目为文本文件", nullptr,
     nullptr, "复制页面地址", nullptr, nullptr},
    {"查看方式(&H)", in_program, voice, browser, "商品详情", nullptr, nullptr, nullptr,
     "复制商品名称", "复制页面地址", "添加当前商品至我的收藏", "删除当前商品"},
    {nullptr, in_program, nullptr, nullptr, "作者信息", "从当前列表位置朗读全部项目(&A)",
     "另存为当前项目为文本文件", nullptr, "复制项目标题", "复制项目地址", "添加当前项目至我的收藏",
     "删除当前项目"},
};

// Visibility of the list menu's items; items not named keep theirs.
struct Visibility {
  // An initializer_list does not own its elements. The rows are constants at namespace scope, so
  // the arrays behind them last as long as the program; a Visibility built from temporary lists
  // and kept longer would dangle.
  std::initializer_list<Item> shown;
  std::initializer_list<Item> hidden;
};
// Categories with three ways of opening a row show all of these, those with two use two_ways.
constexpr auto ways = {Item::open_in_program, Item::open_alternate, Item::open_in_browser};
constexpr auto two_ways = {Item::open_in_program, Item::open_alternate};
// The second row names no way to show but hides Item::open_with, the submenu itself. Rows using
// two_ways for the first and sixth categories also hide the third way, which has no caption there.
const Visibility visibility[] = {
    {two_ways, {Item::open_in_browser, Item::play_all, Item::batch, Item::singer, Item::album}},
    {{}, {Item::open_with, Item::batch, Item::singer, Item::album}},
    {ways, {Item::play_all, Item::copy_title, Item::batch, Item::singer, Item::album}},
    {ways, {Item::ctrl_shift_enter, Item::singer, Item::album}},
    {ways, {}},
    {two_ways, {Item::open_in_browser, Item::ctrl_shift_enter, Item::singer, Item::album}},
    {ways, {Item::ctrl_shift_enter, Item::singer, Item::album}},
    {ways, {Item::ctrl_shift_enter, Item::singer, Item::album}},
    {ways,
     {Item::play_all, Item::ctrl_shift_enter, Item::batch, Item::delete_row, Item::delete_all,
      Item::add_to_favourites, Item::singer, Item::album}},
    {ways, {Item::play_all, Item::batch, Item::singer}},
    {two_ways, {}},
};

// The number of caption rows sets the accepted category range, and the asserts hold two other
// tables to it. The visibility table is not covered, so its row count has to be matched by hand.
constexpr int category_count = static_cast<int>(std::size(captions));
static_assert(std::size(enabled_states) == category_count);
static_assert(std::size(menu_captions) == category_count);

void set_caption(MainWindow& w, HostControl control, const char* caption) {
  if (caption) w.set_text(control, caption);
}

// The tab separates the caption from its shortcut, which the menu shows in a column of its own:
// "下载" with "Ctrl+Enter" becomes "下载\tCtrl+Enter". With a null caption the shortcut is left alone
// too.
void set_menu_caption(MainWindow& w, Item item, const char* caption, std::string_view shortcut) {
  if (!caption) return;
  std::string text = caption;
  if (!shortcut.empty()) text.append("\t").append(shortcut);
  w.set_menu_caption(item, text);
}

}  // namespace

// A category outside the tables changes nothing. This check also protects the unsigned index
// below, where category 0 would wrap to a huge number.
void apply_category_controls(MainWindow& w, int category) {
  if (category < 1 || category > category_count) return;
  const size_t k = static_cast<size_t>(category - 1);

  const Captions& c = captions[k];
  set_caption(w, HostControl::标签4, c.site_label);
  set_caption(w, HostControl::标签2, c.search_label);
  set_caption(w, HostControl::搜索, c.search_button);
  set_caption(w, HostControl::标签5, c.option_label);
  set_caption(w, HostControl::标签6, c.filter_label);
  if (category == category::website) {
    // Emptying the combo first keeps the options from doubling when the category is chosen again.
    // The first option, with value 0, is then selected.
    w.clear_items(HostControl::搜索站点);
    for (const auto& option : website_search_options)
      w.add_item(HostControl::搜索站点, option.text, option.value);
    w.set_current(HostControl::搜索站点, 0);
  }

  // Walks the letters with a separate control index. A space does not advance it but "-" does,
  // since an unchanged control still takes up its place; otherwise later letters would act on the
  // wrong controls.
  size_t control = 0;
  for (char state : enabled_states[k]) {
    if (state == ' ') continue;
    if (state != '-') w.set_enabled(enabled_controls[control], state == 'E');
    ++control;
  }

  const MenuCaptions& m = menu_captions[k];
  // The chat room's ways carry no Ctrl+digit shortcut, so their captions get no tab part.
  const bool way_keys = category != category::chat_room;
  set_menu_caption(w, Item::open_with, m.way_submenu, {});
  set_menu_caption(w, Item::open_in_program, m.first_way, way_keys ? "Ctrl+1" : "");
  set_menu_caption(w, Item::open_alternate, m.second_way, way_keys ? "Ctrl+2" : "");
  set_menu_caption(w, Item::open_in_browser, m.third_way, way_keys ? "Ctrl+3" : "");
  set_menu_caption(w, Item::details, m.details, "Shift+Enter");
  set_menu_caption(w, Item::play_all, m.play_all, {});
  set_menu_caption(w, Item::ctrl_enter, m.ctrl_enter, "Ctrl+Enter");
  set_menu_caption(w, Item::ctrl_shift_enter, m.ctrl_shift_enter, "Ctrl+Shift+Enter");
  set_menu_caption(w, Item::copy_title, m.copy_title, {});
  set_menu_caption(w, Item::copy_url, m.copy_url, {});
  set_menu_caption(w, Item::add_to_favourites, m.favourites, "Ctrl+S");
  set_menu_caption(w, Item::delete_row, m.delete_row, "Delete");
  // These two captions are set in code because the table has no columns for them and music alone
  // sets them.
  if (category == category::music) {
    set_menu_caption(w, Item::singer, "当前歌手作品(&S)", {});
    set_menu_caption(w, Item::album, "当前专辑歌曲(&W)", {});
  }

  const Visibility& v = visibility[k];
  // Hiding comes second, so an item named in both lists would end up hidden.
  for (Item item : v.shown) w.show_menu_item(item, true);
  for (Item item : v.hidden) w.show_menu_item(item, false);
}
