#include "platform/ui/tray.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <string>

#include "platform/ui/internal.h"
#include "platform/ui/menu.h"

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;

struct TrayIcon::Impl {
  QSystemTrayIcon* icon = nullptr;
  std::function<void(int)> handler;
  void deliver(int kind) {
    if (handler) {
      auto h = handler;
      h(kind);
    }
  }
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

TrayIcon::TrayIcon() : d_(std::make_unique<Impl>()) {
  sync([&] {
    d_->icon = new QSystemTrayIcon(program_icon());
    Impl* impl = d_.get();
    QObject::connect(d_->icon, &QSystemTrayIcon::activated, d_->icon,
                     [impl](QSystemTrayIcon::ActivationReason reason) {
                       switch (reason) {
                         case QSystemTrayIcon::Trigger:
                         case QSystemTrayIcon::MiddleClick:
                           impl->deliver(1);
                           break;
                         case QSystemTrayIcon::DoubleClick:
                           impl->deliver(2);
                           break;
                         case QSystemTrayIcon::Context:
                           impl->deliver(3);
                           break;
                         default:
                           break;
                       }
                     });
  });
}

TrayIcon::~TrayIcon() {
  sync([&] { delete d_->icon; });
}

void TrayIcon::show() {
  sync([&] { d_->icon->show(); });
}
void TrayIcon::hide() {
  sync([&] { d_->icon->hide(); });
}
bool TrayIcon::visible() const {
  return sync([&] { return d_->icon->isVisible(); });
}
void TrayIcon::set_tip(std::string_view text) {
  sync([&] {
    QString tip = q(text);
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    d_->icon->setToolTip(tip);
  });
}
std::string TrayIcon::tip() const {
  return sync([&] { return gbk(d_->icon->toolTip()); });
}
void TrayIcon::set_menu(const Menu& menu) {
  sync([&] { d_->icon->setContextMenu(static_cast<QMenu*>(menu.native())); });
}
void TrayIcon::on_event(std::function<void(int)> handler) {
  sync([&] { d_->handler = std::move(handler); });
}
void TrayIcon::show_message(std::string_view title, std::string_view text, int timeout_ms) {
  sync([&] { d_->icon->showMessage(q(title), q(text), QSystemTrayIcon::Information, timeout_ms); });
}
bool TrayIcon::available() {
  return sync([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
}
void TrayIcon::simulate(int kind) {
  sync([&] { d_->deliver(kind); });
}

}  // namespace platform::ui
