/*
 * Lets one process own a name through a file lock and lets later ones send it a short text over a
 * local socket. The constructor takes the lock and starts a detached thread, which accepts
 * requests and posts each to the user-interface thread for the handler set by on_raise. The
 * listener is shared by the object and the thread, so it lasts until both have let go of it.
 */
#include "mainwindow/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/ui/ui.h"

struct SingleInstance::Listener {
  int fd = -1;
  // Guards handler alone; fd is set before the thread starts.
  std::mutex lock;
  std::function<void(const std::string&)> handler;
};

namespace {

std::string temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

bool fill_address(sockaddr_un& address, const std::string& path) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field, so that a terminating zero from the memset remains.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

void serve(const std::shared_ptr<SingleInstance::Listener>& listener) {
  for (;;) {
    const int client = ::accept(listener->fd, nullptr, nullptr);
    if (client < 0) {
      if (errno == EINTR) continue;
      ::close(listener->fd);  // shut down by the owner
      return;
    }
    std::string request;
    char buffer[256];
    // Reads until the sender closes its end, a read fails or at least 4096 bytes have come.
    for (ssize_t n; request.size() < 4096 && (n = ::read(client, buffer, sizeof buffer)) > 0;)
      request.append(buffer, static_cast<size_t>(n));
    ::close(client);
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard guard(listener->lock);
      // Copied under the lock and used after it, so on_raise never waits for a handler; a request
      // that comes before any handler is set is dropped.
      handler = listener->handler;
    }
    if (handler) platform::ui::post_to_ui([handler, request] { handler(request); });
  }
}

}  // namespace

SingleInstance::SingleInstance(std::string_view name) {
  const std::string base = temp_folder() + "/" + std::string(name) + "-" + std::to_string(::getuid());
  socket_path_ = base + ".socket";
  lock_fd_ = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return;  // no lock to be had: the only instance
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  // Tries every 5 ms for about 100 ms, then gives the name up as owned by another process.
  while (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= end) {
      claimed_ = false;
      ::close(lock_fd_);
      lock_fd_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Owned until the process ends: whatever socket is there is a stale one.
  sockaddr_un address;
  // The name stays claimed here and after a socket failure below; only raise requests cannot be
  // received.
  if (!fill_address(address, socket_path_)) return;
  ::unlink(socket_path_.c_str());
  listener_ = std::make_shared<Listener>();
  listener_->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_->fd < 0 ||
      ::bind(listener_->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_->fd, 4) != 0) {
    if (listener_->fd >= 0) ::close(listener_->fd);
    listener_.reset();
    return;
  }
  std::thread(serve, listener_).detach();
}

SingleInstance::~SingleInstance() {
  if (listener_) {
    // Wakes the waiting accept, whose thread then closes the socket.
    ::shutdown(listener_->fd, SHUT_RDWR);
    ::unlink(socket_path_.c_str());
  }
  // Closed last, which releases the lock: the next owner can bind its socket only after the old
  // path is gone, so the unlink above cannot remove the new one.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void SingleInstance::raise_first(std::string_view caption_part) {
  sockaddr_un address;
  if (!fill_address(address, socket_path_)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    (void)!::write(fd, caption_part.data(), caption_part.size());
  ::close(fd);
}

void SingleInstance::on_raise(std::function<void(const std::string&)> handler) {
  // Without a listener no request can arrive, so the handler is discarded.
  if (!listener_) return;
  std::lock_guard guard(listener_->lock);
  listener_->handler = std::move(handler);
}
