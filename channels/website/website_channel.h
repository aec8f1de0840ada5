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
#include "core/site_settings.h"

// The channel's sites as "检索框" offers them, with their steps.
extern const ChannelDef website_channel_def;
void website_channel(ChannelStep& step);
