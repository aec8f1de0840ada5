#pragma once
// The everyday page fetch: one plain-HTTP GET or POST with a fixed browser agent and a
// few default request headers, the body handed back exactly as received (no
// decompression, no character-set conversion, any status). Empty bytes when no request
// could be made or its body did not arrive whole (cut short, beyond the page limits). Optional
// arguments are pointers: null means "not passed", which is not the same as an empty text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/inet.h"

// The bounds of the start-up fetches (version check, announcements, daily notices): their
// texts and pages are small, so a body of a few megabytes is already a broken one.
inline constexpr platform::inet::PageLimits startup_page_limits{.max_body_bytes = 2 << 20,
                                                                .deadline_ms = 60000};

// method: in/out, a method whose upper-case form is "POST" stays as written, anything
// else (also an absent one) becomes "GET". proxy: host and port. request_headers: in/out,
// CR LF ended lines; the defaults are appended to the caller's text. post_data: the form
// body of a POST. response_headers: out, the raw status and header lines.
platform::inet::PageBody http_fetch_wininet(std::string_view url, std::string* method = nullptr,
                                            const std::string* proxy = nullptr,
                                            std::string* request_headers = nullptr,
                                            const std::string* post_data = nullptr,
                                            std::string* response_headers = nullptr);

// Whether the url is one for plain http: "http://" or no scheme. The page fetch and the
// HttpClient refuse any other rather than send it as plain http.
bool plain_http_url(std::string_view url);
// A GET of the url: by the page fetch above, or, for an https url (which the page fetch,
// speaking plain http, cannot reach), by the fuller request over verified https.
platform::inet::PageBody http_get(std::string_view url);

// Host (lower case, without user and port), port (80 when none, 443 for https, 0 when not
// a number) and
// path ("/" when none; query kept) of a URL with or without a scheme, all of one reading of
// its parts (split_url): "http://h/x" has the path "/x", "http://a.test?q=1" the host
// "a.test" and the path "/?q=1".
std::string url_host(std::string_view url);
int url_port(std::string_view url);
std::string url_path(std::string_view url);

// The program's cookie store (the one WinINet keeps for the user), kept in "cookies.txt"
// of the program folder.
platform::inet::CookieJar& program_cookie_jar();

// Appends each default line whose name (with its trailing blank) occurs nowhere in the
// header text, letter case ignored: the long Accept line, the Referer with the URL (its
// control bytes %-encoded, so it stays one line) and Accept-Language zh-cn.
void complete_browser_headers(std::string& headers, std::string_view url);
// The decimal number at the 1-based position (0 when none there, or too large).
int port_number_at(std::string_view text, int position);
// The two lines a POST with form data carries: its type and its length in bytes.
void append_form_lines(std::string& headers, std::string_view data);
// The non-empty lines of a CR LF separated header text.
std::vector<std::string> header_lines(std::string_view headers);
