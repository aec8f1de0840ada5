#pragma once
// The two ends of the forum channel at the output services: the item action of its text
// steps (reader, speech, continuous reading, saving), and the background music of a thread
// page, offered when the page is built and played item by item through the play queue.
#include <functional>
#include <string>

class ChannelHost;
class ChannelStep;
class ListModel;
struct PlayQueue;

// Modes 1, 2, 4, 7 and 8 act; any other mode does nothing. Reads the item title that the
// text step set and the thread on the history's top.
void forum_item_action(ChannelStep& step, int mode, const std::string& text);

// What the background-music question works on: the window (its boxes, the thread page's
// music pieces, the now-playing item), the list's current row, the play queue, whether
// "随机播放" is ticked, and the forum's routine run directly with mode 1.
struct ForumMusic {
  ChannelHost& host;
  ListModel& list;
  PlayQueue& queue;
  bool shuffle = false;
  std::function<void()> play;
};
// The handler of the FeedbackEvent "标签6", on the user-interface thread while the thread
// page waits: asks whether to play the page's music and, on Yes, queues and plays it.
void main_label6_feedback_event(const ForumMusic& music);

// The queue line of the i-th music file of a page (i from 1).
std::string music_queue_line(int i, std::string_view address);
