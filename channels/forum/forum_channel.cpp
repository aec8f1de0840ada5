#include "channels/forum/forum_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void forum_channel(ChannelStep& /*step*/) {}

// Not built yet: the forum channel's issue fills it in.
void label6_feedback(int /*value*/) {}
