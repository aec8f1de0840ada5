#include "channels/shopping/shopping_channel.h"

#include "channels/frame/channel_views.h"
#include "channels/shopping/shopping_steps.h"
#include "core/settings.h"

namespace {

// The first site's labels in the order they are tested: the all-reviews entry holds
// "[step8]" too and must run its own step.
constexpr StepDef taobao_steps[] = {
    {.label = "[step1]", .run = taobao_home},
    {.label = "[step2]", .run = taobao_search_list},
    {.label = "[step11]", .run = taobao_search_jump},
    {.label = "[step3]", .run = taobao_buy},
    {.label = "[step4]", .run = taobao_seller_chat},
    {.label = "[shangpinjianjie]", .run = taobao_details},
    {.label = "[shangpinpingjia]", .run = taobao_review_list},
    {.label = "](quanwen)", .run = taobao_all_reviews},
    {.label = "[step8]", .run = taobao_one_review},
};

// The second site's labels in the order they are tested; its page jump also serves the
// first site's review lists, and the all-reviews entry holds "[step8]" too.
constexpr StepDef jd_steps[] = {
    {.label = "[step1]", .run = jd_home},
    {.label = "[step2]", .run = jd_search_list},
    {.label = "[step11]", .run = jd_search_jump},
    {.label = "[step3]", .run = jd_buy},
    {.label = "[shangpinjianjie]", .run = jd_details},
    {.label = "[step4]", .run = jd_cart},
    {.label = "[shangpinpingjia]", .run = jd_review_list},
    {.label = "[fenpingjia]", .run = jd_review_page},
    {.label = "[step12]", .run = jd_review_jump},
    {.label = "](quanwen)", .run = jd_all_reviews},
    {.label = "[step8]", .run = jd_one_review},
};

constexpr SiteDef sites[] = {
    {"淘宝", 1, "{1}", &site_setting::shopping1, taobao_steps},
    {"京东商城", 2, "{2}", &site_setting::shopping2_search, jd_steps},
    {"我的收藏", 100, "{100}[", nullptr, channel_view_steps},
    {"最近浏览", 101, "{101}[", nullptr, channel_view_steps},
};

}  // namespace

constinit const ChannelDef shopping_channel_def{category::shopping, sites, {}};

SiteHost shopping_setting(const SiteSetting& key) {
  return site_host(key);
}

void shopping_channel(ChannelStep& step) {
  run_channel(shopping_channel_def, step);
}
