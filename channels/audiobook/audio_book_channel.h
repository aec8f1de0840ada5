#pragma once
// The audio-book channel: story-telling, audio books and podcasts (category 7).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef audio_book_channel_def;
void audio_book_channel(ChannelStep& step);
