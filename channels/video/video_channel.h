#pragma once
// The video channel: the video search portal (category 6).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef video_channel_def;
void video_channel(ChannelStep& step);
