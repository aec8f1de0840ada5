#pragma once
// The addresses of the program's own servers, each a key of the [hosts] section of
// "config.ini" ("update": the update server, "usage": the usage-report server, "iplookup":
// the public IP lookup page). They start empty.
#include <string>
#include <string_view>

// The setting (http:// put before it when it names no scheme) followed by path; empty when
// the setting is. Before a path the setting's trailing "/" are dropped.
std::string server_address(std::string_view host_key, std::string_view path = {});
