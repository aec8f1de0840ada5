/*
 * Gathers the reference sites into one channel definition and hands it to the shared channel
 * runner. Each row ties a site's number and mark to its address setting and its step table, and
 * the steps do the actual work in their own files.
 */
#include "channels/reference/query_channel.h"

#include "channels/reference/answers.h"
#include "channels/reference/dictionary.h"
#include "channels/reference/documents.h"
#include "channels/reference/drama.h"
#include "channels/reference/encyclopedia.h"
#include "channels/reference/howto.h"
#include "channels/reference/lookups.h"
#include "channels/reference/netdisk.h"
#include "channels/reference/parcel.h"
#include "channels/reference/query_frame.h"
#include "channels/reference/software.h"
#include "channels/reference/stock.h"
#include "channels/reference/weather.h"

namespace {

// Sites may share a setting: 11 and 12 use postcode, 10 and 13 numberquery. The stock site has
// none here, hence the null pointer, which code reading this field must allow for.
constexpr SiteDef sites[] = {
    {"百度百科", 1, "{1}[", &site_setting::baike, encyclopedia_steps},
    {"百度知道", 2, "{2}[", &site_setting::zhidao, answers_steps},
    {"百度文库", 3, "{3}", &site_setting::wenku, documents_steps},
    {"百度经验", 4, "{4}", &site_setting::jingyan, howto_steps},
    {"天气预报", 19, "{19}", &site_setting::weather, weather_steps},
    {"股票查询", 25, "{25}", nullptr, stock_steps},
    {"快递查询", 5, "{5}[", &site_setting::express, parcel_steps},
    {"剧情查询", 26, "{26}", &site_setting::drama, drama_steps},
    {"网盘搜索", 21, "{21}", &site_setting::netdisksearch, netdisk_steps},
    {"软件搜索", 17, "{17}", &site_setting::software, software_steps},
    {"词典查询", 15, "{15}[", &site_setting::dictionary, dictionary_steps},
    {"在线翻译", 16, "{16}[", &site_setting::translation, translation_steps},
    {"短网址解析", 14, "{14}[", &site_setting::shorturl, short_url_steps},
    {"IP/域名地址查询", 9, "{9}[", &site_setting::ipquery, ip_lookup_steps},
    {"手机归属地查询", 10, "{10}[", &site_setting::numberquery, mobile_lookup_steps},
    {"地区查询邮编/区号", 11, "{11}[", &site_setting::postcode, place_lookup_steps},
    {"邮编/区号查询地区", 12, "{12}[", &site_setting::postcode, code_lookup_steps},
    {"身份证查询", 13, "{13}[", &site_setting::numberquery, identity_lookup_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 9, 10, 13, 11, 12, 5, 14, 21, 2, 15, 16, 3, 4, 26, 25, 17, 19};

}  // namespace

constinit const ChannelDef query_channel_def{category::query, sites, dispatch};

void query_channel(ChannelStep& step) {
  run_channel(query_channel_def, step);
}
