#pragma once
// Code-page conversion in place of the Windows multi-byte functions: GBK (code page 936),
// UTF-8 (65001) and UTF-16, on iconv; GBK is read through a table made from iconv's own
// CP936 at build time, iconv reading only what the table lacks. Conversions never fail: bytes that
// cannot be read become U+FFFD (UTF-8) or are read as single bytes of U+FFFD (GBK), and characters
// that the target lacks become "?", as the Windows defaults do.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int cp_gbk = 936;
inline constexpr int cp_utf8 = 65001;

// Reads bytes in the given code page (936 or 65001; anything else is taken as 936,
// the system's ANSI code page here).
std::u16string to_utf16(std::string_view bytes, int code_page);
// Writes UTF-16 in the given code page. Unpaired surrogates become "?".
std::string from_utf16(std::u16string_view text, int code_page);

// GBK read through the table alone into out, which has room for gbk.size() units: the
// units written, or -1 when the text holds a sequence the table lacks (to_utf16 then
// replaces it). Lets a caller fill its own string without a copy.
std::ptrdiff_t gbk_to_utf16_units(std::string_view gbk, char16_t* out);

std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);

}  // namespace platform
