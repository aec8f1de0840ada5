#include "mainwindow/categories.h"

#include "channels/table/channel_table.h"

namespace {

// Positions 0 to 10; the last three positions hold the values 11, 10 and 9. The forum's
// history kind is loaded by site selection, not here.
constexpr Category table[] = {
    {"语聊登陆舱", category::chat_room, "chat", ""},
    {"网站导航舱", category::website, "website", "website"},
    {"广播电视舱", category::radio_tv, "radiotv", ""},
    {"新闻资讯舱", category::news, "papernews", "news"},
    {"歌曲音乐舱", category::music, "songmusic", "music"},
    {"视频影视舱", category::video, "video", "video"},
    {"有声读物舱", category::audio_book, "soundnovel", "audiobook"},
    {"小说阅读舱", category::novel, "novel", "novel"},
    {"微博论坛舱", category::forum, "bbs", ""},
    {"网络购物舱", category::shopping, "shopping", "shopping"},
    {"实用查询舱", category::query, "query", ""},
};

}  // namespace

std::span<const Category> categories() {
  return table;
}

const Category* category_by_value(int value) {
  for (const Category& c : table)
    if (c.value == value) return &c;
  return nullptr;
}

std::span<const SiteDef> category_sites(const Category& c) {
  const ChannelDef* channel = channel_def(c.value);
  return channel ? channel->sites : std::span<const SiteDef>{};
}
