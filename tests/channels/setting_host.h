#pragma once
// The realistic host name a channel test gives a site setting, mapped to the fixture server.
#include <string>
#include <string_view>

#include "core/site_settings.h"
#include "platform/inet/inet.h"

// "music1_files" -> "music1-files.example.test": a host name without "_".
inline std::string host_of(std::string_view key) {
  std::string host(key);
  for (char& c : host)
    if (c == '_') c = '-';
  return host + ".example.test";
}

// Every [hosts] setting written as a host of its own, each mapped to the fixture server on
// port, and every net-disk service given a name and a host.
inline void point_every_setting_at(int port) {
  for (const SiteSetting* setting : site_settings()) {
    if (setting->section != "hosts") continue;
    write_site_setting(*setting, "http://" + host_of(setting->key));
    platform::inet::map_host(host_of(setting->key), 80, "127.0.0.1", port);
  }
  for (int n = 1; n <= netdisk_service_count; ++n)
    write_site_setting(netdisk_service(n),
                       "网盘" + std::to_string(n) + "，pan" + std::to_string(n) + ".example.test");
}
