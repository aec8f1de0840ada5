#pragma once
// What a channel uses of the main window, so that no channel depends on it: the controls
// that steps read and set, the items of the list menu, message boxes, and the program-wide
// texts and per-row arrays that steps hand to the item actions and the user lists. The
// main window implements it; a headless run (tools/tessarin-list) brings its own.
//
// Controls, menu items and boxes may be used from any thread: off the user-interface
// thread each call is a blocking hand-over, so a step sets up its page through show_page,
// which makes them all in its one hand-over. The texts and arrays are state of the
// user-interface thread: use them inside ChannelStep::change_list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/rows.h"

struct ItemState;
class PostEditorWindow;
class VlcPlayer;
class MediaPlayerControl;

struct PlayQueue;
class PlayControls;

// The program's two players; null where a step runs without them.
struct HostPlayers {
  VlcPlayer* stream = nullptr;  // any thread
  MediaPlayerControl* media = nullptr;
};

// The controls of the main window that steps use, by their names on the form.
enum class HostControl {
  总分类,       // the category combo
  检索框,       // the site combo
  用户名,       // the search box (an editable combo): its text is the search word
  密码,         // the second input (password, translation text)
  搜索站点,     // the search-kind combo
  筛选框,       // the filter combo
  地区框,       // the region combo
  超级列表框1,  // the main list (its rows belong to the list model)
  超级列表框2,  // the side list
  搜索,         // the search button
  标签1,
  标签2,  // caption of "用户名"
  标签3,  // caption of "密码"
  标签4,  // caption of "检索框"
  标签5,  // caption of "搜索站点"
  标签6,  // caption of "筛选框"
  标签7,  // caption of "地区框"
};

// The items of the list menu "列表右键菜单" by role, in its order. The category set-up gives
// them their captions; steps show and hide them and set a caption where their channel says.
enum class ListMenuItem {
  open,               // main item, Enter
  open_with,          // "打开方式(&H)" and its kin, grouping the next three
  open_in_program,    // Ctrl+1
  open_alternate,     // Ctrl+2
  open_in_browser,    // Ctrl+3
  details,            // Shift+Enter
  play_all,           // play or read all from the selected row
  ctrl_enter,         // download, save ... by category
  ctrl_shift_enter,   // one-key login, reply ... by category
  batch,              // "批量操作(&B)"
  singer,             // singer's works, author's threads ... by category
  album,              // album songs, the item's shop ... by category
  copy_title,         // Ctrl+C
  copy_url,           // Ctrl+D
  add_to_favourites,  // Ctrl+S
  delete_row,         // Delete
  delete_all,         // Ctrl+Shift+Delete
  home,               // Shift+Backspace
  back,               // Backspace
};
inline constexpr int list_menu_item_count = 19;

// Program-wide texts that steps leave for the item actions and the user lists.
enum class HostText {
  item_title,          // the episode, chapter, song or page at hand
  item_entry,          // its entry
  item_index,          // its row in the list, as decimal text
  item_text,           // the text prepared for the item action
  opened_item_line,    // title, "，" and entry of the item just opened
  reading_item_line,   // ... being read
  playing_item_line,   // ... being played
  playing_item_title,  // what "当前播放项目" reports
  bookmark_text,
  access_time,
  reader_title,  // also the title of what is read aloud and saved
  media_url,     // what the player is to play
  download_url,  // what the download queue is to fetch
  media_file,    // media_url when it is a file the user chose, else "": only then is it opened
                 // from the disk
};
inline constexpr int host_text_count = 14;

// A message box; answers are the Windows values below.
struct HostBox {
  enum class Icon { none, information, warning, question, error };
  enum class Buttons { ok, yes_no };
  std::string_view text = {};
  std::string_view title = {};
  Icon icon = Icon::warning;
  Buttons buttons = Buttons::ok;
  int default_button = 1;  // counted from the left
  bool owned = true;       // owned by the main window; false: by no window
};
inline constexpr int box_ok = 1, box_yes = 6, box_no = 7;

class ChannelHost {
 public:
  virtual ~ChannelHost() = default;

  virtual bool enabled(HostControl control) const = 0;
  // A label's caption label is not included: steps set both, as their channels say.
  virtual void set_enabled(HostControl control, bool on) = 0;
  // The text of an input, the caption of a label or button, the current item of a combo.
  virtual std::string text(HostControl control) const = 0;
  virtual void set_text(HostControl control, std::string_view text) = 0;
  // The item value of a combo's current item; -1 when none is current.
  virtual int value(HostControl control) const = 0;
  // Combos and the side list: every item removed; one appended; the index made current.
  virtual void clear_items(HostControl control) = 0;
  virtual void add_item(HostControl control, std::string_view text, int value) = 0;
  virtual void set_current(HostControl control, int index) = 0;
  virtual void set_focus(HostControl control) = 0;

  // A hidden item is left out of the menu and its shortcut does nothing.
  virtual void show_menu_item(ListMenuItem item, bool shown) = 0;
  virtual void set_menu_caption(ListMenuItem item, std::string_view caption) = 0;
  virtual std::string menu_caption(ListMenuItem item) const = 0;

  // Shows the box and returns the answer.
  virtual int message_box(const HostBox& box) = 0;
  // A notice spoken through the speech library (silent without it), beside its box.
  virtual void speak_notice(std::string_view /*text*/) {}

  // An input box owned by the main window; nothing when cancelled.
  virtual std::optional<std::string> input_text(std::string_view prompt, std::string_view title,
                                                std::string_view initial) = 0;
  virtual std::string clipboard_text() const = 0;
  // Starts the external player on a media address (a network stream, never a bare path)
  // as its one argument; false when it could not or the address is refused.
  virtual bool play_in_external_player(std::string_view) { return false; }
  // The same for a file the user chose in the local music channel (an absolute path).
  virtual bool play_file_in_external_player(std::string_view) { return false; }
  // The search kind of the site on show: its stored searches are loaded into "用户名".
  virtual void load_search_history(std::string_view /*kind*/) {}
  // The saved pairs of a word ("qyvt" forum accounts, "express" parcel numbers): loaded into
  // "用户名" with the first selected, or one "first，second" stored as the newest.
  virtual void load_saved_pairs(std::string_view /*word*/) {}
  virtual void store_saved_pair(std::string_view /*word*/, std::string_view /*pair*/) {}
  // The forum accepted the login that the search button started: its account is stored
  // now, and only now. A step that has been ended must not call it.
  virtual void forum_login_accepted() {}

  // On the user-interface thread only.
  virtual std::string& host_text(HostText which) = 0;
  virtual std::vector<std::string>& row_array(RowArray which) = 0;
  // The item lines that the item actions set and the user-list writers read.
  virtual ItemState& item_state() = 0;
  // The links that the reader window lists beside its text.
  virtual std::vector<std::string>& reader_links() = 0;
  // delete_saved_entry: the selected row of a favourites or recent view goes, with its line.
  virtual void delete_saved_entry() = 0;
  // list_menu_open_in_browser_selected: the selected row's address in the browser, and the
  // row recorded as opened.
  virtual void open_in_browser_selected() = 0;
  // The browser command followed by an address, without waiting: home pages, download links,
  // and the chat client's room links. The one rule of every hand-over to the browser: an
  // http or https address with a host (one without a scheme as http) and a chat link go on,
  // anything else is refused with the invalid-address warning. True when it went on.
  bool open_address_in_browser(std::string_view address);
  // list_menu_add_to_favourites_selected: current_display_name and current_entry stored in
  // the category's favourites, with the command's own questions and notice.
  virtual void add_to_favourites_selected() {}
  // The players, used as the user-interface thread's state.
  virtual HostPlayers players() { return {}; }
  // The video window, loaded without waiting, its HTML view navigating to the address.
  virtual void show_video_window(std::string_view /*caption*/, std::string_view /*url*/) {}

  // The hand-overs of the media channels; without a window they do nothing. The queues,
  // the players and the download queue belong to the user-interface thread: use them inside
  // ChannelStep::change_list. The play queue and the play controls are null where there are
  // none.
  virtual PlayQueue* play_queue() { return nullptr; }
  virtual PlayControls* play_controls() { return nullptr; }
  // Whether "默认调用外部播放器播放项目(&M)" carries its check mark.
  virtual bool external_player_on() const { return false; }
  // settings_menu_player_program_selected: lets the user choose the external player.
  virtual void choose_player_program() {}
  virtual void set_clipboard_text(std::string_view /*text*/) {}
  // save_or_download_current_item: kind 1 saves the current item's text, 2 downloads it.
  virtual void save_or_download_current_item(int /*kind*/) {}
  // The download queue's item action (mode 5): the transfer of the resolved address.
  virtual void download_queue_start_item(std::string_view /*address*/) {}
  // The current download-queue item marked failed without a question or a sound, then the
  // next item started.
  virtual void download_queue_skip_item() {}
  // The multi-selection open-file dialog (filter as "name|*.a;*.b|..."): the full paths
  // picked, in its order; none when cancelled.
  virtual std::vector<std::string> pick_files(std::string_view /*title*/,
                                              std::string_view /*filter*/,
                                              std::string_view /*folder*/) {
    return {};
  }
  // The folder picker with an edit box, the main window disabled meanwhile; "" when
  // cancelled.
  virtual std::string pick_folder(std::string_view /*title*/, std::string_view /*folder*/) {
    return {};
  }

  // The main window's services that the weather and stock sites drive; without a window
  // they do nothing. The period of the timer "时钟4" of live stock quotes in ms (0: it is
  // stopped), and setting it.
  virtual int quote_timer_period() const { return 0; }
  virtual void set_quote_timer_period(int /*ms*/) {}
  // speak_stock_list1 (list 1) or speak_stock_list2 (list 2): the list's quotes spoken once.
  virtual void speak_stock_list(int /*list*/) {}
  // settings_menu_voice_library_selected: the voice settings window.
  virtual void voice_library_settings() {}
  // The check mark of "每天首次启动程序显示默认地区天气(&R)", and the menu command that
  // turns it on and stores it.
  virtual bool daily_weather_checked() const { return false; }
  virtual void settings_menu_daily_weather_selected() {}
  // The forum's post editor, on the user-interface thread only: loaded anew without waiting
  // (its send runs the forum's channel with mode 2 there, with the entry unchanged), or the
  // one still open; null without a window.
  virtual PostEditorWindow* open_post_editor() { return nullptr; }
  virtual PostEditorWindow* post_editor() { return nullptr; }

  // The search word: what the user typed into "用户名".
  std::string search_word() const { return text(HostControl::用户名); }

 protected:
  // The hand-over of an address that open_address_in_browser let through, as it stands.
  virtual void hand_address_to_browser(std::string_view address) = 0;
};
