#pragma once
// The novel channel: novel sites, chapters and whole books (category 8).
#include "channels/channel.h"

void novel_channel(ChannelStep& step);
