#pragma once
// The control host of the built-in media player: it makes the control named by its class
// text in a host window of a parent, hands out the control's object and connects handlers
// to its events. Here the media control is the libVLC player of platform/media, made in
// this process; the host window is a record of where the control sits, since the control
// is never shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform::media {
class MediaPlayer;
}

class ActiveXHost {
 public:
  using Handle = std::uintptr_t;
  // An event of the control: the handler value it was connected with and the event's
  // number (for the play-state change, the new state).
  using EventHandler = std::function<void(std::intptr_t handler_value, int value)>;
  struct HostWindow {
    Handle parent = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true, enabled = true;
  };

  // The class text of the media control.
  static constexpr std::string_view media_player_class = "{6BF52A52-394A-11d3-B153-00C04F79FAA6}";
  // The event number of the control's play-state change.
  static constexpr int play_state_change_event = 5101;

  ActiveXHost();
  ~ActiveXHost();
  // A second host of the same control: no new control is made.
  ActiveXHost copy() const;
  ActiveXHost(ActiveXHost&&) noexcept;
  ActiveXHost& operator=(ActiveXHost&&) noexcept;

  // Makes the control in a host window of the parent at that place; returns the host
  // window's handle, or 0 when the class text names no control this host can make. The
  // seventh value has no meaning to this host.
  Handle create_control(Handle parent, std::string_view control_text, int left, int top, int width,
                        int height, int seventh);
  // The control made last; null before any.
  std::shared_ptr<platform::media::MediaPlayer> get_idispatch() const;
  // Connects a handler to an event of the control made last; false for an event the
  // control does not raise, or before any control exists. The handler runs on a thread
  // of libVLC and must not call the control.
  bool advise_event(int event_number, EventHandler handler, std::intptr_t handler_value);

  // The host window of the control made last; null before any.
  HostWindow* host_window();

 private:
  struct Shared;
  std::shared_ptr<Shared> d_;
};
