#pragma once
// The leaf action of the news channel: an article's text shown in the reader, read aloud,
// read as one item of continuous reading or saved, then recorded in the recent news list.
#include <string>

class ChannelStep;

// Modes 1, 2, 4 and 7 act; any other mode does nothing. Runs on the step's own thread and
// reads what the article step has set: item entry, item index and reader title.
void news_item_action(ChannelStep& step, int mode, std::string& text);
