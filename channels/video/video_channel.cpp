#include "channels/video/video_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"全网视频", 1, "{1}", "", {}},
    {" 我的收藏", 100, "{100}[", "", {}},
    {"最近观看", 101, "{101}[", "", {}},
};

}  // namespace

constinit const ChannelDef video_channel_def{category::video, sites, {}};

void video_channel(ChannelStep& step) {
  run_channel(video_channel_def, step);
}
