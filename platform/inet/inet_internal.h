#pragma once
// Pieces of the HTTP layer shared between its source files.
#include "platform/inet/curl_library.h"

#include <string>
#include <string_view>

namespace platform::inet {

class CookieJar;

// The curl share that holds the jar's cookies.
struct JarAccess {
  static CURLSH* share(CookieJar& jar);
  // A transfer stored cookies through the share.
  static void changed(CookieJar& jar);
};
// The proxy of a WinINet-style list that applies to the scheme; empty when none.
std::string select_proxy(std::string_view list, std::string_view scheme);

}  // namespace platform::inet
