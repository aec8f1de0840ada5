/*
 * Registers system-wide hot keys with an X server over a connection of its own and runs a callback
 * when one is pressed. add turns a virtual key into a keysym and then a keycode, grabs it on the
 * root window and stores it; dispatch later compares incoming key presses with the stored keycode
 * and mask. The public methods do their work inside sync, on the thread that also runs the
 * callbacks, so the shared list has no lock. If the connection fails, it stays null, and add,
 * remove_all and the destructor test for that first.
 */
#include "platform/ui/hotkeys.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

#include "platform/ui/internal.h"
#include "platform/ui/keys.h"

namespace platform::ui {

using detail::sync;

namespace {

// X keysyms of the virtual keys that can be hot keys.
xcb_keysym_t keysym_of(int code) {
  // Letters map to the lower-case keysym, whose key is the same as that of the capital: 'C' gives
  // 'a' + 2, which is 'c'. Shift is expressed by the modifier mask instead.
  if (code >= 'A' && code <= 'Z') return 'a' + (code - 'A');
  if (code >= '0' && code <= '9') return code;
  // The function keys are consecutive in both numberings, so an offset is enough: F5 is vk::f1 + 4
  // and gives 0xffc2.
  if (code >= vk::f1 && code < vk::f1 + 24) return 0xffbe + (code - vk::f1);
  if (code >= vk::numpad0 && code <= vk::numpad0 + 9) return 0xffb0 + (code - vk::numpad0);
  switch (code) {
    case vk::back:
      return 0xff08;
    case vk::tab:
      return 0xff09;
    case vk::enter:
      return 0xff0d;
    case vk::pause:
      return 0xff13;
    case vk::escape:
      return 0xff1b;
    case vk::space:
      return 0x20;
    case vk::prior:
      return 0xff55;
    case vk::next:
      return 0xff56;
    case vk::end:
      return 0xff57;
    case vk::home:
      return 0xff50;
    case vk::left:
      return 0xff51;
    case vk::up:
      return 0xff52;
    case vk::right:
      return 0xff53;
    case vk::down:
      return 0xff54;
    case vk::snapshot:
      return 0xff61;
    case vk::insert:
      return 0xff63;
    case vk::del:
      return 0xffff;
    case vk::apps:
      return 0xff67;
    case vk::multiply:
      return 0xffaa;
    case vk::add:
      return 0xffab;
    case vk::subtract:
      return 0xffad;
    case vk::decimal:
      return 0xffae;
    case vk::divide:
      return 0xffaf;
    case vk::oem_1:
      return ';';
    case vk::oem_plus:
      return '=';
    case vk::oem_comma:
      return ',';
    case vk::oem_minus:
      return '-';
    case vk::oem_period:
      return '.';
    case vk::oem_2:
      return '/';
    case vk::oem_3:
      return '`';
    case vk::oem_4:
      return '[';
    case vk::oem_5:
      return '\\';
    case vk::oem_6:
      return ']';
    case vk::oem_7:
      return '\'';
    default:
      // Zero means that the key cannot be a hot key; add then refuses it.
      return 0;
  }
}

// One registered hot key. The mask is kept without lock bits so that one entry stands for the four
// grabs made with lock_variants.
struct Grab {
  int id;
  xcb_keycode_t keycode;
  std::uint16_t mask;  // X modifier mask without the lock bits
  std::function<void()> callback;
};

}  // namespace

struct GlobalHotKeys::Impl {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  xcb_key_symbols_t* symbols = nullptr;
  // The usual X assignments, kept for a modifier that find_modifiers does not find.
  std::uint16_t alt = XCB_MOD_MASK_1, win = XCB_MOD_MASK_4, num_lock = XCB_MOD_MASK_2;
  std::vector<Grab> grabs;
  // Shared with a running dispatch, so that it can still read the flag after a callback has
  // destroyed this object.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  QSocketNotifier* notifier = nullptr;
  QTimer* poll = nullptr;

  // The lock keys must not stop a hot key: each combination is grabbed with every state
  // of Caps Lock and Num Lock.
  std::vector<std::uint16_t> lock_variants() const {
    // With Caps Lock at 2 and Num Lock at 16, this gives 0, 2, 16 and 18, to be combined with the
    // mask of the hot key.
    return {0, XCB_MOD_MASK_LOCK, num_lock,
            static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | num_lock)};
  }

  // Asks the server which modifier bits carry Alt, Super and Num Lock, since keyboard layouts may
  // assign them differently. Without a reply the defaults stay in place.
  void find_modifiers() {
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply == nullptr) return;
    const int per = reply->keycodes_per_modifier;
    xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    // Tells whether a key with this keysym is assigned to the modifier. The table has per slots
    // for each modifier, so its slots start at index * per; a zero slot is unused. The wanted list
    // ends with XCB_NO_SYMBOL and has to be freed here.
    const auto holds = [&](xcb_keysym_t sym, int index) {
      xcb_keycode_t* wanted = xcb_key_symbols_get_keycode(symbols, sym);
      if (wanted == nullptr) return false;
      bool found = false;
      for (int k = 0; k < per && !found; ++k)
        for (xcb_keycode_t* w = wanted; *w != XCB_NO_SYMBOL && !found; ++w)
          found = codes[index * per + k] != 0 && codes[index * per + k] == *w;
      std::free(wanted);
      return found;
    };
    // Indexes 3 to 7 are Mod1 to Mod5, after Shift, Lock and Control; index 3 gives mask 8. If a
    // key is assigned to several, the highest index wins.
    for (int index = 3; index < 8; ++index) {
      const auto mask = static_cast<std::uint16_t>(1u << index);
      if (holds(0xffe9, index)) alt = mask;       // Alt_L
      if (holds(0xffeb, index)) win = mask;       // Super_L
      if (holds(0xff7f, index)) num_lock = mask;  // Num_Lock
    }
    std::free(reply);
  }

  void dispatch() {
    // A callback may end the hot keys themselves (the exit key): nothing of them is touched
    // after a callback that did.
    const std::shared_ptr<bool> still_alive = alive;
    // Empties the queue completely, because one wake-up of the notifier or timer can stand for
    // several events.
    while (connection != nullptr) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection);
      if (event == nullptr) break;
      // The top bit marks events sent by another client and is masked off to get the type.
      if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Drops the lock and mouse-button bits before comparing: Ctrl+Alt with Num Lock on arrives
        // as 4 + 8 + 16 = 28 and becomes 12, the mask stored for Ctrl+Alt under the default
        // assignments.
        const std::uint16_t mask = press->state & ~(XCB_MOD_MASK_LOCK | num_lock) &
                                   (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | alt | win);
        for (const Grab& grab : grabs) {
          if (grab.keycode == press->detail && grab.mask == mask) {
            // The callback is copied and the event freed before the call, since the callback may
            // clear the grabs or destroy this object. The break afterwards keeps the loop from
            // going on over a changed list; freeing the null event below does nothing.
            auto callback = grab.callback;
            std::free(event);
            event = nullptr;
            if (callback) callback();
            if (!*still_alive) return;
            break;
          }
        }
      }
      std::free(event);
    }
  }

  // Waits until the server has handled every request sent so far, so that a combination
  // released here is free for the next registration, of this connection or another.
  void round_trip() {
    // The focus is of no interest. The server handles the requests of a connection in order, so a
    // reply to this one shows that the earlier ones are done.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }

  // Has to release the same four combinations that add grabbed, or the key would stay taken under
  // some lock state.
  void ungrab(const Grab& grab) {
    for (std::uint16_t extra : lock_variants())
      xcb_ungrab_key(connection, grab.keycode, root, grab.mask | extra);
    xcb_flush(connection);
  }
};

GlobalHotKeys::GlobalHotKeys(const std::string& display) : d_(std::make_unique<Impl>()) {
  sync([&] {
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    if (c == nullptr || xcb_connection_has_error(c)) {
      // A connection in error still owns memory and must be disconnected.
      if (c) xcb_disconnect(c);
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen that the display name selected; its root window is where the keys are
    // grabbed.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
      xcb_disconnect(c);
      return;
    }
    d_->connection = c;
    d_->root = it.data->root;
    d_->symbols = xcb_key_symbols_alloc(c);
    d_->find_modifiers();
    // The handlers hold a plain pointer, so the destructor must disconnect them before the Impl
    // goes.
    Impl* impl = d_.get();
    d_->notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(d_->notifier, &QSocketNotifier::activated, [impl] { impl->dispatch(); });
    // Events that xcb has already read while waiting for a reply never wake the notifier.
    d_->poll = new QTimer;
    QObject::connect(d_->poll, &QTimer::timeout, [impl] { impl->dispatch(); });
    d_->poll->start(50);
  });
}

GlobalHotKeys::~GlobalHotKeys() {
  sync([&] {
    *d_->alive = false;
    if (d_->connection == nullptr) return;
    for (const Grab& grab : d_->grabs) d_->ungrab(grab);
    d_->round_trip();
    // Stopped before the disconnect below closes the descriptor that the notifier watches.
    d_->notifier->setEnabled(false);
    // Deleted later: this may run inside the notifier's own signal.
    for (QObject* source : {static_cast<QObject*>(d_->poll), static_cast<QObject*>(d_->notifier)}) {
      QObject::disconnect(source, nullptr, nullptr, nullptr);
      source->deleteLater();
    }
    xcb_key_symbols_free(d_->symbols);
    xcb_disconnect(d_->connection);
  });
}

bool GlobalHotKeys::available() const {
  return sync([&] { return d_->connection != nullptr; });
}

// Returns the id of the new hot key, starting at 1, or 0 when it could not be registered.
int GlobalHotKeys::add(int modifiers, int vk_code, std::function<void()> callback) {
  return sync([&]() -> int {
    Impl& d = *d_;
    if (d.connection == nullptr) return 0;
    const xcb_keysym_t sym = keysym_of(vk_code);
    if (sym == 0) return 0;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(d.symbols, sym);
    if (codes == nullptr) return 0;
    // Several keys may carry the same keysym; the first one is used.
    const xcb_keycode_t keycode = codes[0];
    std::free(codes);
    if (keycode == XCB_NO_SYMBOL) return 0;
    std::uint16_t mask = 0;
    if (modifiers & hot_alt) mask |= d.alt;
    if (modifiers & hot_ctrl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & hot_shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & hot_win) mask |= d.win;
    // The server lets a client grab the same combination twice; the system refuses it.
    for (const Grab& grab : d.grabs)
      if (grab.keycode == keycode && grab.mask == mask) return 0;
    std::vector<xcb_void_cookie_t> cookies;
    // The requests are sent together and checked afterwards, so the four grabs do not each wait
    // for the server. One refusal is enough to reject the hot key, because it would fail under
    // that lock state.
    for (std::uint16_t extra : d.lock_variants())
      cookies.push_back(xcb_grab_key_checked(d.connection, 1, d.root, mask | extra, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(d.connection, cookie)) {
        refused = true;
        std::free(error);
      }
    }
    Grab grab{static_cast<int>(d.grabs.size()) + 1, keycode, mask, std::move(callback)};
    if (refused) {
      d.ungrab(grab);  // held by another program: give back what we did get
      return 0;
    }
    d.grabs.push_back(std::move(grab));
    return d.grabs.back().id;
  });
}

// Releases the hot keys but keeps the connection, so new ones can be added. Ids follow the length
// of the list, so the next one is 1 again.
void GlobalHotKeys::remove_all() {
  sync([&] {
    if (d_->connection == nullptr) return;
    for (const Grab& grab : d_->grabs) d_->ungrab(grab);
    d_->grabs.clear();
    d_->round_trip();
  });
}

int GlobalHotKeys::count() const {
  return sync([&] { return static_cast<int>(d_->grabs.size()); });
}

}  // namespace platform::ui
