/*
 * Runs an HTTP or HTTPS server on a background thread and answers each request from tables that a
 * test fills in. On a plain connection the request head is first peeked at on the socket: a
 * matching raw route takes the connection over, and otherwise the library parses the request and
 * hands it to answer(), which turns a FixtureAnswer into a library response. Both paths record the
 * request before they reply. One mutex guards the tables and the record, and one condition
 * variable announces new requests as well as the stop. Stopping must set the flag and wake the
 * sleepers before it joins the thread, or the join would wait for stalled answers.
 */
#include "tests/support/fixture_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace tessarin::test {

namespace {

// The size check comes first because std::equal reads as many characters of b as a has. The casts
// keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool equal_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The path of a target, also of one in absolute form as a proxy receives it.
std::string target_without_authority(const std::string& target) {
  size_t scheme = target.find("://");
  if (scheme == std::string::npos || target[0] == '/') return target;
  size_t slash = target.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : target.substr(slash);
}

// True means that poll reported something, which includes a hang-up or an error, so the caller
// must still look at the result of its recv or send. A time-out and a failed poll both give false.
bool wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // The five seconds apply to each wait, not to the whole text, so a slow client that keeps
    // reading is served to the end while one that stops reading frees the worker thread.
    if (!wait_for(fd, POLLOUT, 5000)) return false;
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error return; without it SIGPIPE could end the test process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The server library's socket stream, which its header does not offer: reads through a
// small buffer with the read time-out, writes with the write time-out.
class SocketStream : public httplib::Stream {
 public:
  SocketStream(int fd, int read_timeout_ms, int write_timeout_ms)
      : fd_(fd), read_timeout_ms_(read_timeout_ms), write_timeout_ms_(write_timeout_ms) {}
  bool is_readable() const override {
    // The buffer is asked first because poll cannot see bytes that an earlier read already took
    // off the socket.
    return pos_ < len_ || wait_for(fd_, POLLIN, read_timeout_ms_);
  }
  bool is_writable() const override {
    if (!wait_for(fd_, POLLOUT, write_timeout_ms_)) return false;
    char byte;  // a peer that has closed reads as readable with nothing to read
    // MSG_PEEK leaves the byte in place, so a request that is already waiting loses nothing to
    // this test.
    return !(wait_for(fd_, POLLIN, 0) && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0);
  }
  // Returns what is at hand rather than filling ptr: with 4 bytes left in the buffer, a read of 10
  // gives 4 and the caller asks again. 0 means that the peer closed, -1 a time-out or an error.
  // The socket is read only once the buffer is used up.
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_) {
      if (!wait_for(fd_, POLLIN, read_timeout_ms_)) return -1;
      ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!wait_for(fd_, POLLOUT, write_timeout_ms_)) return -1;
    return ::send(fd_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(false, ip, port);
  }
  socket_t socket() const override { return fd_; }
  // Tells the connection loop that the start of the next request may already be in this buffer,
  // where a peek at the socket would miss it.
  bool buffered() const { return pos_ < len_; }

 private:
  // Leaves ip and port as they were when the lookup fails. An IPv4 address is enough because the
  // server binds to 127.0.0.1.
  void address(bool peer, std::string& ip, int& port) const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if ((peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &n)
              : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n)) != 0)
      return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(a.sin_port);
  }
  // The stream does not own the descriptor; process_and_close_socket closes it after the last use.
  int fd_, read_timeout_ms_, write_timeout_ms_;
  char buffer_[4096];
  // The unread bytes are those from pos_ up to len_, with pos_ <= len_ <= 4096; equal values mean
  // an empty buffer.
  size_t pos_ = 0, len_ = 0;
};

// The request head (up to its blank line) as it waits on the socket, left unread; empty
// when none arrives within the time-out.
std::string peek_head(int fd, int timeout_ms) {
  std::string buffer(65536, '\0');
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  ssize_t seen = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each peek starts again at the front of the queue, so n is the total that has arrived so far,
    // not the newest part.
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return {};
    if (n > 0) {
      size_t end = std::string_view(buffer.data(), static_cast<size_t>(n)).find("\r\n\r\n");
      if (end != std::string_view::npos) return buffer.substr(0, end + 4);
      // The buffer is full and still holds no blank line. Peeking again would show the same 64
      // KiB, so the head is given up.
      if (static_cast<size_t>(n) == buffer.size()) return {};
    }
    // Unread bytes keep the socket readable, so poll would return at once and the loop would spin.
    // After 20 bytes and again 20 bytes it therefore sleeps; when the count changed, or nothing
    // has come yet, it polls.
    if (n == seen)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
      wait_for(fd, POLLIN, 10);
    seen = std::max<ssize_t>(n, 0);
  }
  return {};
}

}  // namespace

RawAnswer& RawAnswer::then(std::string bytes, int pause_ms) {
  pieces.push_back({std::move(bytes), pause_ms});
  return *this;
}

// The flag belongs to the answer, not to a piece: whichever piece is last when the answer is sent
// is the one repeated.
RawAnswer& RawAnswer::repeated() {
  repeat = true;
  return *this;
}

namespace {

std::string chunked_head(const std::string& content_type) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
         "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

std::string chunk(const std::string& bytes) {
  // A 64-bit size takes at most 16 hex digits and a terminator. "hello" becomes "5\r\nhello\r\n".
  char size[20];
  std::snprintf(size, sizeof size, "%zx", bytes.size());
  return size + ("\r\n" + bytes + "\r\n");
}

}  // namespace

RawAnswer RawAnswer::endless_chunks(std::string repeated, std::string first,
                                    std::string content_type) {
  std::string head = chunked_head(content_type);
  // An empty first must be skipped: chunk("") is "0\r\n\r\n", which ends a chunked body.
  if (!first.empty()) head += chunk(first);
  return RawAnswer().then(std::move(head)).then(chunk(repeated)).repeated();
}

RawAnswer RawAnswer::trickle(int pause_ms, std::string first, std::string content_type) {
  std::string head = chunked_head(content_type);
  if (!first.empty()) head += chunk(first);
  // The pause belongs to the repeated piece, so it is waited out before every "x", while the head
  // and first go out at once.
  return RawAnswer().then(std::move(head)).then(chunk("x"), pause_ms).repeated();
}

RawAnswer RawAnswer::chunked_cut_short(std::string body, std::string content_type) {
  // No zero-size chunk follows, so the close comes while the client still expects more of the
  // body.
  return RawAnswer().then(chunked_head(content_type) + chunk(body));
}

RawAnswer RawAnswer::length_cut_short(std::string body, int64_t announced,
                                      std::string content_type) {
  return RawAnswer().then("HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
                          "\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body);
}

FixtureAnswer FixtureAnswer::ok(std::string body, std::string content_type) {
  FixtureAnswer a;
  a.body = std::move(body);
  a.headers.emplace_back("Content-Type", std::move(content_type));
  return a;
}

// Sets no Content-Type: with a body the answer goes out as text/plain, and with an empty one it
// carries no type unless the test adds it.
FixtureAnswer FixtureAnswer::status_only(int status, std::string body) {
  FixtureAnswer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}

FixtureAnswer FixtureAnswer::redirect(int status, std::string location) {
  FixtureAnswer a;
  a.status = status;
  a.headers.emplace_back("Location", std::move(location));
  return a;
}

FixtureAnswer& FixtureAnswer::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

// An absent header and one with an empty value look the same here; has_header tells them apart.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equal_ci(k, name)) return v;
  return {};
}

bool RecordedRequest::has_header(std::string_view name) const {
  return header_count(name) > 0;
}

size_t RecordedRequest::header_count(std::string_view name) const {
  return std::count_if(headers.begin(), headers.end(),
                       [&](const auto& h) { return equal_ci(h.first, name); });
}

// The state shared by the test's thread, the listening thread and the library's workers. Server
// keeps a reference to its Impl, so the Impl must stay alive until stop() has joined the thread.
struct FixtureServer::Impl {
  // The server library with a raw route in front: every request head is looked at before
  // the library reads it, and a raw route takes the connection over.
  class Server : public httplib::Server {
   public:
    explicit Server(Impl& owner) : owner_(owner) {}

   private:
    bool process_and_close_socket(socket_t sock) override {
      // The library keeps its time-outs as seconds and microseconds, while poll takes
      // milliseconds: 2 s and 500000 us give 2500.
      SocketStream stream(sock,
                          static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                          static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
      bool ok = false;
      for (size_t count = keep_alive_max_count_; count > 0 && next_request(sock, stream); --count) {
        // A raw route peeks at the socket itself, so it is tried only when the stream holds no
        // bytes. A pipelined request whose start is already buffered goes to the library.
        if (!stream.buffered() && owner_.answer_raw(sock)) {
          // The connection ends after a raw answer, since its bytes may not form a complete
          // response that another could follow.
          ok = true;
          break;
        }
        bool closed = false;
        // On the last permitted request, count == 1 tells the library to close the connection
        // afterwards.
        ok = process_request(stream, count == 1, closed, nullptr);
        if (!ok || closed) break;
      }
      ::shutdown(sock, SHUT_RDWR);
      ::close(sock);
      return ok;
    }
    // Waits, as the library does between the requests of a connection, for the next one.
    bool next_request(int sock, const SocketStream& stream) {
      if (stream.buffered()) return true;
      auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
      while (svr_sock_ != INVALID_SOCKET && !owner_.stopping) {
        // Waiting in slices of 10 ms lets the loop notice a stop soon, instead of sleeping through
        // the whole keep-alive time.
        if (wait_for(sock, POLLIN, 10)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
      }
      return false;
    }
    Impl& owner_;
  };

  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  // Chooses the scheme that url() puts in front.
  bool tls = false;

  mutable std::mutex mutex;
  // Signalled for a new request and for the stop. Sleepers in pause() and in wait_for_requests()
  // share it, so notify_all is needed: waking a single one could pick a thread that waits for the
  // other event.
  mutable std::condition_variable changed;
  std::vector<RecordedRequest> recorded;
  std::map<std::string, std::function<FixtureAnswer(const RecordedRequest&)>> routes;
  std::map<std::string, RawAnswer> raw_routes;
  // Atomic because next_request() and pause() also read it without the mutex.
  std::atomic<bool> stopping{false};

  // Sleeps, but wakes when the server stops; false when it did.
  bool pause(int ms) {
    // A wait of zero still reports the stop, which is what ends a repeated raw answer that has no
    // pauses.
    if (ms <= 0) return !stopping;
    std::unique_lock lock(mutex);
    // The predicate sends the thread back to sleep when a recorded request woke it, so requests on
    // other connections do not shorten a pause.
    changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
    return !stopping;
  }

  void start() {
    // A connection holds a worker for as long as it lasts, stalls included, so eight can be served
    // at once and further ones queue. The library takes ownership of the pool.
    server->new_task_queue = [] { return new httplib::ThreadPool(8); };
    server->set_keep_alive_timeout(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res);
    };
    // A CONNECT (a client asking this "proxy" for a tunnel) is recorded and answered from
    // the route of its target ("host:443"); no tunnel is ever made.
    server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "CONNECT") return httplib::Server::HandlerResponse::Unhandled;
      answer(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    // Every path, also one whose decoded form holds a line break ("." matches none).
    const std::string any = "[\\s\\S]*";
    server->Get(any, handler);  // HEAD too
    server->Post(any, handler);
    server->Put(any, handler);
    server->Delete(any, handler);
    server->Options(any, handler);
    server->Patch(any, handler);
    // Binding happens before the thread starts, so the port is known and no longer changes when
    // the constructor returns.
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
    // Waits up to one second (500 times 2 ms) for the accept loop to run before the test gets the
    // server.
    for (int i = 0; i < 500 && !server->is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // Answers a request head waiting on the socket when a raw route has its target; false
  // (the head left unread) when none has.
  bool answer_raw(int fd) {
    {
      std::lock_guard lock(mutex);
      // Without raw routes nothing is peeked at, so the library alone decides how long a slow
      // request head may take.
      if (raw_routes.empty()) return false;
    }
    std::string head = peek_head(fd, 5000);
    size_t line_end = head.find("\r\n");
    if (line_end == std::string::npos) return false;
    std::string_view line(head.data(), line_end);
    // In "GET /x HTTP/1.1" the spaces are at 3 and 6, giving the target "/x". Searching for the
    // second one from the end keeps a target that itself holds spaces whole. A line with a single
    // space has sp1 == sp2 and is left to the library.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 <= sp1) return false;
    RecordedRequest rec;
    rec.method = std::string(line.substr(0, sp1));
    rec.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    rec.version = std::string(line.substr(sp2 + 1));
    std::string local = target_without_authority(rec.target);
    rec.path = local.substr(0, local.find('?'));
    RawAnswer raw;
    {
      std::lock_guard lock(mutex);
      // The whole target is tried before the path: "/p?id=1" first looks for itself, then for
      // "/p".
      auto it = raw_routes.find(local);
      if (it == raw_routes.end()) it = raw_routes.find(rec.path);
      if (it == raw_routes.end()) return false;
      // The answer is copied so that the mutex is free while it is sent; pause() locks the same
      // mutex and would deadlock otherwise.
      raw = it->second;
    }
    // From here the request is taken: exactly the peeked head is read off, which leaves a body on
    // the socket for the read below. True is returned even on failure, because the library could
    // no longer parse what remains.
    std::string taken(head.size(), '\0');
    if (::recv(fd, taken.data(), taken.size(), MSG_WAITALL) != static_cast<ssize_t>(taken.size()))
      return true;
    // Starts after the request line and stops when just the closing blank line's two bytes are
    // left. A line without a colon is skipped.
    for (size_t pos = line_end + 2; pos + 2 < head.size();) {
      size_t end = head.find("\r\n", pos);
      std::string h = head.substr(pos, end - pos);
      pos = end + 2;
      size_t colon = h.find(':');
      if (colon == std::string::npos) continue;
      size_t value = h.find_first_not_of(" \t", colon + 1);
      rec.headers.emplace_back(h.substr(0, colon),
                               value == std::string::npos ? "" : h.substr(value));
    }
    if (std::string length = rec.header("Content-Length"); !length.empty()) {
      // Records at most 1 MiB (1 << 20) of the body, cut down afterwards to what arrived. A
      // request without Content-Length is recorded with an empty body.
      rec.body.assign(std::min<size_t>(std::stoul(length), 1 << 20), '\0');
      if (wait_for(fd, POLLIN, 5000)) {
        ssize_t n = ::recv(fd, rec.body.data(), rec.body.size(), MSG_WAITALL);
        rec.body.resize(n > 0 ? static_cast<size_t>(n) : 0);
      }
    }
    {
      // Recording comes before the first byte of the answer, so a test can wait for the request
      // while an endless answer is still running.
      std::lock_guard lock(mutex);
      recorded.push_back(rec);
    }
    changed.notify_all();
    for (const auto& piece : raw.pieces)
      if (!pause(piece.pause_ms) || !send_all(fd, piece.bytes)) return true;
    // The last piece was already sent once above; this goes on with it until a send fails or the
    // server stops. The check for no pieces protects back().
    while (raw.repeat && !raw.pieces.empty())
      if (!pause(raw.pieces.back().pause_ms) || !send_all(fd, raw.pieces.back().bytes)) break;
    return true;
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.target = req.target;
    std::string local = target_without_authority(req.target);
    rec.path = local.substr(0, local.find('?'));
    rec.version = req.version;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    rec.body = req.body;
    // Taken from rec, whose copy of the header stays for the test to inspect after the erase
    // below.
    bool accepts_gzip = rec.header("Accept-Encoding").find("gzip") != std::string::npos;
    // The server library would compress text answers for such a client on its own; the
    // test decides what is sent, so it never sees the header.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

    // The handler is copied out and called without the lock, so it may itself call methods of the
    // server that lock the mutex, such as request_count().
    std::function<FixtureAnswer(const RecordedRequest&)> route;
    {
      std::lock_guard lock(mutex);
      recorded.push_back(rec);
      auto it = routes.find(local);
      if (it == routes.end()) it = routes.find(rec.path);
      if (it != routes.end()) route = it->second;
    }
    changed.notify_all();
    FixtureAnswer a = route ? route(rec) : FixtureAnswer::status_only(404, "no route");

    // A stop during the delay ends the request here, before any of the planned answer is set.
    if (!pause(a.delay_before_ms)) {
      res.status = 500;
      return;
    }
    res.status = a.status;
    // The type is kept apart from the other headers because the content provider calls below take
    // it as an argument; adding it here too would send it twice.
    std::string content_type = "text/plain";
    bool has_type = false;
    for (const auto& [k, v] : a.headers) {
      if (equal_ci(k, "Content-Type")) {
        content_type = v;
        has_type = true;
      } else {
        res.headers.emplace(k, v);
      }
    }
    // The library calls the provider after answer() has returned, so the body must outlive this
    // call. Shared ownership also keeps copies of the lambda from copying the body.
    auto body = std::make_shared<std::string>(std::move(a.body));
    if (accepts_gzip && !a.gzip_body.empty()) {
      *body = std::move(a.gzip_body);
      res.headers.emplace("Content-Encoding", "gzip");
    }
    // Taken after the gzip swap, so a compressed answer announces its compressed size.
    int64_t size = a.generate ? a.generated_size : static_cast<int64_t>(body->size());
    // With a size of 100, cut_after 30 gives 30 and cut_after 500 gives 100.
    int64_t limit = a.cut_after ? std::min(*a.cut_after, size) : size;
    size_t block =
        a.block_size ? a.block_size : (a.generate ? 65536 : std::max<size_t>(1, body->size()));
    auto generate = a.generate;
    int delay = a.delay_per_block_ms;

    // Sends the body in blocks; false when it stopped before the end.
    auto send_all = [this, body, generate, limit, block, delay](httplib::DataSink& sink) {
      std::string buffer;
      for (int64_t off = 0; off < limit;) {
        // The wait comes before each block, the first included, and a stop during it abandons the
        // body.
        if (!pause(delay)) return false;
        // The last block is whatever remains: a limit of 150 with blocks of 64 sends 64, 64 and 22
        // bytes.
        size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block), limit - off));
        if (generate) {
          buffer.resize(n);
          generate(off, buffer.data(), n);
          if (!sink.write(buffer.data(), n)) return false;
        } else if (!sink.write(body->data() + off, n)) {
          return false;
        }
        off += static_cast<int64_t>(n);
      }
      return true;
    };

    switch (a.framing) {
      case FixtureAnswer::Framing::length: {
        int64_t announced = a.announced_length.value_or(size);
        // An empty body needs no provider. The type is sent only if the test gave one, so the
        // text/plain default stays out.
        if (announced == 0 && limit == 0) {
          if (has_type) res.headers.emplace("Content-Type", content_type);
          res.headers.emplace("Content-Length", "0");
          break;
        }
        // Announcing 100 with a limit of 30 makes this false: the provider sends 30 bytes and then
        // reports failure, which ends the connection early. Announcing 10 for a body of 30 makes
        // it true, and all 30 are sent.
        bool complete = limit >= announced;
        res.set_content_provider(static_cast<size_t>(announced), content_type,
                                 [send_all, complete](size_t, size_t, httplib::DataSink& sink) {
                                   // The offset and length that the library asks for are ignored;
                                   // one call sends everything from the start.
                                   return send_all(sink) && complete;
                                 });
        break;
      }
      case FixtureAnswer::Framing::chunked:
        res.set_chunked_content_provider(content_type,
                                         [send_all, limit, size](size_t, httplib::DataSink& sink) {
                                           // done() writes the closing chunk. A body cut by
                                           // cut_after returns before it, so the client can tell
                                           // that the answer is incomplete.
                                           if (!send_all(sink) || limit < size) return false;
                                           sink.done();
                                           return true;
                                         });
        break;
      case FixtureAnswer::Framing::close:
        res.set_content_provider(content_type, [send_all](size_t, httplib::DataSink& sink) {
          bool ok = send_all(sink);
          // With this framing the close itself marks the end, so a body cut by cut_after looks
          // complete to the client.
          if (ok) sink.done();
          return ok;
        });
        break;
    }
  }
};

FixtureServer::FixtureServer() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<Impl::Server>(*impl_);
  impl_->start();
}

FixtureServer::FixtureServer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : impl_(std::make_unique<Impl>()) {
  // The library's own TLS server is used directly, without the override in Impl::Server, so raw
  // routes are not consulted here.
  impl_->server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  impl_->tls = true;
  impl_->start();
}

FixtureServer::~FixtureServer() {
  stop();
}

void FixtureServer::stop() {
  // The thread is no longer joinable after the first stop, so the destructor can follow an
  // explicit stop() without effect.
  if (!impl_->thread.joinable()) return;
  {
    // The flag is atomic, yet it is set under the mutex: otherwise a thread in pause() could test
    // it, miss the notification and then sleep its full time.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server->stop();
  impl_->thread.join();
}

int FixtureServer::port() const {
  return impl_->port;
}

std::string FixtureServer::host_port() const {
  return "127.0.0.1:" + std::to_string(impl_->port);
}

std::string FixtureServer::url(std::string_view path) const {
  return (impl_->tls ? "https://" : "http://") + host_port() + std::string(path);
}

void FixtureServer::route(std::string target, FixtureAnswer answer) {
  // Returns a fresh copy for each request, because answer() moves the body out of what it gets.
  route(std::move(target), [a = std::move(answer)](const RecordedRequest&) { return a; });
}

void FixtureServer::route(std::string target,
                          std::function<FixtureAnswer(const RecordedRequest&)> handler) {
  std::lock_guard lock(impl_->mutex);
  // A replaced handler applies to later requests; one already running works on its own copy.
  impl_->routes[std::move(target)] = std::move(handler);
}

void FixtureServer::route_raw(std::string target, RawAnswer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->raw_routes[std::move(target)] = std::move(answer);
}

std::vector<RecordedRequest> FixtureServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

RecordedRequest FixtureServer::last_request() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded.empty() ? RecordedRequest{} : impl_->recorded.back();
}

size_t FixtureServer::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded.size();
}

void FixtureServer::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  // wait_for_requests() compares the size of this list, so after a clear it counts from zero
  // again.
  impl_->recorded.clear();
}

bool FixtureServer::wait_for_requests(size_t n, int timeout_ms) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return impl_->recorded.size() >= n; });
}

// The order matters: bind with port 0 lets the kernel choose a port, getsockname writes that port
// into a, and the fillers then connect to the same a.
StalledPort::StalledPort() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener_, 0);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
  port_ = ntohs(a.sin_port);
  // Connections that are never accepted fill the queue; later ones wait in the handshake.
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, so connect returns at once even for a filler that finds the queue full.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The fillers stay open until the destructor, holding their places in the queue.
    fillers_.push_back(fd);
  }
  // Gives the fillers' handshakes time to fill the queue before the test connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

StalledPort::~StalledPort() {
  for (int fd : fillers_) ::close(fd);
  ::close(listener_);
}

std::string StalledPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::filesystem::path fixture_ca_file() {
  // The macro must be a string literal from the build, since it is joined to the file name at
  // compile time.
  return TESSARIN_FIXTURE_CERTS "/ca.pem";
}
std::filesystem::path fixture_cert_file() {
  return TESSARIN_FIXTURE_CERTS "/server.pem";
}
std::filesystem::path fixture_key_file() {
  return TESSARIN_FIXTURE_CERTS "/server.key";
}

std::string gzip_bytes(std::string_view text) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH has room for
  // the whole result.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer from the worst case to the bytes written; total_out is read before deflateEnd
  // releases the stream.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace tessarin::test

#if defined(__SANITIZE_THREAD__)
// The server library is not built for ThreadSanitizer, which cannot see the ordering of its
// threads' memory accesses and reports them as races. Only what the library itself does
// through the C library is ignored; the instrumented code that it calls stays checked.
extern "C" const char* __tsan_default_suppressions() {
  // The sanitizer's runtime calls this function by name at start-up. The pattern matches the
  // library's file name, so it applies when the library is loaded as a shared object.
  return "called_from_lib:libcpp-httplib.so\n";
}
#endif
