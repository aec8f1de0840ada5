/*
 * Passes play commands to the media control and decides what that control may load. url and
 * play_file test their text first; a text that fails is kept in refused_, which then stands in for
 * the address, makes play_state report a failed open and blocks play. Before create and after
 * close there is no control, and the getters answer 0, false or an empty text.
 */
#include "output/players/media_player_control.h"

#include "output/players/playable_address.h"
#include "platform/media/media.h"

MediaPlayerControl::MediaPlayerControl() = default;

MediaPlayerControl::~MediaPlayerControl() {
  close();
}

MediaPlayerControl::Handle MediaPlayerControl::create(Handle parent, int left, int top, int width,
                                                      int height, int fifth) {
  window_ = host_.create_control(parent, ActiveXHost::media_player_class, left, top, width, height,
                                 fifth);
  control_ = host_.get_idispatch();
  return window_;
}

void MediaPlayerControl::close() {
  // The host holds its own reference to the control, so dropping control_ would not by itself end
  // playback; the stop has to come first.
  if (control_) control_->stop();
  control_.reset();
  refused_.clear();
  file_.clear();
  window_ = 0;
}

// The member pointer picks the field, so the four edge functions share one null check and one
// write path.
int MediaPlayerControl::edge(int ActiveXHost::HostWindow::*member, int value, bool set) {
  ActiveXHost::HostWindow* w = window_ ? host_.host_window() : nullptr;
  if (w == nullptr) return 0;
  if (set) w->*member = value;
  return w->*member;
}

int MediaPlayerControl::left(int value, bool set) {
  return edge(&ActiveXHost::HostWindow::left, value, set);
}
int MediaPlayerControl::top(int value, bool set) {
  return edge(&ActiveXHost::HostWindow::top, value, set);
}
int MediaPlayerControl::width(int value, bool set) {
  return edge(&ActiveXHost::HostWindow::width, value, set);
}
int MediaPlayerControl::height(int value, bool set) {
  return edge(&ActiveXHost::HostWindow::height, value, set);
}

void MediaPlayerControl::move(std::optional<int> l, std::optional<int> t, std::optional<int> w,
                              std::optional<int> h) {
  if (l) left(*l, true);
  if (t) top(*t, true);
  if (w) width(*w, true);
  if (h) height(*h, true);
}

bool MediaPlayerControl::visible(bool value, bool set) {
  ActiveXHost::HostWindow* w = window_ ? host_.host_window() : nullptr;
  if (w == nullptr) return false;
  if (set) w->visible = value;
  return w->visible;
}

bool MediaPlayerControl::enabled(bool value, bool set) {
  ActiveXHost::HostWindow* w = window_ ? host_.host_window() : nullptr;
  if (w == nullptr) return false;
  if (set) w->enabled = value;
  return w->enabled;
}

std::string MediaPlayerControl::url(std::string_view address, bool set) {
  if (!control_) return {};
  if (set) {
    // Both marks belong to the previous load. A refused_ left standing would hide the new address,
    // and a file_ left standing would make restart load the old file.
    refused_.clear();
    file_.clear();
    if (address.empty() || playable_address(address)) {
      control_->set_url(address);
    } else {
      // Never opened: the old playback stops, and the address stands as one that failed.
      control_->set_url({});
      refused_ = address;
    }
  }
  return refused_.empty() ? control_->url() : refused_;
}

void MediaPlayerControl::play_file(std::string_view path) {
  if (!control_) return;
  if (!playable_file(path)) {
    file_.clear();
    control_->set_url({});
    refused_ = path;
    return;
  }
  refused_.clear();
  file_ = path;
  control_->set_url(path);
}

void MediaPlayerControl::restart() {
  if (!control_) return;
  // play_file takes a view and rewrites file_ while using it, so it gets a copy of the path. After
  // a refusal file_ is empty and url() gives the refused text, which is then refused again.
  if (!file_.empty())
    play_file(std::string(file_));
  else
    url(url(), true);
}

int MediaPlayerControl::play_state() {
  if (!control_) return 0;
  return refused_.empty() ? control_->play_state() : platform::media::state_ready;
}

std::string MediaPlayerControl::ui_mode(std::string_view mode, bool set) {
  if (!control_) return {};
  if (set) ui_mode_ = mode;
  return ui_mode_;
}

void MediaPlayerControl::play() {
  if (control_ && refused_.empty()) control_->play();
}

void MediaPlayerControl::pause() {
  if (control_) control_->pause();
}

void MediaPlayerControl::stop() {
  if (control_) control_->stop();
}

double MediaPlayerControl::current_position(double value, bool set) {
  if (!control_) return 0;
  if (set) control_->set_position(value);
  return control_->position();
}

int MediaPlayerControl::volume(int value, bool set) {
  if (!control_) return 0;
  if (set) control_->set_volume(value);
  return control_->volume();
}
