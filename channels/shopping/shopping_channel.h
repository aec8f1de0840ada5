#pragma once
// The shopping channel: two shopping sites (category 10).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef shopping_channel_def;
void shopping_channel(ChannelStep& step);
