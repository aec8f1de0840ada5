#include "channels/news/news_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"实时滚动", 2, "{2}", "", {}},      {"热点新闻", 3, "{3}[", "", {}},
    {"视频精选", 4, "{4}[", "", {}},     {"我的收藏", 100, "{100}", "", {}},
    {"最近阅览", 101, "{101}[", "", {}}, {"", 1, "{1}", "", {}},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 2, 4, 100, 101, 3};

}  // namespace

constinit const ChannelDef news_channel_def{category::news, sites, dispatch};

void news_channel(ChannelStep& step) {
  run_channel(news_channel_def, step);
}
