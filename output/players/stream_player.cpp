/*
 * Plays one stream at a time through libVLC. An open call makes the player when needed and hands
 * it the media, and play then starts what was handed over. The public calls that touch the player
 * hold one mutex from start to end, so threads cannot interleave; the helpers in Impl take no lock
 * and rely on their caller holding it. The volume is stored here and survives a change of media or
 * a player not made yet.
 */
#include "output/players/stream_player.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <mutex>

#include "output/players/playable_address.h"
#include "platform/vlc/vlc.h"

struct VlcPlayer::Impl {
  mutable std::mutex lock;
  bool tried = false;
  libvlc_media_player_t* player = nullptr;
  int volume = 100;

  libvlc_media_player_t* ready() {
    if (!tried) {
      // Set before the attempt, so creation is tried once only. If it fails, player stays null and
      // later calls do nothing.
      tried = true;
      if (libvlc_instance_t* vlc = platform::vlc::shared_instance()) {
        player = libvlc_media_player_new(vlc);
        if (player) libvlc_audio_set_volume(player, volume);
      }
    }
    return player;
  }

  void open(libvlc_media_t* (*make)(libvlc_instance_t*, const char*), std::string_view text) {
    libvlc_media_player_t* p = ready();
    if (p == nullptr) return;
    // A string_view need not end in a zero byte, which libVLC expects, so the text is copied
    // first.
    const std::string copy(text);
    libvlc_media_t* media = make(platform::vlc::shared_instance(), copy.c_str());
    if (media == nullptr) return;
    libvlc_media_player_set_media(p, media);
    // The player holds its own reference; ours is not used again.
    libvlc_media_release(media);
  }

  // A media the player may not open: the old one goes too, so play() plays nothing.
  void refuse() {
    // Tests player rather than calling ready(), so a refused text never starts libVLC.
    if (player == nullptr) return;
    libvlc_media_player_stop(player);
    libvlc_media_player_set_media(player, nullptr);
  }

  libvlc_state_t state() const {
    // Without a player this is neither playing nor paused, so both queries answer false before the
    // first open.
    return player ? libvlc_media_player_get_state(player) : libvlc_NothingSpecial;
  }
};

VlcPlayer::VlcPlayer() : d_(std::make_unique<Impl>()) {}

VlcPlayer::~VlcPlayer() {
  // No lock is taken here: other threads must have finished their calls before the object goes.
  if (d_->player) {
    libvlc_media_player_stop(d_->player);
    libvlc_media_player_release(d_->player);
  }
}

void VlcPlayer::init() {}

void VlcPlayer::open_path(std::string_view path) {
  std::lock_guard guard(d_->lock);
  if (playable_file(path))
    d_->open(libvlc_media_new_path, path);
  else
    d_->refuse();
}

void VlcPlayer::open_location(std::string_view url) {
  std::lock_guard guard(d_->lock);
  if (playable_address(url))
    d_->open(libvlc_media_new_location, url);
  else
    d_->refuse();
}

void VlcPlayer::play() {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return;
  // An ended stream ignores a play request until it has been stopped.
  const libvlc_state_t state = d_->state();
  if (state == libvlc_Ended || state == libvlc_Error) libvlc_media_player_stop(d_->player);
  libvlc_media_player_play(d_->player);
  // Applied again at each start, so the stream begins from the stored value whatever the audio
  // output holds.
  libvlc_audio_set_volume(d_->player, d_->volume);
}

void VlcPlayer::pause() {
  std::lock_guard guard(d_->lock);
  if (d_->player) libvlc_media_player_pause(d_->player);
}

void VlcPlayer::set_volume(int volume) {
  std::lock_guard guard(d_->lock);
  // A value of 130 is stored as 100 and -3 as 0. Without a player the number just waits until
  // ready() applies it.
  d_->volume = std::clamp(volume, 0, 100);
  if (d_->player) libvlc_audio_set_volume(d_->player, d_->volume);
}

// What libVLC reports depends on the audio output (a dummy one reports 0), so the volume
// given is the one told.
int VlcPlayer::get_volume() const {
  std::lock_guard guard(d_->lock);
  return d_->volume;
}

void VlcPlayer::set_time(std::int64_t ms) {
  std::lock_guard guard(d_->lock);
  if (d_->player) libvlc_media_player_set_time(d_->player, static_cast<libvlc_time_t>(ms));
}

void VlcPlayer::stop() {
  std::lock_guard guard(d_->lock);
  if (d_->player) libvlc_media_player_stop(d_->player);
}

bool VlcPlayer::playing() const {
  std::lock_guard guard(d_->lock);
  return d_->state() == libvlc_Playing;
}

bool VlcPlayer::paused() const {
  std::lock_guard guard(d_->lock);
  return d_->state() == libvlc_Paused;
}
