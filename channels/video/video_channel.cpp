/*
 * Describes the video category as constant tables and hands them to run_channel with the step at
 * hand. A label in an entry, such as "[step3]", picks either a ListStep description or a function.
 * The closing bracket is part of each label, so "[step1]" does not match inside "[step11]".
 */
#include "channels/video/video_channel.h"

#include "channels/frame/channel_views.h"
#include "channels/video/video_steps.h"

namespace {

// The portal's labels in the order they are tested.
constexpr StepDef portal_steps[] = {
    {.label = "[step1]", .list = &video_main_menu},
    {.label = "[bangdan]", .list = &video_chart_menu},
    {.label = "[fenlei]", .list = &video_category_menu},
    {.label = "[step2]", .list = &video_chart_list},
    {.label = "[step3]", .run = video_category_list},
    {.label = "[step11]", .run = video_category_jump},
    {.label = "[step4]", .run = video_work_page},
    {.label = "[step5]", .run = video_switch_source},
    {.label = "[zuopinjianjie]", .run = video_introduction},
    {.label = "[step8]", .run = video_play_episode},
    {.label = "[step9]", .run = video_play_result},
    {.label = "[xiazaishipin]", .run = video_download},
    {.label = "[step6]", .run = video_search_results},
    {.label = "[step7]", .run = video_all_web_results},
    {.label = "[step12]", .run = video_search_jump},
};

// The mark "{1}" is the one the portal's rows put in their entries, so changing it here strands
// them. The two views have no host setting, and their numbers continue from first_view_site.
constexpr SiteDef sites[] = {
    {"全网视频", 1, "{1}", &site_setting::video_portal, portal_steps},
    {" 我的收藏", 100, "{100}[", nullptr, channel_view_steps},
    {"最近观看", 101, "{101}[", nullptr, channel_view_steps},
};

}  // namespace

constinit const ChannelDef video_channel_def{category::video, sites, {}};

void video_channel(ChannelStep& step) {
  run_channel(video_channel_def, step);
}
