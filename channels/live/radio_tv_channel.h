#pragma once
// The radio and television channel: live streams, programme guide (category 3).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef radio_tv_channel_def;
void radio_tv_channel(ChannelStep& step);
