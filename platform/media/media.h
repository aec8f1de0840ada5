#pragma once
// The built-in media player: files and addresses on the shared libVLC instance, with the
// play states and volume rules of the media control that the play controls expect. The
// libVLC player is made at the first load, so a program that plays nothing never starts
// libVLC for it. Every call may come from any thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::media {

// The control's play states.
inline constexpr int state_undefined = 0;  // nothing loaded yet
inline constexpr int state_stopped = 1;    // stopped, or the media played to its end
inline constexpr int state_paused = 2;
inline constexpr int state_playing = 3;
inline constexpr int state_transitioning = 9;  // opening or buffering after a load or play
inline constexpr int state_ready = 10;         // nothing playing after a load: a failed open

class MediaPlayer {
 public:
  MediaPlayer();
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // Loads the address (a URL, or a GBK file path) and plays it, also when it is the one
  // loaded already (it starts from its beginning); the empty text stops and unloads.
  void set_url(std::string_view address);
  std::string url() const;
  void play();
  void pause();
  void stop();
  int play_state() const;
  // Seconds; 0 when nothing is loaded. A position set before the media is known is lost.
  double position() const;
  void set_position(double seconds);
  double duration() const;
  // Kept as given (callers clamp), applied to playback in 0..100 and again whenever a
  // playback starts, since libVLC forgets it between media.
  int volume() const;
  void set_volume(int volume);
  // Called with the new play state whenever libVLC changes it, on a thread of libVLC (or
  // inside the call that caused the change). The handler must not call the player.
  void on_state_change(std::function<void(int state)> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::media
