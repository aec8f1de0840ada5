#include "channels/forum/forum_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"晴砚论坛", 1, "{1}", "", {}},
    {"我的收藏", 100, "{100}[", "", {}},
    {"最近浏览", 101, "{101}[", "", {}},
};

}  // namespace

constinit const ChannelDef forum_channel_def{category::forum, sites, {}};

void forum_channel(ChannelStep& step) {
  run_channel(forum_channel_def, step);
}

// Not built yet: the forum channel's issue fills it in.
void label6_feedback(int /*value*/) {}
