/*
 * Describes the radio and television channel as constant tables and leaves the work to
 * run_channel, which picks a site by its mark and then that site's first matching label. Adding a
 * step means adding a row, not code here.
 */
#include "channels/live/radio_tv_channel.h"

#include "channels/live/live_steps.h"

namespace {

// The television branch, its labels in the order they are tested: the channels, the
// programme guide (the second guide site by its host name), the sports schedule.
constexpr StepDef television_steps[] = {
    {.label = "[step1]", .run = tv_group_list},
    {.label = "[step2](", .run = tv_channel_list},
    {.label = "[step3]", .list = &tv_channel_search},
    {.label = "[step4]", .run = tv_watch},
    {.label = "[step11]", .run = guide_menu},
    {.label = "[step12]", .run = guide_groups},
    {.label = "[step13]", .run = guide_channels},
    {.label = "[step14]", .run = guide_days},
    {.label = "[step15]", .run = guide_programmes},
    {.run = guide_day_page, .label_from = guide2_label},
    {.label = "[step21", .list = &sports_menu},
    {.label = "[step22]", .run = sports_days},
    {.label = "[step23]", .run = sports_events},
    {.label = "[step24]", .run = sports_links},
    {.label = "[step25]", .run = sports_open_link},
};

// These labels repeat the television ones, so the site mark must be decided first. The closing
// bracket keeps "[step1](" from matching "[step11](".
constexpr StepDef radio_steps[] = {
    {.label = "[step1](", .run = radio_group_list},
    {.label = "[step2](", .run = radio_station_list},
    {.label = "[step3]", .run = radio_station_search},
    {.label = "[step4]", .run = radio_listen},
};

constexpr SiteDef sites[] = {
    {"看看电视", 1, "{1}[", nullptr, television_steps},
    {"听听广播", 2, "{2}[", nullptr, radio_steps},
    {"我的收藏", 100, "{100}[", nullptr, channel_view_steps},
    {"最近访问", 101, "{101}[", nullptr, channel_view_steps},
};

}  // namespace

// With the dispatch list empty, marks are tested in the order of sites. constinit rules out
// run-time initialisation, so other static initialisers can rely on the table.
constinit const ChannelDef radio_tv_channel_def{category::radio_tv, sites, {}};

void radio_tv_channel(ChannelStep& step) {
  run_channel(radio_tv_channel_def, step);
}
