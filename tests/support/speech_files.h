#pragma once
// The files of a program folder, which it holds side by side: the speech library finds the
// other two beside itself only, never in the build's folder.
#include <filesystem>
#include <system_error>

inline constexpr const char* speech_library_files[] = {
    "libquenvox.so", "libtessarin_platform_audio.so", "libibmeci.so"};

// Links (or, across file systems, copies) a file of the build's program folder into folder.
inline void install_program_file(const std::filesystem::path& folder, const char* file) {
  namespace fs = std::filesystem;
  const fs::path from = fs::path(TESSARIN_PROGRAM_DIR) / file;
  std::error_code ec;
  fs::create_hard_link(from, folder / file, ec);
  if (ec) fs::copy_file(from, folder / file, fs::copy_options::overwrite_existing);
}

// The speech library's files of the build's program folder, into folder.
inline void install_speech_files(const std::filesystem::path& folder) {
  for (const char* file : speech_library_files) install_program_file(folder, file);
}
