#include "platform/media/media.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/codepage/codepage.h"
#include "platform/vlc/vlc.h"

namespace platform::media {

struct MediaPlayer::Impl {
  mutable std::mutex lock;
  bool tried = false;
  libvlc_media_player_t* player = nullptr;
  std::string url;
  int volume = 100;
  // A load or play was asked for and libVLC has not yet shown a state of its own: its
  // input thread starts asynchronously, and until then it still reports the old state.
  // Its events end the wait too, since a short media can pass all its states between two
  // looks.
  mutable std::atomic<bool> pending{false};
  // The last load could not even be started.
  bool failed = false;
  // libVLC gave up on the media: it reports the end of it then, not an error state.
  std::atomic<bool> errored{false};
  mutable bool volume_due = false;
  // Its own lock: libVLC raises some events inside calls made with `lock` held.
  std::mutex handler_lock;
  std::function<void(int)> handler;

  libvlc_media_player_t* ready() {
    if (!tried) {
      tried = true;
      if (libvlc_instance_t* vlc = platform::vlc::shared_instance())
        player = libvlc_media_player_new(vlc);
      if (player) {
        libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
        for (const EventState& e : event_states)
          libvlc_event_attach(events, e.type, &Impl::event, this);
      }
    }
    return player;
  }

  struct EventState {
    libvlc_event_type_t type;
    int state;
  };
  static constexpr EventState event_states[] = {
      {libvlc_MediaPlayerOpening, state_transitioning},
      {libvlc_MediaPlayerPlaying, state_playing},
      {libvlc_MediaPlayerPaused, state_paused},
      {libvlc_MediaPlayerStopped, state_stopped},
      {libvlc_MediaPlayerEndReached, state_stopped},
      {libvlc_MediaPlayerEncounteredError, state_ready},
  };

  static void event(const libvlc_event_t* e, void* data) {
    auto* impl = static_cast<Impl*>(data);
    if (e->type == libvlc_MediaPlayerEncounteredError) impl->errored = true;
    // The synchronous stop inside a load comes before the wait begins; every other event
    // is the new input's.
    if (e->type != libvlc_MediaPlayerStopped) impl->pending = false;
    std::lock_guard guard(impl->handler_lock);
    if (!impl->handler) return;
    for (const EventState& s : event_states)
      if (s.type == e->type) impl->handler(s.state);
  }

  void apply_volume() const {
    if (player) libvlc_audio_set_volume(player, std::clamp(volume, 0, 100));
  }

  void start() {
    errored = false;
    pending = true;
    volume_due = true;
    apply_volume();
    if (libvlc_media_player_play(player) != 0) {
      pending = false;
      failed = true;
    }
  }

  int state() const {
    if (player == nullptr || url.empty()) return url.empty() ? state_undefined : state_ready;
    if (failed || errored) return state_ready;
    switch (libvlc_media_player_get_state(player)) {
      case libvlc_Opening:
      case libvlc_Buffering:
        pending = false;
        return state_transitioning;
      case libvlc_Playing:
        pending = false;
        if (volume_due) {
          volume_due = false;
          apply_volume();
        }
        return state_playing;
      case libvlc_Paused:
        pending = false;
        return state_paused;
      case libvlc_Error:
        pending = false;
        return state_ready;
      case libvlc_Stopped:
      case libvlc_Ended:
        return pending ? state_transitioning : state_stopped;
      case libvlc_NothingSpecial:
      default:
        return pending ? state_transitioning : state_ready;
    }
  }
};

MediaPlayer::MediaPlayer() : d_(std::make_unique<Impl>()) {}

MediaPlayer::~MediaPlayer() {
  on_state_change({});
  if (d_->player) {
    libvlc_media_player_stop(d_->player);
    libvlc_media_player_release(d_->player);
  }
}

void MediaPlayer::set_url(std::string_view address) {
  std::lock_guard guard(d_->lock);
  d_->url = address;
  d_->pending = false;
  d_->failed = false;
  d_->errored = false;
  if (address.empty()) {
    if (d_->player) libvlc_media_player_stop(d_->player);
    return;
  }
  libvlc_media_player_t* player = d_->ready();
  if (player == nullptr) {
    d_->failed = true;
    return;
  }
  libvlc_instance_t* vlc = platform::vlc::shared_instance();
  const std::string utf8 = platform::gbk_to_utf8(address);
  libvlc_media_t* media = utf8.find("://") != std::string::npos
                              ? libvlc_media_new_location(vlc, utf8.c_str())
                              : libvlc_media_new_path(vlc, utf8.c_str());
  if (media == nullptr) {
    libvlc_media_player_stop(player);
    d_->failed = true;
    return;
  }
  // Setting a media, even the same one again, stops the old playback synchronously.
  libvlc_media_player_set_media(player, media);
  libvlc_media_release(media);
  d_->start();
}

std::string MediaPlayer::url() const {
  std::lock_guard guard(d_->lock);
  return d_->url;
}

void MediaPlayer::play() {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr || d_->url.empty() || d_->failed) return;
  switch (libvlc_media_player_get_state(d_->player)) {
    case libvlc_Playing:
    case libvlc_Opening:
    case libvlc_Buffering:
      return;
    case libvlc_Paused:
      libvlc_media_player_set_pause(d_->player, 0);
      return;
    case libvlc_Ended:
    case libvlc_Error:
      // An ended input thread ignores a play request; it has to go first.
      libvlc_media_player_stop(d_->player);
      break;
    default:
      break;
  }
  d_->start();
}

void MediaPlayer::pause() {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return;
  const libvlc_state_t state = libvlc_media_player_get_state(d_->player);
  // While opening libVLC cannot pause yet and would end the playback instead.
  if (state == libvlc_Playing || state == libvlc_Buffering)
    libvlc_media_player_set_pause(d_->player, 1);
}

void MediaPlayer::stop() {
  std::lock_guard guard(d_->lock);
  d_->pending = false;
  if (d_->player) libvlc_media_player_stop(d_->player);
}

int MediaPlayer::play_state() const {
  std::lock_guard guard(d_->lock);
  return d_->state();
}

double MediaPlayer::position() const {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return 0;
  const libvlc_time_t ms = libvlc_media_player_get_time(d_->player);
  return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0;
}

void MediaPlayer::set_position(double seconds) {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return;
  libvlc_media_player_set_time(d_->player,
                               static_cast<libvlc_time_t>(std::max(0.0, seconds) * 1000.0));
}

double MediaPlayer::duration() const {
  std::lock_guard guard(d_->lock);
  if (d_->player == nullptr) return 0;
  const libvlc_time_t ms = libvlc_media_player_get_length(d_->player);
  return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0;
}

int MediaPlayer::volume() const {
  std::lock_guard guard(d_->lock);
  return d_->volume;
}

void MediaPlayer::set_volume(int volume) {
  std::lock_guard guard(d_->lock);
  d_->volume = volume;
  d_->apply_volume();
}

void MediaPlayer::on_state_change(std::function<void(int)> handler) {
  std::lock_guard guard(d_->handler_lock);
  d_->handler = std::move(handler);
}

}  // namespace platform::media
