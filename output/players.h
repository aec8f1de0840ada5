#pragma once
// The two program-wide players: the stream player (live radio and television) and the
// media player control (files and addresses), one instance each; the hand-over "标签3" that
// plays media_url, the player-program choice and the video window.
#include <string>
#include <string_view>

class VlcPlayer {
 public:
  // Creates the player; run once right after the object is made.
  void init();
  void set_volume(int volume);
  void stop();
};

class MediaPlayerControl {
 public:
  // Creates the invisible player control in the main window.
  void create(int left, int top, int width, int height);
  std::string ui_mode(std::string_view mode, bool set);
  // Writes the volume (0 to 100) when set is true; returns the present value.
  int volume(int value, bool set);
  int volume() { return volume(0, false); }
  // Writing an address starts playing it; the empty text stops playback.
  std::string url(std::string_view address, bool set);
  // Releases the player; called once during the shut-down.
  void close();

 private:
  int volume_ = 0;
  std::string url_;
};

// "标签3": plays media_url.
void label3_feedback(int value);

// The settings menu's "默认播放器设置(&P)": lets the user pick the external player.
void settings_menu_player_program_selected();

// The live and video window, loaded without being modal, navigating to url.
void open_video_window(std::string_view caption, std::string_view url);
