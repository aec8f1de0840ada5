#include "channels/website/website_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"网址大全", 1, "{1}", "", {}},
    {"盲人网站", 2, "{2}", "", {}},
    {"我的收藏", 100, "{100}", "", {}},
    {"最近访问", 101, "{101}[", "", {}},
};

}  // namespace

constinit const ChannelDef website_channel_def{category::website, sites, {}};

void website_channel(ChannelStep& step) {
  run_channel(website_channel_def, step);
}
