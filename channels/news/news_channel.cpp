#include "channels/news/news_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void news_channel(ChannelStep& /*step*/) {}
