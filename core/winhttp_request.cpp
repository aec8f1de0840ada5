/*
 * Sends one HTTP request through platform::inet and keeps the caller's cookie text up to date.
 * http_request_winhttp completes the header text, reduces it to one line per name, performs the
 * request, then cuts the cookies out of the answer's headers and merges them into the caller's.
 * Cookies therefore travel in two ways: as text that the caller passes in and gets back, and in
 * the jar of the request object, which lasts as long as that object. The text helpers step by
 * whole GBK characters, so half a character is not taken for a blank or a separator.
 */
#include "core/winhttp_request.h"

#include <algorithm>

#include "core/http_fetch.h"
#include "core/text.h"
#include "platform/inet/inet.h"

namespace {

constexpr char kFullWidthBlank[] = "\xA1\xA1";

// Sets width on every path, to the bytes of the character at i, so that callers can step by it
// whatever the result. A lead byte that ends the text counts as one byte, which keeps the walk
// inside the text.
bool blank_at(std::string_view text, size_t i, size_t* width) {
  if (text[i] == ' ') {
    *width = 1;
    return true;
  }
  if (text.compare(i, 2, kFullWidthBlank) == 0) {
    *width = 2;
    return true;
  }
  *width = is_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1;
  return false;
}

// Blanks go everywhere, not only at the ends: "a=1; b=2" becomes "a=1;b=2", which can then be
// split at ";" alone.
std::string remove_blanks(std::string_view text) {
  std::string out;
  for (size_t i = 0, w = 1; i < text.size(); i += w)
    if (!blank_at(text, i, &w)) out.append(text.substr(i, w));
  return out;
}

// The lines that SetRequestHeader would leave: a later line of a name replaces the
// earlier one in its place.
std::vector<std::string> set_request_headers(
    const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& [name, value] : set) {
    if (name.empty()) continue;
    // Names compare without letter case, but the spelling and the position of the first line are
    // kept; only the value changes.
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& k) {
      return ascii_lower(k.first) == ascii_lower(name);
    });
    if (it == kept.end())
      kept.emplace_back(name, value);
    else
      it->second = value;
  }
  std::vector<std::string> lines;
  for (const auto& [name, value] : kept) lines.push_back(name + ": " + value);
  return lines;
}

}  // namespace

WinHttpRequestObject::WinHttpRequestObject()
    : jar_(std::make_unique<platform::inet::CookieJar>()) {}
// Defined here, where CookieJar is a complete type; the unique_ptr could not delete it from the
// header, which only declares the class.
WinHttpRequestObject::~WinHttpRequestObject() = default;

std::string trim_spaces(std::string_view text) {
  // A first equal to the size means that no character other than a blank has been seen yet; last
  // is the end of the latest one, so inner blanks stay.
  size_t first = text.size(), last = 0;
  for (size_t i = 0, w = 1; i < text.size(); i += w) {
    if (!blank_at(text, i, &w)) {
      if (first == text.size()) first = i;
      last = i + w;
    }
  }
  return first == text.size() ? std::string() : std::string(text.substr(first, last - first));
}

void complete_request_headers(std::string& headers, std::string_view url, bool with_agent) {
  // This step leaves the text non-empty, so each later default can begin with its own line break.
  // The colon in the searched name matters: without it "Accept-Language" would pass for "Accept".
  if (headers.empty())
    headers = "Accept: */*";
  else if (!text_contains(headers, "Accept:"))
    headers += "\r\nAccept: */*";
  if (!text_contains(headers, "Referer:"))
    headers += "\r\nReferer: " + platform::inet::url_for_header(url);
  if (!text_contains(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
  if (with_agent && !text_contains(headers, "User-Agent:"))
    headers += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
  if (!text_contains(headers, "Content-Type:"))
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
}

std::string header_name(std::string_view line) {
  int colon = text_find(line, ":");
  return colon < 0 ? std::string() : trim_spaces(text_left(line, colon - 1));
}

std::string header_value(std::string_view line) {
  int colon = text_find(line, ":");
  return colon < 0 ? std::string() : trim_spaces(text_mid(line, colon + 1));
}

std::string cookie_name(std::string_view item) {
  int eq = text_find(item, "=");
  // An item without "=" is its own name. The temporary string behind the view lives until the
  // whole expression ends, so trim_spaces may read it.
  return trim_spaces(eq < 0 ? item : std::string_view(text_left(item, eq - 1)));
}

bool cookie_list_has_name(const std::vector<std::string>& list, std::string_view name) {
  for (const auto& item : list)
    if (cookie_name(item) == name) return true;
  return false;
}

int find_text_in_array(const std::vector<std::string>& array, std::string_view text) {
  for (size_t i = 0; i < array.size(); ++i)
    if (array[i] == text) return static_cast<int>(i) + 1;
  return -1;
}

std::string remove_duplicate_items(std::string_view text, std::string_view separator) {
  std::vector<std::string> seen;
  std::string out;
  for (auto& item : text_split(text, separator)) {
    // The first of equal items keeps its place: "a=1; b=2; a=1" gives "a=1; b=2". Items compare as
    // whole text, so "a=1" and "a=2" both stay.
    if (find_text_in_array(seen, item) > 0) continue;
    out += item;
    out += separator;
    seen.push_back(std::move(item));
  }
  if (!out.empty()) out.resize(out.size() - separator.size());
  return out;
}

std::string merge_cookies(std::string& cookies, std::string& new_cookies) {
  cookies = remove_blanks(cookies);
  new_cookies = remove_blanks(new_cookies);
  // The new items go in first, so an old one is added only if its name is not there yet. Old "a=1;
  // b=2" with new "b=3; c=4" gives "b=3; c=4; a=1".
  std::vector<std::string> merged = text_split(new_cookies, ";");
  for (auto& item : text_split(cookies, ";"))
    if (!cookie_list_has_name(merged, cookie_name(item))) merged.push_back(std::move(item));
  std::string joined;
  for (const auto& item : merged) {
    // Deleted items are dropped only after the merge: "b=deleted" must first keep the old "b=2"
    // out, and then goes itself.
    if (text_right(item, 8) == "=deleted") continue;
    joined += item + "; ";
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);
  cookies = remove_duplicate_items(joined, "; ");
  return cookies;
}

std::string normalise_set_cookie(std::string_view headers) {
  return text_replace(headers, "Set-Cookie", "Set-Cookie", true);
}

std::string cookies_set_by(std::string_view headers) {
  std::string out;
  // "Set-Cookie: a=1; path=/" yields "a=1", as the attributes after the first ";" are left out.
  // The name is searched in this exact letter case, so the headers must have passed through
  // normalise_set_cookie.
  for (const auto& line : text_split(headers, "\r\n")) {
    if (!text_contains(line, "Set-Cookie")) continue;
    if (!text_contains(line, ";"))
      out += trim_spaces(text_replace(line, "Set-Cookie:", "", true));
    else
      out += trim_spaces(text_between(line, "Set-Cookie:", ";"));
    out += "; ";
  }
  // Takes off the last "; "; the size test covers headers that set no cookie.
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

platform::inet::PageBody http_request_winhttp(
    std::string_view url, int verb, std::string_view post_text, std::string* cookies,
    std::string* new_cookies, std::string* request_headers, std::string* response_headers,
    int* status, bool no_redirect, std::string_view post_bytes, std::string_view proxy,
    int timeout_s, std::string_view proxy_user, std::string_view proxy_password,
    int credentials_target, WinHttpRequestObject* request_object) {
  static const char* const kVerbs[] = {"GET", "POST", "HEAD"};
  std::string method = kVerbs[verb >= 0 && verb <= 2 ? verb : 0];

  WinHttpRequestObject fresh_object;
  // Without a caller's object, the time-outs and the jar last for this call only.
  WinHttpRequestObject& object = request_object ? *request_object : fresh_object;
  if (timeout_s != -1) {
    // With 5 this is 5000 ms, with 0 it is 15000. The values are stored in the object, so a later
    // call with the same object and -1 still uses them.
    int ms = timeout_s >= 1 ? timeout_s * 1000 : 15000;
    object.connect_timeout_ms = object.send_timeout_ms = object.receive_timeout_ms = ms;
  }

  platform::inet::Request req;
  req.url = std::string(url);
  req.method = method;
  req.connect_timeout_ms = object.connect_timeout_ms;
  // One idle limit stands for both send and receive, so the longer of the two applies.
  req.idle_timeout_ms = std::max(object.send_timeout_ms, object.receive_timeout_ms);
  req.follow_redirects = !no_redirect;
  req.cookies = platform::inet::CookieMode::jar;
  req.jar = &object.session_cookies();
  // Credentials exist only beside a proxy: for the proxy itself (target 1), or for the
  // server (target 0), which gets them only when it asks.
  if (!proxy.empty()) {
    req.proxy = std::string(proxy);
    if (!proxy_user.empty() && credentials_target == 1) {
      req.proxy_user = std::string(proxy_user);
      req.proxy_password = std::string(proxy_password);
    } else if (!proxy_user.empty() && credentials_target == 0) {
      req.server_user = std::string(proxy_user);
      req.server_password = std::string(proxy_password);
    }
  }

  std::string headers = request_headers ? *request_headers : std::string();
  complete_request_headers(headers, url, true);
  // Written back before sending, so the caller gets the completed headers even when the request
  // fails.
  if (request_headers) *request_headers = headers;

  std::string cookie_text = cookies ? *cookies : std::string();
  std::vector<std::pair<std::string, std::string>> set;
  // The cookie text goes in first, so a Cookie line in the caller's headers replaces it and only
  // one is sent.
  if (!cookie_text.empty()) set.emplace_back("Cookie", cookie_text);
  for (const auto& line : text_split(headers, "\r\n"))
    if (!line.empty()) set.emplace_back(header_name(line), header_value(line));
  req.headers = set_request_headers(set);

  req.body = std::string(!post_bytes.empty() ? post_bytes : post_text);
  // A POST sends its body even when empty; another verb sends one only when there is something in
  // it.
  req.send_body = method == "POST" || !req.body.empty();

  // The request object opens only full http and https URLs.
  std::string scheme = ascii_lower(text_left(url, 8));
  bool opened = scheme.rfind("http://", 0) == 0 || scheme == "https://";
  platform::inet::Response resp =
      opened ? platform::inet::perform(req) : platform::inet::Response{};
  // An answer that arrived together with an error counts as no answer, and its body, status and
  // headers are not passed on.
  bool answered = resp.received && resp.error == platform::inet::Error::none;
  platform::inet::PageBody body = answered ? std::move(resp.body) : platform::inet::PageBody();
  std::string all_headers;
  if (answered) {
    // Drops the first line, the status line, so that only header lines remain.
    size_t first_line = resp.raw_headers.find("\r\n");
    all_headers = normalise_set_cookie(
        first_line == std::string::npos ? std::string() : resp.raw_headers.substr(first_line + 2));
  }
  if (response_headers) *response_headers = all_headers;
  if (status) *status = answered ? resp.status : 0;
  std::string set_cookies = cookies_set_by(all_headers);
  // Runs after a failure too: with no new cookies the old ones stay, though tidied. It also strips
  // the blanks from set_cookies, so new_cookies receives "a=1;b=2" while cookies is joined by ";
  // ".
  merge_cookies(cookie_text, set_cookies);
  if (cookies) *cookies = cookie_text;
  if (new_cookies) *new_cookies = set_cookies;
  return body;
}
