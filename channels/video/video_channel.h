#pragma once
// The video channel: the video search portal (category 6).
#include "channels/channel.h"

void video_channel(ChannelStep& step);
