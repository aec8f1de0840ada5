/*
 * Turns a configured host into a full address; a setting of slashes alone counts as empty once a
 * path is to follow.
 */
#include "mainwindow/server_address.h"

#include "core/settings.h"
#include "platform/shell/shell.h"

std::string server_address(std::string_view host_key, std::string_view path) {
  std::string server = read_config_value("hosts", host_key);
  if (!path.empty())
    while (!server.empty() && server.back() == '/') server.pop_back();
  if (server.empty()) return {};
  if (!platform::shell::is_web_address(server)) server = "http://" + server;
  return server + std::string(path);
}
