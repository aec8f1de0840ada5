#pragma once
// The folder picker of the save, download and local-music settings.
#include <string>
#include <string_view>

// The chosen folder's path (GBK), trimmed, or the empty text when the user cancels.
// new_style is kept for the callers; every picker here has the newer look.
std::string browse_for_folder(std::string_view title = "请选择一个文件夹", bool include_files = false,
                              std::string_view initial_folder = {}, bool edit_box = false,
                              bool new_style = true);
