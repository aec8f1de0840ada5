#pragma once
// Downloads, saving and user lists as the main window uses them.

// Handler of the FeedbackEvent "标签7": the ChannelMode of a failed queue run moves that
// queue on.
void label7_feedback(int value);

// At exit: ends the save and download threads by their cancel flags, each removing or
// keeping its partial file as its own rules say, without waiting for them.
void end_transfers_for_exit();
