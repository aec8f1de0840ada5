/*
 * Wraps Qt's menu bars, menus and actions in small copyable handles. A handle shares an Impl whose
 * QPointer becomes null when Qt destroys the object; from then on calls do nothing and return a
 * default value. Operations pass through sync, so the Qt objects are touched on the user-interface
 * thread while the caller waits. Handlers are stored on the action and not in the handle, so
 * separate handles to one item, from add_item, item or find, reach the same handler.
 */
#include "platform/ui/menu.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>

#include "platform/ui/widgets.h"

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;

// Copies of a MenuItem share this block, while item() and find() make a new block for the same
// action. Neither owns the action.
struct MenuItem::Impl {
  QPointer<QAction> action;
};
struct Menu::Impl {
  QPointer<QMenu> menu;
};
struct MenuBar::Impl {
  QPointer<QMenuBar> bar;
};

namespace {

// Handlers live on the action, so they go with it.
class ActionHooks : public QObject {
 public:
  // The action as parent both deletes the hooks with it and lets hooks_of find them among its
  // children.
  explicit ActionHooks(QAction* action) : QObject(action) {}
  std::function<void()> selected;
};

// (Not findChild: without a meta-object of its own the hooks cannot be told apart there.)
ActionHooks* hooks_of(QAction* action) {
  // Separators and submenu entries are not made by make_action, so they have no hooks and the
  // result is null.
  for (QObject* child : action->children())
    if (auto* hooks = dynamic_cast<ActionHooks*>(child)) return hooks;
  return nullptr;
}

QAction* make_action(QMenu* menu, const QString& caption) {
  auto* action = menu->addAction(caption);
  auto* hooks = new ActionHooks(action);
  // With hooks as the context object, the connection ends when the hooks are destroyed, so the
  // captured pointers are not used after that.
  QObject::connect(action, &QAction::triggered, hooks, [action, hooks](bool) {
    // Qt flips a checkable action itself; the check mark is the program's live state,
    // changed only by its handler.
    if (action->isCheckable()) {
      // An unticked item arrives here already ticked by Qt and is unticked again, so the handler
      // reads the state from before the click. The blocker keeps this reversal from emitting
      // toggled.
      const QSignalBlocker block(action);
      action->setChecked(!action->isChecked());
    }
    if (hooks->selected) {
      // The copy keeps the running function alive if the handler calls on_selected on its own item
      // or destroys the menu. Nothing after the call touches the action.
      auto handler = hooks->selected;
      handler();
    }
  });
  return action;
}

// Runs f on the user-interface thread while the Qt object is alive.
template <class T, class F>
auto with_object(const QPointer<T>* object, F&& f) -> std::invoke_result_t<F&, T*> {
  using R = std::invoke_result_t<F&, T*>;
  // The null test and the use share one task on the user-interface thread, so an object deleted on
  // that thread cannot vanish between them. R must be default-constructible: a dead object yields
  // false, 0, an empty string or an invalid handle.
  return sync([&]() -> R {
    if (object == nullptr || object->isNull()) return R();
    return f(object->data());
  });
}

template <class F>
auto with_action(const std::shared_ptr<MenuItem::Impl>& d, F&& f) {
  // Only the address of the QPointer is taken on the calling thread; its value is read inside
  // sync.
  return with_object(d ? &d->action : nullptr, std::forward<F>(f));
}

template <class F>
auto with_menu(const std::shared_ptr<Menu::Impl>& d, F&& f) {
  return with_object(d ? &d->menu : nullptr, std::forward<F>(f));
}

}  // namespace

// ---------------------------------------------------------------- MenuItem

MenuItem::MenuItem() = default;
MenuItem::MenuItem(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

bool MenuItem::valid() const {
  return with_action(d_, [](QAction*) { return true; });
}
void MenuItem::set_caption(std::string_view text) {
  with_action(d_, [&](QAction* a) {
    const QString caption = q(text);
    // An unchanged caption stops here, so repeated updates do not make a screen reader announce
    // the same name again.
    if (a->text() == caption) return;
    a->setText(caption);
    if (!QAccessible::isActive()) return;
    // The item as a screen reader knows it, in each menu that shows it.
    for (QObject* shown_in : a->associatedObjects())
      if (auto* menu = qobject_cast<QWidget*>(shown_in))
        if (QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu))
          if (const qsizetype i = menu->actions().indexOf(a); i >= 0 && i < m->childCount())
            detail::tell_name_changed(m->child(static_cast<int>(i)));
  });
}
std::string MenuItem::caption() const {
  return with_action(d_, [](QAction* a) { return gbk(a->text()); });
}
void MenuItem::set_checkable(bool checkable) {
  with_action(d_, [&](QAction* a) { a->setCheckable(checkable); });
}
bool MenuItem::checkable() const {
  return with_action(d_, [](QAction* a) { return a->isCheckable(); });
}
void MenuItem::set_checked(bool checked) {
  with_action(d_, [&](QAction* a) {
    // Qt reports a check mark only on a checkable action. As a result set_checked(false) also
    // turns a plain item into a check item with an empty box. The handler does not run, because it
    // is connected to triggered and not to toggled.
    a->setCheckable(true);
    a->setChecked(checked);
  });
}
bool MenuItem::checked() const {
  return with_action(d_, [](QAction* a) { return a->isChecked(); });
}
void MenuItem::set_enabled(bool enabled) {
  with_action(d_, [&](QAction* a) { a->setEnabled(enabled); });
}
bool MenuItem::enabled() const {
  return with_action(d_, [](QAction* a) { return a->isEnabled(); });
}
void MenuItem::set_visible(bool visible) {
  with_action(d_, [&](QAction* a) { a->setVisible(visible); });
}
bool MenuItem::visible() const {
  // This is the item's own visibility flag; whether the menu is open is what Menu::shown tells.
  return with_action(d_, [](QAction* a) { return a->isVisible(); });
}
void MenuItem::on_selected(std::function<void()> handler) {
  with_action(d_, [&](QAction* a) {
    // Replaces the earlier handler; an empty function removes it. On an item without hooks, such
    // as a separator, the call has no effect.
    if (ActionHooks* h = hooks_of(a)) h->selected = std::move(handler);
  });
}
void MenuItem::trigger() {
  with_action(d_, [](QAction* a) {
    // Goes through Qt's triggered signal, so the check mark is restored as for a click. A caller
    // on another thread waits until the handler has returned.
    if (a->isEnabled()) a->trigger();
  });
}

// ---------------------------------------------------------------- Menu

Menu::Menu() = default;
Menu::Menu(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

Menu::Menu(const Window& owner, std::string_view name, std::string_view caption) {
  d_ = sync([&] {
    auto impl = std::make_shared<Impl>();
    // The window becomes the Qt parent and deletes the menu with itself, after which this handle
    // is invalid.
    auto* menu = new QMenu(q(caption), static_cast<QWidget*>(owner.native()));
    menu->setObjectName(q(name));
    impl->menu = menu;
    return impl;
  });
}

bool Menu::valid() const {
  return with_menu(d_, [](QMenu*) { return true; });
}
// The raw pointer does not follow the menu's lifetime, so use it at once and on the user-interface
// thread, as TrayIcon::set_menu does inside its own sync.
void* Menu::native() const {
  return sync([&]() -> void* { return d_ ? d_->menu.data() : nullptr; });
}

MenuItem Menu::add_item(std::string_view caption) {
  return with_menu(d_, [&](QMenu* m) {
    auto impl = std::make_shared<MenuItem::Impl>();
    impl->action = make_action(m, q(caption));
    return MenuItem(impl);
  });
}

MenuItem Menu::add_radio_item(std::string_view caption, int group) {
  return with_menu(d_, [&](QMenu* m) {
    auto impl = std::make_shared<MenuItem::Impl>();
    QAction* a = make_action(m, q(caption));
    a->setCheckable(true);
    // The group is just a number kept on the action, with no QActionGroup behind it, so Qt
    // enforces no exclusivity and check_radio has to move the mark.
    a->setProperty("tessarin_radio", group);
    impl->action = a;
    return MenuItem(impl);
  });
}

Menu Menu::add_submenu(std::string_view caption) {
  return with_menu(d_, [&](QMenu* m) {
    auto impl = std::make_shared<Impl>();
    impl->menu = m->addMenu(q(caption));
    return Menu(impl);
  });
}

void Menu::add_separator() {
  with_menu(d_, [](QMenu* m) { m->addSeparator(); });
}

int Menu::item_count() const {
  return with_menu(d_, [](QMenu* m) { return static_cast<int>(m->actions().size()); });
}

MenuItem Menu::item(int index) const {
  return with_menu(d_, [&](QMenu* m) {
    const auto actions = m->actions();
    // Indexes run from 0 to item_count() - 1 and include separators, which come back as valid
    // items.
    if (index < 0 || index >= actions.size()) return MenuItem();
    auto impl = std::make_shared<MenuItem::Impl>();
    impl->action = actions[index];
    return MenuItem(impl);
  });
}

MenuItem Menu::find(std::string_view caption) const {
  return with_menu(d_, [&](QMenu* m) {
    const QString wanted = q(caption);
    for (QAction* a : m->actions()) {
      // The match is exact, mnemonic included: "Open" does not find "&Open". Submenus are not
      // searched, and the first of equal captions wins.
      if (a->text() == wanted) {
        auto impl = std::make_shared<MenuItem::Impl>();
        impl->action = a;
        return MenuItem(impl);
      }
    }
    return MenuItem();
  });
}

MenuItem Menu::as_item() const {
  return with_menu(d_, [](QMenu* m) {
    auto impl = std::make_shared<MenuItem::Impl>();
    // The entry has no ActionHooks, so on_selected has no effect on it.
    impl->action = m->menuAction();
    return MenuItem(impl);
  });
}

// With A, B and C in group 1 and A ticked, choosing B ticks B and clears A and C; other groups
// stay as they are. An item without a group is ticked alone. The item must belong to this menu,
// since only this menu's actions are visited.
void Menu::check_radio(const MenuItem& item) {
  with_menu(d_, [&](QMenu* m) {
    QAction* chosen = item.d_ ? item.d_->action.data() : nullptr;
    if (chosen == nullptr) return;
    const QVariant group = chosen->property("tessarin_radio");
    for (QAction* a : m->actions()) {
      if (a == chosen) {
        a->setCheckable(true);
        a->setChecked(true);
      } else if (group.isValid() && a->property("tessarin_radio") == group) {
        a->setChecked(false);
      }
    }
  });
}

void Menu::popup_at_cursor() {
  // popup returns at once, unlike exec, so a caller waiting in sync is not held until the menu
  // closes.
  with_menu(d_, [](QMenu* m) { m->popup(QCursor::pos()); });
}

void Menu::popup_at(int x, int y) {
  with_menu(d_, [&](QMenu* m) { m->popup(QPoint(x, y)); });
}

void Menu::popup_at_control(const Control& control) {
  with_menu(d_, [&](QMenu* m) {
    auto* w = static_cast<QWidget*>(control.native());
    if (w == nullptr) return;
    QPoint at = w->mapToGlobal(QPoint(8, 8));
    // visualItemRect is relative to the viewport, which lies below the header, so the viewport
    // does the mapping. A current cell at left 0, top 40, height 20 puts the menu at (8, 59)
    // there.
    if (auto* t = dynamic_cast<QTableWidget*>(w); t && t->currentItem())
      at = t->viewport()->mapToGlobal(t->visualItemRect(t->currentItem()).bottomLeft() +
                                      QPoint(8, 0));
    m->popup(at);
  });
}

bool Menu::shown() const {
  return with_menu(d_, [](QMenu* m) { return m->isVisible(); });
}

void Menu::close() {
  with_menu(d_, [](QMenu* m) { m->close(); });
}

// ---------------------------------------------------------------- MenuBar

MenuBar::MenuBar() = default;
MenuBar::MenuBar(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

Menu MenuBar::add_menu(std::string_view caption) {
  return sync([&] {
    if (!d_ || d_->bar.isNull()) return Menu();
    auto impl = std::make_shared<Menu::Impl>();
    impl->menu = d_->bar->addMenu(q(caption));
    return Menu(impl);
  });
}

int MenuBar::menu_count() const {
  return sync([&] { return d_ && d_->bar ? static_cast<int>(d_->bar->actions().size()) : 0; });
}

Menu MenuBar::menu(int index) const {
  return sync([&] {
    if (!d_ || d_->bar.isNull()) return Menu();
    const auto actions = d_->bar->actions();
    // menu_count counts every action of the bar, so an index below it still gives an invalid Menu
    // when that action opens no menu.
    if (index < 0 || index >= actions.size() || actions[index]->menu() == nullptr) return Menu();
    auto impl = std::make_shared<Menu::Impl>();
    impl->menu = actions[index]->menu();
    return Menu(impl);
  });
}

MenuBar Window::menu_bar() {
  return detail::with<QMainWindow>(d_, [](QMainWindow* w) {
    auto impl = std::make_shared<MenuBar::Impl>();
    // Qt creates an empty bar on the first request if the window has none.
    impl->bar = w->menuBar();
    return MenuBar(impl);
  });
}

}  // namespace platform::ui
