#pragma once
// How opening a row runs its channel step: by the category and the markers of the entry,
// on the user-interface thread or on the list worker, with which ChannelMode, and whether a
// page number is asked first.
#include <string_view>

struct OpenPlan {
  enum class Run {
    nothing,       // no channel for this category
    ui,            // call the channel on the user-interface thread
    worker,        // start it on the list worker
    news_video,    // show the news video in the video window, no step
    player_check,  // run it on the worker with 2 once an external player is set
  };
  Run run = Run::nothing;
  int mode = 1;
  bool page_input = false;  // ask the page number first; cancelled, nothing runs
};

// voice: "默认使用音库输出正文(&B)" checked; player: "默认调用外部播放器播放项目(&M)" checked.
OpenPlan plan_open(int category, std::string_view entry, bool voice, bool player);

// The page typed for a page-jump row: the text when its value is above 0.0000001, else "1".
std::string page_number_from_input(std::string_view typed);
