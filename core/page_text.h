#pragma once
// The one reading of a fetched page body as text, for every layer that fetches pages (the
// channels, the daily services, the version check and the updater): a zero byte reads as a
// blank, never as the end of the page.
#include <string>
#include <string_view>

// In either, a zero byte of the body reads as a blank.
enum class Charset {
  gbk,   // the body as GBK text
  utf8,  // UTF-8 converted to GBK
};

// The body as text, without the single-byte characters in remove (line breaks,
// backslashes); the bytes of two-byte characters are never touched.
std::string page_text_of(std::string_view body, Charset charset, std::string_view remove = {});
