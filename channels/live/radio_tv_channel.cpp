#include "channels/live/radio_tv_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"看看电视", 1, "{1}[", "", {}},
    {"听听广播", 2, "{2}[", "", {}},
    {"我的收藏", 100, "{100}[", "", {}},
    {"最近访问", 101, "{101}[", "", {}},
};

}  // namespace

constinit const ChannelDef radio_tv_channel_def{category::radio_tv, sites, {}};

void radio_tv_channel(ChannelStep& step) {
  run_channel(radio_tv_channel_def, step);
}
