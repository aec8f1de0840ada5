#include "channels/shopping/shopping_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void shopping_channel(ChannelStep& /*step*/) {}
