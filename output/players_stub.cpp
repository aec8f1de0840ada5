// Not built yet: the issue of the players fills these in. Until then the players play
// nothing; the media player only keeps the volume and address it was given.
#include "output/players.h"

void VlcPlayer::init() {}
void VlcPlayer::set_volume(int) {}
void VlcPlayer::stop() {}

void MediaPlayerControl::create(int, int, int, int) {}
std::string MediaPlayerControl::ui_mode(std::string_view mode, bool) {
  return std::string(mode);
}
int MediaPlayerControl::volume(int value, bool set) {
  if (set) volume_ = value;
  return volume_;
}
std::string MediaPlayerControl::url(std::string_view address, bool set) {
  if (set) url_ = address;
  return url_;
}
void MediaPlayerControl::close() {}

void label3_feedback(int) {}
void settings_menu_player_program_selected() {}
void open_video_window(std::string_view, std::string_view) {}
