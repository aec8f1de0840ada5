#include "channels/novel/novel_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"16K小说网", 6, "{6}", "", {}},
    {"书哈哈小说网", 11, "{11}", "", {}},
    {"快眼看书", 10, "{10}", "", {}},
    {"迅读网", 13, "{13}", "", {}},
    {"寻书网", 9, "{9}", "", {}},
    {"随梦小说网", 1, "{1}", "", {}},
    {"奇书网", 3, "{3}", "", {}},
    {"知轩藏书", 12, "{12}", "", {}},
    {"大家读书", 5, "{5}", "", {}},
    {"我的书架", 100, "{100}[", "", {}},
    {"最近阅读", 101, "{101}[", "", {}},
    {"", 4, "{4}", "", {}},
    {"", 7, "{7}", "", {}},
    {"", 8, "{8}", "", {}},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 12, 3, 4, 5, 6, 7, 11, 8, 9, 13, 10, 100, 101};

}  // namespace

constinit const ChannelDef novel_channel_def{category::novel, sites, dispatch};

void novel_channel(ChannelStep& step) {
  run_channel(novel_channel_def, step);
}
