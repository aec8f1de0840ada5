#pragma once
// The folder picker as one call.
#include <string>
#include <string_view>

namespace platform::ui {

// Lets the user pick a folder (with include_files also a file) starting at initial_folder;
// edit_box adds a box where a path can be typed. Returns the choice in GBK, trimmed, or
// "" when cancelled. Goes through the dialog responder like every box.
std::string pick_folder(std::string_view title_gbk, std::string_view initial_folder_gbk,
                        bool include_files, bool edit_box);

}  // namespace platform::ui
