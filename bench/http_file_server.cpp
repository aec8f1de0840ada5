// The download benchmark's server, in a process of its own so that the clients measured
// share neither its process nor its memory: it answers every request on 127.0.0.1 with one
// file, sent with sendfile. Usage: http_file_server FILE; prints its port on the first line
// and serves until it is killed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace {

// Reads the request head; false when the client went away first.
bool read_head(int client, std::string& head) {
  char block[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    ssize_t n = ::recv(client, block, sizeof block, 0);
    if (n <= 0) return false;
    head.append(block, static_cast<size_t>(n));
  }
  return true;
}

bool send_all(int client, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void serve(int client, int file, off_t size) {
  std::string head;
  if (read_head(client, head)) {
    std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: " +
        std::to_string(size) + "\r\nConnection: close\r\n\r\n";
    if (send_all(client, answer) && head.rfind("HEAD ", 0) != 0) {
      off_t offset = 0;
      while (offset < size)
        if (::sendfile(client, file, &offset, static_cast<size_t>(size - offset)) <= 0) break;
    }
  }
  ::shutdown(client, SHUT_WR);
  ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: http_file_server FILE\n");
    return 2;
  }
  int file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (file < 0 || ::fstat(file, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("listen");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  for (;;) {
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Each file descriptor has its own offset argument, so the clients may overlap.
    std::thread(serve, client, file, st.st_size).detach();
  }
}
