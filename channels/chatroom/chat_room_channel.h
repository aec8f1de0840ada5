#pragma once
// The chat-room channel: voice chat rooms (category 1).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef chat_room_channel_def;
void chat_room_channel(ChannelStep& step);
