#pragma once
// The stream player: live radio and television streams on libVLC, sound only, beside the
// media player. One program-wide instance; its libVLC player is made at its first use
// (the shared instance starts then), and every operation may come from any thread: the
// channels stop and start it from the list worker.
#include <cstdint>
#include <memory>
#include <string_view>

class VlcPlayer {
 public:
  VlcPlayer();
  // Releases the libVLC player once; the media handed to it was released when opened.
  ~VlcPlayer();
  VlcPlayer(const VlcPlayer&) = delete;
  VlcPlayer& operator=(const VlcPlayer&) = delete;

  // Nothing is made here: libVLC starts when the first stream is opened.
  void init();
  // Hand the media to the player without starting it. Texts go to libVLC as they are:
  // open_path takes a file the user chose (an absolute path, playable_file), open_location
  // the address of a network stream (playable_address); any other text stops the player and
  // leaves it with nothing to play.
  void open_path(std::string_view path);
  void open_location(std::string_view url);
  void play();
  // Pauses, or resumes a paused stream.
  void pause();
  // 0 to 100; kept while there is no player yet and applied when it is made.
  void set_volume(int volume);
  int get_volume() const;
  void set_time(std::int64_t ms);
  // Nothing opened: nothing happens.
  void stop();
  // Playing (opened and started, not paused).
  bool playing() const;
  bool paused() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
