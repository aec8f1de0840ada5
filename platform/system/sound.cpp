#include "platform/system/sound.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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
  // Counted on libVLC's threads.
  std::atomic<int> ended{0};

  // The player, made on first use: making libVLC scans its plugins, which is most of the
  // program's start-up time otherwise. Call with the lock held.
  libvlc_media_list_player_t* ready() {
    if (!tried) {
      tried = true;
      if (libvlc_instance_t* vlc = platform::vlc::shared_instance())
        player = libvlc_media_list_player_new(vlc);
      if (player) count_events();
    }
    return player;
  }

  void count_events() {
    libvlc_media_player_t* media = libvlc_media_list_player_get_media_player(player);
    if (media == nullptr) return;
    const auto count = [](const libvlc_event_t*, void* counter) {
      ++*static_cast<std::atomic<int>*>(counter);
    };
    libvlc_event_attach(libvlc_media_player_event_manager(media), libvlc_MediaPlayerEndReached,
                        count, &ended);
    libvlc_media_player_release(media);
  }

  // Plays the list (which it takes over) in place of the one before; with the lock held
  // and the player ready. Each list after the first gets a list player of its own: libVLC's
  // list player moves on after a sound's end on a thread of its own, and an end still
  // pending there when the next list starts would skip that list's first sound.
  bool start(libvlc_media_list_t* next) {
    if (list) {
      libvlc_media_list_player_stop(player);
      libvlc_media_list_player_release(player);
      libvlc_media_list_release(list);
      list = nullptr;
      player = libvlc_media_list_player_new(platform::vlc::shared_instance());
      if (player == nullptr) {
        libvlc_media_list_release(next);
        return false;
      }
      count_events();
    }
    libvlc_media_list_player_set_media_list(player, next);
    list = next;
    libvlc_media_list_player_play(player);
    return true;
  }
};

namespace {

// libVLC reads a sound in memory through these; each opening reads from the start.
struct MemoryReader {
  std::string_view bytes;
  size_t at = 0;
};

int memory_open(void* opaque, void** reader, uint64_t* size) {
  const auto* bytes = static_cast<const std::string*>(opaque);
  *reader = new MemoryReader{*bytes};
  *size = bytes->size();
  return 0;
}

ssize_t memory_read(void* opaque, unsigned char* buffer, size_t length) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  const size_t count = std::min(length, reader->bytes.size() - reader->at);
  std::memcpy(buffer, reader->bytes.data() + reader->at, count);
  reader->at += count;
  return static_cast<ssize_t>(count);
}

int memory_seek(void* opaque, uint64_t offset) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  if (offset > reader->bytes.size()) return -1;
  reader->at = static_cast<size_t>(offset);
  return 0;
}

void memory_close(void* opaque) {
  delete static_cast<MemoryReader*>(opaque);
}

}  // namespace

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

bool SoundPlayer::play(std::string_view path) {
  return play_sequence({std::string(path)});
}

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
  return d_->start(list);
}

bool SoundPlayer::play_bytes(const std::string& bytes) {
  std::lock_guard guard(d_->lock);
  if (d_->ready() == nullptr || bytes.empty()) return false;
  libvlc_instance_t* vlc = platform::vlc::shared_instance();
  libvlc_media_t* media = libvlc_media_new_callbacks(
      vlc, memory_open, memory_read, memory_seek, memory_close, const_cast<std::string*>(&bytes));
  if (media == nullptr) return false;
  libvlc_media_list_t* list = libvlc_media_list_new(vlc);
  libvlc_media_list_add_media(list, media);
  libvlc_media_release(media);
  return d_->start(list);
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

int SoundPlayer::sounds_ended() const {
  return d_->ended;
}

}  // namespace platform::system
