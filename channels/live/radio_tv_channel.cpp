#include "channels/live/radio_tv_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void radio_tv_channel(ChannelStep& /*step*/) {}
