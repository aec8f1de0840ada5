#include "channels/chatroom/chat_room_channel.h"

// Not built yet: the channel's own issue fills it in. Until then its steps show nothing.
void chat_room_channel(ChannelStep& /*step*/) {}
