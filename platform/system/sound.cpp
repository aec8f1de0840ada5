#include "platform/system/sound.h"

#include <vlc/vlc.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/codepage/codepage.h"
#include "platform/vlc/vlc.h"

namespace platform::system {

struct SoundPlayer::Impl {
  std::mutex lock;
  bool tried = false;
  libvlc_media_list_player_t* player = nullptr;
  libvlc_media_list_t* list = nullptr;
  std::thread preparing;

  // The player, made on first use: making libVLC scans its plugins, which is most of the
  // program's start-up time otherwise. Call with the lock held.
  libvlc_media_list_player_t* ready() {
    if (!tried) {
      tried = true;
      if (libvlc_instance_t* vlc = platform::vlc::shared_instance())
        player = libvlc_media_list_player_new(vlc);
    }
    return player;
  }
};

SoundPlayer::SoundPlayer() : d_(std::make_unique<Impl>()) {}

void SoundPlayer::prepare() {
  std::lock_guard guard(d_->lock);
  if (d_->tried || d_->preparing.joinable()) return;
  d_->preparing = std::thread([impl = d_.get()] {
    std::lock_guard inner(impl->lock);
    impl->ready();
  });
}

SoundPlayer::~SoundPlayer() {
  if (d_->preparing.joinable()) d_->preparing.join();
  if (d_->player) {
    libvlc_media_list_player_stop(d_->player);
    libvlc_media_list_player_release(d_->player);
  }
  if (d_->list) libvlc_media_list_release(d_->list);
}

bool SoundPlayer::play(std::string_view path) { return play_sequence({std::string(path)}); }

bool SoundPlayer::play_sequence(const std::vector<std::string>& paths) {
  std::lock_guard guard(d_->lock);
  if (d_->ready() == nullptr) return false;
  libvlc_instance_t* vlc = platform::vlc::shared_instance();
  libvlc_media_list_t* list = libvlc_media_list_new(vlc);
  int count = 0;
  for (const std::string& gbk : paths) {
    const std::string path = platform::gbk_to_utf8(gbk);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    libvlc_media_t* media = libvlc_media_new_path(vlc, path.c_str());
    if (media == nullptr) continue;
    libvlc_media_list_add_media(list, media);
    libvlc_media_release(media);
    ++count;
  }
  if (count == 0) {
    libvlc_media_list_release(list);
    return false;
  }
  libvlc_media_list_player_stop(d_->player);
  libvlc_media_list_player_set_media_list(d_->player, list);
  if (d_->list) libvlc_media_list_release(d_->list);
  d_->list = list;
  libvlc_media_list_player_play(d_->player);
  return true;
}

void SoundPlayer::stop() {
  std::lock_guard guard(d_->lock);
  if (d_->player) libvlc_media_list_player_stop(d_->player);
}

bool SoundPlayer::playing() const {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return false;
  const libvlc_state_t state = libvlc_media_list_player_get_state(d_->player);
  return state == libvlc_Opening || state == libvlc_Buffering || state == libvlc_Playing;
}

}  // namespace platform::system
