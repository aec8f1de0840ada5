#pragma once
// The realistic host name a channel test gives a site setting, mapped to the fixture server.
#include <string>
#include <string_view>

// "music1_files" -> "music1-files.example.test": a host name without "_".
inline std::string host_of(std::string_view key) {
  std::string host(key);
  for (char& c : host)
    if (c == '_') c = '-';
  return host + ".example.test";
}
