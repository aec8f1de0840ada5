#pragma once
// A loopback HTTP(S) server for tests: it listens on 127.0.0.1 on a free port, answers
// from a route table with the exact status, headers and body bytes a test gives it, and
// records every request it receives. Each test makes its own server, so tests can run in
// parallel.
//
//   FixtureServer server;
//   server.route("/page", FixtureAnswer::ok(gbk_bytes, "text/html; charset=gbk"));
//   std::string body = fetch(server.url("/page"));
//   EXPECT_EQ(server.last_request().header("Accept-Language"), "zh-cn");
//
// Routes match the request target exactly (path and query), then the path alone; a
// target in absolute form ("http://host/path", as clients send it to a proxy) is matched
// by its path, so the server also stands in for an HTTP proxy. Unknown targets get 404
// with the body "no route". A CONNECT request is recorded with its target ("host:443")
// and answered from the route of that target; no tunnel is made, so a test sees what a
// client sends to a proxy for https. The server adds "Connection"/"Keep-Alive" headers and, when an
// answer has a body but no Content-Type, "Content-Type: text/plain"; everything else is
// sent as given. Nothing is ever compressed unless the answer says so.
//
// A raw route (plain HTTP only) answers with bytes written on the socket as they stand, so
// a test can send what the server library never would: interim answers, repeated or
// unsorted headers, a status line that never ends.
//
//   server.route_raw("/x", RawAnswer().then("HTTP/1.1 100 Continue\r\n\r\n", 100).repeated());
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin::test {

struct FixtureAnswer {
  enum class Framing {
    length,   // Content-Length (announced_length when set, else the body's size)
    chunked,  // Transfer-Encoding: chunked
    close,    // neither: the body ends when the connection closes
  };

  int status = 200;
  // Sent as given; the server library orders them by name (repeated names keep their
  // order). Give a length through announced_length, not a Content-Length header.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Framing framing = Framing::length;
  // With length framing: the Content-Length to announce. Shorter than the body sends the
  // whole body anyway (too long); longer sends the body and then closes (cut short).
  std::optional<int64_t> announced_length;
  // A body generated on the fly instead of `body` (for large downloads): the size and a
  // function that fills a block starting at a byte offset.
  int64_t generated_size = -1;
  std::function<void(int64_t offset, char* block, size_t size)> generate;
  // Pacing: a wait before the answer starts (a stalling server), and the body sent in
  // blocks of block_size with a wait before each block.
  int delay_before_ms = 0;
  size_t block_size = 0;  // 0: all at once (64 KiB blocks for generated bodies)
  int delay_per_block_ms = 0;
  // Close the connection after this many body bytes, whatever was announced.
  std::optional<int64_t> cut_after;
  // When the request accepts gzip, send gzip_body (the body compressed) with
  // "Content-Encoding: gzip" instead of the body.
  std::string gzip_body;

  static FixtureAnswer ok(std::string body, std::string content_type = "text/html");
  static FixtureAnswer status_only(int status, std::string body = {});
  static FixtureAnswer redirect(int status, std::string location);
  FixtureAnswer& header(std::string name, std::string value);
};

// Bytes for a raw route: each piece is written after its pause; after the last one the
// connection is closed, or, when repeated, the last piece is written again and again until
// the client or the server goes away. Pauses end at once when the server stops.
struct RawAnswer {
  struct Piece {
    std::string bytes;
    int pause_ms = 0;
  };
  std::vector<Piece> pieces;
  bool repeat = false;

  RawAnswer& then(std::string bytes, int pause_ms = 0);
  RawAnswer& repeated();

  // Answers of a hostile or broken server, each a 200 with the content type:
  // a chunked body that never ends: first, then the chunk again and again without pause;
  static RawAnswer endless_chunks(std::string chunk = std::string(65536, 'x'),
                                  std::string first = {}, std::string content_type = "text/html");
  // a chunked body of first, then one byte "x" after every pause, for ever;
  static RawAnswer trickle(int pause_ms, std::string first = {},
                           std::string content_type = "text/html");
  // the body in one chunk, then the connection closes before the last chunk;
  static RawAnswer chunked_cut_short(std::string body, std::string content_type = "text/html");
  // the body under a Content-Length of announced bytes, then the connection closes.
  static RawAnswer length_cut_short(std::string body, int64_t announced,
                                    std::string content_type = "text/html");
};

struct RecordedRequest {
  std::string method;
  std::string target;  // as sent: path and query, or an absolute URL through a proxy
  std::string path;    // the target's path without the query, not decoded
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  // Value of the first header of that name (case ignored); empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  // Number of headers of that name (case ignored).
  size_t header_count(std::string_view name) const;
};

class FixtureServer {
 public:
  // Plain HTTP.
  FixtureServer();
  // HTTPS with this certificate chain and key (PEM files).
  FixtureServer(const std::filesystem::path& cert, const std::filesystem::path& key);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int port() const;
  // "127.0.0.1:port"
  std::string host_port() const;
  // "http://127.0.0.1:port" + path (https:// for a TLS server)
  std::string url(std::string_view path = "/") const;

  // Adds or replaces the answer for a target (any method).
  void route(std::string target, FixtureAnswer answer);
  // An answer computed from the request (called on a server thread).
  void route(std::string target, std::function<FixtureAnswer(const RecordedRequest&)> handler);
  // Adds or replaces a raw answer for a target (any method); it wins over a route. The
  // request is recorded like any other.
  void route_raw(std::string target, RawAnswer answer);

  std::vector<RecordedRequest> requests() const;
  RecordedRequest last_request() const;  // empty record when none arrived
  size_t request_count() const;
  void clear_requests();
  // Waits up to timeout_ms until at least n requests have arrived.
  bool wait_for_requests(size_t n, int timeout_ms = 5000) const;

  // Stops the server; waiting answers (stalls, slow bodies) end at once.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port of 127.0.0.1 whose listen queue is full: a connection to it is never accepted
// and waits until the client gives up (as with a host that does not answer).
class StalledPort {
 public:
  StalledPort();
  ~StalledPort();
  StalledPort(const StalledPort&) = delete;
  StalledPort& operator=(const StalledPort&) = delete;
  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

// The fixture CA and a server certificate for 127.0.0.1, localhost and *.example.test.
std::filesystem::path fixture_ca_file();
std::filesystem::path fixture_cert_file();
std::filesystem::path fixture_key_file();

// The bytes of text compressed with gzip (for FixtureAnswer::gzip_body).
std::string gzip_bytes(std::string_view text);

}  // namespace tessarin::test
