#pragma once
// The leaf action of the novel channel: a chapter's text shown in the reader, read aloud,
// read as one item of continuous reading or saved, and the work's reading position recorded
// in the recent novels and in the bookshelf.
#include <string>

class ChannelStep;

// Modes 1, 2, 4, 7 and 8 act; any other mode does nothing. Runs on the step's own thread
// and reads what the chapter step has set (item title, item index) and the history's top,
// the work whose chapter list is on show.
void novel_item_action(ChannelStep& step, int mode, std::string& text);
