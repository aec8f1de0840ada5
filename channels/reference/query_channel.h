#pragma once
// The reference and search channel: encyclopaedia, dictionary, weather, queries (category 9).
#include "channels/channel.h"

void query_channel(ChannelStep& step);
