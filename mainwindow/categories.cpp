#include "mainwindow/categories.h"

namespace {

constexpr SiteItem chat_sites[] = {{"YY", 3}};
constexpr SiteItem website_sites[] = {
    {"网址大全", 1}, {"盲人网站", 2}, {"我的收藏", 100}, {"最近访问", 101}};
constexpr SiteItem radio_tv_sites[] = {
    {"看看电视", 1}, {"听听广播", 2}, {"我的收藏", 100}, {"最近访问", 101}};
constexpr SiteItem news_sites[] = {
    {"实时滚动", 2}, {"热点新闻", 3}, {"视频精选", 4}, {"我的收藏", 100}, {"最近阅览", 101}};
constexpr SiteItem music_sites[] = {
    {"百度音乐", 1}, {"QQ音乐", 2},         {"酷我音乐", 6},          {"虾米音乐", 3},
    {"一听音乐", 7}, {"中国原创音乐基地", 4}, {"伴奏网 - WO99", 5},     {"本地音乐", 0},
    {"我的收藏", 100}, {"最近收听", 101}};
constexpr SiteItem video_sites[] = {{"全网视频", 1}, {" 我的收藏", 100}, {"最近观看", 101}};
constexpr SiteItem audio_book_sites[] = {
    {"喜马拉雅", 8}, {"听中国", 5},  {"我听评书", 1},    {"百度乐播", 7},
    {"有声下吧", 6}, {"爱听网", 3},  {"我的收藏", 100}, {"最近收听", 101}};
constexpr SiteItem novel_sites[] = {
    {"16K小说网", 6}, {"书哈哈小说网", 11}, {"快眼看书", 10}, {"迅读网", 13},
    {"寻书网", 9},    {"随梦小说网", 1},    {"奇书网", 3},    {"知轩藏书", 12},
    {"大家读书", 5},  {"我的书架", 100},    {"最近阅读", 101}};
constexpr SiteItem query_sites[] = {
    {"百度百科", 1},          {"百度知道", 2},          {"百度文库", 3},
    {"百度经验", 4},          {"天气预报", 19},         {"股票查询", 25},
    {"快递查询", 5},          {"剧情查询", 26},         {"网盘搜索", 21},
    {"软件搜索", 17},         {"词典查询", 15},         {"在线翻译", 16},
    {"短网址解析", 14},       {"IP/域名地址查询", 9},   {"手机归属地查询", 10},
    {"地区查询邮编/区号", 11}, {"邮编/区号查询地区", 12}, {"身份证查询", 13}};
constexpr SiteItem shopping_sites[] = {
    {"淘宝", 1}, {"京东商城", 2}, {"我的收藏", 100}, {"最近浏览", 101}};
constexpr SiteItem forum_sites[] = {{"晴砚论坛", 1}, {"我的收藏", 100}, {"最近浏览", 101}};

// Positions 0 to 10; the last three positions hold the values 11, 10 and 9. The forum's
// history kind is loaded by site selection, not here.
constexpr Category table[] = {
    {"语聊登陆舱", 1, "chat", "", chat_sites},
    {"网站导航舱", 2, "website", "website", website_sites},
    {"广播电视舱", 3, "radiotv", "", radio_tv_sites},
    {"新闻资讯舱", 4, "papernews", "news", news_sites},
    {"歌曲音乐舱", 5, "songmusic", "music", music_sites},
    {"视频影视舱", 6, "video", "video", video_sites},
    {"有声读物舱", 7, "soundnovel", "audiobook", audio_book_sites},
    {"小说阅读舱", 8, "novel", "novel", novel_sites},
    {"微博论坛舱", 11, "bbs", "", forum_sites},
    {"网络购物舱", 10, "shopping", "shopping", shopping_sites},
    {"实用查询舱", 9, "query", "", query_sites},
};

}  // namespace

std::span<const Category> categories() { return table; }

const Category* category_by_value(int value) {
  for (const Category& c : table)
    if (c.value == value) return &c;
  return nullptr;
}
