#include "channels/music/music_channel.h"

#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"

namespace {

// The sites' steps, their labels in the order they are tested.
// Section {4} also holds the keyword lyric search, the file actions of every site's
// quality rows and the link-resolving command; "bofangwenjian" is searched without brackets.
constexpr StepDef yuanchuang_steps[] = {
    {.label = "[step1]", .run = yuanchuang_home},
    {.label = "[step2]", .run = yuanchuang_list},
    {.label = "[step31]", .run = yuanchuang_page_jump},
    {.label = "[step3]", .run = yuanchuang_search},
    {.label = "[step7]", .run = yuanchuang_song},
    {.label = "[weisuxiazai]", .run = yuanchuang_quality_list},
    // The keyword lyric search reaches 百度音乐's search.
    {.label = "[gequgeci]", .run = keyword_lyrics, .host_key = &site_setting::music1},
    {.label = "bofangwenjian", .run = music_play_file},
    {.label = "[xiazaiwenjian]", .run = music_download_file},
    {.label = "[fuzhiwenjian]", .run = music_copy_file_address},
    {.label = "[step201]", .run = music_resolve_link},
    {.label = "[step206]", .run = yuanchuang_home_page},
};
constexpr StepDef local_steps[] = {
    {.label = "[step1]", .run = local_top_list},
    {.label = "[wenjian]", .run = local_pick_files},
    {.label = "[mulu]", .run = local_pick_folder},
    {.label = "[step2]", .run = local_file_list},
    {.label = "[step3]", .run = local_folder_list},
    {.label = "[step7]", .run = local_file},
    {.label = "[weisuxiazai]", .run = local_quality_list},
};
constexpr StepDef view_steps[] = {
    {.label = "[step1](", .run = music_view_list},
    {.label = "[step2]", .run = music_view_search},
};

constexpr SiteDef sites[] = {
    {"百度音乐", 1, "{1}[", &site_setting::music1, baidu_music_steps},
    {"QQ音乐", 2, "{2}[", &site_setting::music2, qq_music_steps},
    {"酷我音乐", 6, "{6}[", &site_setting::music6, kuwo_music_steps},
    {"虾米音乐", 3, "{3}[", &site_setting::music3, xiami_music_steps},
    {"一听音乐", 7, "{7}[", &site_setting::music7, yiting_music_steps},
    {"中国原创音乐基地", 4, "{4}[", &site_setting::music4, yuanchuang_steps},
    {"伴奏网 - WO99", 5, "{5}[", &site_setting::music5, wo99_steps},
    {"本地音乐", 0, "{0}", nullptr, local_steps},
    {"我的收藏", 100, "{100}[", nullptr, view_steps},
    {"最近收听", 101, "{101}[", nullptr, view_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 2, 4, 5, 3, 6, 7, 0, 100, 101};

}  // namespace

// Mode 4 hands a song to the browser: only the modes above it are queues'.
constinit const ChannelDef music_channel_def{category::music, sites, dispatch,
                                             channel_mode::continuous_reading};

void music_channel(ChannelStep& step) {
  run_channel(music_channel_def, step);
}
