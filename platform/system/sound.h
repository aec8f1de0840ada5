#pragma once
// Sound cues and recorded announcements: WAV and MP3 files played asynchronously, one at a
// time per player (a new sound stops the one before), on the shared libVLC instance, which
// is made when the first sound plays (or prepare asks for it).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::system {

class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Makes the player on a thread of its own, so that the first sound need not wait for it.
  void prepare();
  // Starts the file (a GBK path) and returns at once; false when it does not exist or
  // libVLC is not available.
  bool play(std::string_view path_gbk);
  // Plays the files one after the other, once; files that do not exist are left out.
  bool play_sequence(const std::vector<std::string>& paths_gbk);
  // Starts a sound held in memory (a whole WAV file), which must live as long as the
  // process: a sound built into the program.
  bool play_bytes(const std::string& bytes);
  void stop();
  // Opening, buffering or playing.
  bool playing() const;
  // Sounds that played to their end since the player was made: one cut off by the next
  // sound or by stop() does not count.
  int sounds_ended() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::system
