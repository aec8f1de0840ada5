#pragma once
// The speech library's files, which a program folder holds side by side: the speech library
// finds the other two beside itself only, never in the build's folder.
#include <filesystem>
#include <system_error>

inline constexpr const char* speech_library_files[] = {
    "libquenvox.so", "libtessarin_platform_audio.so", "libibmeci.so"};

// Links (or, across file systems, copies) the speech library's files of the build's program
// folder into folder.
inline void install_speech_files(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (const char* file : speech_library_files) {
    const fs::path from = fs::path(TESSARIN_PROGRAM_DIR) / file;
    std::error_code ec;
    fs::create_hard_link(from, folder / file, ec);
    if (ec) fs::copy_file(from, folder / file, fs::copy_options::overwrite_existing);
  }
}
