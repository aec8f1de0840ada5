#include "platform/system/instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform::system {

namespace {

QString runtime_folder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
    return QString::fromLocal8Bit(runtime);
  return QDir::tempPath();
}

}  // namespace

struct SingleInstance::Impl {
  int lock_fd = -1;
  bool first = false;
  QLocalServer* server = nullptr;
  std::function<void()> handler;
};

SingleInstance::SingleInstance(const std::string& name) : d_(std::make_unique<Impl>()) {
  // The lock plays the named mutex: held while the process lives, released by the kernel
  // however it ends. The socket beside it carries the request for the window.
  const QString base =
      runtime_folder() + "/" + QString::fromStdString(name) + "-" + QString::number(getuid());
  const QByteArray lock_path = (base + ".lock").toLocal8Bit();
  const QString socket_path = base + ".socket";
  d_->lock_fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A lock that cannot be made at all lets this start run alone, as a failed mutex does.
  d_->first = d_->lock_fd < 0 || ::flock(d_->lock_fd, LOCK_EX | LOCK_NB) == 0;
  if (d_->first) {
    QLocalServer::removeServer(socket_path);
    d_->server = new QLocalServer;
    d_->server->setSocketOptions(QLocalServer::UserAccessOption);
    Impl* impl = d_.get();
    QObject::connect(d_->server, &QLocalServer::newConnection, d_->server, [impl] {
      while (QLocalSocket* peer = impl->server->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [impl, peer] {
          if (!peer->readAll().contains("show")) return;
          if (impl->handler) {
            auto handler = impl->handler;
            handler();
          }
        });
      }
    });
    d_->server->listen(socket_path);
    return;
  }
  ::close(d_->lock_fd);
  d_->lock_fd = -1;
  // The first instance may still be starting: give it a moment to listen.
  for (int attempt = 0; attempt < 40; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    if (socket.waitForConnected(250)) {
      socket.write("show\n");
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

SingleInstance::~SingleInstance() {
  delete d_->server;
  if (d_->lock_fd >= 0) ::close(d_->lock_fd);
}

bool SingleInstance::first() const {
  return d_->first;
}

void SingleInstance::on_activate(std::function<void()> handler) {
  d_->handler = std::move(handler);
}

}  // namespace platform::system
