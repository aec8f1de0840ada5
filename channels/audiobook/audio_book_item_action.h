#pragma once
// The leaf action of the audio-book channel: an episode's media address played in the
// built-in player, handed to the external player or the browser, or given to the download
// queue, and what was heard recorded in the recent list and as the album's listening
// position in the favourites.
#include <string>
#include <string_view>

class ChannelStep;

// Modes 1 (play), 2 (external player), 4 (browser), 5 (download queue) and 6 (play-queue
// item) act; any other mode does nothing. Runs on the step's own thread and reads the item
// title that the leaf step has set and the history's top, the album whose episode list is
// on show.
void audio_book_item_action(ChannelStep& step, int mode, std::string_view item);

// A single sound, which belongs to no album: played (mode 1 ends the play queue), handed to
// the external player or the browser, or given to the download queue, in the same modes,
// and nothing recorded of it.
void act_on_single_sound(ChannelStep& step, int mode, const std::string& address,
                         const std::string& name);
