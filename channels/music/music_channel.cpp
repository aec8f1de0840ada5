#include "channels/music/music_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"百度音乐", 1, "{1}[", "", {}},      {"QQ音乐", 2, "{2}[", "", {}},
    {"酷我音乐", 6, "{6}[", "", {}},      {"虾米音乐", 3, "{3}[", "", {}},
    {"一听音乐", 7, "{7}[", "", {}},      {"中国原创音乐基地", 4, "{4}[", "", {}},
    {"伴奏网 - WO99", 5, "{5}[", "", {}}, {"本地音乐", 0, "{0}", "", {}},
    {"我的收藏", 100, "{100}[", "", {}},  {"最近收听", 101, "{101}[", "", {}},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 2, 4, 5, 3, 6, 7, 0, 100, 101};

}  // namespace

constinit const ChannelDef music_channel_def{category::music, sites, dispatch};

void music_channel(ChannelStep& step) {
  run_channel(music_channel_def, step);
}
