#pragma once
// The chat-room channel: voice chat rooms (category 1).
#include "channels/channel.h"

void chat_room_channel(ChannelStep& step);
