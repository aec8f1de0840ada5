/*
 * Sends one http or https request and takes addresses apart for it. The URL helpers build on one
 * another: the port is read from the host text with its port kept, and the request rebuilds its
 * address from host, port and path instead of passing on the caller's text. Optional pointers
 * steer the call as well as receive results: a cookie pointer switches the shared program jar off,
 * and a header text is read, completed and written back. Response headers and cookies are handed
 * over before the error test, so they can arrive together with an empty body.
 */
#include "core/wininet_request.h"

#include "core/http_fetch.h"
#include "core/text.h"
#include "core/url_parts.h"
#include "core/winhttp_request.h"
#include "platform/inet/inet.h"

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// WinINet's own defaults, as no time-out is set here: a request never waits for ever.
constexpr int kConnectTimeoutMs = 60000;
constexpr int kIdleTimeoutMs = 60000;

bool is_https(std::string_view url) {
  return ascii_lower(text_left(url, 5)) == "https";
}

// A host with no more than count labels comes back whole. With count 2, "a.b.example.com" has four
// labels, so copying starts at index 2 and gives "example.com".
std::string last_labels(std::string_view host, int count) {
  std::vector<std::string> labels = text_split(host, ".");
  if (static_cast<int>(labels.size()) <= count) return std::string(host);
  std::string out;
  for (size_t i = labels.size() - static_cast<size_t>(count); i < labels.size(); ++i)
    out += (out.empty() ? "" : ".") + labels[i];
  return out;
}

}  // namespace

std::string url_host_ex(std::string_view url, bool registrable_domain, bool keep_port,
                        std::optional<int> label_count) {
  std::string host = ascii_lower(host_and_port(split_url(url).authority));
  if (!label_count) {
    if (registrable_domain && text_split(host, ".").size() >= 2) host = last_labels(host, 2);
  } else {
    // A negative count is raised to 0, so at least one label is asked for. With label_count 1,
    // "a.b.example.com" keeps three labels, or two with registrable_domain.
    const int n = std::max(0, *label_count);
    host = last_labels(host, registrable_domain ? n + 1 : n + 2);
  }
  // Until here a port hangs on the last label and, having no dot, does not disturb the label
  // count. Positions count from 1, hence the minus one.
  if (!keep_port) {
    int colon = text_find(host, ":");
    if (colon > 0) host = text_left(host, colon - 1);
  }
  return host;
}

int url_port_ex(std::string_view url) {
  std::string host = url_host_ex(url, false, true);
  int colon = text_find_last(host, ":");
  if (colon < 0) return is_https(url) ? 443 : 80;
  return port_number_at(host, colon + 1);
}

std::string url_path_ex(std::string_view url) {
  return url_path(url);
}

platform::inet::PageBody http_request_wininet(std::string_view url, int verb,
                                              std::string_view post_text, std::string* cookies,
                                              std::string* new_cookies,
                                              std::string* request_headers,
                                              std::string* response_headers, bool no_redirect,
                                              std::string* post_bytes, std::string_view proxy) {
  static const char* const kVerbs[] = {"GET", "POST", "HEAD"};
  std::string method = kVerbs[verb >= 0 && verb <= 2 ? verb : 0];
  bool https = is_https(url);

  platform::inet::Request req;
  req.method = method;
  std::string headers = request_headers ? *request_headers : std::string();
  int agent_at = text_find(headers, "User-Agent:", 1, true);
  if (agent_at > 0) {
    int end = text_find(headers, "\r\n", agent_at);
    std::string line =
        end < 0 ? text_mid(headers, agent_at) : text_mid(headers, agent_at, end - agent_at);
    // "User-Agent:" has 11 characters and positions count from 1, so the value starts at 12.
    req.user_agent = trim_spaces(text_mid(line, 12));
  } else {
    req.user_agent = kAgent;
  }
  if (!proxy.empty()) req.proxy = https ? std::string(proxy) : "http=" + std::string(proxy);
  req.connect_timeout_ms = kConnectTimeoutMs;
  req.idle_timeout_ms = kIdleTimeoutMs;
  req.follow_redirects = !no_redirect;
  if (cookies) {
    req.cookies = platform::inet::CookieMode::none;
  } else {
    req.cookies = platform::inet::CookieMode::jar;
    req.jar = &program_cookie_jar();
  }

  // Checked before any output is written: a refused port leaves the caller's texts as they were.
  int port = url_port_ex(url);
  if (port <= 0 || port > 65535) return {};  // no connection can be made
  req.url = (https ? "https://" : "http://") + url_host_ex(url) + ":" + std::to_string(port) +
            url_path_ex(url);

  complete_request_headers(headers, url, false);
  std::string cookie_text = cookies ? *cookies : std::string();
  // The cookie line joins after the defaults, and the text written back to request_headers
  // includes it.
  if (!cookie_text.empty()) headers += "\r\nCookie: " + cookie_text;
  if (request_headers) *request_headers = headers;
  req.headers = header_lines(headers);

  if (method != "GET") {
    std::string bytes = post_bytes ? *post_bytes : std::string();
    if (bytes.empty()) {
      bytes = std::string(post_text);
      if (post_bytes) *post_bytes = bytes;
    }
    req.body = bytes;
    // A POST sets this even for an empty body, a HEAD only if there are bytes. Bytes passed in
    // post_bytes win over post_text.
    req.send_body = method == "POST" || !bytes.empty();
  }

  platform::inet::Response resp = platform::inet::perform(req);
  std::string raw = normalise_set_cookie(resp.raw_headers);
  if (response_headers) *response_headers = raw;
  std::string set_cookies = cookies_set_by(raw);
  if (cookies) merge_cookies(*cookies, set_cookies);
  if (new_cookies) *new_cookies = set_cookies;
  // A body cut short, too long or too slow is no answer.
  if (resp.error != platform::inet::Error::none) return {};
  return std::move(resp.body);
}
