/*
 * Keeps the forum channel as constant tables: one pairs an entry label with the step routine that
 * runs for it, the other gives each site its number, its entry mark and a step table. The forum
 * itself uses the label table, while the two views beside it use the shared channel_view_steps.
 * forum_channel passes the definition and the step to run_channel.
 */
#include "channels/forum/forum_channel.h"

#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_views.h"

namespace {

// The labels in the order they are tested.
constexpr StepDef forum_steps[] = {
    {.label = "[step1](", .run = forum_main_menu},
    {.label = "[bankuai]", .run = forum_sections_menu},
    {.label = "[bankuaixiangmu](", .run = forum_section_list},
    {.label = "[step31]", .run = forum_page_jump},
    {.label = "[fabiaozhuti]", .run = forum_new_thread},
    {.label = "[huifuzhuti]", .run = forum_reply},
    {.label = "[huifulouceng]", .run = forum_floor_reply},
    {.label = "[remen]", .run = forum_latest_menu},
    {.label = "[zuozhezhuti]", .run = forum_author_menu},
    {.label = "[wode]", .run = forum_my_menu},
    {.label = "[step4]", .run = forum_author_threads},
    {.label = "[sousuo]", .run = forum_search},
    {.label = "[remenxiangmu](", .run = forum_latest_list},
    {.label = "[beijingyinyue]", .run = forum_background_music},
    {.label = "[tiezi]", .run = forum_thread_page},
    {.label = "[yonghuziliao]", .run = forum_profile_text},
    {.label = "￥111￥", .run = forum_all_floors_text},
    {.label = "[step8]", .run = forum_floor_text},
    {.label = "dengluzhanghao", .run = forum_login},
    {.label = "[step206]", .run = forum_home_page},
};

// Entries built in the channel carry {1}, and forum_item_action compares 检索框 with 101, so a
// changed number or mark has to change there too.
constexpr SiteDef sites[] = {
    {"晴砚论坛", 1, "{1}", &site_setting::bbs, forum_steps},
    {"我的收藏", 100, "{100}[", nullptr, channel_view_steps},
    {"最近浏览", 101, "{101}[", nullptr, channel_view_steps},
};

}  // namespace

constinit const ChannelDef forum_channel_def{category::forum, sites, {}};

void forum_channel(ChannelStep& step) {
  run_channel(forum_channel_def, step);
}
