/*
 * Maps a category number to the routine that runs the category's steps and to the definition that
 * lists its sites. Both arrays are indexed by the number itself, so slot 0 is filler and known()
 * refuses numbers out of range first. Routines can be exchanged at run time and are therefore read
 * and swapped under one mutex, while the definitions are constant and need no lock.
 */
#include "channels/table/channel_table.h"

#include <array>
#include <mutex>

#include "channels/audiobook/audio_book_channel.h"
#include "channels/chatroom/chat_room_channel.h"
#include "channels/forum/forum_channel.h"
#include "channels/live/radio_tv_channel.h"
#include "channels/music/music_channel.h"
#include "channels/news/news_channel.h"
#include "channels/novel/novel_channel.h"
#include "channels/reference/query_channel.h"
#include "channels/shopping/shopping_channel.h"
#include "channels/video/video_channel.h"
#include "channels/website/website_channel.h"

namespace {

struct Table {
  std::mutex lock;
  std::array<ChannelRoutine, 12> routines{
      ChannelRoutine{}, chat_room_channel, website_channel,  radio_tv_channel,
      news_channel,     music_channel,     video_channel,    audio_book_channel,
      novel_channel,    query_channel,     shopping_channel, forum_channel,
  };
};

// Built on first use, so a caller running during static initialisation still finds the default
// routines in place.
Table& table() {
  static Table instance;
  return instance;
}

bool known(int category) {
  return category >= category::first && category <= category::last;
}

constexpr const ChannelDef* defs[] = {
    nullptr,
    &chat_room_channel_def,
    &website_channel_def,
    &radio_tv_channel_def,
    &news_channel_def,
    &music_channel_def,
    &video_channel_def,
    &audio_book_channel_def,
    &novel_channel_def,
    &query_channel_def,
    &shopping_channel_def,
    &forum_channel_def,
};

}  // namespace

ChannelRoutine channel_for_category(int category) {
  if (!known(category)) return {};
  std::lock_guard guard(table().lock);
  return table().routines[static_cast<size_t>(category)];
}

ChannelRoutine register_channel(int category, ChannelRoutine routine) {
  if (!known(category)) return {};
  std::lock_guard guard(table().lock);
  // The swap leaves the former routine in the parameter, so a caller can keep it and register it
  // again.
  std::swap(table().routines[static_cast<size_t>(category)], routine);
  return routine;
}

const ChannelDef* channel_def(int category) {
  return known(category) ? defs[static_cast<size_t>(category)] : nullptr;
}
