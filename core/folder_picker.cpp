/*
 * Passes the request to the platform's folder dialog and returns its result unchanged.
 */
#include "core/folder_picker.h"

#include "platform/ui/folder_dialog.h"

// pick_folder takes initial_folder before include_files, the reverse of the order here.
std::string browse_for_folder(std::string_view title, bool include_files,
                              std::string_view initial_folder, bool edit_box, bool /*new_style*/) {
  return platform::ui::pick_folder(title, initial_folder, include_files, edit_box);
}
