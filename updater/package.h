#pragma once
// Unpacking the update package (a ZIP archive) over the program folder. Every entry is
// unpacked into a staging folder inside the target first and moved in only when all of
// them succeeded, so a failed or hostile package leaves the old program whole. Nothing is
// ever written outside the target: names with "..", absolute names, drive letters and
// symbolic links are refused, and so is a path that an existing link leads out of it.
#include <filesystem>
#include <functional>

// Called after each entry with entries done before it x 100 / total (0 after the first
// entry), and with 100 at the end.
using UnzipProgress = std::function<void(int percent)>;

// True when every entry was unpacked and moved in. An archive without entries holds no
// update and fails. Existing files are replaced whatever their permissions; a new file
// takes its permission bits from the archive when it was made on Unix (never set-id or
// writable by others), else those of the file it replaces, else rw-r--r--.
bool extract_package(const std::filesystem::path& archive, const std::filesystem::path& target,
                     const UnzipProgress& progress = {});
