#pragma once
// What the item actions take from the list on show for the user lists: the line of the
// album or book whose episode or chapter is at hand, and the row Back returns to.
#include <string>

class ChannelHost;
class ListModel;

// The line of the list that the history's top opened: its display name, "，" and its entry;
// empty without a history.
std::string history_top_line(ListModel& model);
// Back into the recent view (site 101) selects its first row, where the item at hand is
// about to move.
void select_first_row_on_back(ChannelHost& host, ListModel& model);
