#pragma once
// What the channels' leaf steps hand to speech and the reader: the leaf action of text
// items and the reading-queue items, called on the step's own thread. Each runs its part
// with the receiving speech control on the user-interface thread, and nothing once the step
// has been ended (which is decided there).
#include <string_view>

class ChannelStep;

// Mode 1 shows the text in the reader window; 2 speaks it outside the queue, under the
// reader title; 4 speaks a reading-queue item (speak_reading_item with its title line);
// 7 and 8 hand the text to the save queue (its own file, the book). Nothing happens for
// other modes.
void text_item_action(ChannelStep& step, int mode, std::string_view text);

// A reading-queue item after the "pass" cue: the text, headed by six blanks, the item title
// and CR LF when title_line is set. What is being read is then the item title, "_" and the
// name of the list that reading began from.
void speak_reading_item(ChannelStep& step, std::string_view text, bool title_line);

// A reading-queue item that names itself: after the "pass" cue six blanks, the title, CR LF
// and the text are spoken, and what is being read is the title alone.
void speak_titled_reading_item(ChannelStep& step, std::string_view title, std::string_view text);

// After text_item_action's mode 2: the text spoken is an item of the given line (title,
// "，" and entry) under the given title, not a plain text.
void set_reading_item(ChannelStep& step, std::string_view line, std::string_view title);
