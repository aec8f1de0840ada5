#include "channels/shopping/shopping_channel.h"

#include "channels/frame/channel_views.h"

namespace {

// The two shops are not built yet: the channel's own issue gives each its host key and its
// steps, and until then their entries find their site and no step. The favourites and
// recent views are the shared ones.
constexpr SiteDef sites[] = {
    {"淘宝", 1, "{1}", "", {}},
    {"京东商城", 2, "{2}", "", {}},
    {"我的收藏", 100, "{100}[", "", channel_view_steps},
    {"最近浏览", 101, "{101}[", "", channel_view_steps},
};

}  // namespace

constinit const ChannelDef shopping_channel_def{category::shopping, sites, {}};

void shopping_channel(ChannelStep& step) {
  run_channel(shopping_channel_def, step);
}
