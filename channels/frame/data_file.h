#pragma once
// The shipped data files that channels list: read whole, cut into groups at "(#" with the
// group texts kept in side_entries, and lines of a name and an address split at a "，".
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"
#include "channels/frame/rows.h"
#include "core/data_files.h"

class ChannelStep;

// Every shipped data file that a step reads.
inline constexpr const DataFile* step_data_files[] = {
    &data_file::menus,   &data_file::radio,       &data_file::television, &data_file::rooms,
    &data_file::sitemap, &data_file::blind_sites, &data_file::regions,
};

// The one read of a shipped data file by a step: a file that is missing, damaged or empty
// is named in a box of the step's host before its list, which holds what could be read, if
// anything (a missing file reads as the empty text); an ended step shows no box.
std::string read_data_file(ChannelStep& step, const DataFile& file);
// The text split at a separator: what comes before the first one, then the piece after
// each ("(#" cuts a data file into its groups).
std::vector<std::string> pieces_with_head(std::string_view text, std::string_view separator);
// A line of a name and an address: the name before the first (or the last) "，", the
// address after it, the entry head before the address. A line without one has an empty
// name and is all address.
enum class NameEnd { first_comma, last_comma };
Row name_address_row(std::string_view line, std::string_view entry_head,
                     NameEnd end = NameEnd::first_comma);
// The group list of a data file in one untitled column of the width: after the rows given,
// one row per group (the name before its first "#)"), every row with the entry and with its
// piece beside it in side_entries. The menu items given are hidden; mode 1 selects no row.
void show_group_list(ChannelStep& step, int width, std::string_view file_text,
                     std::string_view entry, Rows rows, std::span<const MenuShown> hidden);
// The piece of the group row chosen: in mode 1 the selected row's, otherwise the row
// recorded one element below the history's top; side entry (row + offset), counted from 1.
// Nothing when the step has been ended.
std::optional<std::string> chosen_side_entry(ChannelStep& step, int mode, int offset);
