#pragma once
// The music channel: local music and the music sites (category 5).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef music_channel_def;
void music_channel(ChannelStep& step);
