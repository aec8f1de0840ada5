#include "channels/novel/novel_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void novel_channel(ChannelStep& /*step*/) {}
