#pragma once
// What the updater takes from the update description "update.txt": the update log, the
// download servers with their package addresses, and the full installer's address.
#include <string>
#include <string_view>
#include <vector>

struct UpdateServer {
  std::string name;
  std::string package_url;
};

struct UpdateDescription {
  bool usable = false;  // the text holds a log; without one nothing else is taken
  std::string log;
  std::vector<UpdateServer> servers;  // in the order of the text
  std::string installer_url;          // empty when the text names none
};

// GBK text in. Servers are the values of the keys that begin with "server" (server1,
// server2 ...), each the server's name, "，" and its package address; a value without "，"
// names no address and is left out.
UpdateDescription parse_update_description(std::string_view text);
