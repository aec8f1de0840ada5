#include "channels/video/video_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void video_channel(ChannelStep& /*step*/) {}
