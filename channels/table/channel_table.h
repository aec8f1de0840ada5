#pragma once
// The channel of each category: category number (the item value of "总分类", 1 to 11) to
// its channel routine and its sites. Each channel's folder defines them; a test may put a
// channel routine of its own in a category's place.
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The routine of a category; empty for a number outside 1 to 11.
ChannelRoutine channel_for_category(int category);
// Replaces the routine of a category (1 to 11) and returns the one it had. Call it before
// any step of that category runs.
ChannelRoutine register_channel(int category, ChannelRoutine routine);
// The sites of a category, in the order of "检索框"; null for a number outside 1 to 11.
const ChannelDef* channel_def(int category);
