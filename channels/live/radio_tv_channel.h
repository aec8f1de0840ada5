#pragma once
// The radio and television channel: live streams, programme guide (category 3).
#include "channels/channel.h"

void radio_tv_channel(ChannelStep& step);
