#include "core/http_fetch.h"

#include <algorithm>
#include <mutex>

#include "core/paths.h"
#include "core/text.h"
#include "platform/inet/inet.h"

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kTimeoutMs = 18000;

// The host part of the URL with its port, as the three URL helpers take it.
std::string host_part(std::string_view url) {
  if (ascii_lower(text_left(url, 7)) == "http://") {
    int slash = text_find(url, "/", 8);
    return slash < 0 ? text_mid(url, 8) : text_mid(url, 8, slash - 8);
  }
  int slash = text_find(url, "/");
  return slash < 0 ? std::string(url) : text_left(url, slash - 1);
}

}  // namespace

std::string url_host(std::string_view url) {
  std::string host = host_part(url);
  int colon = text_find(host, ":");
  if (colon > 0) host = text_left(host, colon - 1);
  return ascii_lower(host);
}

int url_port(std::string_view url) {
  std::string host = host_part(url);
  int colon = text_find(host, ":");
  return colon < 0 ? 80 : port_number_at(host, colon + 1);
}

int port_number_at(std::string_view text, int position) {
  long long port = 0;
  for (size_t i = static_cast<size_t>(std::max(1, position) - 1);
       i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    port = port * 10 + (text[i] - '0');
    if (port > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(port);
}

void append_form_lines(std::string& headers, std::string_view data) {
  headers += "Content-Type: application/x-www-form-urlencoded\r\n";
  headers += "Content-Length: " + std::to_string(data.size()) + "\r\n";
}

std::string url_path(std::string_view url) {
  return url_path_after_host(url, url_host(url));
}

std::string url_path_after_host(std::string_view url, std::string_view host) {
  int at = text_find(url, host, 1, true);
  int slash = text_find(url, "/", at < 1 ? 1 : at);
  return slash < 0 ? std::string("/") : text_mid(url, slash);
}

platform::inet::CookieJar& program_cookie_jar() {
  static std::mutex mutex;
  auto& jar = platform::inet::CookieJar::shared();
  std::filesystem::path file = program_folder() / "cookies.txt";
  std::lock_guard lock(mutex);
  // A new program folder brings its own cookies (the old folder's are saved first).
  if (jar.file() != file) jar.attach_file(file);
  return jar;
}

void complete_browser_headers(std::string& headers, std::string_view url) {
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

std::string http_fetch_wininet(std::string_view url, std::string* method, const std::string* proxy,
                               std::string* request_headers, const std::string* post_data,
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
  bool post = verb != "GET";
  if (post && !data.empty()) {
    append_form_lines(headers, data);
    req.body = data;
  }
  req.send_body = post;
  if (request_headers) *request_headers = headers;
  req.headers = header_lines(headers);

  int port = url_port(url);
  if (port <= 0 || port > 65535) return {};  // the connection cannot be made
  req.url = "http://" + url_host(url) + ":" + std::to_string(port) + url_path(url);

  platform::inet::Response resp = platform::inet::perform(req);
  if (response_headers) *response_headers = resp.raw_headers;
  // A body cut short, too long or too slow is no page: the rows of its first part would
  // pass for the whole list.
  if (resp.error != platform::inet::Error::none) return {};
  return resp.body;
}
