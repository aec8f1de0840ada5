#pragma once
// The web-site channel: the site directory and sites for blind users (category 2).
#include "channels/channel.h"

void website_channel(ChannelStep& step);
