#pragma once
// The chat-room channel (category 1): the voice chat rooms of the shipped room file,
// listed, searched and entered through the chat client's room link or the platform's web
// page for the room.
#include <string_view>

#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"
#include "core/site_settings.h"

// The channel's one site as "检索框" offers it, with its steps.
extern const ChannelDef chat_room_channel_def;
void chat_room_channel(ChannelStep& step);
