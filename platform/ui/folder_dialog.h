#pragma once
// The folder picker of the save, download and local-music settings, as one call.
#include <string>
#include <string_view>

namespace platform::ui {

// Lets the user pick a folder (with include_files also a file) starting at initial_folder;
// edit_box adds a box where a path can be typed. Returns the choice in GBK, trimmed, or
// "" when cancelled. new_style is kept for the callers: every picker here has the newer
// look. Goes through the dialog responder like every box.
std::string browse_for_folder(std::string_view title_gbk = "请选择一个文件夹",
                              bool include_files = false, std::string_view initial_folder_gbk = {},
                              bool edit_box = false, bool new_style = true);

}  // namespace platform::ui
