#pragma once
// What the players are allowed to open. Addresses cut from pages must not reach libVLC's
// other access modules (file://, v4l2://, smb://, screen:// ...), so only the schemes of
// network streams pass, and, without a scheme, an absolute file path (local music that
// the user chose).
#include <array>
#include <string_view>

inline bool playable_address(std::string_view address) {
  static constexpr std::array<std::string_view, 5> kSchemes = {"http", "https", "mms", "rtsp",
                                                               "rtmp"};
  const size_t sep = address.find("://");
  if (sep == std::string_view::npos) return !address.empty() && address.front() == '/';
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
