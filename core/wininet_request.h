#pragma once
// The WinINet twin of the WinHttp request: the same kind of call (verb by index, text or
// byte body, a cookie text carried by the caller, header defaults, raw response headers
// and the new cookies handed back) over http and https, and the URL helpers with options
// that understand both schemes.
#include <optional>
#include <string>
#include <string_view>

#include "platform/inet/page_body.h"

// cookies: when passed at all (even empty), the caller carries the cookies itself and the
// program's cookie store neither sends nor keeps any; it then receives the merged text.
// post_bytes: in/out; for a POST or HEAD with empty bytes it receives the post text's.
// Returns the body; empty when the request failed, also when the body did not arrive whole
// or broke the page limits.
platform::inet::PageBody http_request_wininet(
    std::string_view url, int verb = 0, std::string_view post_text = {},
    std::string* cookies = nullptr, std::string* new_cookies = nullptr,
    std::string* request_headers = nullptr, std::string* response_headers = nullptr,
    bool no_redirect = false, std::string* post_bytes = nullptr, std::string_view proxy = {});

// The host of an http or https URL (a URL without scheme is taken as http), lower case;
// registrable_domain keeps the last two labels; label_count keeps that many labels more
// (one fewer with registrable_domain); the port is cut unless keep_port.
std::string url_host_ex(std::string_view url, bool registrable_domain = false,
                        bool keep_port = false, std::optional<int> label_count = std::nullopt);
// The number after the host's last ":", else 443 for https and 80 otherwise.
int url_port_ex(std::string_view url);
// The path from the first "/" after the host (query kept), or "/".
std::string url_path_ex(std::string_view url);
