#pragma once
// The fuller HTTP request (in place of the WinHttp request object): http and https, a verb
// by index, a text or byte body, a cookie text carried by the caller, header defaults, a
// proxy with credentials, its own time-out, and the status, headers and cookies of the
// answer. Also the small header and cookie-text helpers that the requests share.
//
// Cookie text: items name=value joined by "; ". Trimming here removes ASCII blanks and
// full-width blanks at both ends, never tabs or line ends.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/page_body.h"

namespace platform::inet {
class CookieJar;
}

// A request object that a caller keeps across calls: it holds its time-outs and the
// cookies of its session.
class WinHttpRequestObject {
 public:
  WinHttpRequestObject();
  ~WinHttpRequestObject();
  WinHttpRequestObject(const WinHttpRequestObject&) = delete;
  WinHttpRequestObject& operator=(const WinHttpRequestObject&) = delete;

  int connect_timeout_ms = 60000;
  int send_timeout_ms = 30000;
  int receive_timeout_ms = 30000;
  platform::inet::CookieJar& session_cookies() { return *jar_; }

 private:
  std::unique_ptr<platform::inet::CookieJar> jar_;
};

// verb: 0 GET, 1 POST, 2 HEAD, anything else GET. cookies: in/out, sent as the Cookie
// header and replaced by its merge with the answer's cookies. new_cookies: out.
// request_headers: in/out, completed in place. status: out. post_bytes are sent when not
// empty, otherwise post_text. timeout_s: -1 keeps the object's time-outs, 1 or more sets
// all of them, anything else 15 s. proxy_user and proxy_password are used only with a proxy:
// credentials_target 1 gives them to the proxy, 0 to the server when it asks for them.
// Returns the body as received; empty when the request failed (then the headers are
// empty, the status 0 and there are no new cookies).
platform::inet::PageBody http_request_winhttp(
    std::string_view url, int verb = 0, std::string_view post_text = {},
    std::string* cookies = nullptr, std::string* new_cookies = nullptr,
    std::string* request_headers = nullptr, std::string* response_headers = nullptr,
    int* status = nullptr, bool no_redirect = false, std::string_view post_bytes = {},
    std::string_view proxy = {}, int timeout_s = 0, std::string_view proxy_user = {},
    std::string_view proxy_password = {}, int credentials_target = 1,
    WinHttpRequestObject* request_object = nullptr);

// Appends the defaults whose names (letter case respected) the text lacks: Accept */*,
// the Referer, Accept-Language zh-cn, the User-Agent (with_agent) and the form type.
void complete_request_headers(std::string& headers, std::string_view url, bool with_agent);

// The text before / after the first ":" of a header line, trimmed; empty without ":".
std::string header_name(std::string_view line);
std::string header_value(std::string_view line);

// Merges new cookies over old ones: both texts lose their blanks (written back), a new
// cookie replaces the old one of its name, new ones come first, "=deleted" items and exact
// repeats are dropped. The result also becomes the caller's cookie text.
std::string merge_cookies(std::string& cookies, std::string& new_cookies);
std::string cookie_name(std::string_view item);
bool cookie_list_has_name(const std::vector<std::string>& list, std::string_view name);
std::string remove_duplicate_items(std::string_view text, std::string_view separator);
// 1-based index of the first element equal to the text, -1 when none.
int find_text_in_array(const std::vector<std::string>& array, std::string_view text);

// Shared by both requests: "Set-Cookie" in any letter case written as "Set-Cookie", and
// the cookie text of the name=value pairs that the header lines set.
std::string normalise_set_cookie(std::string_view headers);
std::string cookies_set_by(std::string_view headers);
// The text without spaces (the ASCII and the full-width space) at its ends; tabs and line
// ends stay.
std::string trim_spaces(std::string_view text);
