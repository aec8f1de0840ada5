#pragma once
// What the players are allowed to open. Addresses cut from pages must not reach libVLC's
// other access modules (file://, v4l2://, smb://, screen:// ...) nor a file on this
// machine, so only the schemes of network streams pass. A local file reaches the players
// only through their own entry for a file the user chose (the local music channel and its
// file dialogs), which takes an absolute path without a scheme.
#include <array>
#include <string_view>

inline bool playable_address(std::string_view address) {
  static constexpr std::array<std::string_view, 5> kSchemes = {"http", "https", "mms", "rtsp",
                                                               "rtmp"};
  const size_t sep = address.find("://");
  if (sep == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, sep);
  for (std::string_view known : kSchemes) {
    if (known.size() != scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < known.size() && same; ++i) {
      char c = scheme[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == known[i];
    }
    if (same) return true;
  }
  return false;
}

// A file the user chose: an absolute path, never an address.
inline bool playable_file(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.find("://") == std::string_view::npos;
}
