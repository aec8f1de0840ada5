#pragma once
// Addresses that steps hand to the browser: only http and https ever reach it, and one that
// is refused is said with the invalid-address warning rather than dropped in silence. Every
// hand-over keeps the rule: ChannelHost::open_address_in_browser applies it.
#include <optional>
#include <string>
#include <string_view>

class ChannelHost;

// An address as the browser may get it: http and https as they stand, an address without a
// scheme as http; nothing for any other scheme and for an address without a host.
std::optional<std::string> browser_address(std::string_view address);

// The invalid-address warning, a box of the main window.
inline constexpr std::string_view invalid_address_message =
    "输入内容不正确！请输入一个正确的网站地址。";
void warn_invalid_address(ChannelHost& host);

// browser_address of the address; the invalid-address warning and nothing when it is refused.
std::optional<std::string> browser_address_or_warn(ChannelHost& host, std::string_view address);
