#pragma once
// The forum channel: sections, threads, floors, login and posts (category 11).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef forum_channel_def;
void forum_channel(ChannelStep& step);
