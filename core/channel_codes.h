#pragma once
// The integers that the channels, the main window and the output floor pass each other: the
// ChannelMode of a run, the labels that carry a FeedbackEvent, and the category values.

// The integer every channel routine and item action runs with.
namespace channel_mode {
inline constexpr int open = 1;
inline constexpr int back = 2;  // also the alternative output: read aloud, external player
inline constexpr int context_variant = 3;
inline constexpr int continuous_reading = 4;  // or a media item handed to the browser
inline constexpr int download = 5;
inline constexpr int play_queue_item = 6;
inline constexpr int save_own_file = 7;
inline constexpr int append_to_file = 8;
}  // namespace channel_mode

// The seven labels of the main window that carry a FeedbackEvent.
namespace feedback_label {
inline constexpr int reader = 1;        // "标签1"
inline constexpr int speak = 2;         // "标签2"
inline constexpr int play = 3;          // "标签3"
inline constexpr int unescape = 4;      // "标签4"
inline constexpr int focus = 5;         // "标签5"
inline constexpr int forum_music = 6;   // "标签6"
inline constexpr int queue_failed = 7;  // "标签7"
}  // namespace feedback_label

// The categories of "总分类" by their item values, each served by one channel.
namespace category {
inline constexpr int chat_room = 1;
inline constexpr int website = 2;
inline constexpr int radio_tv = 3;
inline constexpr int news = 4;
inline constexpr int music = 5;
inline constexpr int video = 6;
inline constexpr int audio_book = 7;
inline constexpr int novel = 8;
inline constexpr int query = 9;
inline constexpr int shopping = 10;
inline constexpr int forum = 11;
inline constexpr int first = chat_room, last = forum;
}  // namespace category
