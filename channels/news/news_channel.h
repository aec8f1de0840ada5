#pragma once
// The news channel: rolling and hot news, topics and articles (category 4).
#include "channels/channel.h"

void news_channel(ChannelStep& step);
