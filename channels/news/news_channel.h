#pragma once
// The news channel: rolling and hot news, topics and articles (category 4).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef news_channel_def;
void news_channel(ChannelStep& step);
