#pragma once
// The novel channel: novel sites, chapters and whole books (category 8).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef novel_channel_def;
void novel_channel(ChannelStep& step);
