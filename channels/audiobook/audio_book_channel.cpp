#include "channels/audiobook/audio_book_channel.h"

namespace {

// Not built yet: the channel's own issue gives each site its host key and its steps.
// Until then every entry finds its site and no step, and runs nothing.
constexpr SiteDef sites[] = {
    {"喜马拉雅", 8, "{8}", "", {}},
    {"听中国", 5, "{5}", "", {}},
    {"我听评书", 1, "{1}", "", {}},
    {"百度乐播", 7, "{7}", "", {}},
    {"有声下吧", 6, "{6}", "", {}},
    {"爱听网", 3, "{3}", "", {}},
    {"我的收藏", 100, "{100}[", "", {}},
    {"最近收听", 101, "{101}[", "", {}},
    {"", 2, "{2}", "", {}},
    {"", 4, "{4}", "", {}},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 7, 2, 8, 3, 5, 6, 4, 100, 101};

}  // namespace

constinit const ChannelDef audio_book_channel_def{category::audio_book, sites, dispatch};

void audio_book_channel(ChannelStep& step) {
  run_channel(audio_book_channel_def, step);
}
