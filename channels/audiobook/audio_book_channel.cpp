#include "channels/audiobook/audio_book_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void audio_book_channel(ChannelStep& /*step*/) {}
