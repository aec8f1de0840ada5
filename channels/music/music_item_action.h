#pragma once
// The leaf of the music channel: a resolved song address played in the built-in player,
// handed to the external player or the browser, downloaded, or played as the play queue's
// current item, and recorded in the recent list and the favourites.
#include <string_view>

class ChannelStep;

// What a song's address is: an address cut from a page is always a network stream; only
// the local music channel hands over a file the user chose.
enum class SongSource { network, chosen_file };

// Modes 1, 2, 4, 5 and 6 act; any other does nothing. Runs on the song step's thread and
// reads what it has set: item title, item entry and item row.
void music_item_action(ChannelStep& step, int mode, std::string_view address, SongSource source);

// The item line of that kind recorded first in the recent list, then its access time in
// the favourites; the access time is left in the item state.
void record_music_item(ChannelStep& step, int kind);
