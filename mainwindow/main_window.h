#pragma once
// The main window: its controls and menus as the form has them, the creation steps at
// start, window visibility and the tray, site selection, and the shut-down.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "channels/frame/channel_host.h"
#include "mainwindow/list_commands.h"
#include "mainwindow/program_globals.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "platform/ui/tray.h"

namespace platform::system {
class SingleInstance;
class SoundPlayer;
}  // namespace platform::system
class DailyServices;

// The menu items that the program acts on, each made from the menu tables; the list
// menu's items follow in the order of ListMenuItem.
enum class MenuId {
  none,
  ops_downloads,
  ops_weather,
  ops_horoscope,
  ops_lottery,
  ops_announcements,
  ops_messenger,
  ops_patch_xp,
  ops_patch_win7_32,
  ops_patch_win7_64,
  ops_time_sync,
  ops_refresh,
  ops_hide,
  ops_exit,
  start_hidden,
  esc_hides,
  keys_off,
  timed_task_on,
  timed_task_view,
  timed_task_clear,
  voice_settings,
  voice_output,
  external_player,
  weather_area,
  daily_weather,
  horoscope_sign,
  daily_horoscope,
  quick_download,
  ie_download,
  open_save_folder,
  access_point,
  default_save_folder,
  hot_key_modifier,
  countdown,
  autorun,
  chime_hourly,
  chime_half,
  chime_twenty,
  chime_quarter,
  chime_ten,
  chime_five,
  chime_off,
  chime_no_prelude,
  chime_voice,
  daily_lottery,
  weekly_time_sync,
  title_caption,
  player_program,
  play_play,
  play_pause_resume,
  play_stop,
  play_volume_up,
  play_volume_down,
  play_fast_forward,
  play_rewind,
  play_next,
  play_previous,
  play_now_playing,
  loop_play,
  shuffle_play,
  playing_to_favourites,
  help_official_site,
  help_readme,
  help_update_log,
  help_feedback,
  help_about,
  help_check_update,
  tray_show_hide,
  tray_downloads,
  tray_weather,
  tray_horoscope,
  tray_lottery,
  tray_announcements,
  tray_time_sync,
  tray_patch_pack,
  tray_patch_xp,
  tray_patch_win7_32,
  tray_patch_win7_64,
  tray_timed_task_view,
  tray_official_site,
  tray_feedback,
  tray_check_update,
  tray_exit,
  search_delete_one,
  search_delete_all,
  reading_speak,
  reading_pause_continue,
  reading_stop,
  reading_previous_line,
  reading_next_line,
  reading_first_line,
  reading_last_line,
  reading_open_line_link,
  reading_previous,
  reading_next,
  reading_current_item,
  reading_copy,
  reading_append_copy,
  reading_copy_all,
  reading_append_copy_all,
  reading_to_favourites,
  list_first,
  count = list_first + list_menu_item_count
};

class FavouritesCommands;

class MainWindow : public ListWindow, public ChannelHost {
 public:
  struct Options {
    // Ends the process after the shut-down; by default at once, with nothing run after.
    std::function<void(int exit_code)> end_process;
    // Told of each sound cue as it starts ("\\sound\\hide.wav").
    std::function<void(std::string_view windows_path)> cue_played;
    // Whether the desktop shows a system tray; by default the desktop is asked.
    std::function<bool()> tray_available;
  };

  MainWindow(ProgramGlobals& globals, Options options);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The creation event: false when another instance runs (it has been raised, and this
  // one must end with exit code 0 at once).
  bool main_window_created();
  // After creation: the start-hidden option.
  void apply_start_hidden();
  // Once the window is shown: the tray icon and the hot keys, which the first window does
  // not show, are set up from the event loop just after it, so that the window never waits
  // for them. Once; nothing when the window has been destroyed by then.
  void set_up_after_shown();
  // Once the window is shown: makes the sound player in the background, so that neither the
  // start nor a second start waits for libVLC.
  void prepare_sound();

  // Visibility, tray and exit.
  void ops_menu_hide_selected();
  void tray_menu_show_hide_selected();
  void hot_key_show_hide_window() { ops_menu_hide_selected(); }
  bool main_window_close_requested();
  // The session is ending: true allows it.
  bool main_window_can_be_closed();
  void main_window_tray_event(int kind);
  void ops_menu_exit_selected();
  void tray_menu_exit_selected() { ops_menu_exit_selected(); }
  void hot_key_exit() { ops_menu_exit_selected(); }
  void main_window_will_be_destroyed();
  void main_window_shown();
  void main_window_hidden();
  // toggle_window_shown on the main window: 0 when it hid it, 1 when it restored it.
  int toggle_window_shown();

  // "刷新(&S)": playing and reading stopped, hot keys and the first list anew, then the
  // start-up notices again on a thread of their own.
  void ops_menu_refresh_selected();
  DailyServices& daily() { return *daily_; }

  // Category and site selection.
  void category_combo_item_selected();
  void subsite_combo_item_selected();

  // ListWindow
  int category() const override;
  bool voice_output_on() const override;
  bool external_player_on() const override;
  std::string user_name_text() const override;
  bool main_list_enabled() const override;
  void focus(Focus target) override;
  void play_cue(std::string_view windows_path) override;
  void warning(std::string_view text, std::string_view title) override;
  std::optional<std::string> input_number(std::string_view prompt, std::string_view title,
                                          std::string_view initial) override;
  void show_video_window(std::string_view caption, std::string_view url) override;
  void choose_player_program() override;
  bool play_in_external_player(std::string_view address) override;
  bool play_file_in_external_player(std::string_view path) override;
  void select_site() override { subsite_combo_item_selected(); }
  void feedback(int label, int value, ChannelStep& step) override;
  ChannelHost* channel_host() override { return this; }

  // ChannelHost
  bool enabled(HostControl control) const override;
  void set_enabled(HostControl control, bool on) override;
  std::string text(HostControl control) const override;
  void set_text(HostControl control, std::string_view text) override;
  int value(HostControl control) const override;
  void clear_items(HostControl control) override;
  void add_item(HostControl control, std::string_view text, int value) override;
  void set_current(HostControl control, int index) override;
  void set_focus(HostControl control) override;
  void show_menu_item(ListMenuItem item, bool shown) override;
  void set_menu_caption(ListMenuItem item, std::string_view caption) override;
  std::string menu_caption(ListMenuItem item) const override;
  int message_box(const HostBox& box) override;
  void speak_notice(std::string_view text) override;
  std::optional<std::string> input_text(std::string_view prompt, std::string_view title,
                                        std::string_view initial) override;
  std::string clipboard_text() const override;
  void load_search_history(std::string_view kind) override;
  void load_saved_pairs(std::string_view word) override;
  void store_saved_pair(std::string_view word, std::string_view pair) override;
  void forum_login_accepted() override;
  PostEditorWindow* open_post_editor() override;
  PostEditorWindow* post_editor() override;
  std::string& host_text(HostText which) override;
  std::vector<std::string>& row_array(RowArray which) override;
  ItemState& item_state() override { return g_.items; }
  std::vector<std::string>& reader_links() override { return g_.reader.reader_links; }
  void delete_saved_entry() override;
  void open_in_browser_selected() override;
  using ChannelHost::open_address_in_browser;
  void add_to_favourites_selected() override;
  HostPlayers players() override { return {&g_.vlc_player, &g_.media_player}; }
  PlayQueue* play_queue() override { return &g_.play_queue; }
  PlayControls* play_controls() override { return play_.get(); }
  void set_clipboard_text(std::string_view text) override;
  void download_queue_start_item(std::string_view address) override;
  void download_queue_skip_item() override;
  std::vector<std::string> pick_files(std::string_view title, std::string_view filter,
                                      std::string_view folder) override;
  std::string pick_folder(std::string_view title, std::string_view folder) override;
  int quote_timer_period() const override;
  void set_quote_timer_period(int ms) override;
  void speak_stock_list(int list) override;
  void voice_library_settings() override;
  bool daily_weather_checked() const override;
  void settings_menu_daily_weather_selected() override;

  // Runs a favourites command on the selected row of the current view.
  void favourites(void (FavouritesCommands::*command)());

  ProgramGlobals& globals() { return g_; }
  ListCommands& commands() { return *commands_; }
  platform::ui::Window& window() { return window_; }
  platform::ui::TrayIcon& tray() { return tray_; }
  // A menu item made from the menu tables (menu bar, tray, list and search menus).
  platform::ui::MenuItem menu_item(MenuId id) const;
  platform::ui::MenuItem list_menu_item(ListMenuItem item) const;
  platform::ui::Timer& timer(int number) { return *timers_[number - 1]; }
  SpeechControl& speech() { return *speech_; }
  ReaderWindow& reader() { return *reader_; }
  TransferQueues& transfers() { return *transfers_; }
  BatchWindow& batch() { return *batch_; }
  // list_menu_batch_selected: the batch window over the current list, not modal.
  void list_menu_batch_selected();
  // save_or_download_current_item: kind 1 saves the current item's text, 2 downloads it.
  void save_or_download_current_item(int kind) override;
  void hot_key_download_window() { transfers_->toggle_download_window(); }
  PlayControls& play() { return *play_; }
  // queue_item_failed: a failed item of the queue that ran it in this mode.
  void queue_item_failed(int mode);

  // The controls of the form, by their names.
  platform::ui::ComboBox 总分类, 检索框, 用户名, 搜索站点, 筛选框, 地区框;
  platform::ui::ListView 超级列表框1, 超级列表框2;
  platform::ui::Edit 密码;
  platform::ui::Button 搜索, 舱菜单按钮;
  platform::ui::Label 标签1, 标签2, 标签3, 标签4, 标签5, 标签6, 标签7;
  platform::ui::Menu 列表右键菜单, 托盘菜单, 舱菜单, 搜索菜单;

 protected:
  void hand_address_to_browser(std::string_view address) override;

 private:
  void create_controls();
  void create_menus();
  void connect_events();
  void set_check_marks();
  void set_chime_timer();
  void set_menu_captions();
  bool timed_task_armed() const;
  // Shown: visible and not minimised. Where there is no tray, hiding minimises.
  bool window_shown() const;
  // The control as its base, and as a combo (an invalid one for other controls).
  platform::ui::Control host_control(HostControl control) const;
  platform::ui::ComboBox host_combo(HostControl control) const;
  std::unique_ptr<DailyServices> make_daily_services();
  void connect_daily_services();
  // An address, link or file that the desktop could not open: shown, and spoken with speech on.
  void desktop_open_failed(const std::string& target);

  ProgramGlobals& g_;
  Options options_;
  platform::ui::Window window_;
  platform::ui::TrayIcon tray_;
  std::vector<std::unique_ptr<platform::ui::Timer>> timers_;
  // Each item made from the tables, with the menu that holds it.
  struct PlacedItem {
    platform::ui::Menu menu;
    platform::ui::MenuItem item;
  };
  std::array<PlacedItem, static_cast<size_t>(MenuId::count)> items_;
  std::unique_ptr<platform::system::SingleInstance> instance_;
  std::unique_ptr<platform::system::SoundPlayer> cues_;
  std::unique_ptr<ListCommands> commands_;
  std::unique_ptr<SpeechControl> speech_;
  std::unique_ptr<ReaderWindow> reader_;
  std::unique_ptr<PlayWindow> play_window_;
  std::unique_ptr<PlayControls> play_;
  std::unique_ptr<platform::system::SoundPlayer> recorded_;  // the chime's MP3 files
  std::unique_ptr<DailyServices> daily_;
  std::unique_ptr<TransferQueues> transfers_;
  std::unique_ptr<BatchWindow> batch_;
  // Expires with the window, for reports that arrive after it has gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool destroyed_ = false;
  bool set_up_after_shown_ = false;
  bool volume_applied_ = false;  // the players hold the stored volume
  // Last, so that it goes first: its destruction enables the main window again.
  std::unique_ptr<PostEditorWindow> post_editor_;
};
