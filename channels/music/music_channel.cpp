#include "channels/music/music_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void music_channel(ChannelStep& /*step*/) {}
