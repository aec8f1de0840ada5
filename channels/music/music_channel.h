#pragma once
// The music channel: local music and the music sites (category 5).
#include "channels/channel.h"

void music_channel(ChannelStep& step);
