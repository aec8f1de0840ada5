/*
 * Turns a URL and the caller's optional texts into one plain-HTTP request, performs it and returns
 * the body, or empty bytes on failure. The URL helpers each read their part from a fresh split,
 * and http_fetch_wininet joins host, port and path into a new address that carries an explicit
 * port. Headers grow as one CR LF text, defaults first and form lines after them, and are cut into
 * lines just before sending. http_get stands in front and sends https URLs to the other request
 * function. The shared cookie jar is the state that outlives a call.
 */
#include "core/http_fetch.h"

#include <algorithm>
#include <mutex>

#include "core/paths.h"
#include "core/text.h"
#include "core/url_parts.h"
#include "core/wininet_request.h"
#include "platform/inet/inet.h"

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kTimeoutMs = 18000;

}  // namespace

std::string url_host(std::string_view url) {
  return ascii_lower(host_of_authority(split_url(url).authority));
}

int url_port(std::string_view url) {
  const UrlParts parts = split_url(url);
  const std::string_view host = host_and_port(parts.authority);
  const size_t colon = host.rfind(':');
  // A colon with a "]" behind it belongs to a bracketed IPv6 address and starts no port: "[::1]"
  // takes the scheme's default, while "[::1]:8080" gives 8080.
  if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos)
    return ascii_lower(parts.scheme) == "https" ? 443 : 80;
  // The colon index counts from 0 and port_number_at from 1, hence + 2: in "h:81" the colon is at
  // 1 and the "8" at position 3. "h:" has no digits and gives 0.
  return port_number_at(host, static_cast<int>(colon) + 2);
}

int port_number_at(std::string_view text, int position) {
  long long port = 0;
  for (size_t i = static_cast<size_t>(std::max(1, position) - 1);
       i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    port = port * 10 + (text[i] - '0');
    // Testing after each digit keeps the sum far inside long long and the final cast inside int;
    // 2147483648 already gives 0.
    if (port > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(port);
}

void append_form_lines(std::string& headers, std::string_view data) {
  headers += "Content-Type: application/x-www-form-urlencoded\r\n";
  headers += "Content-Length: " + std::to_string(data.size()) + "\r\n";
}

std::string url_path(std::string_view url) {
  const std::string_view path = split_url(url).path;
  if (path.starts_with("/")) return std::string(path);
  return "/" + std::string(path);
}

platform::inet::CookieJar& program_cookie_jar() {
  static std::mutex mutex;
  auto& jar = platform::inet::CookieJar::shared();
  std::filesystem::path file = program_folder() / "cookies.txt";
  // Comparing and attaching happen under one lock, so two threads cannot both find the old file
  // and attach twice. The lock ends with this function and does not cover later use of the jar.
  std::lock_guard lock(mutex);
  // A new program folder brings its own cookies (the old folder's are saved first).
  if (jar.file() != file) jar.attach_file(file);
  return jar;
}

void complete_browser_headers(std::string& headers, std::string_view url) {
  // The colon and blank keep an "Accept-Language: " line from passing for "Accept: ". Defaults go
  // directly behind the caller's text, so that text must end in CR LF or its last line would merge
  // with the first default.
  if (!text_contains(headers, "Accept: ", true))
    headers +=
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
        "application/x-shockwave-flash, application/vnd.ms-excel, "
        "application/vnd.ms-powerpoint, application/msword, */*\r\n";
  if (!text_contains(headers, "Referer: ", true))
    headers += "Referer: " + platform::inet::url_for_header(url) + "\r\n";
  if (!text_contains(headers, "Accept-Language: ", true)) headers += "Accept-Language: zh-cn\r\n";
}

std::vector<std::string> header_lines(std::string_view headers) {
  std::vector<std::string> lines;
  for (auto& line : text_split(headers, "\r\n"))
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool plain_http_url(std::string_view url) {
  const std::string scheme = ascii_lower(split_url(url).scheme);
  return scheme.empty() || scheme == "http";
}

platform::inet::PageBody http_get(std::string_view url) {
  // Other schemes go to the page fetch too, which sends nothing for them and returns empty bytes.
  if (ascii_lower(split_url(url).scheme) == "https") return http_request_wininet(url);
  return http_fetch_wininet(url);
}

platform::inet::PageBody http_fetch_wininet(std::string_view url, std::string* method,
                                            const std::string* proxy, std::string* request_headers,
                                            const std::string* post_data,
                                            std::string* response_headers) {
  platform::inet::Request req;
  req.user_agent = kAgent;
  if (proxy) req.proxy = "http=" + *proxy;
  req.connect_timeout_ms = kTimeoutMs;
  req.idle_timeout_ms = kTimeoutMs;
  req.cookies = platform::inet::CookieMode::jar;
  req.jar = &program_cookie_jar();

  std::string verb = method && ascii_upper(*method) == "POST" ? *method : "GET";
  if (method) *method = verb;
  req.method = verb;

  std::string headers = request_headers ? *request_headers : std::string();
  complete_browser_headers(headers, url);
  std::string data = post_data ? *post_data : std::string();
  // The verb is now "GET" or some spelling of POST such as "post", so comparing with "GET" finds
  // each POST without folding case again.
  bool post = verb != "GET";
  if (post && !data.empty()) {
    append_form_lines(headers, data);
    req.body = data;
  }
  req.send_body = post;
  // Copied back before the port and scheme checks, so the caller sees the completed headers even
  // when no request goes out.
  if (request_headers) *request_headers = headers;
  req.headers = header_lines(headers);

  int port = url_port(url);
  if (port <= 0 || port > 65535) return {};  // the connection cannot be made
  if (!plain_http_url(url)) return {};       // never an https request in the clear
  req.url = "http://" + url_host(url) + ":" + std::to_string(port) + url_path(url);

  platform::inet::Response resp = platform::inet::perform(req);
  // Filled before the error check, so the headers reach the caller even when the body is dropped;
  // the early returns above leave the text untouched.
  if (response_headers) *response_headers = resp.raw_headers;
  // A body cut short, too long or too slow is no page: the rows of its first part would
  // pass for the whole list.
  if (resp.error != platform::inet::Error::none) return {};
  return std::move(resp.body);
}
