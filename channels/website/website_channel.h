#pragma once
// The web-site channel (category 2): the site directory and the sites for blind users from
// the shipped data files, visits, the typed-address and add-site dialogs, the IP lookup of
// a site, and the favourites and recent views.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/browser_address.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The [hosts] key of the IP-lookup service (scheme and host, no trailing "/").
namespace website_host {
inline constexpr std::string_view ip_lookup = "website_ip_lookup";
}  // namespace website_host

// The channel's sites as "检索框" offers them, with their steps.
extern const ChannelDef website_channel_def;
void website_channel(ChannelStep& step);
