#pragma once
// Downloads, saving and user lists as the main window uses them.

#include <string_view>

// The item action of a download-queue run (mode 5), from any thread: starts the transfer of
// the resolved file address for the queue's current item.
void download_queue_start_item(std::string_view address);

// Handler of the FeedbackEvent "标签7": the ChannelMode of a failed queue run moves that
// queue on.
void label7_feedback(int value);

// At exit: ends the save and download threads by their cancel flags, each removing or
// keeping its partial file as its own rules say, without waiting for them.
void end_transfers_for_exit();
