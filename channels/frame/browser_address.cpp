/*
 * Decides which addresses reach the browser and in what form. browser_address judges without any
 * window, browser_address_or_warn adds the message box for a refusal, and
 * ChannelHost::open_address_in_browser joins both to the hand-over that the host implements.
 */
#include "channels/frame/browser_address.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/list_step.h"
#include "core/site_settings.h"
#include "platform/shell/shell.h"

std::optional<std::string> browser_address(std::string_view address) {
  // "http://" alone, or a path, names no page.
  if (!address_has_host(address)) return std::nullopt;
  if (platform::shell::is_web_address(address)) return std::string(address);
  // A scheme is letters and digits before a ":" that "//" follows or no dot precedes; an
  // address without one ("www.example.cn", "www.example.cn:8080/a") is a web address.
  const size_t colon = address.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view scheme = address.substr(0, colon);
    const bool scheme_like =
        !scheme.empty() && scheme.find_first_not_of(
                               "abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == std::string_view::npos;
    if (scheme_like &&
        (address.substr(colon + 1).starts_with("//") || scheme.find('.') == std::string_view::npos))
      return std::nullopt;
  }
  std::string web = "http://" + std::string(address);
  if (!platform::shell::is_web_address(web)) return std::nullopt;
  return web;
}

void warn_invalid_address(ChannelHost& host) {
  host.message_box({.text = invalid_address_message, .title = notice_title});
}

std::optional<std::string> browser_address_or_warn(ChannelHost& host, std::string_view address) {
  std::optional<std::string> web = browser_address(address);
  if (!web) warn_invalid_address(host);
  return web;
}

bool ChannelHost::open_address_in_browser(std::string_view address) {
  // Tested first because a chat link is handed on unchanged, past the web-only rule of
  // browser_address.
  if (platform::shell::is_chat_link(address)) {
    hand_address_to_browser(address);
    return true;
  }
  const std::optional<std::string> web = browser_address_or_warn(*this, address);
  if (web) hand_address_to_browser(*web);
  return web.has_value();
}
