#pragma once
// The play controls over both players: the play menu and its hot keys, the play queue with
// loop and shuffle, the one-second monitor "时钟2", the "标签3" hand-over, the external
// player, and the list command that plays or reads everything from the selected row on.
// Everything runs on the user-interface thread.
#include <string>
#include <string_view>
#include <vector>

#include "output/players/media_player_control.h"
#include "output/players/stream_player.h"

class ListModel;
struct ReadingQueue;

// The items played one after the other.
struct PlayQueue {
  std::vector<std::string> lines;  // display name, "，" and entry
  int current_index = 0;           // 0 before the first item, else the 1-based item played
  int direction = 1;               // 1 after a step on, 0 after a step back
  // The items of these lines that failed since one last played, one after the other.
  int failures_in_a_row = 0;
  std::vector<std::string> failed_lines;
};

// The check items of the play controls.
enum class PlayCheck { loop, shuffle, external_player };

// What the play controls need of the main window.
class PlayWindow {
 public:
  virtual ~PlayWindow() = default;
  virtual bool checked(PlayCheck item) const = 0;
  virtual void set_checked(PlayCheck item, bool on) = 0;
  // The period of "时钟2" in ms; 0 while it is off.
  virtual int timer2_period() const = 0;
  virtual void set_timer2_period(int ms) = 0;
  virtual void end_list_worker() = 0;
  virtual void start_list_worker(int category, int mode) = 0;
  // The category shown, the item value of the site combo "检索框" (-1 for none) and the
  // caption of the list menu's play-all item.
  virtual int category() const = 0;
  virtual int site_value() const = 0;
  virtual std::string play_all_caption() const = 0;
  // reading_menu_next_selected of speech.
  virtual void read_next() = 0;
};

// The program-wide state the play controls work on.
struct PlayState {
  PlayQueue& queue;
  MediaPlayerControl& media;
  VlcPlayer& stream;
  std::string& media_url;           // what "标签3" plays
  std::string& playing_item_title;  // "" when nothing plays or the item failed
  std::string& playing_item_line;
  ListModel& list;  // current_display_name and current_entry, rows and history
  ReadingQueue& reading_queue;
  // media_url when it is a file the user chose (the local music channel sets both): only
  // then does "标签3" open it from the disk; any other media_url must be a network stream.
  std::string& media_file;
};

// Whether [settings] playerfile names a program that can be started.
bool external_player_set();
// Starts the external player with the address as its one argument, never through a shell;
// the address must be a network stream (playable_address), a bare path among others is
// refused. False when no player is set, the address is refused or the program could not be
// started.
bool play_in_external_player(std::string_view address);
// The same for a file the user chose (the local music channel and its file dialogs): an
// absolute path (playable_file).
bool play_file_in_external_player(std::string_view path);

// The video window, loaded without being modal, navigating to an http or https page; when
// it has gone, the main window comes to the front if it is visible and enabled.
void open_video_window(std::string_view caption, std::string_view url);
void video_window_destroyed();

class PlayControls {
 public:
  PlayControls(PlayState state, PlayWindow& window) : s_(state), w_(window) {}

  void play_menu_play_selected();
  void play_menu_pause_resume_selected();
  void play_menu_stop_selected();
  void play_menu_volume_up_selected() { change_volume(3); }
  void play_menu_volume_down_selected() { change_volume(-3); }
  void play_menu_fast_forward_selected() { seek(3); }
  void play_menu_rewind_selected() { seek(-3); }
  void play_menu_next_selected() { step(true); }
  void play_menu_previous_selected() { step(false); }
  void play_menu_now_playing_selected();
  void play_menu_loop_selected();
  void play_menu_shuffle_selected();
  void settings_menu_player_program_selected();
  void settings_menu_external_player_default_selected();
  void list_menu_play_all_from_here_selected();
  // The stream player stopped and the media player started on media_url: from the disk
  // when media_file names it, else as a network stream.
  void main_label3_feedback_event();
  // The stream player stopped and the media player started on the network address, the
  // monitor and the queue left as they are (a file of a quality list).
  void play_address(std::string_view address);
  void main_timer2_periodic_event();
  // The queue's item could not be played (no address found, or it failed to open): the
  // queue goes on in its direction, and ends once as many items in a row as it has lines
  // have failed, shuffled or not.
  void play_queue_item_failed();

  // The global hot keys of the play menu, with the modifier set of the main window; each
  // runs its menu command.
  struct HotKey {
    int vk;
    void (PlayControls::*command)();
  };
  static const std::vector<HotKey>& hot_keys();

 private:
  void arm_timer();
  void change_volume(int by);
  void seek(double seconds);
  void step(bool forward);

  PlayState s_;
  PlayWindow& w_;
};
