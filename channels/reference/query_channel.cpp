#include "channels/reference/query_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void query_channel(ChannelStep& /*step*/) {}
