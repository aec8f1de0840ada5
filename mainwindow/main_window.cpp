/*
 * Builds the program's main window, wires its controls, menus, keys and timers to the services
 * that do the work, and takes the program from start-up to the end of the process. The constructor
 * makes the services; main_window_created then makes controls, menus and event handlers, restores
 * the stored settings and selects the stored category. Choosing a category fills the site combo,
 * and choosing a site ends the running list step and runs the site's channel. Channels reach the
 * window through the host methods near the end, and steps report back through feedback. Shut-down
 * runs once, guarded by destroyed_.
 */
#include "mainwindow/main_window.h"

#include <array>
#include <thread>

#include "channels/forum/forum_item_action.h"
#include "channels/reference/query_channel.h"
#include "core/escapes.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/alternate_actions.h"
#include "mainwindow/announcements.h"
#include "mainwindow/cabin_menu.h"
#include "mainwindow/categories.h"
#include "mainwindow/category_tables.h"
#include "mainwindow/daily_services.h"
#include "mainwindow/hot_keys.h"
#include "mainwindow/list_keys.h"
#include "mainwindow/search_dispatch.h"
#include "mainwindow/search_history.h"
#include "mainwindow/settings_menus.h"
#include "mainwindow/usage_report.h"
#include "mainwindow/version_check.h"
#include "output/post_editor_window.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/shell/shell.h"
#include "platform/system/instance.h"
#include "platform/system/sound.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/folder_dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "userlists/favourites.h"
#include "userlists/user_lists.h"

namespace ui = platform::ui;

namespace {

// The product name and the numeric version together form the window caption and the tray tip,
// "Tessarin 2.244". The display version is only stored in the globals here.
constexpr std::string_view product = "Tessarin";
constexpr std::string_view numeric_version = "2.244";
constexpr std::string_view display_version = "2.2.4.4";
// Passed with the program folder to SingleInstance. The later call of on_activate is how a second
// start reaches the window that is already there.
constexpr std::string_view instance_name = "TessarinMRVN";

// The players' volume runs from 0 to 100.
constexpr ConfigRange volume_range{0, 100};

// A remembered combo position of [location]; an absent one is 0. A position beyond the
// combo's items (a hand-edited or stale setting) leaves the combo without a selection.
int stored_position(std::string_view key) {
  // The range covers every int because this function does not know how many items the combo has.
  // It also admits -1, which subsite_combo_item_selected writes when no site was selected.
  return config_int("location", key, 0, {INT_MIN, INT_MAX, true});
}

// The menus as the form has them. A caption starting with ">" opens a submenu whose items
// follow with "+" or "*" (the items of its radio group); after these marks "?" makes a check
// item, which shows its box from the start. The items that the program acts on carry their
// MenuId.
struct MenuLine {
  // Not explicit, so a table row may be a caption alone. Such an item is created and shown, but
  // create_menus does not keep it, and menu_item cannot return it later.
  constexpr MenuLine(std::string_view c, MenuId i = MenuId::none) : caption(c), id(i) {}
  std::string_view caption;
  MenuId id;
};
// The two kinds of line work by position: the three "+" lines belong to the ">" line above them,
// and the unmarked line after them is back on the top level.
constexpr MenuLine ops_menu[] = {{"显示下载任务窗口(&Y)", MenuId::ops_downloads},
                                 {"查看默认地区天气(&W)", MenuId::ops_weather},
                                 {"今日星座运势(&E)", MenuId::ops_horoscope},
                                 {"最新彩票开奖结果(&N)", MenuId::ops_lottery},
                                 {"官方公告栏(&A)", MenuId::ops_announcements},
                                 {"QQ临时会话(&Q）", MenuId::ops_messenger},
                                 {"网络对时(&T)", MenuId::ops_time_sync},
                                 {">下载Windows系统补丁包(&D)"},
                                 {"+Windows XP(&X)", MenuId::ops_patch_xp},
                                 {"+Windows7[32位](&W)", MenuId::ops_patch_win7_32},
                                 {"+Windows7[64位](&S)", MenuId::ops_patch_win7_64},
                                 {"刷新(&S)", MenuId::ops_refresh},
                                 {"隐藏(&H)", MenuId::ops_hide},
                                 {"退出(&E)", MenuId::ops_exit}};
// Level mark and check mark can be combined, level first: "+?" is a check item inside the submenu.
// The chime submenu mixes "*" radio items with "+?" check items, and only the "*" items join the
// radio group.
constexpr MenuLine settings_menu[] = {
    {"?启动程序后隐藏主窗口(&S)", MenuId::start_hidden},
    {"?使用ESC见隐藏主窗口(&E)", MenuId::esc_hides},
    {"?禁用所有快捷键(&U)", MenuId::keys_off},
    {"清除一件登录项目(&Q)"},
    {">定时任务设置(&T)"},
    {"+?开启定时任务(&H)", MenuId::timed_task_on},
    {"+查看定时任务(&C)", MenuId::timed_task_view},
    {"+清除定时任务(&Q)", MenuId::timed_task_clear},
    {"音库设置(&V)", MenuId::voice_settings},
    {"?默认使用音库输出正文(&B)", MenuId::voice_output},
    {"默认播放器设置(&P)", MenuId::player_program},
    {"?默认调用外部播放器播放项目(&M)", MenuId::external_player},
    {"天气地区设置(&W)", MenuId::weather_area},
    {"?每天首次启动程序显示默认地区天气(&R)", MenuId::daily_weather},
    {"星座设置(&X)", MenuId::horoscope_sign},
    {"?每天首次启动程序显示星座运势(&N)", MenuId::daily_horoscope},
    {"接入点设置(&G)", MenuId::access_point},
    {">下载设置(&D)"},
    {"+?不显示新建任务窗口直接下载(&R)", MenuId::quick_download},
    {"+默认保存路径设置(&F)", MenuId::default_save_folder},
    {"+?默认使用IE浏览器下载(&I)", MenuId::ie_download},
    {"+打开默认下载/保存文件夹(&O)", MenuId::open_save_folder},
    {">报时设置(&Y)"},
    {"*整点报时(&W)", MenuId::chime_hourly},
    {"*半点报时(&H)", MenuId::chime_half},
    {"*二十分钟报时(&T)", MenuId::chime_twenty},
    {"*刻钟报时(&Q)", MenuId::chime_quarter},
    {"*十分钟报时(&R)", MenuId::chime_ten},
    {"*五分钟报时(&F)", MenuId::chime_five},
    {"*停止报时(&S)", MenuId::chime_off},
    {"+?关闭报时前奏声音(&C)", MenuId::chime_no_prelude},
    {"+?使用音库报时(&V)", MenuId::chime_voice},
    {"更改组合键(&K)", MenuId::hot_key_modifier},
    {"任务栏倒计时牌设置(&C)", MenuId::countdown},
    {"?每天首次启动程序显示彩票开奖结果(&L)", MenuId::daily_lottery},
    {"?每周一首次启动程序自动网络对时(&J)", MenuId::weekly_time_sync},
    {"?标题栏显示历史上的今天/节日(&H)", MenuId::title_caption},
    {"?开机自动运行(&A)", MenuId::autorun}};
constexpr MenuLine play_menu[] = {{"播放", MenuId::play_play},
                                  {"暂停/继续", MenuId::play_pause_resume},
                                  {"停止", MenuId::play_stop},
                                  {"增大音量", MenuId::play_volume_up},
                                  {"减小音量", MenuId::play_volume_down},
                                  {"快进", MenuId::play_fast_forward},
                                  {"快退", MenuId::play_rewind},
                                  {"下一个", MenuId::play_next},
                                  {"上一个", MenuId::play_previous},
                                  {"当前播放项目", MenuId::play_now_playing},
                                  {"?循环播放", MenuId::loop_play},
                                  {"?随机播放", MenuId::shuffle_play},
                                  {"添加当前播放项目至我的收藏", MenuId::playing_to_favourites}};
// The order here is only the order on the screen. Speech commands find their items through
// speech_menu_ids, so lines may move without touching that table.
constexpr MenuLine reading_menu[] = {{"朗读", MenuId::reading_speak},
                                     {"暂停/继续", MenuId::reading_pause_continue},
                                     {"停止", MenuId::reading_stop},
                                     {"钱一行", MenuId::reading_previous_line},
                                     {"后一行", MenuId::reading_next_line},
                                     {"第一行", MenuId::reading_first_line},
                                     {"最后一行", MenuId::reading_last_line},
                                     {"打开当前朗读行链接", MenuId::reading_open_line_link},
                                     {"上一个", MenuId::reading_previous},
                                     {"下一个", MenuId::reading_next},
                                     {"当前朗读项目", MenuId::reading_current_item},
                                     {"拷贝", MenuId::reading_copy},
                                     {"追加拷贝", MenuId::reading_append_copy},
                                     {"拷贝全部", MenuId::reading_copy_all},
                                     {"追加拷贝全部", MenuId::reading_append_copy_all},
                                     {"添加当前朗读项目至我的收藏", MenuId::reading_to_favourites}};
constexpr MenuLine help_menu[] = {{"访问官网(&K)", MenuId::help_official_site},
                                  {"程序说明(&R)", MenuId::help_readme},
                                  {"升级日志(&H)", MenuId::help_update_log},
                                  {"建议反馈(&S)", MenuId::help_feedback},
                                  {"关于(&A)", MenuId::help_about},
                                  {"检测升级(&U)", MenuId::help_check_update}};
// The patch pack line carries an id although it opens a submenu: set_menu_captions needs that id
// to put the month into its caption.
constexpr MenuLine tray_menu[] = {{"显示/隐藏主窗口(&H)", MenuId::tray_show_hide},
                                  {"显示下载任务窗口(&Y)", MenuId::tray_downloads},
                                  {"查看默认地区天气(&W)", MenuId::tray_weather},
                                  {"今日星座运势(&E)", MenuId::tray_horoscope},
                                  {"最新彩票开奖结果(&N)", MenuId::tray_lottery},
                                  {"官方公告栏(&A)", MenuId::tray_announcements},
                                  {"网络对时(&T)", MenuId::tray_time_sync},
                                  {">托盘下载Windows系统补丁包(&D)", MenuId::tray_patch_pack},
                                  {"+Windows XP(&X)", MenuId::tray_patch_xp},
                                  {"+Windows7[32位](&W)", MenuId::tray_patch_win7_32},
                                  {"+Windows7[64位](&S)", MenuId::tray_patch_win7_64},
                                  {"查看定时任务(&C)", MenuId::tray_timed_task_view},
                                  {"打开默认下载/保存文件夹(&O)"},
                                  {"访问官网(&K)", MenuId::tray_official_site},
                                  {"建议反馈(&S)", MenuId::tray_feedback},
                                  {"检测升级(&U)", MenuId::tray_check_update},
                                  {"退出(&X)", MenuId::tray_exit}};

// The menu item of each speech command, in the order of SpeechMenu.
constexpr MenuId speech_menu_ids[] = {
    MenuId::reading_speak,         MenuId::reading_pause_continue, MenuId::reading_stop,
    MenuId::reading_previous_line, MenuId::reading_next_line,      MenuId::reading_first_line,
    MenuId::reading_last_line,     MenuId::reading_open_line_link, MenuId::reading_previous,
    MenuId::reading_next,          MenuId::reading_current_item,   MenuId::reading_copy,
    MenuId::reading_append_copy,   MenuId::reading_copy_all,       MenuId::voice_settings,
    MenuId::voice_output};
// Compares only the number of entries. A swap of two entries still compiles and would tie a speech
// command to the wrong item, so keep the order of SpeechMenu when changing either.
static_assert(std::size(speech_menu_ids) == speech_menu_count);

// Maps a list menu role to its place in MenuId by adding the role's number to list_first: role 0
// is list_first itself, role 3 is three places on. MenuId must therefore keep a run of values from
// list_first as long as ListMenuItem, with nothing else inside it.
constexpr MenuId list_id(ListMenuItem item) {
  return static_cast<MenuId>(static_cast<int>(MenuId::list_first) + static_cast<int>(item));
}
// The list menu's items by role, in order; the channels and the category set-up give them
// their captions.
constexpr MenuLine list_menu[] = {
    {"打开\tEnter", list_id(ListMenuItem::open)},
    {">打开方式(&H)", list_id(ListMenuItem::open_with)},
    {"+Tessarin\tCtrl+1", list_id(ListMenuItem::open_in_program)},
    {"+语音库\tCtrl+2", list_id(ListMenuItem::open_alternate)},
    {"+Internet Explorer\tCtrl+3", list_id(ListMenuItem::open_in_browser)},
    {"详细信息\tShift+Enter", list_id(ListMenuItem::details)},
    {"从当前列表位置播放全部项目(&A)", list_id(ListMenuItem::play_all)},
    {"\tCtrl+Enter", list_id(ListMenuItem::ctrl_enter)},
    {"\tCtrl+Shift+Enter", list_id(ListMenuItem::ctrl_shift_enter)},
    {"批量操作(&B)", list_id(ListMenuItem::batch)},
    {"当前歌手作品(&S)", list_id(ListMenuItem::singer)},
    {"当前专辑歌曲(&W)", list_id(ListMenuItem::album)},
    {"复制名称", list_id(ListMenuItem::copy_title)},
    {"复制地址", list_id(ListMenuItem::copy_url)},
    {"添加至我的收藏\tCtrl+S", list_id(ListMenuItem::add_to_favourites)},
    {"删除\tDelete", list_id(ListMenuItem::delete_row)},
    {"删除全部", list_id(ListMenuItem::delete_all)},
    {"回到首页", list_id(ListMenuItem::home)},
    {"返回", list_id(ListMenuItem::back)}};
// Catches a role added to ListMenuItem without a line here. Each line names its role, so a line in
// another place changes only what the user sees, as long as "+" lines stay below their ">" line.
static_assert(std::size(list_menu) == list_menu_item_count);
constexpr MenuLine search_menu[] = {{"删除当前记录(&D)", MenuId::search_delete_one},
                                    {"删除全部记录(&A)", MenuId::search_delete_all}};

// Check marks set from [settings] at start: the item is checked when the key is "1", or,
// for the keys marked, unless it is "0".
struct CheckMark {
  // Key under [settings], read once by set_check_marks.
  std::string_view key;
  MenuId item;
  // True for an item that is on by default: a missing key reads as empty, which is not "0", so the
  // item is checked.
  bool unless_zero;
};
// Only ticks that need nothing but a lookup are here. The ticks for hidden start and for disabled
// hot keys are set where those settings take effect, in apply_start_hidden and
// main_window_created.
constexpr CheckMark check_marks[] = {
    {"clocksound", MenuId::chime_no_prelude, false},
    {"clocktts", MenuId::chime_voice, false},
    {"eschide", MenuId::esc_hides, true},
    {"quickdownload", MenuId::quick_download, false},
    {"iedownload", MenuId::ie_download, false},
    {"playermusic", MenuId::external_player, false},
    {"ttstext", MenuId::voice_output, false},
    {"loopplay", MenuId::loop_play, false},
    {"shuffleplay", MenuId::shuffle_play, false},  // read only when loopplay is not "1"
};

// [settings] timeway: the chime submenu's checked item and the period of "时钟1".
struct ChimeWay {
  // The stored text, compared as text and not as a number.
  std::string_view value;
  MenuId item;
  // The period is the same for every chime that is on; only the entry that stops the chimes has 0.
  // How often it chimes is thus not decided by the timer's period.
  int period_ms;
};
constexpr ChimeWay chime_ways[] = {
    {"2", MenuId::chime_half, 1000},    {"3", MenuId::chime_twenty, 1000},
    {"4", MenuId::chime_quarter, 1000}, {"6", MenuId::chime_ten, 1000},
    {"7", MenuId::chime_five, 1000},    {"5", MenuId::chime_off, 0},
};
// Kept apart from the table because it is also the fallback: "1", an absent setting and an unknown
// value all end here.
constexpr ChimeWay hourly_chime = {"1", MenuId::chime_hourly, 1000};

// The favourites commands on the main window's combos.
class WindowFavourites : public FavouritesWindow {
 public:
  // Holds only a reference, so one can be made on the stack for a single command, as
  // MainWindow::favourites and delete_saved_entry do.
  explicit WindowFavourites(MainWindow& window) : w_(window) {}
  int category() const override { return w_.category(); }
  // The value attached to the selected site, not its position in the combo; -1 when nothing is
  // selected.
  int site() const override {
    const int i = w_.检索框.current();
    return i < 0 ? -1 : w_.检索框.item_value(i);
  }
  std::string site_text() const override {
    const int i = w_.检索框.current();
    return i < 0 ? std::string() : w_.检索框.item_text(i);
  }
  // Runs the same path as a choice by the user, so the running step is ended, the history is
  // cleared and the list is built anew.
  void select_site() override { w_.subsite_combo_item_selected(); }

 private:
  MainWindow& w_;
};

// The play controls on the main window's check items, "时钟2" and the list worker.
class WindowPlay : public PlayWindow {
 public:
  // Keeps references to the window, the list commands and the speech control, so all three must
  // outlive it. The constructor of MainWindow makes it after the other two for this reason.
  WindowPlay(MainWindow& window, ListCommands& commands, SpeechControl& speech)
      : w_(window), commands_(commands), speech_(speech) {}
  bool checked(PlayCheck item) const override { return menu(item).checked(); }
  void set_checked(PlayCheck item, bool on) override { menu(item).set_checked(on); }
  int timer2_period() const override { return w_.timer(2).period(); }
  void set_timer2_period(int ms) override { w_.timer(2).set_period(ms); }
  void end_list_worker() override { commands_.end_list_worker(); }
  // Does not end a running step itself; that is the separate call above.
  void start_list_worker(int category, int mode) override {
    commands_.start_list_worker(category, mode);
  }
  int category() const override { return w_.category(); }
  int site_value() const override {
    const int i = w_.检索框.current();
    return i < 0 ? -1 : w_.检索框.item_value(i);
  }
  std::string play_all_caption() const override {
    return w_.list_menu_item(ListMenuItem::play_all).caption();
  }
  void read_next() override { speech_.reading_menu_next_selected(); }

 private:
  // Indexed by PlayCheck, so the ids must stay in the order of that enum, and a new PlayCheck
  // value needs an entry here.
  ui::MenuItem menu(PlayCheck item) const {
    constexpr MenuId ids[] = {MenuId::loop_play, MenuId::shuffle_play, MenuId::external_player};
    return w_.menu_item(ids[static_cast<size_t>(item)]);
  }
  MainWindow& w_;
  ListCommands& commands_;
  SpeechControl& speech_;
};

}  // namespace

// Makes the services before any control or menu exists; those come in main_window_created. Objects
// that take another by reference must follow it: batch_ needs transfers_, play_window_ needs
// commands_ and speech_, and play_ needs play_window_. The hooks may name members that are made
// further down, such as transfers_ in the speech hooks, because they read the member when they are
// called and not when they are stored.
MainWindow::MainWindow(ProgramGlobals& globals, Options options)
    : g_(globals), options_(std::move(options)) {
  // An option that the caller supplied is kept; only an empty one gets the default.
  if (!options_.end_process)
    options_.end_process = [](int code) {
      // _Exit runs no destructors and does not write out stdio buffers, so anything still buffered
      // would be lost without this flush.
      std::fflush(nullptr);
      std::_Exit(code);
    };
  if (!options_.tray_available) options_.tray_available = [] { return ui::TrayIcon::available(); };
  // The vector counts from 0 while the timers' names count from 1, so index 3 is "时钟4".
  for (int i = 0; i < 4; ++i) timers_.push_back(std::make_unique<ui::Timer>());
  // "时钟4" fires once and is armed again after each quote.
  timers_[3]->set_single_shot(true);
  cues_ = std::make_unique<platform::system::SoundPlayer>();
  commands_ = std::make_unique<ListCommands>(
      g_.list, *this,
      UiThread{[](const std::function<void()>& work) { ui::call_on_ui(work); },
               [](const std::function<void()>& work) { ui::run_without_input(work); }});
  // One copy of this hook goes to the speech control, the reader window and the transfer queues,
  // so all their sounds pass through play_cue.
  auto cue = [this](std::string_view path) { play_cue(path); };
  speech_ = std::make_unique<SpeechControl>(
      g_.speech, g_.reading_queue, g_.reader, g_.items,
      SpeechHooks{cue,
                  [this](int category, const std::string& name, const std::string& entry) {
                    // Starts the next text of continuous reading. Name and entry are put into the
                    // globals before the new step starts, and the old step is ended first. A
                    // category of 0 or less only ends the old step and starts nothing.
                    g_.list.current_display_name = name;
                    g_.list.current_entry = entry;
                    commands_->end_list_worker();
                    if (category > 0)
                      commands_->start_list_worker(category, channel_mode::continuous_reading);
                  },
                  [this](int mode, std::string_view text) {
                    // transfers_ does not exist yet when this hook is stored; it is made further
                    // down in this constructor.
                    transfers_->save_queue_write_item(mode, text);
                  }});
  reader_ = std::make_unique<ReaderWindow>(
      g_.reader, ReaderHooks{cue, [this] { transfers_->open_save_folder(); },
                             [this] { settings_menu_default_save_folder_selected(*this); }});
  TransferHooks transfer_hooks;
  // Chooses where a transfer's channel runs: a download runs through run_channel_on_ui after the
  // list step has been ended, any other mode gets a thread of its own and leaves the list step
  // alone.
  transfer_hooks.run_channel = [this](int category, int mode, const std::string& entry) {
    if (mode == channel_mode::download) {
      // The download queue calls the channel directly, in place of the list worker's step.
      commands_->end_list_worker();
      // run_channel_on_ui has no entry parameter, so the entry travels in the globals.
      // start_own_thread takes it as an argument and leaves the current entry as it is.
      g_.list.current_entry = entry;
      commands_->run_channel_on_ui(category, mode);
    } else {
      commands_->start_own_thread(category, mode, entry);
    }
  };
  transfer_hooks.play_cue = cue;
  transfer_hooks.enable_main_window = [this](bool on) { window_.set_enabled(on); };
  // Leaves a window that is hidden in the tray where it is, and does not raise one that is
  // disabled by a sub-window.
  transfer_hooks.bring_main_to_front = [this] {
    if (window_.visible() && window_.enabled()) window_.bring_to_front();
  };
  // The operations menu and the tray menu offer the same command, so both items change together.
  // Both start hidden, see create_menus.
  transfer_hooks.show_download_items = [this](bool shown) {
    for (MenuId id : {MenuId::ops_downloads, MenuId::tray_downloads})
      menu_item(id).set_visible(shown);
  };
  transfer_hooks.open_file = [](const std::string& path) { platform::shell::open_text_file(path); };
  transfer_hooks.show_in_folder = [](const std::string& path) {
    platform::shell::show_in_folder(path);
  };
  transfer_hooks.start_list_worker = [this](int category, int mode) {
    commands_->end_list_worker();
    commands_->start_list_worker(category, mode);
  };
  transfers_ = std::make_unique<TransferQueues>(g_.queue, g_.http_client, transfer_hooks);
  batch_ = std::make_unique<BatchWindow>(
      *transfers_,
      BatchHooks{transfer_hooks.enable_main_window, transfer_hooks.bring_main_to_front,
                 [this](bool play, std::vector<std::string> lines) {
                   // Describes the list that the batch was taken from, in the form "name，entry": a
                   // top of history with name "A" and entry "B" gives "A，B". It stays empty when
                   // there is no history, and then the stored item line is left unchanged.
                   std::string parent_line;
                   if (!g_.list.history.empty()) {
                     // A reference and not a copy, because the remembered selection of this
                     // history entry is reset below when the selected site's value is 101.
                     auto& top = g_.list.history.top();
                     parent_line = top.display_name + "，" + top.entry;
                     if (检索框.current() >= 0 && 检索框.item_value(检索框.current()) == 101)
                       top.selection = 0;
                   }
                   if (play) {
                     // The queue gets its new lines and index 0 before the "next" command, since
                     // that command is what sets it going. The branch for reading follows the same
                     // pattern with the reading queue.
                     g_.play_queue.lines = std::move(lines);
                     if (!parent_line.empty()) g_.items.playing_item_line = parent_line;
                     g_.play_queue.current_index = 0;
                     play_->play_menu_next_selected();
                     return;
                   }
                   g_.reading_queue.lines = std::move(lines);
                   if (!parent_line.empty()) g_.items.reading_item_line = parent_line;
                   g_.reading_queue.current_index = 0;
                   speech_->reading_menu_next_selected();
                 }});
  play_window_ = std::make_unique<WindowPlay>(*this, *commands_, *speech_);
  // Gathers the parts of the program's globals that the play controls work on, so that they need
  // not know ProgramGlobals as a whole.
  play_ = std::make_unique<PlayControls>(
      PlayState{g_.play_queue, g_.media_player, g_.vlc_player, g_.media_url, g_.playing_item_title,
                g_.items.playing_item_line, g_.list, g_.reading_queue, g_.media_file},
      *play_window_);
  timer(2).on_timeout([this] { play_->main_timer2_periodic_event(); });
  recorded_ = std::make_unique<platform::system::SoundPlayer>();
  daily_ = make_daily_services();
  // The desktop's verdict on an address or file comes from the shell layer's thread; the
  // user hears of a failure on the user-interface thread, while this window lives.
  platform::shell::set_open_failed_handler(
      [this, alive = std::weak_ptr<int>(alive_)](const std::string& target) {
        // The weak pointer is tested inside the posted work and not when the report arrives. A
        // report that was queued while the window lived but runs after the destructor has reset
        // alive_ is dropped before `this` is used.
        ui::post_to_ui([this, alive, target] {
          if (alive.lock()) desktop_open_failed(target);
        });
      });
}

// Tells the user both ways: spoken first when voice output is ticked, then in a message box in any
// case.
void MainWindow::desktop_open_failed(const std::string& target) {
  const std::string text =
      "无法打开“" + target + "”：桌面没有可以打开它的程序，或者打开它的程序未能启动。";
  if (voice_output_on()) {
    // The feedback handler takes no text argument, so the text must be in the globals before the
    // call; speak_notice works in the same order.
    g_.speech.speech_text = text;
    speech_->main_label2_feedback_event();
  }
  ui::message_box(text, "Tessarin提醒您：", ui::Icon::warning);
}

// Hands the batch window the names and entries of the rows together with the name of the parent
// list, which is empty at the top level.
void MainWindow::list_menu_batch_selected() {
  const std::string parent =
      g_.list.history.empty() ? std::string() : g_.list.history.top().display_name;
  batch_->open(g_.list.row_names(), g_.list.row_entries(), parent);
}

void MainWindow::save_or_download_current_item(int kind) {
  transfers_->save_or_download_current_item(kind, g_.list.current_display_name,
                                            g_.list.current_entry);
}

// Runs one favourites command. The host and the command object live only for this call, so
// whatever has to last is kept in g_. The member pointer lets the menu items and the host method
// add_to_favourites_selected share this one path.
void MainWindow::favourites(void (FavouritesCommands::*command)()) {
  WindowFavourites host(*this);
  FavouritesCommands run(g_.list, g_.items, host);
  (run.*command)();
}

// Removes what could still call into the window before the members go. It touches no control, so
// it also suits a window whose main_window_created stopped early because another instance was
// running.
MainWindow::~MainWindow() {
  // First the source of new reports is cut off, then resetting alive_ makes those already queued
  // expire.
  platform::shell::set_open_failed_handler({});
  alive_.reset();
  // The daily tasks use the window, so they end first.
  daily_.reset();
  // Set-up steps still queued use the speech control.
  quenvox::wait_for_set_up();
  commands_->end_list_worker();
}

// Makes the window and then its controls, each of which needs window_ as its parent. Rectangles
// are left, top, width, height: the main list {256, 40, 344, 389} ends at 600, to the left of the
// side list, which starts at 632.
void MainWindow::create_controls() {
  // The caption stays empty until the single-instance check is done, so that a search for
  // the running instance can never find this window.
  window_ = ui::Window("主窗口", "", {50, 50, 833, 523});
  ui::Window::set_main_window(window_);
  总分类 = ui::ComboBox(window_, "总分类", {44, 79, 120, 20});
  检索框 = ui::ComboBox(window_, "检索框", {48, 152, 136, 20});
  超级列表框1 = ui::ListView(window_, "超级列表框1", {256, 40, 344, 389});
  用户名 = ui::ComboBox(window_, "用户名", {40, 220, 200, 20}, true);
  // Masked from the start; subsite_combo_item_selected turns it into a plain field of several
  // lines for the translation site and back again.
  密码 = ui::Edit(window_, "密码", {40, 280, 200, 24}, ui::Edit::Kind::masked);
  搜索站点 = ui::ComboBox(window_, "搜索站点", {40, 344, 200, 20});
  搜索 = ui::Button(window_, "搜索", "搜 索", {40, 376, 88, 32});
  舱菜单按钮 = ui::Button(window_, "舱菜单按钮", "舱菜单(&M)", {40, 421, 120, 30});
  筛选框 = ui::ComboBox(window_, "筛选框", {640, 280, 100, 20});
  地区框 = ui::ComboBox(window_, "地区框", {664, 352, 100, 20});
  超级列表框2 = ui::ListView(window_, "超级列表框2", {632, 48, 144, 192});
  标签1 = ui::Label(window_, "标签1", "Tessarin(&X)", {48, 56, 72, 24});
  标签1.set_buddy(总分类);
  // The auxiliary labels caption the inputs they stand above.
  标签2 = ui::Label(window_, "标签2", "", {40, 196, 200, 20});
  标签2.set_buddy(用户名);
  标签3 = ui::Label(window_, "标签3", "", {40, 256, 200, 20});
  标签3.set_buddy(密码);
  标签4 = ui::Label(window_, "标签4", "", {48, 128, 136, 20});
  标签4.set_buddy(检索框);
  标签5 = ui::Label(window_, "标签5", "", {40, 320, 200, 20});
  标签5.set_buddy(搜索站点);
  标签6 = ui::Label(window_, "标签6", "", {640, 256, 100, 20});
  标签6.set_buddy(筛选框);
  标签7 = ui::Label(window_, "标签7", "", {664, 328, 100, 20});
  标签7.set_buddy(地区框);
  // Ties the list model to the control before any event is connected and before the first channel
  // fills the list.
  g_.main_list.attach(超级列表框1);
  // Where no caption says what a control is for, a short word for its role does.
  const std::pair<ui::Control*, std::string_view> roles[] = {
      {&总分类, "分类"},     {&检索框, "站点"}, {&超级列表框1, "列表"},
      {&用户名, "搜索内容"}, {&密码, "密码"},   {&搜索站点, "搜索站点"},
      {&筛选框, "筛选"},     {&地区框, "地区"}, {&超级列表框2, "侧边列表"}};
  for (const auto& [control, role] : roles) control->set_role_name(role);
}

// Turns the menu tables into menus. The line "+?开启定时任务(&H)", for example, has level '+', loses
// that mark, then loses '?' and becomes the check item "开启定时任务(&H)" in the submenu opened last.
// Items with an id go into items_, indexed by MenuId, which is where menu_item finds them.
// connect_events relies on this having run.
void MainWindow::create_menus() {
  // Every item is made from the tables; those with an id are kept with the menu that
  // holds them.
  auto fill = [this](ui::Menu menu, std::span<const MenuLine> lines) {
    // Remembers the submenu opened last from one line to the next, so a "+" or "*" line needs a
    // ">" line before it in the same table. It is empty again for each new table.
    ui::Menu sub;
    for (const MenuLine& line : lines) {
      ui::Menu holder = menu;
      ui::MenuItem item;
      // Read before the mark is stripped, since the switch below still needs it. Calling front()
      // here and again after stripping means that a caption must not be empty, nor consist of a
      // level mark alone.
      const char level = line.caption.front();
      std::string_view caption = line.caption;
      if (level == '>' || level == '+' || level == '*') caption.remove_prefix(1);
      const bool check = caption.front() == '?';
      if (check) caption.remove_prefix(1);
      switch (level) {
        case '>':
          sub = menu.add_submenu(caption);
          // The submenu's own item is kept like any other, so it can be renamed or hidden by its
          // id.
          item = sub.as_item();
          break;
        case '+':
          holder = sub;
          item = sub.add_item(caption);
          break;
        case '*':
          holder = sub;
          // All "*" lines share group number 1, which is enough as long as a submenu holds a
          // single group.
          item = sub.add_radio_item(caption, 1);
          break;
        default:
          item = menu.add_item(caption);
      }
      if (check) item.set_checkable(true);
      // The menu is stored along with the item because a radio item is checked through the menu
      // that holds it, see set_chime_timer.
      if (line.id != MenuId::none) items_[static_cast<size_t>(line.id)] = {holder, item};
    }
  };
  ui::MenuBar bar = window_.menu_bar();
  const struct {
    std::string_view caption;
    std::span<const MenuLine> lines;
  } bar_menus[] = {{"操作(&C)", ops_menu},
                   {"设置(&S)", settings_menu},
                   {"播放控制(&B)", play_menu},
                   {"语音朗读控制(&V)", reading_menu},
                   {"帮助(&H)", help_menu}};
  for (const auto& m : bar_menus) fill(bar.add_menu(m.caption), m.lines);
  列表右键菜单 = ui::Menu(window_, "列表右键菜单");
  托盘菜单 = ui::Menu(window_, "托盘菜单");
  舱菜单 = ui::Menu(window_, "舱菜单");
  搜索菜单 = ui::Menu(window_, "搜索菜单");
  fill(列表右键菜单, list_menu);
  fill(托盘菜单, tray_menu);
  fill(搜索菜单, search_menu);
  // Both appear only when the transfer queues call the show_download_items hook.
  for (MenuId hidden : {MenuId::ops_downloads, MenuId::tray_downloads})
    menu_item(hidden).set_visible(false);
  tray_.set_tip("");
}

// Returns a handle by value, through which callers change the real menu item. An id without a line
// in the tables has no item behind it, so a new id needs both.
ui::MenuItem MainWindow::menu_item(MenuId id) const {
  return items_[static_cast<size_t>(id)].item;
}

ui::MenuItem MainWindow::list_menu_item(ListMenuItem item) const {
  return menu_item(list_id(item));
}

// Connects every control and menu item to its command. Controls and menus must exist by now, and
// so must the services, since some handlers are given to them directly. The connect_ functions
// called here do the same for the parts that live in other modules.
void MainWindow::connect_events() {
  window_.on_close_request([this] { return main_window_close_requested(); });
  window_.on_shown([this] { main_window_shown(); });
  window_.on_hidden([this] { main_window_hidden(); });
  window_.on_destroy([this] { main_window_will_be_destroyed(); });
  // Escape hides the window by way of a close request, which ends in main_window_close_requested.
  // It counts as handled even when the setting is off, so it goes no further; with a modifier it
  // is left to others.
  window_.on_key([this](int vk, int modifiers) {
    if (vk != ui::vk::escape || modifiers != 0) return false;
    if (menu_item(MenuId::esc_hides).checked()) window_.request_close();
    return true;
  });
  tray_.on_event([this](int kind) { main_window_tray_event(kind); });

  总分类.on_selected([this](int) { category_combo_item_selected(); });
  检索框.on_selected([this](int) { subsite_combo_item_selected(); });
  // Enter or Space in either combo moves on to the first of main list, search field and password
  // field that can take input. Any modifier leaves the key to the combo.
  auto move_on = [this](int vk, int modifiers) {
    if ((vk != ui::vk::enter && vk != ui::vk::space) || modifiers != 0) return false;
    if (超级列表框1.enabled())
      超级列表框1.set_focus();
    else if (用户名.enabled())
      用户名.set_focus();
    else
      密码.set_focus();
    return true;
  };
  总分类.on_key(move_on);
  检索框.on_key([this, move_on](int vk, int modifiers) {
    // Backspace is the way back from the site combo to the category combo. It is tested first,
    // since move_on would refuse it.
    if (vk == ui::vk::back && modifiers == 0) {
      总分类.set_focus();
      return true;
    }
    return move_on(vk, modifiers);
  });

  超级列表框1.on_selection_changed([this](int) { g_.list.main_list_item_changed(); });
  // Makes sure that a list in focus has a current item. With rows but no selection the first row
  // is selected; otherwise no selection event would come, so the handler is called directly to
  // refresh the current item.
  超级列表框1.on_focus([this] {
    if (g_.list.row_count() > 0 && 超级列表框1.selected() < 0)
      超级列表框1.set_selected(0);
    else
      g_.list.main_list_item_changed();
  });
  // A double click where no row is selected opens nothing.
  超级列表框1.on_double_click([this](int) {
    if (超级列表框1.selected() >= 0) commands_->list_menu_open_selected();
  });
  connect_list_keys(*this);
  connect_search_inputs(*this);
  create_cabin_menu(*this);

  // Wraps a member pointer as a menu handler. The local name hides the method of the same name,
  // hence this-> inside.
  const auto favourites = [this](void (FavouritesCommands::*command)()) {
    return [this, command] { this->favourites(command); };
  };
  // A check item whose tick is stored as "1" or "0" under [settings].
  const auto toggle_setting = [this](MenuId id, std::string_view key) {
    // The key is captured as a string_view and kept for as long as the menu lives, so callers must
    // pass a literal and not a temporary string.
    return [this, id, key] { toggle_check_item(*this, id, key); };
  };
  struct {
    ui::MenuItem item;
    std::function<void()> handler;
  } handlers[] = {
      {menu_item(MenuId::ops_hide), [this] { ops_menu_hide_selected(); }},
      {menu_item(MenuId::ops_exit), [this] { ops_menu_exit_selected(); }},
      {menu_item(MenuId::tray_show_hide), [this] { tray_menu_show_hide_selected(); }},
      {menu_item(MenuId::tray_exit), [this] { tray_menu_exit_selected(); }},
      {list_menu_item(ListMenuItem::open), [this] { commands_->list_menu_open_selected(); }},
      {list_menu_item(ListMenuItem::home), [this] { commands_->list_menu_home_selected(); }},
      {list_menu_item(ListMenuItem::back), [this] { commands_->list_menu_back_selected(); }},
      {list_menu_item(ListMenuItem::add_to_favourites),
       favourites(&FavouritesCommands::list_menu_add_to_favourites_selected)},
      {list_menu_item(ListMenuItem::delete_row),
       favourites(&FavouritesCommands::list_menu_delete_selected)},
      {list_menu_item(ListMenuItem::delete_all),
       favourites(&FavouritesCommands::list_menu_delete_all_selected)},
      {menu_item(MenuId::reading_to_favourites),
       favourites(&FavouritesCommands::add_reading_item_to_favourites)},
      {menu_item(MenuId::playing_to_favourites),
       favourites(&FavouritesCommands::add_playing_item_to_favourites)},
      {list_menu_item(ListMenuItem::batch), [this] { list_menu_batch_selected(); }},
      {menu_item(MenuId::ops_downloads), [this] { transfers_->show_download_window(); }},
      {menu_item(MenuId::open_save_folder), [this] { transfers_->open_save_folder(); }},
      {menu_item(MenuId::tray_downloads), [this] { transfers_->show_download_window(); }},
      {menu_item(MenuId::quick_download), toggle_setting(MenuId::quick_download, "quickdownload")},
      {menu_item(MenuId::ie_download), toggle_setting(MenuId::ie_download, "iedownload")},
      {list_menu_item(ListMenuItem::play_all),
       [this] { play_->list_menu_play_all_from_here_selected(); }},
  };
  for (auto& h : handlers) h.item.on_selected(h.handler);
  // The play commands all have the same signature, so a table of member pointers replaces one
  // lambda for each.
  const struct {
    MenuId id;
    void (PlayControls::*command)();
  } play_commands[] = {
      {MenuId::play_play, &PlayControls::play_menu_play_selected},
      {MenuId::play_pause_resume, &PlayControls::play_menu_pause_resume_selected},
      {MenuId::play_stop, &PlayControls::play_menu_stop_selected},
      {MenuId::play_volume_up, &PlayControls::play_menu_volume_up_selected},
      {MenuId::play_volume_down, &PlayControls::play_menu_volume_down_selected},
      {MenuId::play_fast_forward, &PlayControls::play_menu_fast_forward_selected},
      {MenuId::play_rewind, &PlayControls::play_menu_rewind_selected},
      {MenuId::play_next, &PlayControls::play_menu_next_selected},
      {MenuId::play_previous, &PlayControls::play_menu_previous_selected},
      {MenuId::play_now_playing, &PlayControls::play_menu_now_playing_selected},
      {MenuId::loop_play, &PlayControls::play_menu_loop_selected},
      {MenuId::shuffle_play, &PlayControls::play_menu_shuffle_selected},
      {MenuId::player_program, &PlayControls::settings_menu_player_program_selected},
      {MenuId::external_player, &PlayControls::settings_menu_external_player_default_selected},
  };
  for (const auto& c : play_commands)
    menu_item(c.id).on_selected([this, command = c.command] { (play_.get()->*command)(); });
  // The speech control asks for items by SpeechMenu and knows nothing of MenuId; the index into
  // speech_menu_ids translates between the two.
  speech_->connect_menus(
      [this](SpeechMenu item) { return menu_item(speech_menu_ids[static_cast<size_t>(item)]); });
  connect_update_menus(*this);
  connect_announcement_menus(*this);
  connect_settings_menus(*this);
  connect_daily_services();
}

// Runs the start-up in a fixed order and returns false, without having made a control, when
// another instance is running. Later steps lean on earlier ones: ticks need the menus, the notices
// need the window, and the first list comes last, when settings and services are in place.
bool MainWindow::main_window_created() {
  // 1. Versions and folder (the program folder is known from the start).
  g_.numeric_version = numeric_version;
  g_.display_version = display_version;

  // 2. Single instance: a second start raises the first one's window and ends.
  instance_ = std::make_unique<platform::system::SingleInstance>(std::string(instance_name),
                                                                 program_folder());
  if (!instance_->first()) return false;

  // 11.1 ahead of its turn: starting the speech library lists every voice it has and
  // probes the sound devices, so it runs on the library's set-up thread while the window is
  // built and shown. A call of the library waits for it: the first speech is never lost.
  quenvox::set_up_beside(start_speech_library);

  // These three keep their order: menus are children of the window, and handlers attach to both
  // controls and menu items.
  create_controls();
  create_menus();
  connect_events();
  // A later start brings this window back from the tray or the task bar, in front and with
  // the focus.
  instance_->on_activate([this] {
    // A hidden window goes through toggle_window_shown, which restores it in that state. One that
    // is shown already is only brought to the front.
    if (!window_.visible())
      toggle_window_shown();
    else if (window_.minimized())
      window_.restore();
    window_.bring_to_front();
  });

  // 3. Caption and tray icon; the icon goes to the tray once the window is on the screen
  // (set_up_after_shown).
  const std::string caption = std::string(product) + " " + g_.numeric_version;
  window_.set_caption(caption);
  tray_.set_tip(caption);

  // 4. Internet line, asked once.
  if (read_config_value("settings", "AP").empty()) {
    // Either answer stores a value that is not empty, so the question does not return at the next
    // start. Anything other than yes, closing the box included, is stored as "0".
    ui::MessageBox box;
    box.text = "亲爱的用户，为了给您更好的使用体验，请告诉我您是否为电信用户？";
    box.title = "接入点设置：";
    box.icon = ui::Icon::question;
    box.buttons = ui::Buttons::yes_no;
    write_config_value("settings", "AP", ui::message_box(box) == ui::answer_yes ? "1" : "0");
  }
  // Every site setting the file lacks, empty, so that the user finds what to fill in.
  add_missing_site_settings();

  // 5. Browser command: addresses go to the desktop's browser, never through a shell.
  g_.browser_command = "xdg-open ";

  // 7. Media player: invisible, full volume.
  g_.media_player.create(reinterpret_cast<MediaPlayerControl::Handle>(this), 11, 141);
  g_.media_player.ui_mode("invisible", true);
  g_.media_player.volume(100, true);

  // 8. Usage report, not waited for.
  std::thread(usage_report_thread, 1).detach();

  // 9. Start-up notices, to their end.
  daily_->run_start_notices();

  // 10. Volume of both players.
  const int volume = config_int("location", "volume", 0, volume_range);
  // Volumes up to 26 are not restored but replaced by 56, so the program does not start close to
  // silent: 26 or an absent setting gives 56, while 27 stays 27.
  const int applied = volume > 26 ? volume : 56;
  g_.media_player.volume(applied, true);
  g_.vlc_player.set_volume(applied);
  // From here on the shut-down may store the player's volume. Before this point it would have
  // stored the 100 set in step 7.
  volume_applied_ = true;

  // 11. Speech: the stored voice and the end-of-speech routine, on the set-up thread after
  // the start, in their turn after the start-up notices.
  quenvox::set_up_beside([speech = speech_.get()] { speech->speech_launch_setup(); });
  // A library file that is there but cannot be loaded (cut short by an interrupted copy or
  // update) leaves the program silent: the user is told which file it is.
  // Told from the file itself, which is loaded on the set-up thread.
  if (quenvox::damaged())
    ui::message_box("语音库文件 " + path_to_gbk(quenvox::library_file()) +
                        " 已损坏或不完整，无法载入，程序将不能朗读。请重新安装这个文件。",
                    "Tessarin提醒您：", ui::Icon::warning);
  // Settings that cannot be stored would be asked for again at every start: said once,
  // aloud and shown, now that speech is set up.
  if (!config_writable()) {
    const std::string text = "设置无法保存：程序文件夹 " + path_to_gbk(program_folder()) +
                             " 不能写入，您的设置和列表都不会被保存。";
    quenvox::qvttsSpeakA(text.c_str());
    ui::message_box(text, "Tessarin提醒您：", ui::Icon::warning);
  }

  // 12. Hot keys: registered once the window is on the screen (set_up_after_shown).
  menu_item(MenuId::keys_off).set_checked(read_config_value("settings", "unkey") == "1");

  // 13. The text functions of "脚本组件1" are script_ascii_to_unicode and
  // script_unicode_to_ascii of the script layer.

  // 14 to 17.
  set_check_marks();
  // Needs the chime submenu from create_menus, because it ticks a radio item there as well as
  // setting the timer.
  set_chime_timer();
  apply_autorun_setting(*this);
  set_menu_captions();

  // 18. The stored category and its stored site, whose channel builds the first list.
  总分类.clear();
  // The value travels with each item, and category() returns that value. Only the stored setting
  // works with the position in the combo.
  for (const Category& c : categories()) 总分类.add_item(c.text, c.value);
  总分类.set_current(stored_position("cabin"));
  总分类.set_focus();
  // Called directly, so the first list does not depend on whether setting the combo by program
  // raises a selection event.
  category_combo_item_selected();
  return true;
}

// Posts the tray icon and the hot keys to the event loop. The flag makes it happen once, however
// often this is called.
void MainWindow::set_up_after_shown() {
  ui::post_to_ui([this, alive = std::weak_ptr<int>(alive_)] {
    // The weak pointer comes first because the two flags are members and may be read only while
    // the window exists. A shut-down that has begun stops the set-up too, so no hot key is
    // registered after all have been released.
    if (alive.expired() || destroyed_ || set_up_after_shown_) return;
    set_up_after_shown_ = true;
    tray_.show();
    // Relies on the tick set in step 12 of main_window_created.
    if (!menu_item(MenuId::keys_off).checked()) register_hot_keys(*this);
  });
}

void MainWindow::set_check_marks() {
  // Read ahead of the loop because looping rules out shuffling: with loopplay "1" the shuffle item
  // is skipped and stays unticked, whatever is stored for it.
  const bool loop = read_config_value("settings", "loopplay") == "1";
  for (const CheckMark& mark : check_marks) {
    if (mark.key == "shuffleplay" && loop) continue;
    const std::string value = read_config_value("settings", mark.key);
    // For a missing key the value is empty: "eschide" is then ticked, as "" is not "0", while
    // "quickdownload" is not, as "" is not "1".
    menu_item(mark.item).set_checked(mark.unless_zero ? value != "0" : value == "1");
  }
}

// Takes over the stored chime: "4" ticks the quarter-hour item with a period of 1000, "5" ticks
// the item that stops the chimes with a period of 0, and "" or "9" leaves the hourly chime chosen.
void MainWindow::set_chime_timer() {
  const std::string way = read_config_value("settings", "timeway");
  const ChimeWay* chosen = &hourly_chime;
  for (const ChimeWay& w : chime_ways)
    if (w.value == way) chosen = &w;
  // The chime items sit in a submenu, so the tick must be set through that submenu, which
  // create_menus stored beside the item.
  PlacedItem& chime = items_[static_cast<size_t>(chosen->item)];
  chime.menu.check_radio(chime.item);
  timer(1).set_period(chosen->period_ms);
}

// Replaces captions that are only known at run time or that name their keys. With
// patch_pack_month() at 3 the first one reads "下载 3 月Windows系统补丁包(&D)".
void MainWindow::set_menu_captions() {
  struct {
    ui::MenuItem item;
    std::string caption;
  } captions[] = {
      {menu_item(MenuId::tray_patch_pack),
       "下载 " + std::to_string(patch_pack_month()) + " 月Windows系统补丁包(&D)"},
      {menu_item(MenuId::search_delete_one), "清除当前记录\tCtrl+Delete"},
      {menu_item(MenuId::search_delete_all), "清除全部记录\tCtrl+Shift+Delete"},
      {list_menu_item(ListMenuItem::delete_all), "删除全部\tCtrl+Shift+Delete"},
      {list_menu_item(ListMenuItem::back), "返回\tBackspace"},
      {list_menu_item(ListMenuItem::home), "回到首页\tShift+Backspace"},
  };
  for (auto& c : captions) c.item.set_caption(c.caption);
}

void MainWindow::prepare_sound() {
  cues_->prepare();
}

// To be called while the window is shown: ops_menu_hide_selected switches between the two states
// and would show a hidden window.
void MainWindow::apply_start_hidden() {
  if (read_config_value("settings", "openhide") != "1") return;
  menu_item(MenuId::start_hidden).set_checked(true);
  ops_menu_hide_selected();
}

// ---------------------------------------------------------------- visibility and tray

bool MainWindow::window_shown() const {
  return window_.visible() && !window_.minimized();
}

// Switches between shown and hidden, in spite of its name. The menu item, the close request,
// Escape, the tray menu and the hidden start all end here. A shown window is hidden with a sound;
// a hidden or minimized one comes back without one.
void MainWindow::ops_menu_hide_selected() {
  if (window_shown()) {
    // Without a tray a hidden window could not be reached again: it goes to the task bar.
    if (options_.tray_available())
      window_.hide();
    else
      window_.minimize();
    play_cue("\\sound\\hide.wav");
    return;
  }
  // The minimized state needs restore; a window that is merely hidden needs show.
  if (window_.minimized())
    window_.restore();
  else
    window_.show();
  // Whether the window may come to the front is tested after it has been shown, because a disabled
  // one gives way to its sub-window.
  if (window_.enabled()) {
    window_.bring_to_front();
    return;
  }
  // An open modal sub-window keeps the main window disabled: it comes to the front instead,
  // and a disabled main window never does.
  for (std::string_view caption : {"文件保存", "批量操作", "音库设置", "快捷键设置"}) {
    // Sub-windows are looked for by caption, so a changed caption there must be changed in this
    // list too. The first visible one is raised and the search ends.
    if (ui::Window sub = ui::Window::find(caption); sub.valid() && sub.visible()) {
      sub.bring_to_front();
      return;
    }
  }
  // The post editor is held as a member, so it is reached directly and not by its caption.
  if (post_editor_ && post_editor_->open()) post_editor_->window.bring_to_front();
}

// Window state is tested again after the switch, so the focus is set only when the window has just
// been shown.
void MainWindow::tray_menu_show_hide_selected() {
  ops_menu_hide_selected();
  // A disabled window cannot take the focus: its modal sub-window has it, in front.
  if (window_shown() && window_.enabled()) window_.set_focus();
}

// Returning false refuses the close: the close button puts the window away and the program keeps
// running. The way out is the exit command.
bool MainWindow::main_window_close_requested() {
  ops_menu_hide_selected();
  return false;
}

// Takes both a stored task and the tick; a task that is stored but switched off does not hold up
// the exit.
bool MainWindow::timed_task_armed() const {
  return !read_config_value("settings", "timing").empty() &&
         menu_item(MenuId::timed_task_on).checked();
}

// Asks only while a timed task is armed, and only a yes allows the exit. Without such a task it
// agrees at once.
bool MainWindow::main_window_can_be_closed() {
  if (!timed_task_armed()) return true;
  ui::MessageBox box;
  box.text = "当前还有定时项目正在运行，你确实要退出程序吗？";
  box.title = "询问：";
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  return ui::message_box(box) == ui::answer_yes;
}

// Kind 3 opens the tray menu. Any other kind shows the window and does not hide it when it is
// already there.
void MainWindow::main_window_tray_event(int kind) {
  if (kind == 3) {
    托盘菜单.popup_at_cursor();
    return;
  }
  window_.show();
  window_.bring_to_front();
}

// Returns 1 when the window is now shown and 0 when it is now hidden. Unlike
// ops_menu_hide_selected it looks at visibility alone, does not check for a tray and plays no
// sound.
int MainWindow::toggle_window_shown() {
  if (window_.visible()) {
    window_.hide();
    return 0;
  }
  window_.restore();
  return 1;
}

// The tray menu's first item, "显示/隐藏主窗口(&H)", offers the opposite of the present state.
void MainWindow::main_window_shown() {
  menu_item(MenuId::tray_show_hide).set_caption("隐藏主窗口(&H)");
}

void MainWindow::main_window_hidden() {
  menu_item(MenuId::tray_show_hide).set_caption("显示主窗口(&R)");
}

// ---------------------------------------------------------------- exit

void MainWindow::ops_menu_exit_selected() {
  // With a timed task the user is asked, and a refusal leaves everything running. Without one, a
  // window that is not shown gives a sound instead, as nothing on the screen would tell that the
  // program has ended.
  if (timed_task_armed()) {
    if (!main_window_can_be_closed()) return;
  } else if (!window_shown()) {
    play_cue("\\sound\\esit.wav");
    // Gives the sound time to be heard, since the end of the process would cut it off.
    ui::wait_ms(290);
  }
  window_.destroy();
  // The destroy event runs the shut-down; when the window was gone already, run it here.
  if (!destroyed_) main_window_will_be_destroyed();
}

// Shuts everything down and ends the process. State that must survive is stored first, then speech
// and player are released, then running work is told to stop, and last the traces outside the
// window go: hot keys and tray icon.
void MainWindow::main_window_will_be_destroyed() {
  if (destroyed_) return;
  // Set before the work starts, because both the destroy event and ops_menu_exit_selected may get
  // here, and so that a queued set_up_after_shown does nothing.
  destroyed_ = true;
  // A session that ends while start-up still asks its questions keeps the stored volume:
  // the player does not hold it yet.
  if (volume_applied_)
    write_config_value("location", "volume", std::to_string(g_.media_player.volume()));
  // A session that ends while start-up still asks its questions: the library's set-up is
  // let finish before it is released (every call waits for it).
  quenvox::qvttsUninit(0);
  // Must follow the write of the volume above, which still asks the player.
  g_.media_player.close();
  // Workers are marked ended and not waited for; an ended step writes nothing any more. A
  // download or save still writing is ended by its cancel flag, which deals with its file.
  commands_->end_list_worker();
  daily_->end_daily_worker();
  commands_->end_own_threads();
  g_.http_client.cancel_download();
  end_transfers_for_exit();
  // Files are opened and closed within each operation, so none is open here.
  unregister_all_hot_keys(*this);
  // Done explicitly because the default end_process runs no destructor that could remove the icon.
  tray_.hide();
  // Called directly, unlike the report at the start: a detached thread would die with the process
  // before it had sent anything.
  report_usage_to_server(2);
  options_.end_process(0);
}

// ---------------------------------------------------------------- category and site

void MainWindow::category_combo_item_selected() {
  // Everything that belongs to the previous category goes first. The site combo must be filled and
  // positioned before subsite_combo_item_selected, which reads the selected site from it.
  检索框.clear();
  用户名.clear();
  密码.set_text("");
  const int k = category();
  if (const Category* c = category_by_value(k)) {
    // A site without a combo text exists in the tables but is not offered for selection.
    for (const SiteDef& site : category_sites(*c))
      if (!site.combo_text.empty()) 检索框.add_item(site.combo_text, site.value);
    // Each category remembers its own site under its own key; subsite_combo_item_selected writes
    // it.
    检索框.set_current(stored_position(c->location_key));
    if (!c->history_kind.empty()) {
      g_.search_history_kind = c->history_kind;
      search_keyword_history(*this, 1, c->history_kind);
    }
    // Comes before the site's channel runs, so settings made by the channel or by the site's own
    // rules have the last word.
    apply_category_controls(*this, k);
  }
  subsite_combo_item_selected();
  // The position is stored and not the category's value, matching stored_position("cabin") at
  // start. A category inserted ahead of others shifts what the stored number means.
  write_config_value("location", "cabin", std::to_string(总分类.current()));
}

void MainWindow::subsite_combo_item_selected() {
  // Both workers end before the list is rebuilt. An ended list step no longer holds its slot, so
  // rows it still hands over cannot mix with the new site's list.
  commands_->end_list_worker();
  daily_->end_daily_worker();
  const int k = category();
  const int current = 检索框.current();
  const int site = current < 0 ? -1 : 检索框.item_value(current);
  // A new site starts a new path, so going back cannot lead into the list of the site before.
  g_.list.clear_history(site);
  const Category* c = category_by_value(k);
  // Without a known category the old step has been ended and the history cleared, but no list is
  // built and no position is stored.
  if (c == nullptr) return;
  if (k == category::chat_room || k == category::query) 用户名.clear();
  commands_->run_channel_on_ui(k, channel_mode::open);
  if (k == category::chat_room) search_box_item_selected(*this);
  // The forum sets its search controls after its channel has run, so these values win over
  // whatever was there before. Its history kind is fixed here and not taken from the category
  // table.
  if (k == category::forum) {
    用户名.clear();
    g_.search_history_kind = "bbs";
    search_keyword_history(*this, 1, "bbs");
    标签2.set_caption("输入搜索内容");
    搜索.set_caption("搜 索");
    密码.set_enabled(false);
    标签3.set_enabled(false);
    超级列表框1.set_enabled(true);
  }
  // Stores the position read at the beginning, before the channel ran, so a channel that changes
  // the combo does not change what is remembered. With no site selected this is -1.
  write_config_value("location", c->location_key, std::to_string(current));
  // The translation site takes its text in "密码", plain and on many lines; for every
  // other site it is the masked password field again.
  const bool translation = k == category::query && site == translation_site;
  密码.set_kind(translation ? ui::Edit::Kind::multi_line : ui::Edit::Kind::masked);
  // Its caption follows, so that a reader never names the password field by the
  // translation's caption.
  if (!translation && 标签3.caption() == "翻译内容") 标签3.set_caption("密码");
  // Only in this category does the site decide whether the field can be used: on for translation,
  // off for the others. Elsewhere the state set before stays.
  if (k == category::query) {
    if (translation) 标签3.set_caption("翻译内容");
    密码.set_enabled(translation);
    标签3.set_enabled(translation);
  }
}

// ---------------------------------------------------------------- ListWindow

int MainWindow::category() const {
  const int current = 总分类.current();
  return current < 0 ? -1 : 总分类.item_value(current);
}

bool MainWindow::voice_output_on() const {
  return menu_item(MenuId::voice_output).checked();
}

bool MainWindow::external_player_on() const {
  return menu_item(MenuId::external_player).checked();
}

std::string MainWindow::user_name_text() const {
  return 用户名.text();
}

bool MainWindow::main_list_enabled() const {
  return 超级列表框1.enabled();
}

void MainWindow::focus(Focus target) {
  switch (target) {
    case Focus::main_list:
      超级列表框1.set_focus();
      break;
    case Focus::user_name:
      用户名.set_focus();
      break;
    case Focus::site_combo:
      检索框.set_focus();
      break;
  }
}

// Takes a path below the program folder in Windows form, such as "\\sound\\hide.wav". A cue_played
// option receives that original form, while the player gets the full path in GBK.
void MainWindow::play_cue(std::string_view windows_path) {
  if (options_.cue_played) options_.cue_played(windows_path);
  cues_->play(path_to_gbk(program_path(windows_path)));
}

void MainWindow::warning(std::string_view text, std::string_view title) {
  ui::message_box(text, title, ui::Icon::warning);
}

namespace {

// Shared by input_number and input_text, which differ only in whether a whole number is demanded.
// The answer of the input box is passed on unchanged.
std::optional<std::string> ask_input(std::string_view prompt, std::string_view title,
                                     std::string_view initial, bool whole_number) {
  ui::InputBox box;
  box.prompt = prompt;
  box.title = title;
  box.initial = initial;
  box.whole_number = whole_number;
  return ui::input_box(box);
}

}  // namespace

std::optional<std::string> MainWindow::input_number(std::string_view prompt, std::string_view title,
                                                    std::string_view initial) {
  return ask_input(prompt, title, initial, true);
}

void MainWindow::show_video_window(std::string_view caption, std::string_view url) {
  open_video_window(caption, url);
}

void MainWindow::choose_player_program() {
  play_->settings_menu_player_program_selected();
}

bool MainWindow::play_in_external_player(std::string_view address) {
  // The leading :: selects the free function. Without it the method would call itself without end;
  // the same holds for the file variant below.
  return ::play_in_external_player(address);
}

bool MainWindow::play_file_in_external_player(std::string_view path) {
  return ::play_file_in_external_player(path);
}

// Takes a step's event to the handler of its label. ListWorker calls it on the user-interface
// thread and only while the step still holds the slot, so handlers may touch controls freely. The
// lambdas capture by reference, which works because one is called before this returns.
void MainWindow::feedback(int label, int value, ChannelStep& step) {
  // The handlers of the seven labels, each with the subsystem whose work it does.
  const std::array<std::function<void()>, 7> handlers = {
      [&] { reader_->main_label1_feedback_event(); },
      [&] { speech_->main_label2_feedback_event(); },
      [&] { play_->main_label3_feedback_event(); },
      [&] { label4_feedback(value, step.work_text); },
      [&] {
        // Label 5 moves the focus: 1 to the main list, -1 to the search field, and any other value
        // leaves it where it is.
        if (value == 1) 超级列表框1.set_focus();
        if (value == -1) 用户名.set_focus();
      },
      [&] {
        // The forum's handler gets what it needs in one bundle: the list, the play queue, the
        // present shuffle tick and a way to open the forum again.
        main_label6_feedback_event(
            {*this, g_.list, g_.play_queue, play_window_->checked(PlayCheck::shuffle),
             [this] { commands_->run_channel_on_ui(category::forum, channel_mode::open); }});
      },
      [&] { queue_item_failed(value); },
  };
  // Labels count from 1 and the array from 0, so label 3 calls handlers[2]. A label outside 1 to 7
  // is ignored.
  if (label >= 1 && label <= 7) handlers[static_cast<size_t>(label - 1)]();
}

// A queue item failed: the reading and play queues move on in their direction; the save and
// download queues decide for themselves.
void MainWindow::queue_item_failed(int mode) {
  // Going on in the same direction matters: a user stepping back past a failed text would
  // otherwise be thrown forward to the one just left.
  if (mode == channel_mode::continuous_reading) {
    if (g_.reading_queue.direction == 1)
      speech_->reading_menu_next_selected();
    else
      speech_->reading_menu_previous_selected();
  } else if (mode == channel_mode::play_queue_item) {
    play_->play_queue_item_failed();
  } else {
    label7_feedback(mode);
  }
}

// ---------------------------------------------------------------- ChannelHost

namespace {

// Where the texts and arrays of the host live, in the order of their enums.
using TextOf = std::string& (*)(ProgramGlobals&);
// Functions and not member pointers, because some of the texts lie directly in ProgramGlobals and
// others inside its nested parts, which one member pointer type cannot express.
constexpr TextOf host_texts[] = {
    [](ProgramGlobals& g) -> std::string& { return g.items.item_title; },
    [](ProgramGlobals& g) -> std::string& { return g.item_entry; },
    [](ProgramGlobals& g) -> std::string& { return g.items.item_row_text; },
    [](ProgramGlobals& g) -> std::string& { return g.item_text; },
    [](ProgramGlobals& g) -> std::string& { return g.items.opened_item_line; },
    [](ProgramGlobals& g) -> std::string& { return g.items.reading_item_line; },
    [](ProgramGlobals& g) -> std::string& { return g.items.playing_item_line; },
    [](ProgramGlobals& g) -> std::string& { return g.playing_item_title; },
    [](ProgramGlobals& g) -> std::string& { return g.bookmark_text; },
    [](ProgramGlobals& g) -> std::string& { return g.items.access_time_text; },
    [](ProgramGlobals& g) -> std::string& { return g.reader.reader_title; },
    [](ProgramGlobals& g) -> std::string& { return g.media_url; },
    [](ProgramGlobals& g) -> std::string& { return g.download_url; },
    [](ProgramGlobals& g) -> std::string& { return g.media_file; },
};
// Guards the number of entries only; their order must be kept in step with HostText by hand.
static_assert(std::size(host_texts) == host_text_count);
// These arrays are all direct members of ProgramGlobals, so plain member pointers do. The index is
// RowArray, in the same order.
constexpr std::vector<std::string> ProgramGlobals::*row_arrays[] = {
    &ProgramGlobals::side_entries,  &ProgramGlobals::singer_entries,
    &ProgramGlobals::album_entries, &ProgramGlobals::aux_row_texts,
    &ProgramGlobals::row_links,     &ProgramGlobals::forum_floor_texts,
    &ProgramGlobals::singer_names,
};
static_assert(std::size(row_arrays) == row_array_count);

}  // namespace

// Gives the common base handle for operations that every control has, such as enabling and focus.
// There is no default case, so compilers that check switches over enums can point out a new
// control.
ui::Control MainWindow::host_control(HostControl control) const {
  switch (control) {
    case HostControl::总分类:
      return 总分类;
    case HostControl::检索框:
      return 检索框;
    case HostControl::用户名:
      return 用户名;
    case HostControl::密码:
      return 密码;
    case HostControl::搜索站点:
      return 搜索站点;
    case HostControl::筛选框:
      return 筛选框;
    case HostControl::地区框:
      return 地区框;
    case HostControl::超级列表框1:
      return 超级列表框1;
    case HostControl::超级列表框2:
      return 超级列表框2;
    case HostControl::搜索:
      return 搜索;
    case HostControl::标签1:
      return 标签1;
    case HostControl::标签2:
      return 标签2;
    case HostControl::标签3:
      return 标签3;
    case HostControl::标签4:
      return 标签4;
    case HostControl::标签5:
      return 标签5;
    case HostControl::标签6:
      return 标签6;
    case HostControl::标签7:
      return 标签7;
  }
  return {};
}

// Returns an empty handle for anything that is not a combo. The methods below use valid() on it to
// decide whether a combo operation applies.
ui::ComboBox MainWindow::host_combo(HostControl control) const {
  switch (control) {
    case HostControl::总分类:
      return 总分类;
    case HostControl::检索框:
      return 检索框;
    case HostControl::用户名:
      return 用户名;
    case HostControl::搜索站点:
      return 搜索站点;
    case HostControl::筛选框:
      return 筛选框;
    case HostControl::地区框:
      return 地区框;
    default:
      return {};
  }
}

bool MainWindow::enabled(HostControl control) const {
  return host_control(control).enabled();
}

void MainWindow::set_enabled(HostControl control, bool on) {
  host_control(control).set_enabled(on);
}

// What counts as the text depends on the control: the combo's text, the content of the password
// field, or the caption for labels, the button and the rest.
std::string MainWindow::text(HostControl control) const {
  if (ui::ComboBox combo = host_combo(control); combo.valid()) return combo.text();
  if (control == HostControl::密码) return 密码.text();
  return host_control(control).caption();
}

void MainWindow::set_text(HostControl control, std::string_view text) {
  if (ui::ComboBox combo = host_combo(control); combo.valid())
    combo.set_text(text);
  else if (control == HostControl::密码)
    密码.set_text(text);
  else
    host_control(control).set_caption(text);
}

// One answer for three cases: -1 stands for a control that is no combo, a combo without a
// selection, and so cannot be told apart from an item whose value is -1.
int MainWindow::value(HostControl control) const {
  ui::ComboBox combo = host_combo(control);
  const int current = combo.valid() ? combo.current() : -1;
  return current < 0 ? -1 : combo.item_value(current);
}

// Works on combos and the side list; other controls are passed over silently. The main list is not
// handled here, since its rows belong to the list model.
void MainWindow::clear_items(HostControl control) {
  if (ui::ComboBox combo = host_combo(control); combo.valid()) combo.clear();
  if (control == HostControl::超级列表框2) 超级列表框2.clear();
}

void MainWindow::add_item(HostControl control, std::string_view text, int value) {
  if (ui::ComboBox combo = host_combo(control); combo.valid()) combo.add_item(text, value);
  // The side list has no place for a value, so only the text is used.
  if (control == HostControl::超级列表框2) 超级列表框2.append_row(text);
}

void MainWindow::set_current(HostControl control, int index) {
  if (ui::ComboBox combo = host_combo(control); combo.valid()) combo.set_current(index);
  if (control == HostControl::超级列表框2) 超级列表框2.set_selected(index);
}

void MainWindow::set_focus(HostControl control) {
  host_control(control).set_focus();
}

void MainWindow::show_menu_item(ListMenuItem item, bool shown) {
  list_menu_item(item).set_visible(shown);
}

void MainWindow::set_menu_caption(ListMenuItem item, std::string_view caption) {
  list_menu_item(item).set_caption(caption);
}

std::string MainWindow::menu_caption(ListMenuItem item) const {
  return list_menu_item(item).caption();
}

// Translates the channels' box into the user-interface layer's box, so that channels need not know
// that layer.
int MainWindow::message_box(const HostBox& box) {
  ui::MessageBox m;
  m.text = box.text;
  m.title = box.title;
  constexpr ui::Icon icons[] = {ui::Icon::none, ui::Icon::information, ui::Icon::warning,
                                ui::Icon::question, ui::Icon::error};
  // Indexed by the box's icon, so the array must keep the order of that enum.
  m.icon = icons[static_cast<size_t>(box.icon)];
  m.buttons = box.buttons == HostBox::Buttons::yes_no ? ui::Buttons::yes_no : ui::Buttons::ok;
  m.default_button = box.default_button;
  // An owned box belongs to the main window; the other kind stands on its own.
  m.owner = box.owned ? ui::Owner::main() : ui::Owner::nobody();
  return ui::message_box(m);
}

void MainWindow::speak_notice(std::string_view text) {
  // May be called from a step's thread: the text is written on the user-interface thread, and the
  // call returns once that is done. Only then does the event go out, whose handler speaks that
  // text.
  ui::call_on_ui([&] { g_.speech.speech_text = text; });
  commands_->send_feedback_event(feedback_label::speak, 0);
}

void MainWindow::load_search_history(std::string_view kind) {
  show_search_history(*this, kind);
}

void MainWindow::load_saved_pairs(std::string_view word) {
  // Saved pairs use the same display as search histories. The mark in front of the word makes up
  // the kind, which keeps them apart from a history of the same name.
  show_search_history(*this, std::string(saved_pairs_mark) + std::string(word));
}

void MainWindow::store_saved_pair(std::string_view word, std::string_view pair) {
  saved_accounts(*this, 2, word, pair);
}

void MainWindow::forum_login_accepted() {
  ::forum_login_accepted(*this);
}

// Allows one editor at a time: an open one is returned as it is, and a closed one is replaced. The
// window keeps ownership, so the pointer is good only until the next editor takes its place.
PostEditorWindow* MainWindow::open_post_editor() {
  if (PostEditorWindow* open = post_editor()) return open;
  post_editor_ = std::make_unique<PostEditorWindow>(
      [this] { commands().run_channel_on_ui(category::forum, channel_mode::back); });
  return post_editor_.get();
}

PostEditorWindow* MainWindow::post_editor() {
  // An editor that has been closed still exists as an object but is reported as null, so callers
  // do not write into a closed window.
  return post_editor_ && post_editor_->open() ? post_editor_.get() : nullptr;
}

// Returns a reference into the globals, so a channel that assigns to it changes the program's
// state directly. row_array works in the same way.
std::string& MainWindow::host_text(HostText which) {
  return host_texts[static_cast<size_t>(which)](g_);
}

std::vector<std::string>& MainWindow::row_array(RowArray which) {
  return g_.*row_arrays[static_cast<size_t>(which)];
}

std::optional<std::string> MainWindow::input_text(std::string_view prompt, std::string_view title,
                                                  std::string_view initial) {
  return ask_input(prompt, title, initial, false);
}

std::string MainWindow::clipboard_text() const {
  return ui::clipboard_text();
}

void MainWindow::delete_saved_entry() {
  WindowFavourites host(*this);
  FavouritesCommands(g_.list, g_.items, host).delete_saved_entry();
}

// Opens the current item outside the program and notes it as opened. Audio books take their own
// path and leave early.
void MainWindow::open_in_browser_selected() {
  // An episode's page, with its album's listening position, as the list command has it.
  if (category() == category::audio_book) {
    list_menu_open_in_browser_selected(*this);
    return;
  }
  // The current name and entry become those of the opened item before anything else uses them.
  g_.items.item_title = g_.list.current_display_name;
  g_.item_entry = g_.list.current_entry;
  play_cue("\\sound\\click.wav");
  const int c = category();
  // Only news and novel entries are opened from here. For other categories the sound, the opened
  // line and the records below still follow.
  if (c == category::news || c == category::novel)
    platform::shell::open_in_browser(entry_url(g_.item_entry));
  // The same "name，entry" form as the reading and playing lines: title "A" with entry "B" gives
  // "A，B".
  g_.items.opened_item_line = g_.items.item_title + "，" + g_.item_entry;
  record_recent_item(g_.items, item_kind::opened, g_.list.current_entry);
  touch_favourite_item(g_.items, item_kind::opened, g_.list.current_entry);
}

void MainWindow::hand_address_to_browser(std::string_view address) {
  // Web addresses go to the browser; anything else is taken to be a chat link and given to its own
  // opener.
  if (platform::shell::is_web_address(address))
    platform::shell::open_in_browser(address);
  else
    platform::shell::open_chat_link(address);
}

void MainWindow::add_to_favourites_selected() {
  favourites(&FavouritesCommands::list_menu_add_to_favourites_selected);
}

void MainWindow::set_clipboard_text(std::string_view text) {
  ui::set_clipboard_text(text);
}

void MainWindow::download_queue_start_item(std::string_view address) {
  transfers_->download_queue_start_item(address);
}

void MainWindow::download_queue_skip_item() {
  transfers_->download_queue_skip_item();
}

std::vector<std::string> MainWindow::pick_files(std::string_view title, std::string_view filter,
                                                std::string_view folder) {
  ui::FileDialog dialog;
  dialog.title = title;
  dialog.filter = filter;
  dialog.folder = folder;
  return ui::open_files_dialog(dialog);
}

std::string MainWindow::pick_folder(std::string_view title, std::string_view folder) {
  // One step on the user-interface thread: the window manager gives the focus back to the
  // window as the dialog goes, and Qt would take that focus while the window is still
  // disabled, leaving no window active, if events ran before it is enabled again.
  std::string picked;
  // picked is filled through a reference to a local, which relies on call_on_ui returning only
  // after the work has run.
  ui::call_on_ui([&] {
    window_.set_enabled(false);
    picked = ui::browse_for_folder(title, false, folder, true);
    window_.set_enabled(true);
    window_.bring_to_front();
  });
  return picked;
}
