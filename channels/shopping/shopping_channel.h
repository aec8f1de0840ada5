#pragma once
// The shopping channel: two shopping sites (category 10).
#include "channels/channel.h"

void shopping_channel(ChannelStep& step);
