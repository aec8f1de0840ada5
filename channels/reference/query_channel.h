#pragma once
// The reference and search channel: encyclopaedia, dictionary, weather, queries (category 9).
#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"

// The channel's sites as "检索框" offers them (and those reached only through saved rows),
// with their steps.
extern const ChannelDef query_channel_def;
void query_channel(ChannelStep& step);

// The site of "检索框" whose second input holds the text to translate.
inline constexpr int translation_site = 16;
