#include "channels/chatroom/chat_room_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"YY", 3, "{3}", "", {}},
};

}  // namespace

constinit const ChannelDef chat_room_channel_def{category::chat_room, sites, {}};

void chat_room_channel(ChannelStep& step) {
  run_channel(chat_room_channel_def, step);
}
