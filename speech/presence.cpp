/*
 * Answers from the file system alone whether speech can be offered: libquenvox.so must be a
 * regular file in the given folder, and one of the candidate directories must lead to a phontab
 * file. Errors from the file system count as absence.
 */
#include "speech/presence.h"

#include <cstdlib>

namespace {

bool espeak_data_present() {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto holds_data = [&](const fs::path& dir) {
    return fs::exists(dir / "phontab", ec) || fs::exists(dir / "espeak-ng-data" / "phontab", ec);
  };
  // An unset or empty variable is skipped, and one that leads to no data falls through to the
  // fixed paths.
  if (const char* dir = std::getenv("ESPEAK_DATA_PATH"); dir && *dir && holds_data(dir))
    return true;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/espeak-ng-data",
                          "/usr/share/espeak-ng-data", "/usr/local/share/espeak-ng-data"})
    if (holds_data(dir)) return true;
  return false;
}

}  // namespace

bool speech_runtime_present(const std::filesystem::path& program_folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(program_folder / "libquenvox.so", ec) &&
         espeak_data_present();
}
