/*
 * Wraps Qt widgets as the program's windows and form controls, with text converted by q() on the
 * way in and gbk() on the way out. A constructor makes its widget inside sync(), pairs it with a
 * Hooks object in a shared Impl, and later calls reach the widget through with(). User actions
 * come back as events in Hooks::eventFilter or as signals connected to the hooks, and call_hook()
 * passes them to the program's handlers. Setters whose signals would look like a user's change
 * hold a Quiet, which the slots that ask hooks->quiet respect. A destroyed window is marked dead
 * first and deleted later, so a handle is judged by that mark as well as by its widget pointer.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <mutex>

#include "platform/ui/menu.h"
#include "platform/ui/widgets.h"

namespace platform::ui {

using detail::call_hook;
using detail::gbk;
using detail::q;
using detail::Quiet;
using detail::set_hook;
using detail::sync;
using detail::with;

// ---------------------------------------------------------------- hooks

Hooks::Hooks(QWidget* owner) : QObject(owner) {
  // The owner is also the QObject parent, so these hooks are deleted with it, and eventFilter
  // compares against parent() to tell the owner's events from those of another watched object.
  owner->installEventFilter(this);
}

// Returning true swallows the event, which happens in two cases: a key its handler has dealt with
// and a close that was refused. Everything else goes on to the widget after the handler has run.
bool Hooks::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      if (!key) break;
      auto* k = static_cast<QKeyEvent*>(event);
      // Qt gives a digit on the keypad and one in the main row the same key value; only the
      // modifier tells them apart, so it goes into the translation.
      const int code = vk_from_qt_key(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
      // A key without a code goes straight to the widget, without the handler being asked.
      if (code == 0) break;
      if (call_hook(key, code, modifier_sum_from_qt(static_cast<int>(k->modifiers())))) return true;
      break;
    }
    case QEvent::FocusIn:
      call_hook(focus);
      break;
    case QEvent::MouseButtonRelease:
      // The release is not swallowed, so the widget still does its own work with the click.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) call_hook(right_click);
      break;
    case QEvent::Close:
      // The mark keeps a window already being destroyed from asking its close handler again.
      // Without a close handler the window may close.
      if (watched == parent() && static_cast<QWidget*>(parent())->isWindow() && !dead) {
        if (close_request && !call_hook(close_request)) {
          // The widget must not see the event either: its own handling could accept it and close
          // the window after the refusal.
          event->ignore();
          return true;
        }
        // A window that may close is destroyed, as a closed window is.
        destroy_window();
      }
      break;
    case QEvent::Show:
      // A watched child can be shown or hidden on its own; only the owner's event counts for these
      // two handlers.
      if (watched == parent()) call_hook(shown);
      break;
    case QEvent::Hide:
      if (watched == parent()) call_hook(hidden);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// Ends the window once, whichever way the end began. The mark is set before any handler runs, so a
// destroyed handler that calls destroy() again returns at once, and valid() is already false
// inside that handler.
void Hooks::destroy_window() {
  if (dead) return;
  dead = true;
  // The handler is taken out of its slot before it is called, so it cannot run a second time.
  call_hook(std::exchange(destroyed, nullptr));
  close_request = nullptr;
  // hide() below sends a Hide event through this very filter; with the slot emptied, a window
  // being destroyed does not report itself as hidden.
  hidden = nullptr;
  auto* w = static_cast<QWidget*>(parent());
  w->hide();
  // Deletion waits for the event loop, since this may be running inside the window's own Close
  // event, and Qt still uses the widget after the filter returns.
  w->deleteLater();
}

namespace detail {

// Drops the & that marks an access key and turns a doubled one into a single &. "R&&D &Notes"
// becomes "R&D Notes": the first & finds another behind it, so one is kept and both are passed;
// the next stands before N and is dropped. A lone & at the end is dropped too.
QString strip_mnemonic(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // Both halves of the comma expression belong to the if, so the second & is skipped only when
      // there is one.
      if (i + 1 < caption.size() && caption[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

// Accepts null, which a query for an object without an accessible interface gives, so callers need
// not test for it.
void tell_name_changed(QAccessibleInterface* object) {
  if (object == nullptr || !QAccessible::isActive()) return;
  QAccessibleEvent event(object, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

// Asks whether a reader is active before the query, because the query itself would create the
// interface.
void tell_name_changed(QObject* object) {
  if (QAccessible::isActive()) tell_name_changed(QAccessible::queryAccessibleInterface(object));
}

// The hooks are a child of the widget and owned by it. The Impl owns neither: its guarded pointers
// turn null when Qt deletes the widget, however many handles still share the Impl.
std::shared_ptr<Control::Impl> make_impl(QWidget* widget, std::string_view name) {
  auto impl = std::make_shared<Control::Impl>();
  widget->setObjectName(q(name));
  impl->widget = widget;
  impl->hooks = new Hooks(widget);
  return impl;
}

// Controls go into a main window's central widget, so their coordinates start below its menu bar.
// A handle with no widget gives null here, and a control made with that has no parent.
QWidget* container_of(const Control& parent) {
  auto* w = static_cast<QWidget*>(parent.native());
  if (auto* main = dynamic_cast<QMainWindow*>(w)) return main->centralWidget();
  return w;
}

}  // namespace detail

namespace {

void place(QWidget* w, const Rect& r) {
  w->setGeometry(r.left, r.top, r.width, r.height);
}

// The label whose buddy the control is, if any.
QLabel* label_of(QWidget* w) {
  // Searches only the control's siblings, so a label in another container is not found even when
  // its buddy is this control.
  if (QWidget* parent = w->parentWidget())
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == w) return label;
  return nullptr;
}

// The caption the control shows itself: a window's title, the text of a button or label.
QString own_caption(QWidget* w) {
  if (auto* b = dynamic_cast<QAbstractButton*>(w); b && !w->isWindow()) return b->text();
  if (auto* l = dynamic_cast<QLabel*>(w); l && !w->isWindow()) return l->text();
  // For the remaining kinds the window title is just a place to keep the caption: set_caption()
  // stores it there, though a child widget does not display it.
  return w->windowTitle();
}

// What a screen reader says for a control, as a sighted user reads it: its own caption,
// else the caption of the label in front of it, else the short description of its role
// that the program gave; never the name it has in its form. A label without a caption
// speaks for its control in the same words, since readers name a combo box by its label.
constexpr char role_property[] = "tessarin_role";
// Works the name out afresh from what the widgets hold now, so it has to be called again after a
// change of caption, buddy or role. A combo box without a caption behind a label "&Country:" is
// named "Country:".
void name_for_reader(QWidget* w) {
  QString name = detail::strip_mnemonic(own_caption(w));
  QLabel* label = label_of(w);
  if (name.isEmpty() && label) name = detail::strip_mnemonic(label->text());
  if (name.isEmpty()) name = w->property(role_property).toString();
  // Compared before the new name is set; afterwards the two would be equal every time.
  const bool changed = w->accessibleName() != name;
  w->setAccessibleName(name);
  // In an editable combo box the keyboard focus sits in the inner line edit, so that has to carry
  // the name too.
  if (auto* c = dynamic_cast<QComboBox*>(w); c && c->lineEdit())
    c->lineEdit()->setAccessibleName(name);
  if (label && label->text().isEmpty()) label->setAccessibleName(name);
  if (changed) detail::tell_name_changed(w);
}

// Unlike own_caption(), this also gives the content of a line edit or combo box. The two are kept
// apart so that what the user typed is not read out as the control's name.
QString widget_caption(QWidget* w) {
  if (w->isWindow()) return w->windowTitle();
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = dynamic_cast<QLabel*>(w)) return l->text();
  if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = dynamic_cast<QComboBox*>(w)) return c->currentText();
  return w->windowTitle();
}

// Guards the handle below. Copying it while another thread assigns it would be a race on its
// shared pointer.
std::mutex main_window_lock;
Window main_window_handle;

}  // namespace

// ---------------------------------------------------------------- Control

Control::Control() = default;
Control::Control(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

// False for an empty handle, for a widget Qt has deleted, and for a window marked dead. The last
// covers the time between destroy_window() and the deferred deletion, when the widget still
// exists.
bool Control::valid() const {
  return sync([&] { return d_ && !d_->widget.isNull() && !(d_->hooks && d_->hooks->dead); });
}

// Null when the handle is empty or the widget is deleted. It ignores the dead mark, so a window
// waiting for its deletion is still given out.
void* Control::native() const {
  return sync([&]() -> void* { return d_ ? d_->widget.data() : nullptr; });
}

std::string Control::name() const {
  return with<QWidget>(d_, [](QWidget* w) { return gbk(w->objectName()); });
}

void Control::set_visible(bool visible) {
  with<QWidget>(d_, [&](QWidget* w) { w->setVisible(visible); });
}
// Also false while a window or container around the control is hidden, even if the control itself
// was set visible.
bool Control::visible() const {
  return with<QWidget>(d_, [](QWidget* w) { return w->isVisible(); });
}
void Control::set_enabled(bool enabled) {
  with<QWidget>(d_, [&](QWidget* w) {
    if (!w->isWindow()) {
      w->setEnabled(enabled);
      return;
    }
    // Qt takes the focus off the controls of a window it disables and gives it back to
    // none when the window is enabled again, so that after a window that disabled the main
    // window the user would stand nowhere. The window keeps its focused control instead,
    // and that control gets the focus back (the list tells the reader its row), at once in
    // an active window, otherwise when the window is next activated.
    Hooks* hooks = d_->hooks.data();
    if (!enabled) {
      // Remembered only on the step from enabled to disabled. A second disabling call would find
      // the focus already gone and overwrite the control with none.
      if (hooks && w->isEnabled()) hooks->focus_while_disabled = w->focusWidget();
      w->setEnabled(false);
      return;
    }
    const bool was_disabled = !w->isEnabled();
    w->setEnabled(true);
    // Enabling a window that was not disabled must leave the focus alone.
    if (!was_disabled || hooks == nullptr) return;
    // Taken out as it is used, so it serves for one enabling. The guarded pointer is null if the
    // control was deleted in the meantime.
    const QPointer<QWidget> back = std::exchange(hooks->focus_while_disabled, nullptr);
    // The control must still be in this window and able to take the focus, and a focus set while
    // the window was disabled wins over the remembered one.
    if (back && back->window() == w && back->isEnabled() && back->isVisibleTo(w) &&
        w->focusWidget() == nullptr)
      back->setFocus(Qt::OtherFocusReason);
  });
}
// Also false while a parent is disabled, so a control in a disabled window reports false here.
bool Control::enabled() const {
  return with<QWidget>(d_, [](QWidget* w) { return w->isEnabled(); });
}
void Control::set_focus() {
  with<QWidget>(d_, [](QWidget* w) {
    // A hidden window is not activated; Qt then remembers the control as the one to focus once the
    // window is shown.
    if (w->window()->isVisible()) w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
  });
}
bool Control::has_focus() const {
  return with<QWidget>(d_, [](QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    // A focused inner widget counts for the control around it, as the line edit does for an
    // editable combo box. Focus resting on a window itself counts for nothing.
    return f != nullptr && (f == w || w->isAncestorOf(f)) && !f->isWindow();
  });
}
void Control::set_geometry(const Rect& rect) {
  with<QWidget>(d_, [&](QWidget* w) {
    if (w->isWindow()) {
      // For a window, move() places the outer frame while resize() sets the area inside it, and
      // geometry() reads the same pair back.
      w->move(rect.left, rect.top);
      w->resize(rect.width, rect.height);
    } else {
      place(w, rect);
    }
  });
}
Rect Control::geometry() const {
  return with<QWidget>(d_, [](QWidget* w) {
    // Qt's own geometry() of a window leaves out the frame. With a title bar 30 high, a window
    // moved to top 100 would read as 130, and would creep downward each time a saved position was
    // restored; pos() gives 100.
    const QRect g = w->isWindow() ? QRect(w->pos(), w->size()) : w->geometry();
    return Rect{g.x(), g.y(), g.width(), g.height()};
  });
}

// Chooses the place by widget kind just as own_caption() does, so name_for_reader() reads back
// what was set. On a line edit or combo box the caption goes to the unseen window title, and
// caption() still returns the content.
void Control::set_caption(std::string_view text) {
  with<QWidget>(d_, [&](QWidget* w) {
    const QString caption = q(text);
    if (w->isWindow()) {
      w->setWindowTitle(caption);
    } else if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
      b->setText(caption);
    } else if (auto* l = dynamic_cast<QLabel*>(w)) {
      l->setText(caption);
    } else {
      w->setWindowTitle(caption);
    }
    name_for_reader(w);
    // A label's caption names its control, also when it changes.
    if (auto* l = dynamic_cast<QLabel*>(w); l && l->buddy()) name_for_reader(l->buddy());
  });
}
std::string Control::caption() const {
  return with<QWidget>(d_, [](QWidget* w) { return gbk(widget_caption(w)); });
}

// The role is the last choice for the spoken name, used while neither the control nor its label
// has a caption. Kept as a property of the widget, it can be carried over when set_kind() replaces
// the widget.
void Control::set_role_name(std::string_view role) {
  with<QWidget>(d_, [&](QWidget* w) {
    w->setProperty(role_property, q(role));
    name_for_reader(w);
  });
}
std::string Control::accessible_name() const {
  return with<QWidget>(d_, [](QWidget* w) { return gbk(w->accessibleName()); });
}

// The handler is asked before the widget. When it returns true the widget does not get the key.
void Control::on_key(KeyHandler handler) {
  set_hook(d_, &Hooks::key, std::move(handler));
}
void Control::on_focus(std::function<void()> handler) {
  set_hook(d_, &Hooks::focus, std::move(handler));
}
void Control::on_right_click(std::function<void()> handler) {
  set_hook(d_, &Hooks::right_click, std::move(handler));
}

// Delivers a press and a release directly, and both are handled before this returns. They pass the
// event filters like typed keys, so a key handler sees the press. A code with no Qt key sends
// nothing.
void Control::send_key(int code, int modifiers) {
  with<QWidget>(d_, [&](QWidget* w) {
    const int key = qt_key_from_vk(code);
    if (key == 0) return;
    Qt::KeyboardModifiers qt_mods;
    if (modifiers & mod_ctrl) qt_mods |= Qt::ControlModifier;
    if (modifiers & mod_shift) qt_mods |= Qt::ShiftModifier;
    if (modifiers & mod_alt) qt_mods |= Qt::AltModifier;
    QString text;
    // With Ctrl or Alt the events carry no text, or an edit would insert a character on top of
    // running the shortcut.
    if (modifiers == 0 || modifiers == mod_shift) {
      // Qt's letter keys are consecutive, so the distance from Key_A picks the letter: Key_C is 2
      // further on, which gives "c", or "C" with Shift.
      if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(char16_t((modifiers == mod_shift ? u'A' : u'a') + (key - Qt::Key_A)));
      else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        text = QChar(char16_t(key));
    }
    // Typing into an editable combo box reaches its line edit, so the events are sent there and
    // not to the box around it.
    QWidget* target = w;
    if (auto* combo = dynamic_cast<QComboBox*>(w); combo && combo->lineEdit())
      target = combo->lineEdit();
    QKeyEvent press(QEvent::KeyPress, key, qt_mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, qt_mods, text);
    QCoreApplication::sendEvent(target, &release);
  });
}

// ---------------------------------------------------------------- Window

Window::Window(std::string_view name, std::string_view caption, const Rect& rect,
               const Window* owner) {
  d_ = sync([&] {
    QWidget* parent = owner ? static_cast<QWidget*>(owner->native()) : nullptr;
    // An owned window is a child of its owner: it stays above it and is deleted with it. The flag
    // below makes sure it is still a window of its own.
    auto* w = new QMainWindow(parent);
    w->setWindowFlag(Qt::Window, true);
    // Closing must not delete the window behind the hooks' back; destroy_window() does that, after
    // telling the program.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // container_of() hands this widget to the controls as their parent, so it has to exist before
    // the first of them is made.
    w->setCentralWidget(new QWidget(w));
    w->setWindowTitle(q(caption));
    name_for_reader(w);
    w->move(rect.left, rect.top);
    w->resize(rect.width, rect.height);
    return detail::make_impl(w, name);
  });
}

// The constructor leaves the window hidden, so the form can be filled before anything appears.
void Window::show() {
  with<QWidget>(d_, [](QWidget* w) { w->show(); });
}
void Window::hide() {
  with<QWidget>(d_, [](QWidget* w) { w->hide(); });
}
void Window::bring_to_front() {
  with<QWidget>(d_, [](QWidget* w) {
    w->raise();
    w->activateWindow();
  });
}
bool Window::active() const {
  return with<QWidget>(d_, [](QWidget* w) { return w->isActiveWindow(); });
}
void Window::minimize() {
  with<QWidget>(d_, [](QWidget* w) { w->showMinimized(); });
}
bool Window::minimized() const {
  return with<QWidget>(d_, [](QWidget* w) { return w->isMinimized(); });
}
// showNormal() also ends a maximized or full-screen state, so the window comes back at its
// ordinary size even if it was maximized before it was minimized.
void Window::restore() {
  with<QWidget>(d_, [](QWidget* w) {
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->showNormal();
    w->raise();
    w->activateWindow();
  });
}
// Goes through the Close event, so the close handler is asked and may refuse. destroy() skips that
// question.
void Window::request_close() {
  with<QWidget>(d_, [](QWidget* w) { w->close(); });
}
// Does nothing the second time, as destroy_window() returns at once when the mark is set.
void Window::destroy() {
  with<QWidget>(d_, [&](QWidget*) {
    if (Hooks* hooks = d_->hooks.data()) hooks->destroy_window();
  });
}

// Returning false keeps the window open.
void Window::on_close_request(std::function<bool()> handler) {
  set_hook(d_, &Hooks::close_request, std::move(handler));
}
void Window::on_shown(std::function<void()> handler) {
  set_hook(d_, &Hooks::shown, std::move(handler));
}
void Window::on_hidden(std::function<void()> handler) {
  set_hook(d_, &Hooks::hidden, std::move(handler));
}
// Runs at most once, while the widget still exists but after the window has stopped being valid,
// so the handler should not rely on valid().
void Window::on_destroy(std::function<void()> handler) {
  set_hook(d_, &Hooks::destroyed, std::move(handler));
}

// Finds a window by its exact title and wraps it in a new Impl over the same widget and hooks. A
// handler set through the result therefore replaces the one set through the original handle. With
// no match the result is an empty handle, for which valid() is false.
Window Window::find(std::string_view caption) {
  Window found;
  found.d_ = sync([&]() -> std::shared_ptr<Impl> {
    const QString wanted = q(caption);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (dynamic_cast<QMainWindow*>(w) == nullptr || w->windowTitle() != wanted) continue;
      Hooks* hooks = nullptr;
      // The hooks are a direct child of their window, which is also how a window made here is told
      // from another QMainWindow.
      for (QObject* child : w->children())
        if (auto* h = dynamic_cast<Hooks*>(child)) hooks = h;
      // A window waiting for deletion can still be listed with its old title; the search goes on
      // to a live one.
      if (hooks == nullptr || hooks->dead) continue;
      auto impl = std::make_shared<Impl>();
      impl->widget = w;
      impl->hooks = hooks;
      return impl;
    }
    return nullptr;
  });
  return found;
}

void Window::set_main_window(const Window& window) {
  std::lock_guard lock(main_window_lock);
  main_window_handle = window;
}
// Returns a copy, which does not keep the window alive: after the window's end, valid() on the
// copy is false.
Window Window::main_window() {
  std::lock_guard lock(main_window_lock);
  return main_window_handle;
}

// ---------------------------------------------------------------- simple controls

Label::Label(const Control& parent, std::string_view name, std::string_view caption,
             const Rect& rect) {
  d_ = sync([&] {
    auto* w = new QLabel(q(caption), detail::container_of(parent));
    place(w, rect);
    name_for_reader(w);
    // Qt leaves a child hidden when it is added to a parent already on screen. In a window not yet
    // shown this merely lets the control appear along with it.
    w->show();
    return detail::make_impl(w, name);
  });
}

void Label::set_buddy(const Control& control) {
  with<QLabel>(d_, [&](QLabel* l) {
    auto* buddy = static_cast<QWidget*>(control.native());
    l->setBuddy(buddy);
    // The label comes first. If it has no text, naming the buddy afterwards writes the buddy's
    // name into the label, and the other order would wipe that out again. A null buddy just undoes
    // the link.
    name_for_reader(l);
    if (buddy) name_for_reader(buddy);
  });
}

// A captioned button-like control whose clicks go to its click handler.
template <class W>
std::shared_ptr<Control::Impl> make_clickable(const Control& parent, std::string_view name,
                                              std::string_view caption, const Rect& rect) {
  return sync([&] {
    auto* w = new W(q(caption), detail::container_of(parent));
    place(w, rect);
    name_for_reader(w);
    w->show();
    auto impl = detail::make_impl(w, name);
    Hooks* hooks = impl->hooks;
    // With the hooks as context the connection ends when they are deleted, so the raw pointer in
    // the lambda stays good. The handler is looked up at each click and may be set or replaced
    // later.
    QObject::connect(w, &W::clicked, hooks, [hooks] { call_hook(hooks->click); });
    return impl;
  });
}

Button::Button(const Control& parent, std::string_view name, std::string_view caption,
               const Rect& rect)
    : Control(make_clickable<QPushButton>(parent, name, caption, rect)) {}
void Button::on_click(std::function<void()> handler) {
  set_hook(d_, &Hooks::click, std::move(handler));
}
// Acts like a user's click: the click handler runs, and a disabled button does nothing.
void Button::click() {
  with<QPushButton>(d_, [](QPushButton* b) { b->click(); });
}
void Button::set_default(bool is_default) {
  with<QPushButton>(d_, [&](QPushButton* b) { b->setDefault(is_default); });
}

CheckBox::CheckBox(const Control& parent, std::string_view name, std::string_view caption,
                   const Rect& rect)
    : Control(make_clickable<QCheckBox>(parent, name, caption, rect)) {}
// The handler hangs on clicked, which setChecked() does not emit, so setting the state from the
// program does not call it. click() below does, and toggles the box as well.
void CheckBox::set_checked(bool checked) {
  with<QCheckBox>(d_, [&](QCheckBox* c) { c->setChecked(checked); });
}
bool CheckBox::checked() const {
  return with<QCheckBox>(d_, [](QCheckBox* c) { return c->isChecked(); });
}
void CheckBox::on_click(std::function<void()> handler) {
  set_hook(d_, &Hooks::click, std::move(handler));
}
void CheckBox::click() {
  with<QCheckBox>(d_, [](QCheckBox* c) { c->click(); });
}

Slider::Slider(const Control& parent, std::string_view name, const Rect& rect, int minimum,
               int maximum) {
  d_ = sync([&] {
    auto* w = new QSlider(Qt::Horizontal, detail::container_of(parent));
    place(w, rect);
    // Done before valueChanged is connected, so building the slider reports no change.
    w->setRange(minimum, maximum);
    w->setPageStep(10);
    w->show();
    auto impl = detail::make_impl(w, name);
    Hooks* hooks = impl->hooks;
    QObject::connect(w, &QSlider::valueChanged, hooks, [hooks](int value) {
      // valueChanged fires for the program's changes too; the check leaves the user's.
      if (!hooks->quiet) call_hook(hooks->selected, value);
    });
    return impl;
  });
}
// Narrowing the range can move the value: at 80, a new maximum of 50 makes it 50. The Quiet keeps
// that from being reported as a user's change.
void Slider::set_range(int minimum, int maximum) {
  with<QSlider>(d_, [&](QSlider* s) {
    const Quiet quiet(d_->hooks);
    s->setRange(minimum, maximum);
  });
}
void Slider::set_value(int value) {
  with<QSlider>(d_, [&](QSlider* s) {
    const Quiet quiet(d_->hooks);
    s->setValue(value);
  });
}
int Slider::value() const {
  return with<QSlider>(d_, [](QSlider* s) { return s->value(); });
}
void Slider::on_changed(std::function<void(int)> handler) {
  set_hook(d_, &Hooks::selected, std::move(handler));
}

ProgressBar::ProgressBar(const Control& parent, std::string_view name, const Rect& rect) {
  d_ = sync([&] {
    auto* w = new QProgressBar(detail::container_of(parent));
    place(w, rect);
    w->setRange(0, 100);
    // A new QProgressBar stands at -1, meaning not started; this makes value() begin at 0.
    w->setValue(0);
    w->show();
    return detail::make_impl(w, name);
  });
}
void ProgressBar::set_range(int minimum, int maximum) {
  with<QProgressBar>(d_, [&](QProgressBar* p) { p->setRange(minimum, maximum); });
}
// Qt ignores a value outside the range, so the range has to be set before a value that needs it.
void ProgressBar::set_value(int value) {
  with<QProgressBar>(d_, [&](QProgressBar* p) { p->setValue(value); });
}
int ProgressBar::value() const {
  return with<QProgressBar>(d_, [](QProgressBar* p) { return p->value(); });
}

// ---------------------------------------------------------------- Edit

namespace {

// A new edit widget of this kind, whose user changes raise the hooks' changed handler.
QWidget* new_edit(QWidget* container, Edit::Kind kind, std::string_view name,
                  std::shared_ptr<Control::Impl>& impl) {
  // Fills impl before returning, with the signals already connected, so that the constructor and
  // set_kind() get a widget wired up in the same way.
  QWidget* w = nullptr;
  if (kind == Edit::Kind::multi_line) {
    auto* e = new QPlainTextEdit(container);
    w = e;
    impl = detail::make_impl(w, name);
    Hooks* hooks = impl->hooks;
    // textChanged also fires when the program sets the text, so the slot has to ask quiet.
    QObject::connect(e, &QPlainTextEdit::textChanged, hooks, [hooks] {
      if (!hooks->quiet) call_hook(hooks->changed);
    });
  } else {
    auto* e = new QLineEdit(container);
    if (kind == Edit::Kind::masked) e->setEchoMode(QLineEdit::Password);
    w = e;
    impl = detail::make_impl(w, name);
    Hooks* hooks = impl->hooks;
    // textEdited stays silent on setText(), so set_text() on a line edit does not raise the
    // handler.
    QObject::connect(e, &QLineEdit::textEdited, hooks, [hooks] { call_hook(hooks->changed); });
  }
  return w;
}

// The kind is read from the widget and stored nowhere else, so it cannot disagree with what is on
// screen. A masked edit is a line edit that shows password characters.
Edit::Kind kind_of(QWidget* w) {
  if (dynamic_cast<QPlainTextEdit*>(w)) return Edit::Kind::multi_line;
  auto* e = dynamic_cast<QLineEdit*>(w);
  return e && e->echoMode() == QLineEdit::Password ? Edit::Kind::masked : Edit::Kind::single_line;
}

}  // namespace

Edit::Edit(const Control& parent, std::string_view name, const Rect& rect, Kind kind) {
  d_ = sync([&] {
    std::shared_ptr<Impl> impl;
    QWidget* w = new_edit(detail::container_of(parent), kind, name, impl);
    place(w, rect);
    w->show();
    return impl;
  });
}
Edit::Kind Edit::kind() const {
  return with<QWidget>(d_, [](QWidget* w) { return kind_of(w); });
}
void Edit::set_kind(Kind kind) {
  with<QWidget>(d_, [&](QWidget* old) {
    // Asking for the present kind keeps the widget, and with it the caret, the selection and the
    // undo history.
    if (kind_of(old) == kind || d_->hooks.isNull()) return;
    // A line edit cannot become a text box: a new widget of the kind takes the old one's
    // place in the form, the focus chain, the label's buddy and every handle's state.
    QString text;
    if (auto* e = dynamic_cast<QLineEdit*>(old)) text = e->text();
    if (auto* e = dynamic_cast<QPlainTextEdit*>(old)) text = e->toPlainText();
    std::shared_ptr<Impl> made;
    QWidget* w = new_edit(old->parentWidget(), kind, gbk(old->objectName()), made);
    Hooks* hooks = made->hooks;
    Hooks* was = d_->hooks;
    // A handler missing from this list would be lost when the kind changes, so one that edits come
    // to use has to be added here. Those for lists and combo boxes are left out.
    hooks->key = was->key;
    hooks->focus = was->focus;
    hooks->right_click = was->right_click;
    hooks->click = was->click;
    hooks->changed = was->changed;
    hooks->shown = was->shown;
    hooks->hidden = was->hidden;
    hooks->destroyed = was->destroyed;
    hooks->close_request = was->close_request;
    w->setGeometry(old->geometry());
    w->setEnabled(old->isEnabled());
    w->setProperty(role_property, old->property(role_property));
    // Must come before name_for_reader() below, which looks for the label by its buddy.
    if (QLabel* label = label_of(old)) label->setBuddy(w);
    // Puts the new widget right behind the old one in the Tab order; once the old one is deleted,
    // it holds that place.
    QWidget::setTabOrder(old, w);
    w->stackUnder(old);
    // Asked while the old widget can still have the focus, and used after it is gone.
    const bool focused = old->hasFocus();
    was->dead = true;
    // Copies of this handle share the Impl, so changing it here moves them all to the new widget
    // at once.
    d_->widget = w;
    d_->hooks = hooks;
    {
      const Quiet quiet(hooks);
      // A line edit holds one line, so line breaks turn into spaces: "a", a break and "b" become
      // "a b".
      if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setText(text.split(u'\n').join(u' '));
      if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
    }
    name_for_reader(w);
    // Asks whether the old widget would show if its parent did. Plain isVisible() would be false
    // in a window not yet shown, and the new widget would then stay hidden.
    w->setVisible(old->isVisibleTo(old->parentWidget()));
    delete old;
    // Only now, with the new widget visible and the old one gone, can the focus move over.
    if (focused) w->setFocus(Qt::OtherFocusReason);
  });
}
// The Quiet is for the multi-line box, whose textChanged would otherwise report the program's own
// text as typed.
void Edit::set_text(std::string_view text) {
  with<QWidget>(d_, [&](QWidget* w) {
    const Quiet quiet(d_->hooks);
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setText(q(text));
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) e->setPlainText(q(text));
  });
}
std::string Edit::text() const {
  return with<QWidget>(d_, [](QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) return gbk(e->text());
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) {
      // Lines end in CR LF, as the program's texts do.
      return gbk(e->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    }
    return std::string();
  });
}
void Edit::set_read_only(bool read_only) {
  with<QWidget>(d_, [&](QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setReadOnly(read_only);
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) e->setReadOnly(read_only);
  });
}
void Edit::select_all() {
  with<QWidget>(d_, [](QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->selectAll();
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) e->selectAll();
  });
}
void Edit::set_max_length(int length) {
  with<QLineEdit>(d_, [&](QLineEdit* e) { e->setMaxLength(length); });
}
// Inserts at the caret and replaces a selection, as typing would.
void Edit::insert_text(std::string_view text) {
  with<QWidget>(d_, [&](QWidget* w) {
    const Quiet quiet(d_->hooks);
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->insert(q(text));
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) {
      QString t = q(text);
      // The document counts a line break as one character, so the CR is removed before the text
      // goes in.
      t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      e->insertPlainText(t);
    }
  });
}
// Counts Qt's UTF-16 units with one for a line break, so it is no offset into text(). In "a", a
// break and "b", the caret before "b" is at 2 but the byte offset in text() is 3, and a Chinese
// character counts 1 here but takes 2 bytes there.
int Edit::caret_position() const {
  return with<QWidget>(d_, [](QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->cursorPosition();
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) return e->textCursor().position();
    return 0;
  });
}
void Edit::set_caret_position(int position) {
  with<QWidget>(d_, [&](QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setCursorPosition(position);
    if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) {
      QTextCursor c = e->textCursor();
      // characterCount() includes the closing paragraph mark, so "abc" counts 4 and its last caret
      // position is 3. Qt refuses a position outside the document, hence the clamp.
      c.setPosition(std::clamp(position, 0, static_cast<int>(e->document()->characterCount() - 1)));
      e->setTextCursor(c);
    }
  });
}
void Edit::on_changed(std::function<void()> handler) {
  set_hook(d_, &Hooks::changed, std::move(handler));
}

// ---------------------------------------------------------------- RichView

RichView::RichView(const Control& parent, std::string_view name, const Rect& rect) {
  d_ = sync([&] {
    auto* w = new QTextEdit(detail::container_of(parent));
    // Has to come before the interaction flags: setReadOnly() resets them to its own choice,
    // without the keyboard.
    w->setReadOnly(true);
    w->setAcceptRichText(false);
    // A caret that the keyboard moves, so that a screen reader can walk the text.
    w->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    w->setFocusPolicy(Qt::StrongFocus);
    place(w, rect);
    w->show();
    return detail::make_impl(w, name);
  });
}
void RichView::set_text(std::string_view text) {
  with<QTextEdit>(d_, [&](QTextEdit* e) {
    QString t = q(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs come after the CR LF pairs. The other way round each pair would become two line
    // breaks.
    t.replace(u'\r', u'\n');
    e->setPlainText(t);
    // Reading starts at the first line, wherever the caret stood in the text before.
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::Start);
    e->setTextCursor(c);
  });
}
std::string RichView::text() const {
  return with<QTextEdit>(d_, [](QTextEdit* e) {
    return gbk(e->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
  });
}
// A block is a whole paragraph, so where word wrap spreads it over several screen lines they are
// all returned as one.
std::string RichView::caret_line() const {
  return with<QTextEdit>(d_, [](QTextEdit* e) { return gbk(e->textCursor().block().text()); });
}
int RichView::caret_position() const {
  return with<QTextEdit>(d_, [](QTextEdit* e) { return e->textCursor().position(); });
}
void RichView::set_caret_position(int position) {
  with<QTextEdit>(d_, [&](QTextEdit* e) {
    QTextCursor c = e->textCursor();
    c.setPosition(std::clamp(position, 0, static_cast<int>(e->document()->characterCount() - 1)));
    e->setTextCursor(c);
  });
}
std::string RichView::selected_text() const {
  return with<QTextEdit>(d_, [](QTextEdit* e) {
    QString s = e->textCursor().selectedText();
    // Qt marks the paragraph breaks in selected text with U+2029 instead of a line feed.
    s.replace(QChar(0x2029), QStringLiteral("\r\n"));
    return gbk(s);
  });
}
void RichView::select_all() {
  with<QTextEdit>(d_, [](QTextEdit* e) { e->selectAll(); });
}
// Each end is clamped by itself, and the caret is left at the far end. In a text of 10 characters
// select(8, 5) covers 8 to 10, and select(-2, 5) covers 0 to 3. Positions count as in
// caret_position().
void RichView::select(int start, int length) {
  with<QTextEdit>(d_, [&](QTextEdit* e) {
    const int last = static_cast<int>(e->document()->characterCount() - 1);
    QTextCursor c = e->textCursor();
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(std::clamp(start + length, 0, last), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
  });
}
void RichView::set_word_wrap(bool wrap) {
  with<QTextEdit>(d_, [&](QTextEdit* e) {
    e->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  });
}
bool RichView::word_wrap() const {
  return with<QTextEdit>(d_, [](QTextEdit* e) { return e->lineWrapMode() != QTextEdit::NoWrap; });
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(const Control& parent, std::string_view name, const Rect& rect, bool editable) {
  d_ = sync([&] {
    auto* w = new QComboBox(detail::container_of(parent));
    w->setEditable(editable);
    // Pressing Enter in the edit part must not add the typed text to the list.
    w->setInsertPolicy(QComboBox::NoInsert);
    place(w, rect);
    w->show();
    auto impl = detail::make_impl(w, name);
    Hooks* hooks = impl->hooks;
    // activated comes from the user's choice alone, even when the same item is picked again.
    // set_current() and set_text() therefore do not call the selected handler.
    QObject::connect(w, &QComboBox::activated, hooks,
                     [hooks](int index) { call_hook(hooks->selected, index); });
    // A reader names a combo box by its current item.
    QObject::connect(w, &QComboBox::currentIndexChanged, hooks,
                     [w] { detail::tell_name_changed(w); });
    // Null unless the box is editable. setEditable() has to come first, since it creates the line
    // edit.
    if (QLineEdit* edit = w->lineEdit()) {
      // Keys and focus go to the line edit and not to the box, so the hooks have to watch it as
      // well.
      hooks->watch(edit);
      QObject::connect(edit, &QLineEdit::textEdited, hooks, [hooks] { call_hook(hooks->changed); });
    }
    return impl;
  });
}
// Returns the new item's index. The value travels with the item as its user data, which
// item_value() and find_value() read.
int ComboBox::add_item(std::string_view text, int value) {
  return with<QComboBox>(d_, [&](QComboBox* c) {
    c->addItem(q(text), value);
    return c->count() - 1;
  });
}
// Skips the GBK conversion, so characters GBK lacks are kept; item_text_utf8() reads them back
// whole.
int ComboBox::add_item_utf8(std::string_view text, int value) {
  return with<QComboBox>(d_, [&](QComboBox* c) {
    c->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), value);
    return c->count() - 1;
  });
}
std::string ComboBox::item_text_utf8(int index) const {
  return with<QComboBox>(d_, [&](QComboBox* c) { return c->itemText(index).toStdString(); });
}
void ComboBox::insert_item(int index, std::string_view text, int value) {
  with<QComboBox>(d_, [&](QComboBox* c) { c->insertItem(index, q(text), value); });
}
void ComboBox::remove_item(int index) {
  with<QComboBox>(d_, [&](QComboBox* c) { c->removeItem(index); });
}
void ComboBox::clear() {
  with<QComboBox>(d_, [](QComboBox* c) {
    // Read before clear(), which empties the edit part along with the list.
    const QString text = c->isEditable() ? c->currentText() : QString();
    c->clear();
    // Emptying the list keeps what the user typed, as an edit part does.
    if (c->isEditable()) c->setEditText(text);
  });
}
int ComboBox::count() const {
  return with<QComboBox>(d_, [](QComboBox* c) { return c->count(); });
}
std::string ComboBox::item_text(int index) const {
  return with<QComboBox>(d_, [&](QComboBox* c) { return gbk(c->itemText(index)); });
}
// Gives 0 for an index outside the list or an item without a number, which looks the same as a
// stored 0.
int ComboBox::item_value(int index) const {
  return with<QComboBox>(d_, [&](QComboBox* c) { return c->itemData(index).toInt(); });
}
void ComboBox::set_item_text(int index, std::string_view text) {
  with<QComboBox>(d_, [&](QComboBox* c) { c->setItemText(index, q(text)); });
}
void ComboBox::set_item_value(int index, int value) {
  with<QComboBox>(d_, [&](QComboBox* c) { c->setItemData(index, value); });
}
// The first item with this value, or -1.
int ComboBox::find_value(int value) const {
  return with<QComboBox>(d_, [&](QComboBox* c) { return c->findData(value); });
}
int ComboBox::find_text(std::string_view text) const {
  return with<QComboBox>(d_, [&](QComboBox* c) {
    return c->findText(q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  });
}
int ComboBox::current() const {
  return with<QComboBox>(d_, [](QComboBox* c) { return c->currentIndex(); });
}
// An index outside the list clears the choice.
void ComboBox::set_current(int index) {
  with<QComboBox>(
      d_, [&](QComboBox* c) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); });
}
std::string ComboBox::text() const {
  return with<QComboBox>(d_, [](QComboBox* c) { return gbk(c->currentText()); });
}
void ComboBox::set_text(std::string_view text) {
  with<QComboBox>(d_, [&](QComboBox* c) {
    // An editable box takes any text. A fixed one selects the item with exactly this text, and
    // without one findText() gives -1, which leaves nothing chosen.
    if (c->isEditable())
      c->setEditText(q(text));
    else
      c->setCurrentIndex(c->findText(q(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
  });
}
void ComboBox::show_list(bool shown) {
  with<QComboBox>(d_, [&](QComboBox* c) {
    if (shown)
      c->showPopup();
    else
      c->hidePopup();
  });
}
void ComboBox::on_selected(std::function<void(int)> handler) {
  set_hook(d_, &Hooks::selected, std::move(handler));
}
void ComboBox::on_edit_changed(std::function<void()> handler) {
  set_hook(d_, &Hooks::changed, std::move(handler));
}

// ---------------------------------------------------------------- ListView

namespace {

// A list view is a table of rows without grid or row numbers, so that a screen reader meets
// a table with its column headers. The keys move through it as through a list: Home and End
// go to the first and the last row. The program's column count may be 0; the rows then
// show in one untitled column.
class ListTable : public QTableWidget {
 public:
  explicit ListTable(QWidget* parent) : QTableWidget(parent) {}
  // Runs before the base class deletes its model. The model would otherwise delete the shared
  // header item once for each row, and empty_header_ would then delete it again.
  ~ListTable() override { release_headers(0); }
  // The program's count, which differs from columnCount() in one case: at 0 the table still has
  // one column.
  int columns = 0;
  bool check_boxes = false;
  bool one_click = false;
  // A screen reader takes the current cell for the focused one. While the list has no focus
  // no cell is current: the selected row waits in parked, and becomes current again when the
  // list gets the focus. parking is set while this layer moves it, which is no user's change.
  QPersistentModelIndex parked;
  bool parking = false;

  // The selected row's cell, current or parked.
  QModelIndex row_index() const {
    return currentIndex().isValid() ? currentIndex() : QModelIndex(parked);
  }
  void park() {
    // While the list has the focus its current cell has to stay, since the reader follows it.
    if (hasFocus() || !currentIndex().isValid()) return;
    parked = currentIndex();
    parking = true;
    // NoUpdate moves only the current cell. The row stays selected, so it is still highlighted and
    // selected() still finds it.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    parking = false;
  }
  void unpark() {
    // A cell made current in the meantime wins, and the parked row is forgotten. The parked index
    // follows its row when others are inserted or removed, and turns invalid when its own row
    // goes.
    if (currentIndex().isValid() || !parked.isValid()) {
      parked = QPersistentModelIndex();
      return;
    }
    const QModelIndex back = parked;
    parked = QPersistentModelIndex();
    parking = true;
    selectionModel()->setCurrentIndex(back, QItemSelectionModel::NoUpdate);
    parking = false;
  }

  // Every row shows the one empty header item: without an item a reader says the row's
  // number before each row, and an item of each row's own would double the items a page
  // makes and frees. The model deletes the header items of the rows it removes, so the
  // shared one is taken out of those rows first; the rows below go through these two.
  void set_empty_header(int row) { setVerticalHeaderItem(row, empty_header_.get()); }
  QModelIndex index_of(const QTableWidgetItem* item) const { return indexFromItem(item); }
  void remove_row(int row) {
    takeVerticalHeaderItem(row);
    removeRow(row);
  }
  void keep_rows(int count) {
    release_headers(count);
    setRowCount(count);
  }

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    // Qt's table would move within the row. Here the column is kept and the row changes; without a
    // current cell currentColumn() is -1, so column 0 is used. An empty table is left to Qt.
    if ((action == MoveHome || action == MoveEnd) && rowCount() > 0)
      return model()->index(action == MoveHome ? 0 : rowCount() - 1, std::max(currentColumn(), 0));
    return QTableWidget::moveCursor(action, modifiers);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys move on from the selected row, also when they reach a list without the focus.
    unpark();
    QTableWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    // Comes before Qt's handling, which picks a cell of its own when it finds none current.
    unpark();
    QTableWidget::focusInEvent(event);
    // The reader hears the table's own focus after this event: the row's comes after it.
    QMetaObject::invokeMethod(
        this, [this] { announce_current(); }, Qt::QueuedConnection);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QTableWidget::focusOutEvent(event);
    // The list's own context menu leaves the row where it is.
    if (event->reason() != Qt::PopupFocusReason) park();
  }

 private:
  void announce_current() {
    const QModelIndex current = currentIndex();
    // This call was queued, so the focus or the current cell may have gone by now.
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid()) return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    if (table == nullptr || table->tableInterface() == nullptr) return;
    QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
    if (cell == nullptr) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The event is sent for the table but names the cell as its child, which moves the reader on
    // to the row.
    focus.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
  }

  // Takes the shared header out of the rows from `first` on, which leaves them none.
  void release_headers(int first) {
    // Goes from the last row up to first: with 5 rows and first 3 it takes out 4, then 3. Taking
    // an item hands it back undeleted, and empty_header_ remains its owner.
    for (int r = rowCount(); r-- > first;) takeVerticalHeaderItem(r);
  }

  const std::unique_ptr<QTableWidgetItem> empty_header_ = std::make_unique<QTableWidgetItem>();
};

// A cell whose text lives in the item: Qt's own item keeps every value in a list that is
// one more block to make and to free for each cell of a page. Other values (the check
// state) stay in that list. The model's itemData, which only drag and drop reads (the list
// has none), does not see the text.
class ListCell : public QTableWidgetItem {
 public:
  explicit ListCell(QString text) : QTableWidgetItem(UserType), text_(std::move(text)) {}
  QVariant data(int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return text_;
    return QTableWidgetItem::data(role);
  }
  void setData(int role, const QVariant& value) override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
      QTableWidgetItem::setData(role, value);
      return;
    }
    QString text = value.toString();
    // An equal text sends no signal, so filling a list again with the same content does not
    // disturb views or readers.
    if (text == text_) return;
    text_ = std::move(text);
    // As Qt's own item tells its model: the views, the readers and itemChanged hear of it.
    if (auto* t = dynamic_cast<ListTable*>(tableWidget())) {
      const QModelIndex at = t->index_of(this);
      // An item not yet in a table has no model to tell; it just keeps the text.
      if (at.isValid()) emit t->model()->dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
  }
  QTableWidgetItem* clone() const override { return new ListCell(*this); }

 private:
  QString text_;
};

// Gives the cell's item and makes it on demand, so untouched cells cost nothing. Null outside the
// table. A new item can be selected but not edited.
QTableWidgetItem* cell_item(ListTable* t, int row, int column) {
  if (row < 0 || row >= t->rowCount() || column < 0 || column >= t->columnCount()) return nullptr;
  QTableWidgetItem* item = t->item(row, column);
  if (item == nullptr) {
    item = new ListCell(QString());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    t->setItem(row, column, item);
  }
  return item;
}

void show_check_box(QTableWidgetItem* item, bool on) {
  if (on) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Switching on also starts the row unchecked, whatever its state was.
    item->setCheckState(Qt::Unchecked);
  } else {
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Clearing the flag alone would stop clicks but leave the box drawn; it disappears when the
    // check state has no value.
    item->setData(Qt::CheckStateRole, QVariant());
  }
}

}  // namespace

ListView::ListView(const Control& parent, std::string_view name, const Rect& rect) {
  d_ = sync([&] {
    auto* t = new ListTable(detail::container_of(parent));
    // Rows need a column to show in before the program adds one; ListTable::columns stays 0
    // meanwhile.
    t->setColumnCount(1);
    t->setShowGrid(false);
    t->setWordWrap(false);
    // Tab leaves the list for the next control and does not step through the cells.
    t->setTabKeyNavigation(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setStretchLastSection(false);
    t->horizontalHeader()->setSectionsMovable(false);
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->hide();
    place(t, rect);
    t->show();
    auto impl = detail::make_impl(t, name);
    Hooks* hooks = impl->hooks;
    // The mouse events of a scrolling widget arrive at its viewport, so right clicks would be
    // missed without this.
    hooks->watch(t->viewport());
    // Moving along a row is no change of the selection.
    QObject::connect(t, &QTableWidget::currentCellChanged, hooks,
                     [hooks, t](int row, int, int previous_row, int) {
                       // The quiet flag is not asked here, so a row chosen by set_selected() is
                       // reported as well. The row is -1 when no cell is current any more.
                       if (row != previous_row && !t->parking) call_hook(hooks->selected, row);
                     });
    QObject::connect(t, &QTableWidget::itemDoubleClicked, hooks, [hooks](QTableWidgetItem* item) {
      call_hook(hooks->double_click, item->row());
    });
    QObject::connect(t, &QTableWidget::itemActivated, hooks,
                     [hooks](QTableWidgetItem* item) { call_hook(hooks->activated, item->row()); });
    QObject::connect(t, &QTableWidget::itemClicked, hooks, [hooks, t](QTableWidgetItem* item) {
      if (t->one_click) call_hook(hooks->activated, item->row());
    });
    QObject::connect(t, &QTableWidget::itemChanged, hooks, [hooks](QTableWidgetItem* item) {
      // itemChanged also fires for texts, so setters hold a Quiet while they write; the check
      // boxes are in column 0.
      if (item->column() != 0 || hooks->quiet) return;
      call_hook(hooks->check_changed, item->row(), item->checkState() == Qt::Checked);
    });
    return impl;
  });
}

// An index outside 0 to the count appends. The first call only gives the existing column its title
// and shows the header; a second with index 1 finds one column and really inserts.
int ListView::insert_column(int index, std::string_view title, int width) {
  return with<ListTable>(d_, [&](ListTable* t) {
    const int n = t->columns;
    if (index < 0 || index > n) index = n;
    const Quiet quiet(d_->hooks);
    // The first column is the one the rows already show.
    if (n > 0) t->insertColumn(index);
    t->setHorizontalHeaderItem(index, new QTableWidgetItem(q(title)));
    t->setColumnWidth(index, width);
    t->columns = n + 1;
    t->horizontalHeader()->show();
    return index;
  });
}
void ListView::delete_column(int index) {
  with<ListTable>(d_, [&](ListTable* t) {
    if (index < 0 || index >= t->columns) return;
    const Quiet quiet(d_->hooks);
    // The count drops inside the condition, so the else branch is the removal of the last titled
    // column.
    if (--t->columns > 0) {
      t->removeColumn(index);
    } else {
      // The rows keep their one column, untitled.
      t->setHorizontalHeaderItem(0, new QTableWidgetItem);
      t->horizontalHeader()->hide();
    }
  });
}
int ListView::column_count() const {
  return with<ListTable>(d_, [](ListTable* t) { return t->columns; });
}
void ListView::set_column_title(int index, std::string_view title) {
  with<ListTable>(d_, [&](ListTable* t) {
    if (index >= 0 && index < t->columns)
      t->setHorizontalHeaderItem(index, new QTableWidgetItem(q(title)));
  });
}
std::string ListView::column_title(int index) const {
  return with<ListTable>(d_, [&](ListTable* t) {
    QTableWidgetItem* header =
        index >= 0 && index < t->columns ? t->horizontalHeaderItem(index) : nullptr;
    return header ? gbk(header->text()) : std::string();
  });
}
void ListView::set_column_width(int index, int width) {
  with<ListTable>(d_, [&](ListTable* t) { t->setColumnWidth(index, width); });
}

int ListView::append_row(std::string_view text) {
  return insert_row(-1, text);
}
// A negative index, or one past the end, appends; the result is the row's real index. Only column
// 0 gets its item here, and set_cell() makes the others when they are needed.
int ListView::insert_row(int index, std::string_view text) {
  return with<ListTable>(d_, [&](ListTable* t) {
    const int n = t->rowCount();
    if (index < 0 || index > n) index = n;
    const Quiet quiet(d_->hooks);
    t->insertRow(index);
    t->set_empty_header(index);
    QTableWidgetItem* item = cell_item(t, index, 0);
    if (t->check_boxes) show_check_box(item, true);
    item->setText(q(text));
    return index;
  });
}
void ListView::append_rows(std::span<const std::string_view> cells,
                           std::span<const size_t> row_ends) {
  // Each entry of row_ends is the index just past a row's cells. With cells A B C D E and ends 2
  // and 5, the first row is A B and the second C D E. The ends must not decrease or pass the
  // number of cells.
  if (row_ends.empty()) return;
  with<ListTable>(d_, [&](ListTable* t) {
    const int n = t->rowCount();
    const int columns = std::max(1, t->columns);
    const Quiet quiet(d_->hooks);
    // One insert: the header lays its sections out once, not once per row.
    const int last = n + static_cast<int>(row_ends.size()) - 1;
    // Done before the model's signals are blocked, as the views have to hear of the new rows.
    t->setRowCount(last + 1);
    // Each header item and cell would tell the views and the list's own item-changed event
    // that data changed, one row at a time; the views hear it once for the page, and the
    // event is the program's own change, which hooks never hear anyway.
    QAbstractItemModel* model = t->model();
    {
      const QSignalBlocker quiet_model(model);
      size_t first = 0;
      for (int r = n; r <= last; ++r) {
        t->set_empty_header(r);
        const size_t end = row_ends[static_cast<size_t>(r - n)];
        // Column 0 is made even for a row without cells, with an empty text, since the check box
        // and the row's selection rely on it. Cells beyond the last column are passed over.
        for (int c = 0; c < columns && (c == 0 || first + static_cast<size_t>(c) < end); ++c) {
          const size_t at = first + static_cast<size_t>(c);
          auto* item = new ListCell(q(at < end ? cells[at] : std::string_view()));
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
          if (c == 0 && t->check_boxes) show_check_box(item, true);
          t->setItem(r, c, item);
        }
        // The next row starts at this one's end, even if not all its cells were shown.
        first = end;
      }
    }
    // Sent once the blocker's scope has ended, or these signals would be swallowed too.
    emit model->headerDataChanged(Qt::Vertical, n, last);
    emit model->dataChanged(model->index(n, 0), model->index(last, columns - 1));
  });
}
void ListView::delete_row(int index) {
  with<ListTable>(d_, [&](ListTable* t) {
    if (index >= 0 && index < t->rowCount()) t->remove_row(index);
  });
}
void ListView::clear() {
  with<ListTable>(d_, [](ListTable* t) { t->keep_rows(0); });
}
int ListView::row_count() const {
  return with<ListTable>(d_, [](ListTable* t) { return t->rowCount(); });
}
void ListView::set_cell(int row, int column, std::string_view text) {
  with<ListTable>(d_, [&](ListTable* t) {
    // With no titled columns column 0 can still be written, being the one the rows show.
    if (column >= std::max(1, t->columns)) return;
    const Quiet quiet(d_->hooks);
    if (QTableWidgetItem* item = cell_item(t, row, column)) item->setText(q(text));
  });
}
std::string ListView::cell(int row, int column) const {
  return with<ListTable>(d_, [&](ListTable* t) {
    // Reading makes no item: a cell that was never set gives an empty text.
    QTableWidgetItem* item = column < std::max(1, t->columns) ? t->item(row, column) : nullptr;
    return item ? gbk(item->text()) : std::string();
  });
}

// Looks at the parked row too, so the answer is the same with and without the focus. A current row
// that is not selected counts as none.
int ListView::selected() const {
  return with<ListTable>(d_, [](ListTable* t) {
    const QModelIndex current = t->row_index();
    return current.isValid() && t->selectionModel()->isRowSelected(current.row(), QModelIndex())
               ? current.row()
               : -1;
  });
}
void ListView::set_selected(int row) {
  with<ListTable>(d_, [&](ListTable* t) {
    // From the parked row, so that its handler hears of a change only when the row changes.
    t->unpark();
    if (row < 0 || row >= t->rowCount()) {
      t->clearSelection();
      // Clearing the selection leaves a current cell behind. Removing that as well reports -1 to
      // the handler if a row was current.
      t->setCurrentIndex(QModelIndex());
      return;
    }
    t->setCurrentCell(row, std::max(t->currentColumn(), 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t->scrollToItem(t->item(row, 0));
    // Without the focus the new row is parked again at once. With row 2 parked, choosing 2 reports
    // nothing and choosing 5 reports 5 once, as parking itself is silent.
    t->park();
  });
}
int ListView::top_row() const {
  return with<ListTable>(d_, [](ListTable* t) {
    const int row = t->rowAt(0);
    // rowAt() gives -1 when no row lies at the top edge; a list with rows then answers 0, an empty
    // one -1.
    return row >= 0 ? row : (t->rowCount() > 0 ? 0 : -1);
  });
}

// The setting is kept for rows added later. Switching on again unchecks the rows already there.
void ListView::set_check_boxes(bool on) {
  with<ListTable>(d_, [&](ListTable* t) {
    t->check_boxes = on;
    const Quiet quiet(d_->hooks);
    for (int r = 0; r < t->rowCount(); ++r) show_check_box(cell_item(t, r, 0), on);
  });
}
bool ListView::checked(int row) const {
  return with<ListTable>(d_, [&](ListTable* t) {
    QTableWidgetItem* item = row >= 0 && row < t->rowCount() ? t->item(row, 0) : nullptr;
    return item && item->checkState() == Qt::Checked;
  });
}
// Ignored while the list has no check boxes. The handler is not called, as this is the program's
// change.
void ListView::set_checked(int row, bool checked) {
  with<ListTable>(d_, [&](ListTable* t) {
    QTableWidgetItem* item = t->check_boxes ? cell_item(t, row, 0) : nullptr;
    if (item == nullptr) return;
    const Quiet quiet(d_->hooks);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  });
}
void ListView::set_one_click_activation(bool on) {
  with<ListTable>(d_, [&](ListTable* t) { t->one_click = on; });
}

void ListView::on_selection_changed(std::function<void(int)> handler) {
  set_hook(d_, &Hooks::selected, std::move(handler));
}
void ListView::on_double_click(std::function<void(int)> handler) {
  set_hook(d_, &Hooks::double_click, std::move(handler));
}
void ListView::on_activated(std::function<void(int)> handler) {
  set_hook(d_, &Hooks::activated, std::move(handler));
}
void ListView::on_check_changed(std::function<void(int, bool)> handler) {
  set_hook(d_, &Hooks::check_changed, std::move(handler));
}
// Gives screen coordinates 8 to the right of the row's lower left corner. For a row at left 0, top
// 40 and height 20 that is 8, 59 in the viewport, as QRect's bottom is its last line inside.
// Without such a row the point is 8, 8 in the viewport.
void ListView::row_point(int row, int& x, int& y) const {
  const QPoint p = with<ListTable>(d_, [&](ListTable* t) {
    QTableWidgetItem* item = row >= 0 && row < t->rowCount() ? t->item(row, 0) : nullptr;
    QPoint local = item ? t->visualItemRect(item).bottomLeft() + QPoint(8, 0) : QPoint(8, 8);
    return t->viewport()->mapToGlobal(local);
  });
  x = p.x();
  y = p.y();
}

}  // namespace platform::ui
