/*
 * Makes the libVLC media control and lends it out through one shared record. create_control fills
 * the record; until then get_idispatch and host_window return null and advise_event returns false.
 * A host made by copy points to the same record, so a control made through either host is seen by
 * both.
 */
#include "output/players/activex_host.h"

#include <atomic>

#include "platform/media/media.h"

struct ActiveXHost::Shared {
  std::shared_ptr<platform::media::MediaPlayer> control;
  HostWindow window;
  Handle handle = 0;
};

namespace {
std::atomic<ActiveXHost::Handle> last_handle{0};
}

ActiveXHost::ActiveXHost() : d_(std::make_shared<Shared>()) {}
ActiveXHost::~ActiveXHost() = default;
ActiveXHost::ActiveXHost(ActiveXHost&&) noexcept = default;
ActiveXHost& ActiveXHost::operator=(ActiveXHost&&) noexcept = default;

ActiveXHost ActiveXHost::copy() const {
  ActiveXHost other;
  other.d_ = d_;
  return other;
}

ActiveXHost::Handle ActiveXHost::create_control(Handle parent, std::string_view control_text,
                                                int left, int top, int width, int height, int) {
  if (control_text != media_player_class) return 0;
  d_->control = std::make_shared<platform::media::MediaPlayer>();
  d_->window = {parent, left, top, width, height, true, true};
  // The counter starts at 0 and is raised before it is read, so the first handle is 1 and 0 stays
  // free to mean failure.
  d_->handle = ++last_handle;
  return d_->handle;
}

std::shared_ptr<platform::media::MediaPlayer> ActiveXHost::get_idispatch() const {
  return d_->control;
}

bool ActiveXHost::advise_event(int event_number, EventHandler handler,
                               std::intptr_t handler_value) {
  if (!d_->control || event_number != play_state_change_event || !handler) return false;
  d_->control->on_state_change(
      [handler = std::move(handler), handler_value](int state) { handler(handler_value, state); });
  return true;
}

ActiveXHost::HostWindow* ActiveXHost::host_window() {
  return d_->control ? &d_->window : nullptr;
}
