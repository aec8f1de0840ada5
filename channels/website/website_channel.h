#pragma once
// The web-site channel: the site directory and sites for blind users (category 2).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef website_channel_def;
void website_channel(ChannelStep& step);
