#pragma once
// The writers that run whenever an item is opened, played or read: three put the item at
// the top of its category's recent list, one stamps the access time into its favourites
// line. They run on their caller's thread; each file is changed under its own lock.
#include <string>
#include <string_view>

#include "core/dates.h"
#include "core/item_state.h"

// "2026年12月7日9时5分": the date, then the hour, minute and second down to the last that is
// not 0 (nothing at midnight), no leading zeros.
std::string access_time_text(const DateParts& time);
std::string access_time_now();

// Puts the item first in the recent list of categories 2, 3, 4, 5, 6, 10 and 11 with the
// access time now, dropping the older lines of the same address; keeps at most 100 of them.
// A web-site or radio row selected (current_entry) decides the category before the item.
void record_recent_item(ItemState& items, int kind, std::string_view current_entry);
// Stamps access_time_text into the item's favourites line; never adds a line.
void touch_favourite_item(const ItemState& items, int kind, std::string_view current_entry);
// As record_recent_item for a video, audio book or novel (categories 6, 7, 8), also storing
// the bookmark (item_title) and the row (item_row_text).
void record_recent_episode_item(ItemState& items, int kind);
// As record_recent_episode_item for an audio book or forum thread (categories 7, 11); an
// album of sites {7} and {8} and a thread of site {1} are known by their address prefix.
void record_recent_audio_or_forum(ItemState& items, int kind);
