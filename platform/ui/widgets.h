#pragma once
// Private to platform/ui: the widget behind a control handle and the object that holds
// its event handlers.
#include <QAccessible>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace platform::ui {

// Lives as a child of its widget, so the handlers go with it; filters the widget's events.
class Hooks : public QObject {
 public:
  explicit Hooks(QWidget* owner);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void watch(QObject* object) { object->installEventFilter(this); }
  // Destroys the window that owns these hooks: its destroy handler runs first. The widget
  // goes later, since this may run inside one of its own events.
  void destroy_window();

  bool dead = false;
  bool quiet = false;  // set while the program itself changes a value
  // A window's focused control when the window was disabled, given the focus back when it
  // is enabled again.
  QPointer<QWidget> focus_while_disabled;
  KeyHandler key;
  std::function<void()> focus, right_click, click, changed, shown, hidden, destroyed;
  std::function<bool()> close_request;
  std::function<void(int)> selected, double_click, activated;
  std::function<void(int, bool)> check_changed;
};

struct Control::Impl {
  QPointer<QWidget> widget;
  QPointer<Hooks> hooks;
};

namespace detail {

// Runs a handler if one is set, through a copy: a handler may replace itself, or destroy its
// window, while it runs. Without a handler the result is the default value.
template <class R, class... Params, class... Args>
R call_hook(const std::function<R(Params...)>& hook, Args&&... args) {
  if (!hook) return R();
  const std::function<R(Params...)> handler = hook;
  return handler(std::forward<Args>(args)...);
}

// While it lives, the program's own changes to a control raise none of its user events.
class Quiet {
 public:
  explicit Quiet(Hooks* hooks) : hooks_(hooks), was_(hooks && hooks->quiet) {
    if (hooks_) hooks_->quiet = true;
  }
  ~Quiet() {
    if (hooks_) hooks_->quiet = was_;
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  Hooks* hooks_;
  bool was_;
};

// Tells a screen reader that the object's name changed (a caption, a combo box's current
// item): a reader keeps the names it has read and would go on saying the old one.
void tell_name_changed(QObject* object);
void tell_name_changed(QAccessibleInterface* object);

std::shared_ptr<Control::Impl> make_impl(QWidget* widget, std::string_view name);
QWidget* container_of(const Control& parent);
QString strip_mnemonic(const QString& caption);

// Runs f(widget) on the user-interface thread when the handle's widget is alive and of
// type W; otherwise yields a default value.
template <class W, class F>
auto with(const std::shared_ptr<Control::Impl>& d, F&& f) -> std::invoke_result_t<F&, W*> {
  using R = std::invoke_result_t<F&, W*>;
  return sync([&]() -> R {
    if (!d || d->widget.isNull() || (d->hooks && d->hooks->dead)) return R();
    W* w = dynamic_cast<W*>(d->widget.data());
    if (w == nullptr) return R();
    return f(w);
  });
}

// Sets a handler from any thread.
template <class H>
void set_hook(const std::shared_ptr<Control::Impl>& d, H Hooks::*member, H handler) {
  sync([&] {
    if (d && d->hooks) (d->hooks.data()->*member) = std::move(handler);
  });
}

}  // namespace detail
}  // namespace platform::ui
