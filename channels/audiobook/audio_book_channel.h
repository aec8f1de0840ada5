#pragma once
// The audio-book channel: story-telling, audio books and podcasts (category 7).
#include "channels/channel.h"

void audio_book_channel(ChannelStep& step);
