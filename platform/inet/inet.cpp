#include "platform/inet/inet.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/inet/inet_internal.h"

namespace platform::inet {

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes that may wait in the transfer for the reader; beyond that curl holds the
// connection until the reader has caught up.
constexpr size_t kMaxBuffered = 256 * 1024;

thread_local const ScopedCancelCheck* tl_innermost = nullptr;
thread_local const ScopedWaitHook* tl_hook = nullptr;
thread_local const ScopedPageLimits* tl_limits = nullptr;

struct GlobalSettings {
  std::mutex mutex;
  PageLimits page_limits;
  std::filesystem::path ca_file;
  std::vector<std::string> connect_to;
};

GlobalSettings& settings() {
  static GlobalSettings s;
  return s;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void slist_append(Slist& list, const std::string& line) {
  curl_slist* grown = curl().slist_append(list.get(), line.c_str());
  if (grown) {
    list.release();
    list.reset(grown);
  }
}

// A header line without blanks (spaces and tabs) at its ends and CR and LF at its end.
std::string_view trim_blanks_and_line_end(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& line : lines) {
    size_t colon = line.find(':');
    if (colon != std::string::npos &&
        trim_blanks_and_line_end(std::string_view(line).substr(0, colon)).size() == name.size() &&
        starts_with_ci(trim_blanks_and_line_end(std::string_view(line).substr(0, colon)), name))
      return true;
  }
  return false;
}

// The URL with every byte for which encode says so %-encoded.
template <class Pred>
std::string percent_encoded(std::string_view url, Pred encode) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (encode(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Bytes that a URL cannot carry literally (controls, blanks, GBK bytes) are %-encoded, as
// a browser does before it sends them.
std::string wire_url(std::string_view url) {
  return percent_encoded(url, [](unsigned char c) { return c <= 0x20 || c >= 0x7F; });
}

// A line break or NUL in header text would end the line early and start another.
bool fits_header(std::string_view text) {
  static constexpr std::string_view kBreaks("\r\n\0", 3);
  return text.find_first_of(kBreaks) == std::string_view::npos;
}

// Calls visit with the trimmed value of each header line of that name (letter case
// ignored), in order, until it returns false.
template <class Visit>
void visit_fields(std::string_view raw_headers, std::string_view name, Visit visit) {
  size_t pos = 0;
  while (pos < raw_headers.size()) {
    size_t end = raw_headers.find('\n', pos);
    if (end == std::string_view::npos) end = raw_headers.size();
    std::string_view line = raw_headers.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        trim_blanks_and_line_end(line.substr(0, colon)).size() == name.size() &&
        starts_with_ci(trim_blanks_and_line_end(line.substr(0, colon)), name) &&
        !visit(trim_blanks_and_line_end(line.substr(colon + 1))))
      return;
  }
}

// Every Content-Length of the headers, which may repeat or list one value several times:
// the length when they agree, -1 when there is none, nullopt when a value is no whole
// number within int64_t or valid values differ: which bytes frame the body cannot be known,
// and taking it as no length would pass a body cut short for a whole one.
std::optional<int64_t> agreed_length(std::string_view raw_headers) {
  std::optional<int64_t> length;
  bool bad = false;
  visit_fields(raw_headers, "Content-Length", [&](std::string_view values) {
    bad = values.empty();
    while (!bad && !values.empty()) {
      size_t comma = values.find(',');
      std::string_view v = trim_blanks_and_line_end(values.substr(0, comma));
      values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      int64_t n = 0;
      bool whole = !v.empty();
      for (char c : v) {
        const int digit = c - '0';
        whole = whole && c >= '0' && c <= '9' && n <= (INT64_MAX - digit) / 10;
        if (!whole) break;
        n = n * 10 + digit;
      }
      if (!whole || (length && *length != n)) {
        bad = true;
        break;
      }
      length = n;
    }
    return !bad;
  });
  if (bad) return std::nullopt;
  return length.value_or(-1);
}

// True when a redirect from the page at from to location would go from https to http.
bool drops_to_http(const char* from, const std::string& location) {
  if (!from || !starts_with_ci(from, "https:")) return false;
  CURLU* u = curl().url();
  if (!u) return true;
  bool plain = false;
  if (curl().url_set(u, CURLUPART_URL, from, 0) == CURLUE_OK &&
      curl().url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* scheme = nullptr;
    if (curl().url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
      plain = std::string_view(scheme) == "http";
    curl().free(scheme);
  }
  curl().url_cleanup(u);
  return plain;
}

}  // namespace

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string url_for_header(std::string_view url) {
  return percent_encoded(url, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

ScopedCancelCheck::ScopedCancelCheck(CancelCheck check)
    : check_(std::move(check)), outer_(tl_innermost) {
  tl_innermost = this;
}

ScopedCancelCheck::~ScopedCancelCheck() {
  tl_innermost = outer_;
}

bool thread_cancelled() {
  for (const ScopedCancelCheck* s = tl_innermost; s; s = s->outer_)
    if (s->check_ && s->check_()) return true;
  return false;
}

ScopedWaitHook::ScopedWaitHook(std::function<void()> hook)
    : hook_(std::move(hook)), outer_(tl_hook) {
  tl_hook = this;
}

ScopedWaitHook::~ScopedWaitHook() {
  tl_hook = outer_;
}

void run_wait_hook() {
  if (tl_hook && tl_hook->hook_) tl_hook->hook_();
}

PageLimits page_limits() {
  if (tl_limits) return tl_limits->limits_;
  std::lock_guard lock(settings().mutex);
  return settings().page_limits;
}

void set_page_limits(const PageLimits& limits) {
  std::lock_guard lock(settings().mutex);
  settings().page_limits = limits;
}

ScopedPageLimits::ScopedPageLimits(const PageLimits& limits) : outer_(tl_limits) {
  const PageLimits around = page_limits();
  limits_.max_body_bytes = std::min(limits.max_body_bytes, around.max_body_bytes);
  limits_.deadline_ms = std::min(limits.deadline_ms, around.deadline_ms);
  tl_limits = this;
}

ScopedPageLimits::~ScopedPageLimits() {
  tl_limits = outer_;
}

void set_ca_file(const std::filesystem::path& file) {
  std::lock_guard lock(settings().mutex);
  settings().ca_file = file;
}

void map_host(std::string_view host, int port, std::string_view to_host, int to_port) {
  std::lock_guard lock(settings().mutex);
  settings().connect_to.push_back(std::string(host) + ":" + std::to_string(port) + ":" +
                                  std::string(to_host) + ":" + std::to_string(to_port));
}

void clear_host_map() {
  std::lock_guard lock(settings().mutex);
  settings().connect_to.clear();
}

std::string header_field(std::string_view raw_headers, std::string_view name) {
  std::string value;
  visit_fields(raw_headers, name, [&](std::string_view v) {
    value = std::string(v);
    return false;
  });
  return value;
}

std::string select_proxy(std::string_view list, std::string_view scheme) {
  std::string general;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find_first_of(" ;", pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (general.empty()) general = std::string(entry);
    } else if (entry.substr(0, eq).size() == scheme.size() &&
               starts_with_ci(entry.substr(0, eq), scheme)) {
      return std::string(entry.substr(eq + 1));
    }
  }
  return general;
}

struct Transfer::Impl {
  Request req;
  Response resp;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  Slist headers, connect_to;
  std::string buffer;  // body bytes received and not yet read
  size_t buffer_pos = 0;
  bool added = false, headers_done = false, done = false, connected = false;
  bool saw_set_cookie = false;
  std::string hop_location;  // the Location of the response being read
  bool head_done = false;
  bool paused = false;  // curl holds the body until the buffer has been read
  // While read_into waits: the reader's sink, which takes body bytes straight from curl.
  const std::function<bool(const char*, size_t)>* sink = nullptr;
  size_t sink_room = 0, sink_given = 0;
  bool sink_failed = false;
  std::atomic<bool> aborted{false};
  Clock::time_point last_activity;   // of the body
  Clock::time_point headers_due;     // once connected: the final headers by then
  Clock::time_point started;         // when the request was sent
  std::optional<PageLimits> limits;  // a page fetch's bounds; none for a stream
  curl_off_t last_total = -1, last_upload = -1;

  ~Impl() {
    if (multi && easy && added) curl().multi_remove_handle(multi, easy);
    if (easy) curl().easy_cleanup(easy);
    if (multi) curl().multi_cleanup(multi);
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    self->last_activity = Clock::now();
    if (line.substr(0, 5) == "HTTP/") {
      // A new response begins (an interim answer or a redirect hop came before).
      self->resp.raw_headers.assign(line);
      self->resp.received = true;
      self->resp.status = 0;
      self->hop_location.clear();
      size_t sp = line.find(' ');
      if (sp != std::string_view::npos) {
        int status = 0;
        for (size_t i = sp + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
          status = status * 10 + (line[i] - '0');
        self->resp.status = status;
      }
      return n;
    }
    if (line == "\r\n" || line == "\n") {
      int st = self->resp.status;
      bool interim = st >= 100 && st < 200;
      bool followed = self->req.follow_redirects && !self->hop_location.empty() &&
                      (st == 301 || st == 302 || st == 303 || st == 307 || st == 308);
      if (followed) {
        char* from = nullptr;
        curl().info_str(self->easy, CURLINFO_EFFECTIVE_URL, &from);
        if (drops_to_http(from, self->hop_location)) {
          // The redirect stands as the answer, as the Windows stacks leave it; returning
          // short stops curl before it follows.
          self->finish_headers();
          self->done = true;
          return 0;
        }
        // The next hop gets the whole time again, a new connection included.
        self->headers_due = Clock::now() + std::chrono::milliseconds(self->req.connect_timeout_ms) +
                            std::chrono::milliseconds(self->req.idle_timeout_ms);
      }
      if (!interim && !followed && !self->finish_headers()) return 0;
      return n;
    }
    self->resp.raw_headers.append(line);
    if (starts_with_ci(line, "set-cookie:")) self->saw_set_cookie = true;
    if (starts_with_ci(line, "location:"))
      self->hop_location = std::string(trim_blanks_and_line_end(line.substr(9)));
    return n;
  }

  // False when the headers make the response unusable (the transfer has then failed).
  bool finish_headers() {
    if (headers_done) return !done || resp.error == Error::none;
    headers_done = true;
    last_activity = Clock::now();
    // A HEAD that carries a body is sent as a custom verb; its answer has no body to wait for.
    if (req.method == "HEAD" && req.send_body) head_done = true;
    std::optional<int64_t> length = agreed_length(resp.raw_headers);
    if (!length) {
      // Which length frames the body cannot be known (RFC 9112).
      fail(Error::failed, "a Content-Length that is no length, or differing ones");
      return false;
    }
    resp.content_length = *length;
    return true;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    if (!self->finish_headers()) return 0;
    self->last_activity = Clock::now();
    if (self->buffer_pos == self->buffer.size()) {
      self->buffer.clear();
      self->buffer_pos = 0;
      // A waiting reader takes what it has room for without a copy in between.
      if (self->sink && self->sink_given < self->sink_room) {
        size_t k = std::min(n, self->sink_room - self->sink_given);
        if (!(*self->sink)(data, k)) {
          self->sink_failed = true;
          return 0;
        }
        self->sink_given += k;
        self->buffer.append(data + k, n - k);
        return n;
      }
    } else if (self->buffer.size() - self->buffer_pos >= kMaxBuffered) {
      self->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    self->buffer.append(data, n);
    return n;
  }

  static int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* self = static_cast<Impl*>(user);
    if (dlnow + ulnow != self->last_total) {
      self->last_total = dlnow + ulnow;
      self->last_activity = Clock::now();
    }
    if (ulnow != self->last_upload) {
      // A body still being sent is no silence of the server.
      self->last_upload = ulnow;
      if (!self->headers_done)
        self->headers_due = Clock::now() + std::chrono::milliseconds(self->req.idle_timeout_ms);
    }
    return self->should_stop() ? 1 : 0;
  }

  bool should_stop() const {
    return aborted.load() || (req.cancel && req.cancel()) || thread_cancelled();
  }

  void fail(Error error, std::string text) {
    if (done) return;
    done = true;
    resp.error = error;
    resp.error_text = std::move(text);
  }

  // The body is longer than a page may be, also when all of it has arrived already.
  void overrun() {
    done = false;
    fail(Error::failed, "the body is longer than a page may be");
  }

  Impl() {
    easy = curl().easy_init();
    multi = curl().multi_init();  // made here, so abort() from another thread finds it
  }

  bool setup() {
    if (!curl().loaded()) {
      fail(Error::failed, "libcurl could not be loaded");
      return false;
    }
    if (!easy || !multi) {
      fail(Error::failed, "no transfer handle");
      return false;
    }
    bool safe = fits_header(req.user_agent);
    for (const auto& line : req.headers) safe = safe && fits_header(line);
    if (!safe) {
      fail(Error::failed, "a header holds a line break or NUL");
      return false;
    }
    std::string url = wire_url(req.url);
    curl().set_str(easy, CURLOPT_URL, url.c_str());
    curl().set_long(easy, CURLOPT_NOSIGNAL, 1L);
    curl().set_str(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().set_str(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl().set_long(easy, CURLOPT_PATH_AS_IS, 1L);
    // The requests are HTTP/1.1 ones, with their headers as the server writes them.
    curl().set_long(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl().set_write_function(easy, CURLOPT_HEADERFUNCTION, &Impl::on_header);
    curl().set_ptr(easy, CURLOPT_HEADERDATA, this);
    curl().set_write_function(easy, CURLOPT_WRITEFUNCTION, &Impl::on_body);
    curl().set_ptr(easy, CURLOPT_WRITEDATA, this);
    curl().set_long(easy, CURLOPT_NOPROGRESS, 0L);
    curl().set_xferinfo_function(easy, &Impl::on_progress);
    curl().set_ptr(easy, CURLOPT_XFERINFODATA, this);
    curl().set_long(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl().set_long(easy, CURLOPT_BUFFERSIZE, 65536L);
    curl().set_long(easy, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(std::max(1, req.connect_timeout_ms)));
    curl().set_long(easy, CURLOPT_FOLLOWLOCATION, req.follow_redirects ? 1L : 0L);
    curl().set_long(easy, CURLOPT_MAXREDIRS, 10L);
    // Verification stays on; only the trust roots can be replaced.
    curl().set_long(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().set_long(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    {
      std::lock_guard lock(settings().mutex);
      if (!settings().ca_file.empty())
        curl().set_str(easy, CURLOPT_CAINFO, settings().ca_file.c_str());
      for (const auto& entry : settings().connect_to) slist_append(connect_to, entry);
    }
    if (connect_to) curl().set_slist(easy, CURLOPT_CONNECT_TO, connect_to.get());

    if (!req.user_agent.empty()) curl().set_str(easy, CURLOPT_USERAGENT, req.user_agent.c_str());

    std::string scheme = starts_with_ci(req.url, "https:") ? "https" : "http";
    std::string proxy = select_proxy(req.proxy, scheme);
    if (!proxy.empty()) {
      if (proxy.find("://") == std::string::npos) proxy = "http://" + proxy;
      curl().set_str(easy, CURLOPT_PROXY, proxy.c_str());
      if (!req.proxy_user.empty()) {
        curl().set_str(easy, CURLOPT_PROXYUSERNAME, req.proxy_user.c_str());
        curl().set_str(easy, CURLOPT_PROXYPASSWORD, req.proxy_password.c_str());
      }
    } else if (!req.system_proxy) {
      curl().set_str(easy, CURLOPT_PROXY, "");  // direct: ignore the environment
    }
    if (!req.server_user.empty()) {
      curl().set_str(easy, CURLOPT_USERNAME, req.server_user.c_str());
      curl().set_str(easy, CURLOPT_PASSWORD, req.server_password.c_str());
      // More than one method: curl asks without credentials first and answers a challenge.
      curl().set_long(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    switch (req.cookies) {
      case CookieMode::none:
        break;
      case CookieMode::transfer:
        curl().set_str(easy, CURLOPT_COOKIEFILE, "");
        break;
      case CookieMode::jar: {
        CookieJar& jar = req.jar ? *req.jar : CookieJar::shared();
        curl().set_share(easy, JarAccess::share(jar));
        curl().set_str(easy, CURLOPT_COOKIEFILE, "");
        break;
      }
    }

    const std::string& m = req.method;
    if (m == "GET" || m.empty()) {
      curl().set_long(easy, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
      curl().set_long(easy, CURLOPT_NOBODY, 1L);
    } else if (m == "POST") {
      curl().set_long(easy, CURLOPT_POST, 1L);
      curl().set_off(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
      curl().set_str(easy, CURLOPT_POSTFIELDS, req.body.data());
    } else {
      curl().set_str(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
      if (req.send_body) {
        curl().set_off(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        curl().set_str(easy, CURLOPT_POSTFIELDS, req.body.data());
      }
    }
    if ((m == "GET" || m == "HEAD" || m.empty()) && req.send_body) {
      // A body on GET or HEAD: curl would turn the request into a POST, so keep the verb.
      curl().set_str(easy, CURLOPT_CUSTOMREQUEST, m.empty() ? "GET" : m.c_str());
      curl().set_long(easy, CURLOPT_NOBODY, 0L);
      curl().set_off(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
      curl().set_str(easy, CURLOPT_POSTFIELDS, req.body.data());
    }

    for (const auto& line : req.headers)
      if (!trim_blanks_and_line_end(line).empty()) slist_append(headers, line);
    // Only what the caller asks for goes out: no Expect handshake, no Accept or form type
    // of curl's own.
    slist_append(headers, "Expect:");
    if (!has_header(req.headers, "Accept")) slist_append(headers, "Accept:");
    if (!has_header(req.headers, "Content-Type")) slist_append(headers, "Content-Type:");
    curl().set_slist(easy, CURLOPT_HTTPHEADER, headers.get());

    if (curl().multi_add_handle(multi, easy) != CURLM_OK) {
      fail(Error::failed, "no transfer handle");
      return false;
    }
    added = true;
    last_activity = started = Clock::now();
    return true;
  }

  // One round of work: let curl move data, then wait briefly for the sockets.
  void step() {
    if (done) return;
    if (should_stop()) {
      fail(Error::cancelled, "cancelled");
      return;
    }
    if (paused && buffer_pos == buffer.size()) {
      paused = false;
      curl().easy_pause(easy, CURLPAUSE_CONT);
    }
    int running = 0;
    curl().multi_perform(multi, &running);
    if (head_done) {
      done = true;
      return;
    }
    int queued = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURLcode result = msg->data.result;
      if (result == CURLE_OK) {
        finish_headers();
        done = true;
      } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        fail(Error::cancelled, "cancelled");
      } else if (result == CURLE_OPERATION_TIMEDOUT) {
        fail(Error::timed_out, curl().easy_strerror(result));
      } else {
        fail(Error::failed, curl().easy_strerror(result));
      }
    }
    if (done) return;
    auto now = Clock::now();
    if (limits && now - started > std::chrono::milliseconds(limits->deadline_ms)) {
      fail(Error::timed_out, "not done within the deadline of a page");
      return;
    }
    if (!connected) {
      curl_off_t t = 0;
      if (curl().info_off(easy, CURLINFO_CONNECT_TIME_T, &t) == CURLE_OK && t > 0) {
        connected = true;
        if (!headers_done) headers_due = now + std::chrono::milliseconds(req.idle_timeout_ms);
      }
    }
    // Interim answers and header lines do not count as progress: the final headers are due
    // within the time-out. The body may take as long as it keeps coming.
    if (!headers_done) {
      if (connected && now > headers_due) {
        fail(Error::timed_out, "no answer within the time-out");
        return;
      }
    } else if (!paused && now - last_activity > std::chrono::milliseconds(req.idle_timeout_ms)) {
      fail(Error::timed_out, "no data within the time-out");
      return;
    }
    // Wait for the sockets only when this round brought nothing to hand on.
    if (buffer_pos == buffer.size() && !(sink && sink_given > 0)) curl().multi_poll(multi, 50);
    run_wait_hook();
  }
};

Transfer::Transfer(Request request) : impl_(std::make_unique<Impl>()) {
  impl_->req = std::move(request);
}

Transfer::~Transfer() {
  bool with_jar = impl_->req.cookies == CookieMode::jar;
  bool set_cookies = impl_->saw_set_cookie, save = impl_->req.save_jar;
  CookieJar* jar = impl_->req.jar ? impl_->req.jar : &CookieJar::shared();
  impl_.reset();
  if (!with_jar) return;
  if (set_cookies) JarAccess::changed(*jar);
  // Also what changed since the last request is saved now, once for the request.
  if (save) jar->save();
}

bool Transfer::open() {
  Impl& d = *impl_;
  if (!d.added && !d.done && !d.setup()) return false;
  while (!d.headers_done && !d.done) d.step();
  return d.headers_done;
}

const Response& Transfer::response() const {
  return impl_->resp;
}

size_t Transfer::read_into(const std::function<bool(const char*, size_t)>& sink, size_t max) {
  Impl& d = *impl_;
  if (max == 0 || (!d.headers_done && !open())) return 0;
  if (d.buffer_pos == d.buffer.size()) {
    d.sink = &sink;
    d.sink_room = max;
    d.sink_given = 0;
    while (d.sink_given == 0 && d.buffer_pos == d.buffer.size() && !d.done) d.step();
    d.sink = nullptr;
    if (d.sink_given > 0) return d.sink_given;
  }
  if (d.resp.error == Error::cancelled || d.sink_failed) return 0;
  size_t n = std::min(max, d.buffer.size() - d.buffer_pos);
  if (n > 0 && !sink(d.buffer.data() + d.buffer_pos, n)) {
    d.sink_failed = true;
    return 0;
  }
  d.buffer_pos += n;
  return n;
}

size_t Transfer::read(char* buffer, size_t max) {
  size_t at = 0;
  return read_into(
      [&](const char* data, size_t n) {
        std::memcpy(buffer + at, data, n);
        at += n;
        return true;
      },
      max);
}

void Transfer::read_all(PageBody& out) {
  Impl& d = *impl_;
  d.limits = page_limits();
  if (!d.headers_done && !open()) return;
  const auto too_long = [&](int64_t length) { return length > d.limits->max_body_bytes; };
  if (too_long(d.resp.content_length)) return d.overrun();
  int64_t taken = 0;
  for (;;) {
    const size_t n = d.buffer.size() - d.buffer_pos;
    taken += static_cast<int64_t>(n);
    if (too_long(taken)) return d.overrun();
    out.bytes_.append(d.buffer, d.buffer_pos, n);
    d.buffer.clear();
    d.buffer_pos = 0;
    if (d.done) break;
    d.step();
  }
}

Error Transfer::error() const {
  return impl_->resp.error;
}

void Transfer::abort() {
  impl_->aborted = true;
  if (impl_->multi) curl().multi_wakeup(impl_->multi);
}

Response perform(const Request& request) {
  Transfer transfer(request);
  PageBody body;
  transfer.read_all(body);  // opens it within the limits
  Response out = transfer.response();
  out.body = std::move(body);
  return out;
}

}  // namespace platform::inet
