#pragma once
// The built-in media player: files and addresses, heard and never seen. It owns the
// control host, which makes the media control in a host window of the main window; every
// call goes through the control object. Used on the user-interface thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/players/activex_host.h"

namespace platform::media {
class MediaPlayer;
}

class MediaPlayerControl {
 public:
  using Handle = ActiveXHost::Handle;

  MediaPlayerControl();
  // close, then the control and its host go.
  ~MediaPlayerControl();
  MediaPlayerControl(const MediaPlayerControl&) = delete;
  MediaPlayerControl& operator=(const MediaPlayerControl&) = delete;

  // Makes the control in a host window of the parent at that place (unset numbers 0) and
  // keeps its object for all later calls; returns the host window, 0 on failure.
  Handle create(Handle parent, int left = 0, int top = 0, int width = 0, int height = 0,
                int fifth = 0);
  // Releases the control object; the host window is closed with it.
  void close();

  // The host window's edges, left and top in the parent's coordinates: with set, that
  // edge takes the value and the other three keep theirs. 0 without a host window.
  int left(int value = 0, bool set = false);
  int top(int value = 0, bool set = false);
  int width(int value = 0, bool set = false);
  int height(int value = 0, bool set = false);
  // Missing values keep their current ones.
  void move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
            std::optional<int> height);
  bool visible(bool value = false, bool set = false);
  bool enabled(bool value = false, bool set = false);

  // Writing an address loads and plays it, also the one loaded already (it restarts); the
  // empty text stops playback. Returns the address now set. Only a network stream is
  // written here (playable_address): anything else, a bare path among it, stops playback
  // and stands as a failed open: play_state says 10 until another address is written.
  std::string url(std::string_view address, bool set);
  std::string url() { return url({}, false); }
  // Loads and plays a file the user chose (the local music channel, its file dialogs): an
  // absolute path (playable_file), refused as url refuses an address otherwise.
  void play_file(std::string_view path);
  // Loads what is loaded (a file or an address) again and plays it from the start.
  void restart();
  // 1 stopped or ended, 2 paused, 3 playing, 9 opening, 10 ready (a failed open); 0
  // before creation.
  int play_state();
  // The control is never shown, so the user-interface mode is only kept.
  std::string ui_mode(std::string_view mode, bool set);
  void play();
  void pause();
  void stop();
  // Seconds.
  double current_position(double value, bool set);
  double current_position() { return current_position(0, false); }
  // Written as given (callers clamp to 0..100); returns the present value.
  int volume(int value, bool set);
  int volume() { return volume(0, false); }

  // The host, for connecting events.
  ActiveXHost& host() { return host_; }

 private:
  int edge(int ActiveXHost::HostWindow::*member, int value, bool set);

  ActiveXHost host_;
  Handle window_ = 0;
  std::shared_ptr<platform::media::MediaPlayer> control_;
  std::string ui_mode_;
  std::string refused_;  // the address written last, when the players may not open it
  std::string file_;     // the file play_file loaded, while it is the one loaded
};
