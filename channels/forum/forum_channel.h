#pragma once
// The forum channel: sections, threads, floors, login and posts (category 11).
#include "channels/channel.h"

void forum_channel(ChannelStep& step);

// Handler of the FeedbackEvent "标签6": offers the background music of a forum post.
void label6_feedback(int value);
