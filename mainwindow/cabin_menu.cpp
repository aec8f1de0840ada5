/*
 * Builds a five-item popup menu and turns a chosen item into a channel step. create_cabin_menu
 * runs first and hooks the button and one handler per item. Each opening of the menu then
 * recomputes captions and visibility from a table matched on category and site, and the popup
 * follows. A chosen handler does not consult that table: it reads the category again and decides
 * by its own switch, so an item's caption and its action are kept in two places. Most actions end
 * in run_entry, which passes a text entry to the category's channel through the window's shared
 * list state.
 */
#include "mainwindow/cabin_menu.h"

#include <string>
#include <string_view>

#include "core/list_model.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/main_window.h"
#include "platform/shell/shell.h"
#include "platform/ui/keys.h"

namespace {

// Which sites show an item.
enum class Sites { any, up_to_99, favourites_only, one_to_four, up_to_99_but_2, only_1, only_2 };

// Site values of 100 and above are the saved views, so up_to_99 means a real site. For example,
// up_to_99_but_2 holds for site 1 and fails for sites 2 and 100.
bool shows(Sites sites, int site) {
  switch (sites) {
    case Sites::any:
      return true;
    case Sites::up_to_99:
      return site <= 99;
    case Sites::favourites_only:
      return site == 100;
    case Sites::one_to_four:
      return site >= 1 && site <= 4;
    case Sites::up_to_99_but_2:
      return site <= 99 && site != 2;
    case Sites::only_1:
      return site == 1;
    case Sites::only_2:
      return site == 2;
  }
  return false;
}

// An item's caption in a category; "%S" stands for the site combo's text. Items without a
// row are hidden.
struct CabinItem {
  // Several rows may share a category and item when their sites do not overlap, as shopping item 1
  // does for sites 1 and 2. The first row that matches is used.
  int category;
  int item;  // 1 to 5
  std::string_view caption;
  Sites sites;
};
constexpr std::string_view visit_home = "访问%S首页(&W)";
constexpr std::string_view update_data = "更新数据(&U)";
constexpr CabinItem cabin_items[] = {
    {category::chat_room, 1, "输入号码进入聊天室(&R)", Sites::any},
    {category::chat_room, 2, "添加聊天室至我的收藏(&S)", Sites::any},
    {category::chat_room, 3, "注册%S账号(&R)", Sites::any},
    {category::chat_room, 5, update_data, Sites::any},
    {category::website, 1, "输入地址访问网站(&R)", Sites::any},
    {category::website, 2, "添加网站至我的收藏(&S)", Sites::favourites_only},
    {category::website, 5, update_data, Sites::up_to_99},
    {category::radio_tv, 5, update_data, Sites::up_to_99},
    {category::news, 1, "输入新闻地址阅览正文(&R)", Sites::any},
    {category::music, 1, "输入歌曲地址解析(&R)", Sites::up_to_99_but_2},
    {category::music, 2, "播放本地音乐(&P)", Sites::any},
    {category::music, 5, visit_home, Sites::up_to_99},
    {category::video, 1, "输入视频地址解析下载(&R)", Sites::any},
    {category::audio_book, 5, visit_home, Sites::up_to_99},
    {category::novel, 5, visit_home, Sites::up_to_99},
    {category::query, 1, "输入页面地址查看(&R)", Sites::one_to_four},
    {category::query, 5, visit_home, Sites::one_to_four},
    {category::shopping, 1, "我的淘宝(&R)", Sites::only_1},
    {category::shopping, 1, "我的京东(&R)", Sites::only_2},
    {category::shopping, 2, "卖家中心(&B)", Sites::only_1},
    {category::shopping, 4, "注册%S账号(&R)", Sites::up_to_99},
    {category::shopping, 5, visit_home, Sites::up_to_99},
    {category::forum, 2, "登陆(&L)", Sites::any},
    {category::forum, 3, "注册(&R)", Sites::any},
    {category::forum, 5, visit_home, Sites::any},
};

// The community forum's member sign-up page, on the forum's host.
constexpr std::string_view sign_up_path = "/member.php?mod=register";

// This is the value attached to the chosen combo entry, not its position in the list.
int site_of(MainWindow& w) {
  return w.value(HostControl::检索框);
}

// Ends the step in flight and runs the category's channel on this thread with the entry.
void run_entry(MainWindow& w, std::string entry) {
  // The entry is not an argument of run_channel_on_ui, so it has to be in the shared list state
  // before the channel starts.
  w.commands().end_list_worker();
  w.globals().list.current_entry = std::move(entry);
  w.commands().run_channel_on_ui(w.category(), channel_mode::open);
}

// Builds an entry with the site number in braces: site 3 with "[step206]" gives "{3}[step206]()".
std::string site_entry(int site, std::string_view step) {
  return "{" + std::to_string(site) + "}" + std::string(step) + "()";
}

}  // namespace

// Call once per window, as each call appends five more items.
void create_cabin_menu(MainWindow& w) {
  using Handler = void (*)(MainWindow&);
  // The order here becomes the item order. set_cabin_menu_items addresses items by position, so
  // handler n must stay at index n - 1.
  constexpr Handler handlers[] = {cabin_menu_item1_selected, cabin_menu_item2_selected,
                                  cabin_menu_item3_selected, cabin_menu_item4_selected,
                                  cabin_menu_site_home_selected};
  for (Handler h : handlers) {
    // The first four start with empty captions, which are filled in when the menu is opened.
    platform::ui::MenuItem item =
        w.舱菜单.add_item(h == cabin_menu_site_home_selected ? "站点首页(&H)" : "");
    // The window is captured by reference and must outlive the menu. The handler is copied, since
    // h changes with each pass of the loop.
    item.on_selected([&w, h] { h(w); });
  }
  w.舱菜单按钮.on_click([&w] { cabin_menu_button_clicked(w); });
  w.舱菜单按钮.on_key(
      [&w](int key, int modifiers) { return cabin_menu_button_key_pressed(w, key, modifiers); });
}

// Looks up each item in the table and hides it when no row fits. A hidden item keeps its last
// caption, as only a matching row sets one.
void set_cabin_menu_items(MainWindow& w) {
  const int k = w.category();
  const int site = site_of(w);
  const std::string site_text = w.检索框.text();
  // The saved views of the shopping category keep items 1, 2 and 4 as they were.
  const bool keep = k == category::shopping && site >= 100;
  for (int item = 1; item <= 5; ++item) {
    // In shopping with site 100, items 1, 2 and 4 are skipped here. Items 3 and 5 go on, miss the
    // table search because keep is set, and are hidden.
    if (keep && item != 3 && item != 5) continue;
    platform::ui::MenuItem menu_item = w.舱菜单.item(item - 1);
    bool shown = false;
    if (!keep) {
      for (const CabinItem& c : cabin_items) {
        if (c.category != k || c.item != item || !shows(c.sites, site)) continue;
        std::string caption(c.caption);
        // Just the first "%S" is replaced, and the inserted site text is not searched again. The 2
        // is the length of the placeholder.
        if (const size_t s = caption.find("%S"); s != std::string::npos)
          caption.replace(s, 2, site_text);
        menu_item.set_caption(caption);
        shown = true;
        break;
      }
    }
    menu_item.set_visible(shown);
  }
}

// The items are refreshed before the popup because the category or site may have changed since the
// last opening.
void cabin_menu_button_clicked(MainWindow& w) {
  set_cabin_menu_items(w);
  w.舱菜单.popup_at_control(w.舱菜单按钮);
}

// Plain Enter opens the menu as a click does, and true reports the key as handled. Enter with a
// modifier and other keys return false.
bool cabin_menu_button_key_pressed(MainWindow& w, int key, int modifiers) {
  if (key != platform::ui::vk::enter || modifiers != 0) return false;
  cabin_menu_button_clicked(w);
  return true;
}

void cabin_menu_item1_selected(MainWindow& w) {
  switch (w.category()) {
    case category::website:
      run_entry(w, "{2}[step201]()");
      break;
    case category::news:
      run_entry(w, "{3}[step201]()");
      break;
    case category::music:
      run_entry(w, "{4}[step201]()");
      break;
    case category::query:
      // Query has one step per site, so the number comes from the combo, where the other
      // categories use a fixed one. The table shows this item for sites 1 to 4.
      run_entry(w, site_entry(site_of(w), "[step201]"));
      break;
    default:
      break;
  }
}

void cabin_menu_item2_selected(MainWindow& w) {
  switch (w.category()) {
    case category::website:
      run_entry(w, "{2}[step202]()");
      break;
    case category::music: {
      // Finds the entry for local music by its value 0. A negative index means the combo has no
      // such entry, and then the selection and focus stay as they are.
      const int local = w.检索框.find_value(0);
      if (local < 0) return;
      w.检索框.set_current(local);
      // The selection handler is called directly after the entry is set, and the focus moves to
      // the list last.
      w.subsite_combo_item_selected();
      w.超级列表框1.set_focus();
      break;
    }
    case category::forum:
      run_entry(w, "{1}[dengluzhanghao]()");
      break;
    default:
      break;
  }
}

void cabin_menu_item3_selected(MainWindow& w) {
  // The sign-up page is reached from the forum's channel: an unset host is named there, as
  // the forum's own steps name theirs.
  const std::string address = site_address(site_setting::forum, sign_up_path);
  // An empty address stands for an unset host. The message is both spoken and shown, and no
  // browser is started.
  if (address.empty()) {
    const std::string message = unset_site_message(site_setting::forum);
    w.speak_notice(message);
    w.warning(message, "Tessarin提醒您：");
    return;
  }
  platform::shell::open_in_browser(address);
}

void cabin_menu_item4_selected(MainWindow&) {}

// One step name serves these categories, with the site number telling the channel which home page
// is meant: site 2 gives "{2}[step206]()".
void cabin_menu_site_home_selected(MainWindow& w) {
  switch (w.category()) {
    case category::music:
    case category::audio_book:
    case category::novel:
    case category::forum:
      run_entry(w, site_entry(site_of(w), "[step206]"));
      break;
    default:
      break;
  }
}
