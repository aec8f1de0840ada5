#pragma once
// The two program-wide players: the stream player (live radio and television) and the
// media player control (files and addresses), one instance each.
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
