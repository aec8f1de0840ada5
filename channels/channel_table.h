#pragma once
// The channel of each category: category number (the item value of "总分类", 1 to 11) to
// its channel routine. Each channel's folder defines its routine; a test may put a channel
// of its own in a category's place.
#include "channels/channel.h"

// The routine of a category; empty for a number outside 1 to 11.
ChannelRoutine channel_for_category(int category);
// Replaces the routine of a category (1 to 11) and returns the one it had. Call it before
// any step of that category runs.
ChannelRoutine register_channel(int category, ChannelRoutine routine);
