#pragma once
// The favourites view (site 100) and the recent view (site 101) of the forum, shopping,
// video, radio and television and web-site channels: the saved view of the frame over the
// category's saved lists, with each channel's columns, captions, controls and menu items,
// given once in one table. The views run on the user-interface thread.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"
#include "channels/frame/site.h"

class ChannelStep;

// The fields of a saved line that a view's columns show.
enum class SavedField {
  author,        // "<" ... ">" after the source (forum)
  source,        // "【" ... "】" of the entry
  posting_time,  // the last "#%" ... "%#"
  bookmark,      // the last "#$" ... "$#": the last episode seen
  access_time,   // the last "!@" ... "@!", as relative_time_text; empty stays empty
};
// The texts of the fields of a line whose entry (its tail) is given.
std::vector<std::string> saved_fields(std::string_view line, std::string_view entry,
                                      std::span<const SavedField> fields);

// The lines of a category's favourites (site 100) or recent list (101), a missing file
// created empty.
std::vector<std::string> saved_view_lines(int category, int site);

// The list step and the search step of the view of the input's site, by its category;
// nothing for a category without these views.
void channel_view_list(ChannelStep& step, const StepInput& in);
void channel_view_search(ChannelStep& step, const StepInput& in);
// The dispatch of sites 100 and 101: the list step, then the search ("[step2]"; the web-site
// channel searches with "[sousuo]").
inline constexpr StepDef channel_view_steps[] = {
    {.label = "[step1](", .run = channel_view_list},
    {.label = "[step2]", .run = channel_view_search},
};
inline constexpr StepDef website_view_steps[] = {
    {.label = "[step1](", .run = channel_view_list},
    {.label = "[sousuo]", .run = channel_view_search},
};

// What a leaf step does once it has opened an item: the item line (display name, "，",
// entry) recorded first in the recent list, its favourites line stamped with the time, and
// in a view (site combo at 100 or more) the row's last column "刚刚(" + time + ")".
void record_opened_item(ChannelStep& step, const StepInput& in);
