#include "platform/ui/tray.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <string>

#include "platform/ui/internal.h"
#include "platform/ui/menu.h"

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;

// The icon itself is made on the first show: drawing it loads a font, and making it asks
// the session bus for the desktop's tray, neither of which the first window needs. Until
// then the tip, the menu and the handler are kept here and given to it when it is made.
struct TrayIcon::Impl {
  QSystemTrayIcon* icon = nullptr;
  QString tip;
  QPointer<QMenu> menu;
  std::function<void(int)> handler;
  void deliver(int kind) {
    if (handler) {
      auto h = handler;
      h(kind);
    }
  }
  void make();
};

namespace {

QIcon program_icon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(0x1f, 0x5f, 0x9f));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(22);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
  return QIcon(pixmap);
}

}  // namespace

void TrayIcon::Impl::make() {
  if (icon) return;
  icon = new QSystemTrayIcon(program_icon());
  icon->setToolTip(tip);
  if (menu) icon->setContextMenu(menu);
  QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                       case QSystemTrayIcon::MiddleClick:
                         deliver(1);
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         deliver(2);
                         break;
                       case QSystemTrayIcon::Context:
                         deliver(3);
                         break;
                       default:
                         break;
                     }
                   });
}

TrayIcon::TrayIcon() : d_(std::make_unique<Impl>()) {}

TrayIcon::~TrayIcon() {
  sync([&] { delete d_->icon; });
}

void TrayIcon::show() {
  sync([&] {
    d_->make();
    d_->icon->show();
  });
}
void TrayIcon::hide() {
  sync([&] {
    if (d_->icon) d_->icon->hide();
  });
}
bool TrayIcon::visible() const {
  return sync([&] { return d_->icon && d_->icon->isVisible(); });
}
void TrayIcon::set_tip(std::string_view text) {
  sync([&] {
    d_->tip = q(text);
    d_->tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (d_->icon) d_->icon->setToolTip(d_->tip);
  });
}
std::string TrayIcon::tip() const {
  return sync([&] { return gbk(d_->tip); });
}
void TrayIcon::set_menu(const Menu& menu) {
  sync([&] {
    d_->menu = static_cast<QMenu*>(menu.native());
    if (d_->icon) d_->icon->setContextMenu(d_->menu);
  });
}
void TrayIcon::on_event(std::function<void(int)> handler) {
  sync([&] { d_->handler = std::move(handler); });
}
void TrayIcon::show_message(std::string_view title, std::string_view text, int timeout_ms) {
  // A balloon needs the icon on show; before it there is nothing to point at.
  sync([&] {
    if (d_->icon)
      d_->icon->showMessage(q(title), q(text), QSystemTrayIcon::Information, timeout_ms);
  });
}
bool TrayIcon::available() {
  return sync([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
}
void TrayIcon::simulate(int kind) {
  sync([&] { d_->deliver(kind); });
}

}  // namespace platform::ui
