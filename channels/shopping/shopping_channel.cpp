#include "channels/shopping/shopping_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"淘宝", 1, "{1}", "", {}},
    {"京东商城", 2, "{2}", "", {}},
    {"我的收藏", 100, "{100}[", "", {}},
    {"最近浏览", 101, "{101}[", "", {}},
};

}  // namespace

constinit const ChannelDef shopping_channel_def{category::shopping, sites, {}};

void shopping_channel(ChannelStep& step) {
  run_channel(shopping_channel_def, step);
}
