#include "channels/website/website_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void website_channel(ChannelStep& /*step*/) {}
