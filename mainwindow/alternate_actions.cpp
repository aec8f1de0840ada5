/*
 * Turns a menu choice on the selected row into a channel run, a browser page, a download or a
 * launch, according to the current category. The shared current entry is the message between the
 * steps: its bracketed label names the step and its braced mark the site, and a handler edits it
 * before starting the channel, which is given only the category and a mode. Browser paths open the
 * entry's address and then file the row under recent items, favourites or bookmarks, using item
 * texts that must be set beforehand. Apart from the browser handler, the menu handlers end the
 * running list worker first.
 */
#include "mainwindow/alternate_actions.h"

#include <string>

#include "channels/music/xiami_music.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/url.h"
#include "mainwindow/launches.h"
#include "mainwindow/main_window.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

constexpr std::string_view notice = "Tessarin提醒您：";
constexpr std::string_view click = "\\sound\\click.wav";
// Numbers that site_of yields for two views of the program's own lists; rows there need other
// handling than rows of a site's list.
constexpr int favourites_view = 100, recent_view = 101;

int site_of(MainWindow& w) {
  return w.value(HostControl::检索框);
}

// The details handler takes its mode from here. With voice output on it is the same mode that the
// second way of opening uses, so the label in the entry, not the mode alone, tells a channel what
// is wanted.
int voice_mode(MainWindow& w) {
  return w.voice_output_on() ? channel_mode::back : channel_mode::open;
}

// Returns a reference, so assigning to it or rewriting it changes the entry for whatever runs
// next. A text that must outlast such a change has to be copied first, as copy_item_texts does.
std::string& entry(MainWindow& w) {
  return w.globals().list.current_entry;
}

// Replaces every occurrence of a step label; an entry without it runs unchanged.
void rewrite(MainWindow& w, std::string_view from, std::string_view to) {
  entry(w) = text_replace(entry(w), from, to);
}

// No entry is passed along here, so current_entry must have its final label before this is called.
void on_worker(MainWindow& w, int mode) {
  w.commands().start_list_worker(w.category(), mode);
}
// The counterpart of on_worker on the calling thread, with the same need for a finished entry.
void directly(MainWindow& w, int mode) {
  w.commands().run_channel_on_ui(w.category(), mode);
}
// Reference rows marked "$111$" are built on this thread, the others on the worker.
void marked_directly(MainWindow& w, int mode) {
  if (text_contains(entry(w), "$111$"))
    directly(w, mode);
  else
    on_worker(w, mode);
}

void open_in_browser(std::string_view address) {
  platform::shell::open_in_browser(address);
}

// Whether the host of a page the action builds is set; an empty one is named, as a step
// names it, and nothing opens.
bool host_set(MainWindow& w, const SiteSetting& setting) {
  if (!site_host(setting).empty()) return true;
  const std::string message = unset_site_message(setting);
  w.speak_notice(message);
  w.warning(message, notice);
  return false;
}

// The text between the first "(" of the entry and the next ")".
std::string first_argument(std::string_view e) {
  return text_between(e, "(", ")");
}

// The item line of the work whose episodes or chapters the list shows: the history's top.
std::string history_top_line(MainWindow& w) {
  const NavigationHistory& h = w.globals().list.history;
  // Without a history the line keeps its form of name, separator and entry, with both halves
  // empty.
  if (h.empty()) return "，";
  const NavigationHistory::Element& top = h.at(h.depth());
  return top.display_name + "，" + top.entry;
}

// In the recent view the re-ordered list shows the work at row 0 after Back.
void select_first_row_on_back(MainWindow& w) {
  NavigationHistory& h = w.globals().list.history;
  if (site_of(w) == recent_view && !h.empty()) h.at(h.depth()).selection = 0;
}

// The main list as the position marks change it.
class MainRows : public MarkableList {
 public:
  explicit MainRows(platform::ui::ListView list) : list_(list) {}
  int row_count() const override { return list_.row_count(); }
  std::string row_text(int row) const override { return list_.cell(row, 0); }
  void set_row_text(int row, std::string_view text) override { list_.set_cell(row, 0, text); }
  void select_row(int row) override { list_.set_selected(row); }

 private:
  platform::ui::ListView list_;
};

// Adapts the main list to the four bookmark functions, which share one signature. The place and
// its rows are locals of this call, so a store function must not keep a reference to them. Item
// texts the store needs have to be in the item state already.
template <typename Bookmark>
void bookmark(MainWindow& w, Bookmark store, int kind) {
  MainRows rows(w.超级列表框1);
  ListPlace place{entry(w), w.globals().list.last_list_link, rows};
  store(w.globals().items, place, kind);
}

ItemState& items(MainWindow& w) {
  return w.globals().items;
}

// The item texts of the selected row.
void copy_item_texts(MainWindow& w) {
  // Snapshots of the row, kept apart from the current entry. record_opened_item builds its line
  // from them, so this has to run before it.
  items(w).item_title = w.globals().list.current_display_name;
  w.globals().item_entry = entry(w);
}

void record_opened_item(MainWindow& w) {
  // The line is set before the two calls because both receive the item state that holds it.
  items(w).opened_item_line = items(w).item_title + "，" + w.globals().item_entry;
  record_recent_item(items(w), item_kind::opened, entry(w));
  touch_favourite_item(items(w), item_kind::opened, entry(w));
}

// ---------------------------------------------------------------- details

enum class Run { worker_voice, direct_voice, direct_open };

// One category's recipe: the reader title is title_before, the display name and title_after; the
// label `from` becomes `to`; `run` picks the thread and the mode.
struct Details {
  int category;
  std::string_view title_before, title_after;  // around current_display_name
  std::string_view from, to;
  Run run;
  std::string_view missing;  // shown instead of running when the entry lacks `from`
};
// The first row with the category is used. For a news entry with "[step4]" the label becomes
// "[wenzijianjie]", the title is "新闻简介_" and the name, and the worker runs it. Music and the
// weather rows of the query category are dealt with before this table is searched.
constexpr Details details_table[] = {
    {category::chat_room, "聊天室信息_", "", "[step4]", "[wenzijianjie]", Run::worker_voice, ""},
    {category::website, "IP查询_", "", "[step4]", "[IPchaxun]", Run::worker_voice, ""},
    {category::radio_tv, "节目详情_", "", "[step4]", "[jiemuxiangqing]", Run::worker_voice, ""},
    {category::news, "新闻简介_", "", "[step4]", "[wenzijianjie]", Run::worker_voice, ""},
    {category::video, "作品简介_", "", "[step4]", "[zuopinjianjie]", Run::worker_voice,
     "当前项目没有简介。"},
    {category::audio_book, "作品简介_《", "》", "[step3]", "[zuopinjianjie]", Run::worker_voice,
     "当前作品没有简介。"},
    {category::novel, "作品简介_《", "》", "[step3]", "[zuopinjianjie]", Run::worker_voice, ""},
    {category::query, "软件简介_", "", "[step6]", "[zuopinjianjie]", Run::worker_voice, ""},
    {category::shopping, "商品详情_", "", "[step3]", "[shangpinjianjie]", Run::direct_voice, ""},
    {category::forum, "用户资料_", "", "[step8]", "[yonghuziliao]", Run::worker_voice, ""},
};
// Compared with site_of under category::query only; the same number in another category has no
// special meaning here.
constexpr int weather_site = 19;

// Rows of the five listed sites keep their entry and change one label: with "[step7]" they ask for
// the lyrics, otherwise the album label becomes the album's introduction. If none of the five
// marks occurs, a keyword is asked for and a wholly new entry takes the old one's place.
void music_details(MainWindow& w) {
  for (std::string_view site : {"{1}", "{2}", "{3}", "{6}", "{7}"}) {
    if (!text_contains(entry(w), site)) continue;
    if (text_contains(entry(w), "[step7]"))
      rewrite(w, "[step7]", "[gequgeci]");
    else
      rewrite(w, "[zhuanjiqumu]", "[zhuanjijianjie]");
    on_worker(w, voice_mode(w));
    return;
  }
  // Other sites and local songs: the lyrics are searched by a keyword.
  std::string proposal = w.globals().list.current_display_name;
  // The second column is added to the proposal only when its title says that it holds singers;
  // without a selected row the cell is not read.
  const int row = w.超级列表框1.selected();
  if (w.超级列表框1.column_title(1) == "歌手" && row >= 0)
    proposal += " " + w.超级列表框1.cell(row, 1);
  // An empty keyword warns and asks again, starting from the same proposal. Cancelling leaves the
  // handler with the entry unchanged and nothing started.
  for (;;) {
    platform::ui::InputBox box;
    box.prompt = "关键字";
    box.title = "歌词匹配";
    box.initial = proposal;
    std::optional<std::string> keyword = platform::ui::input_box(box);
    if (!keyword) return;
    if (keyword->empty()) {
      w.warning("请输入匹配歌词的关键字。", notice);
      continue;
    }
    // The entry now points to site {4}, whatever site the row came from. The keyword is encoded
    // because a typed "&" would otherwise end the key parameter.
    entry(w) = "‘5’{4}[gequgeci]()" + site_address(site_setting::music1) +
               "/search/lrc?key=" + url_encode_utf8(*keyword);
    on_worker(w, voice_mode(w));
    return;
  }
}

}  // namespace

// With "/song/123/x" or "/song/123#x" at the end of an entry the result is "123". The result is a
// view into the argument, so it is valid only as long as that text is.
std::string_view site1_song_id(std::string_view e) {
  const size_t song = e.rfind("/song/");
  if (song == std::string_view::npos) return {};
  const size_t b = song + 6;
  size_t end = e.find('/', b);
  if (end == std::string_view::npos) end = e.rfind('#');
  if (end == std::string_view::npos) end = e.size();
  // The "#" is searched from the end of the whole entry and may lie before the id. Then, as with
  // nothing after "/song/", end is not beyond b and the result is empty; without this test the
  // length would wrap round.
  return end <= b ? std::string_view{} : e.substr(b, end - b);
}

void list_menu_details_selected(MainWindow& w) {
  w.commands().end_list_worker();
  const int k = w.category();
  if (k == category::music) {
    w.globals().reader.reader_title = "歌词_" + w.globals().list.current_display_name;
    music_details(w);
    return;
  }
  // Must come before the table, which has a row for the query category too. Either label leads to
  // the same details step, and the one that is absent changes nothing. The mode is open whether
  // voice output is on or not.
  if (k == category::query && site_of(w) == weather_site) {
    rewrite(w, "[step6]", "[zuopinjianjie]");
    rewrite(w, "[step8]", "[zuopinjianjie]");
    directly(w, channel_mode::open);
    return;
  }
  // A category without a row in the table falls through the loop, and nothing is run.
  for (const Details& d : details_table) {
    if (d.category != k) continue;
    w.globals().reader.reader_title = std::string(d.title_before) +
                                      w.globals().list.current_display_name +
                                      std::string(d.title_after);
    // Refused before the rewrite, so the entry stays usable for opening. Rows with an empty
    // `missing` run even if the label is absent, with the entry as it stands.
    if (!d.missing.empty() && !text_contains(entry(w), d.from)) {
      // The video refusal has no owner window, the audio-book one is the main window's.
      HostBox box;
      box.text = d.missing;
      box.title = k == category::video ? "Tessarin提醒您" : notice;
      box.owned = k != category::video;
      w.message_box(box);
      return;
    }
    rewrite(w, d.from, d.to);
    switch (d.run) {
      case Run::worker_voice:
        on_worker(w, voice_mode(w));
        break;
      case Run::direct_voice:
        directly(w, voice_mode(w));
        break;
      case Run::direct_open:
        directly(w, channel_mode::open);
        break;
    }
    return;
  }
}

void list_menu_open_in_program_selected(MainWindow& w) {
  w.commands().end_list_worker();
  w.play_cue(click);
  // The entry goes to the channel unchanged here; only the thread differs by category. Categories
  // not listed get the click sound and nothing more.
  switch (w.category()) {
    case category::news:
    case category::music:
    case category::audio_book:
    case category::novel:
      on_worker(w, channel_mode::open);
      break;
    case category::query:
      marked_directly(w, channel_mode::open);
      break;
    case category::shopping:
      directly(w, channel_mode::open);
      break;
    default:
      break;
  }
}

void list_menu_open_alternate_selected(MainWindow& w) {
  w.commands().end_list_worker();
  w.play_cue(click);
  ProgramGlobals& g = w.globals();
  switch (w.category()) {
    case category::chat_room:
      directly(w, channel_mode::back);
      break;
    case category::news:
    case category::novel:
      on_worker(w, channel_mode::back);
      break;
    case category::music:
    case category::audio_book:
      // The configured player must name an ".exe". Otherwise the user is led to choose one, and
      // this call ends without playing; the menu item has to be chosen again.
      if (text_contains(read_config_value("settings", "playerfile"), ".exe")) {
        on_worker(w, channel_mode::back);
      } else {
        w.warning("请先设置要使用的播放器。", notice);
        w.choose_player_program();
      }
      break;
    case category::video:
      copy_item_texts(w);
      open_in_browser(entry_url(entry(w)));
      // "[step8]" marks an episode: the recorded line is then the work from the history's top, and
      // the row's own text comes from the entry's brackets. Without it the row is the work itself
      // and is recorded under its own name and entry.
      if (text_contains(entry(w), "[step8]")) {
        items(w).item_row_text = first_argument(entry(w));
        items(w).opened_item_line = history_top_line(w);
        bookmark(w, video_bookmark, 2);
        record_recent_episode_item(items(w), item_kind::opened);
        select_first_row_on_back(w);
      } else {
        items(w).opened_item_line = g.list.current_display_name + "，" + entry(w);
        touch_favourite_item(items(w), item_kind::opened, entry(w));
        record_recent_item(items(w), item_kind::opened, entry(w));
      }
      break;
    case category::query:
      marked_directly(w, channel_mode::back);
      break;
    case category::shopping:
      directly(w, channel_mode::back);
      break;
    case category::forum:
      // The caption that the item carries at this moment decides: with "internet" in it the
      // address goes to the browser, otherwise the forum channel runs.
      if (text_contains(w.menu_caption(ListMenuItem::open_alternate), "internet", true))
        open_in_browser(entry_url(entry(w)));
      else
        directly(w, channel_mode::back);
      break;
    default:
      break;
  }
}

// Does not end the list worker as its siblings do, since it may itself be running on that thread.
void list_menu_open_in_browser_selected(MainWindow& w) {
  copy_item_texts(w);
  w.play_cue(click);
  ProgramGlobals& g = w.globals();
  // Refers to the snapshot made above, so the cases below do not depend on the current entry
  // staying the same while the page opens.
  const std::string& item_entry = g.item_entry;
  switch (w.category()) {
    case category::news:
      open_in_browser(entry_url(item_entry));
      record_opened_item(w);
      break;
    case category::music:
      // The player page is built from the song id alone. A site without a host, like a local song
      // below, returns early, so only songs that were handed to the browser reach
      // record_opened_item.
      if (text_contains(item_entry, "{1}")) {
        if (!host_set(w, site_setting::music1_player)) return;
        open_in_browser(site_address(site_setting::music1_player) +
                        "/?__m=mboxCtrl.playSong&__a=" + std::string(site1_song_id(item_entry)) +
                        "&__o=/search||songListIcon&fr=-1||" +
                        site_host(site_setting::music1).name());
      } else if (text_contains(item_entry, "{3}")) {
        if (!host_set(w, site_setting::music3)) return;
        open_in_browser(xiami_player_page(entry_url(item_entry)));
      } else if (text_contains(item_entry, "{0}")) {
        w.warning("当前曲目不支持使用浏览器播放。", notice);
        return;
      } else {
        open_in_browser(entry_url(item_entry));
      }
      record_opened_item(w);
      break;
    case category::audio_book:
      select_first_row_on_back(w);
      open_in_browser(entry_url(item_entry));
      // An entry with this mark is opened only; it gets no bookmark and no recent record.
      if (text_contains(item_entry, "(danqu)")) break;
      // The list shows the episodes of a work, so the line comes from the history's top and not
      // from the selected row.
      items(w).opened_item_line = history_top_line(w);
      bookmark(w, audio_bookmark, 3);
      record_recent_episode_item(items(w), item_kind::opened);
      break;
    case category::novel:
    case category::forum:
      open_in_browser(entry_url(item_entry));
      // The bracket text and the work's line must both be set before the bookmark and the recent
      // record, which take them from the item state.
      items(w).item_row_text = first_argument(item_entry);
      select_first_row_on_back(w);
      items(w).opened_item_line = history_top_line(w);
      if (w.category() == category::novel) {
        bookmark(w, novel_bookmark, 2);
        record_recent_episode_item(items(w), item_kind::opened);
      } else {
        bookmark(w, forum_bookmark, 3);
        record_recent_audio_or_forum(items(w), item_kind::opened);
      }
      break;
    default:
      open_in_browser(entry_url(item_entry));
      break;
  }
}

namespace {

// Ctrl+Enter and Ctrl+Shift+Enter of the chat rooms, web sites and radio stations: the row
// becomes the timed task (2) or a one-key launch (1).
bool launch_entry(MainWindow& w, int kind) {
  // True means that the category is dealt with and the caller must stop, even when only the
  // missing user name was reported. False passes the row on to the caller's own switch.
  switch (w.category()) {
    case category::chat_room:
      if (w.user_name_text().empty()) {
        w.warning("请先输入用户名。", notice);
        w.用户名.set_focus();
      } else {
        build_launch_entry_and_store(w, kind);
      }
      return true;
    case category::website:
      build_launch_entry_and_store(w, kind);
      return true;
    case category::radio_tv:
      // Rows of these two views go through the channel first, and the mode carries the kind: back
      // for the timed task, context_variant for the one-key launch.
      if (site_of(w) == favourites_view || site_of(w) == recent_view)
        on_worker(w, kind == 2 ? channel_mode::back : channel_mode::context_variant);
      else
        build_launch_entry_and_store(w, kind);
      return true;
    default:
      return false;
  }
}

}  // namespace

void list_menu_ctrl_enter_selected(MainWindow& w) {
  w.commands().end_list_worker();
  if (launch_entry(w, 2)) return;
  switch (w.category()) {
    case category::music:
      // "{0}" marks a local song, for which there is nothing to download. For the others the
      // argument is 1 if the entry has "[step8]" and 2 if not.
      if (text_contains(entry(w), "{0}"))
        w.warning("傻了吧，本地音乐还要下载呀！", notice);
      else
        w.save_or_download_current_item(text_contains(entry(w), "[step8]") ? 1 : 2);
      break;
    case category::video:
      // The right side is built from the old entry before the assignment replaces it, so the
      // video's address is carried over into the download step.
      entry(w) = "‘6’{1}[xiazaishipin]()" + entry_url(entry(w));
      on_worker(w, channel_mode::open);
      break;
    case category::audio_book:
      w.save_or_download_current_item(2);
      break;
    case category::shopping:
      // With "[step3]" the row leads to the product's reviews; without it the text is saved.
      if (text_contains(entry(w), "[step3]")) {
        rewrite(w, "[step3]", "[shangpinpingjia]");
        on_worker(w, channel_mode::open);
      } else {
        w.save_or_download_current_item(1);
      }
      break;
    case category::news:
    case category::novel:
    case category::query:
    case category::forum:
      w.save_or_download_current_item(1);
      break;
    default:
      break;
  }
}

void list_menu_ctrl_shift_enter_selected(MainWindow& w) {
  w.commands().end_list_worker();
  if (launch_entry(w, 1)) return;
  switch (w.category()) {
    case category::music:
      rewrite(w, "[step7]", "[weisuxiazai]");
      on_worker(w, channel_mode::open);
      break;
    case category::novel:
      on_worker(w, channel_mode::play_queue_item);
      break;
    case category::shopping:
      rewrite(w, "[step3]", "[step4]");
      on_worker(w, channel_mode::open);
      break;
    case category::forum: {
      rewrite(w, "[step8]", "[huifulouceng]");
      const std::vector<std::string>& floors = w.globals().forum_floor_texts;
      // The offset is 2, not the 1 of row_element: row 0 takes element 2. With five elements row 3
      // would need element 5, which does not exist, and the entry then goes out with only its
      // label changed.
      const size_t floor = static_cast<size_t>(w.超级列表框1.selected() + 2);
      if (floor < floors.size()) entry(w) += floors[floor];
      directly(w, channel_mode::open);
      break;
    }
    default:
      break;
  }
}

namespace {

// Element r + 1 of a per-row array for the selected row r; empty when there is none.
std::string row_element(MainWindow& w, const std::vector<std::string>& array) {
  // Element 0 belongs to no row: row 0 takes element 1. Without a selection the index would be 0,
  // so the selection is tested as well as the size.
  const size_t i = static_cast<size_t>(w.超级列表框1.selected() + 1);
  return w.超级列表框1.selected() >= 0 && i < array.size() ? array[i] : std::string();
}

void warn_in_front(MainWindow&, std::string_view text) {
  platform::ui::MessageBox box;
  box.text = text;
  box.title = notice;
  box.icon = platform::ui::Icon::warning;
  box.to_front = true;
  platform::ui::message_box(box);
}

}  // namespace

void list_menu_singer_selected(MainWindow& w) {
  w.commands().end_list_worker();
  ProgramGlobals& g = w.globals();
  switch (w.category()) {
    case category::music: {
      const std::string singer = row_element(w, g.singer_entries);
      // An entry ends in "()" when no address follows its brackets; a missing element comes back
      // empty. Both are refused before the current entry is overwritten, so the song itself can
      // still be opened.
      if (singer.size() < 2 || singer.ends_with("()")) {
        warn_in_front(w, "当前歌曲没有歌手");
        return;
      }
      entry(w) = singer;
      on_worker(w, channel_mode::open);
      break;
    }
    case category::forum:
      entry(w) = row_element(w, g.aux_row_texts);
      on_worker(w, channel_mode::open);
      break;
    default:
      break;
  }
}

void list_menu_album_selected(MainWindow& w) {
  w.commands().end_list_worker();
  ProgramGlobals& g = w.globals();
  switch (w.category()) {
    case category::music: {
      const std::string album = row_element(w, g.album_entries);
      // Tested by address, because an entry can have its label and brackets and still lead
      // nowhere. The current entry is replaced only after this test.
      if (entry_url(album).empty()) {
        warn_in_front(w, "当前歌曲没有专辑");
        return;
      }
      entry(w) = album;
      on_worker(w, channel_mode::open);
      break;
    }
    case category::shopping:
      // For shopping the element is itself the address for the browser, while the forum case below
      // runs an element of the same array as an entry.
      open_in_browser(row_element(w, g.row_links));
      break;
    case category::forum:
      entry(w) = row_element(w, g.row_links);
      on_worker(w, channel_mode::open);
      break;
    default:
      break;
  }
}
