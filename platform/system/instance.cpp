#include "platform/system/instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/files/files.h"

namespace platform::system {

namespace {

namespace fs = std::filesystem;

// The folder of the socket that carries the request for the window. It must not depend on
// the environment either, so that a start from a shell without the session's variables
// finds the first: the user's runtime folder when the system made one, else /tmp.
QString socket_folder() {
  const std::string runtime = "/run/user/" + std::to_string(::getuid());
  struct stat st {};
  if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      ::access(runtime.c_str(), W_OK | X_OK) == 0)
    return QString::fromStdString(runtime);
  return QStringLiteral("/tmp");
}

// The socket's name: the instance name, the user and the program folder (by its real path,
// so that starts through a link meet), short enough for a socket address.
QString socket_path(const std::string& name, const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) real = folder;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : real.native()) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return socket_folder() + "/" + QString::fromStdString(name) + "-" + QString::number(::getuid()) +
         "-" + QString::fromLatin1(hex) + ".socket";
}

// Asks a running instance on the socket for its window; false when none answers there.
bool ask_for_window(const QString& path, int wait_ms) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(wait_ms)) return false;
  socket.write("show\n");
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return true;
}

}  // namespace

struct SingleInstance::Impl {
  files::Fd lock;
  bool first = false;
  QLocalServer* server = nullptr;
  std::function<void()> handler;
};

SingleInstance::SingleInstance(const std::string& name, const fs::path& folder)
    : d_(std::make_unique<Impl>()) {
  // The lock plays the named mutex: a file lock of every process on the folder's lock file,
  // held while the process lives and released by the kernel however it ends. The socket
  // carries the request for the window.
  const QString path = socket_path(name, folder);
  d_->lock = files::open_locked(folder / ("." + name + ".lock"), files::LockWait::try_once);
  const bool held_elsewhere = !d_->lock.valid() && errno == EWOULDBLOCK;
  if (held_elsewhere) {
    // The first instance may still be starting: give it a moment to listen.
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (ask_for_window(path, 250)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return;
  }
  // Without the lock (a read-only folder, something else in the lock file's place) or with
  // a lock another start made without one, the socket tells whether an instance runs: one
  // that answers is raised, and only when none answers does this start run alone.
  if (ask_for_window(path, 1000)) return;
  d_->first = true;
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
  // A socket left by an instance that ended without removing it answers no one; a live
  // one that answered would have been raised above.
  if (!d_->server->listen(path) &&
      d_->server->serverError() == QAbstractSocket::AddressInUseError &&
      !ask_for_window(path, 250)) {
    QLocalServer::removeServer(path);
    d_->server->listen(path);
  }
}

SingleInstance::~SingleInstance() {
  delete d_->server;
}

bool SingleInstance::first() const {
  return d_->first;
}

void SingleInstance::on_activate(std::function<void()> handler) {
  d_->handler = std::move(handler);
}

}  // namespace platform::system
