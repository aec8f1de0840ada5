#pragma once
// HTTP in place of WinINet and WinHttp, on libcurl. One request is described by a Request
// (verb, raw header lines, body, agent, proxy, time-outs, redirects, cookie mode) and made
// either whole (perform) or as a stream (Transfer: open until the response headers are in,
// then read the body block by block, as InternetOpenUrl and InternetReadFile do).
// HTTPS is always verified. Every transfer can be aborted: through Transfer::abort from
// another thread, through the request's cancel check, or through the check of the calling
// thread (ScopedCancelCheck), which the layer polls while it waits.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/inet/page_body.h"

namespace platform::inet {

// Returns true when the work that waits for the transfer has been ended.
using CancelCheck = std::function<bool()>;

// While alive, every transfer made on this thread also stops as soon as the check says
// so. Scopes nest; the innermost check and every outer one are polled.
class ScopedCancelCheck {
 public:
  explicit ScopedCancelCheck(CancelCheck check);
  ~ScopedCancelCheck();
  ScopedCancelCheck(const ScopedCancelCheck&) = delete;
  ScopedCancelCheck& operator=(const ScopedCancelCheck&) = delete;

 private:
  CancelCheck check_;
  const ScopedCancelCheck* outer_;
  friend bool thread_cancelled();
};
// True when a check of the calling thread says its work has been ended.
bool thread_cancelled();

// While alive, the hook runs on this thread at every turn of a transfer's wait (at least
// every 50 ms), so the user-interface thread can keep painting during a fetch.
class ScopedWaitHook {
 public:
  explicit ScopedWaitHook(std::function<void()> hook);
  ~ScopedWaitHook();
  ScopedWaitHook(const ScopedWaitHook&) = delete;
  ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

 private:
  std::function<void()> hook_;
  const ScopedWaitHook* outer_;
  friend void run_wait_hook();
};
void run_wait_hook();

// The bounds of a fetch whose body is kept in memory (perform, Transfer::read_all): a body
// longer than max_body_bytes fails it (Error::failed), and so does a request not done
// deadline_ms after it began (Error::timed_out, however steadily bytes trickle in), so that
// an endless or trickling answer neither fills memory nor holds a step for ever. A body read
// block by block (a download into a file) has neither bound.
struct PageLimits {
  int64_t max_body_bytes = int64_t{64} << 20;
  int deadline_ms = 60000;
};
// The limits of this thread's page fetches: the innermost ScopedPageLimits, else the
// process-wide ones.
PageLimits page_limits();
// Replaces the process-wide limits (tests shorten them).
void set_page_limits(const PageLimits& limits);
// While alive, page fetches made on this thread keep these limits; a scope never widens
// the limits around it, only narrows them.
class ScopedPageLimits {
 public:
  explicit ScopedPageLimits(const PageLimits& limits);
  ~ScopedPageLimits();
  ScopedPageLimits(const ScopedPageLimits&) = delete;
  ScopedPageLimits& operator=(const ScopedPageLimits&) = delete;

 private:
  PageLimits limits_;
  const ScopedPageLimits* outer_;
  friend PageLimits page_limits();
};

// Trust roots for HTTPS in place of the system's bundle (tests trust their own CA this
// way); empty: the system's. Verification itself is never switched off.
void set_ca_file(const std::filesystem::path& file);
// Connects requests for host:port to another address instead (curl's connect-to), so a
// test can send a real host name to a loopback server. The Host header and the name the
// certificate is checked against stay the requested ones.
void map_host(std::string_view host, int port, std::string_view to_host, int to_port);
void clear_host_map();

// A cookie store shared by the transfers that use it, safe to use from several threads.
// Persistent cookies (those with an expiry) can be kept in a file of mode 0600. The file is
// read when attached and written only by save() when a persistent cookie has changed since;
// every transfer that uses the jar saves it when it ends, and so does the destructor. The
// new file replaces the old one through a temporary file, merged under a lock with what
// another process saved there in the meantime.
class CookieJar {
 public:
  CookieJar();
  // Saves what is still unsaved.
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // The process-wide store, in place of the platform's cookie store of the user.
  static CookieJar& shared();

  // Saves the cookies of a file attached before, then holds the cookies of this file (when
  // it exists) in their place. False when the file exists but cannot be read. When anything
  // but a regular file stands there (a folder, a named pipe; when saving, a link too), the
  // cookies are kept in memory only, which is said once on stderr.
  bool attach_file(const std::filesystem::path& file);
  const std::filesystem::path& file() const { return file_; }

  // Stores one cookie for a URL in the way InternetSetCookie does: data is the value
  // followed by optional attributes ("v; expires=...; path=/; domain=.example.com").
  // An expiry in the past deletes the cookie; Max-Age wins over Expires. False when the URL
  // has no host, when the name or value holds control bytes, or when the domain is not
  // one that the host may set (another site's, a public suffix such as "co.uk", or a bare
  // top-level name).
  bool set_cookie(std::string_view url, std::string_view name, std::string_view data);
  // The cookies that a request to the URL would carry, "a=1; b=2"; empty when none.
  std::string cookies_for(std::string_view url);
  // Every cookie of the store in Netscape file lines (for tests and saving).
  std::vector<std::string> lines();
  // Deletes every cookie (from the file with the next save).
  void clear();
  // Writes the persistent cookies to the attached file when they changed since it was
  // read or last written. False when that write failed or the cookies are kept in memory
  // only; true when nothing had to be written (also when no file is attached).
  bool save();
  // Whether the attached file could be written now (its folder takes a new file and the
  // cookies are not kept in memory only); true when no file is attached. Writes nothing that stays.
  bool can_save();

 private:
  friend struct JarAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path file_;
};

enum class CookieMode {
  none,      // no cookie is sent or stored
  transfer,  // cookies live for this transfer only (set by one hop, sent on the next)
  jar,       // the given jar sends and stores them
};

enum class Error { none, cancelled, timed_out, failed };

// Text that goes into a header (the lines, the agent) never holds CR, LF or NUL: a request
// whose header text does is refused (Error::failed) and nothing is sent.
struct Request {
  std::string url;                   // full URL; bytes that a URL cannot hold are %-encoded
  std::string method = "GET";        // sent exactly as written; "HEAD" asks for no body
  std::vector<std::string> headers;  // "Name: value" lines, sent in this order
  std::string body;
  bool send_body = false;  // the body is sent even when empty
  std::string user_agent;  // empty: no User-Agent header unless a header line gives one
  // A WinINet-style proxy list: "host:port" for every scheme, or entries such as
  // "http=host:port" that apply to one scheme only; several entries are separated by
  // blanks or ";". Empty: direct access.
  std::string proxy;
  bool system_proxy = false;  // with an empty proxy: use the environment's proxy settings
  std::string proxy_user, proxy_password;
  // Sent to the server only when it asks for them (a 401 challenge).
  std::string server_user, server_password;
  // Redirects are followed to http and https only, at most 10 of them, and never from
  // https to http: such a redirect is the final answer.
  bool follow_redirects = true;
  int connect_timeout_ms = 60000;  // name resolution and connection
  int idle_timeout_ms = 60000;     // longest wait for the next byte sent or received
  CookieMode cookies = CookieMode::none;
  CookieJar* jar = nullptr;  // with CookieMode::jar; null: the shared jar
  bool save_jar = true;      // the jar is saved when the answer set cookies
  CancelCheck cancel;        // polled while the transfer waits
};

struct Response {
  Error error = Error::none;
  bool received = false;  // a response status line arrived
  int status = 0;
  // The status line and header lines of the final response, each ended by CR LF.
  std::string raw_headers;
  int64_t content_length = -1;  // -1: the response gave none
  PageBody body;
  std::string error_text;
};

// The whole request, within the page limits; the body is what arrived before the transfer
// ended, even on error.
Response perform(const Request& request);

// One request read as a stream, by one thread at a time; abort() may come from any thread.
class Transfer {
 public:
  explicit Transfer(Request request);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sends the request and waits for the headers of the final response (after redirects).
  // False when no response arrived; error() says why.
  bool open();
  // Status, headers and length; the body is read with read().
  const Response& response() const;
  // A body that goes into a file is read block by block; a page is read whole (read_all).
  // Copies up to max bytes of the body into buffer; 0 at the end of the body or when the
  // transfer failed or was aborted (error() tells them apart). Never blocks past the
  // request's idle time-out.
  size_t read(char* buffer, size_t max);
  // Hands up to max bytes of the body to sink, straight from the receive buffer where it
  // can (sink may be called more than once); returns how many. 0 as read() gives it, and
  // when sink returned false (the transfer then fails).
  size_t read_into(const std::function<bool(const char* data, size_t size)>& sink, size_t max);
  // Moves every byte of the page's body that remains into out (appending), within the page
  // limits (the deadline counted from the start of the request).
  void read_all(PageBody& out);
  Error error() const;
  // Thread-safe: a waiting open() or read() returns at once, and every later one fails.
  void abort();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The URL with its control bytes (CR, LF, NUL ...) %-encoded, so that it can stand in a
// header line.
std::string url_for_header(std::string_view url);

// The value of the first header line of that name (letter case ignored), trimmed; empty
// when the headers hold none.
std::string header_field(std::string_view raw_headers, std::string_view name);

// True when text begins with prefix, ASCII letters compared without case, as HTTP compares
// schemes, header names and host names.
bool starts_with_ci(std::string_view text, std::string_view prefix);

}  // namespace platform::inet
