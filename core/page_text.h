#pragma once
// The one reading of a fetched page body as text, for every layer that fetches pages (the
// channels, the daily services, the version check and the updater): a zero byte reads as a
// blank, never as the end of the page. A body's bytes can be read in no other way.
#include <string>
#include <string_view>

#include "platform/inet/page_body.h"

// In each, a zero of the body (a byte, a UTF-16 unit) reads as a blank.
enum class Charset {
  gbk,      // the body as GBK text
  utf8,     // UTF-8 converted to GBK
  utf16le,  // UTF-16LE converted to GBK, a leading byte-order mark left out
};

// The body as text, without the single-byte characters in remove (line breaks,
// backslashes); the bytes of two-byte characters are never touched.
std::string page_text_of(const platform::inet::PageBody& body, Charset charset,
                         std::string_view remove = {});

// UTF-16LE bytes (a last odd byte ignored) as GBK text, a leading byte-order mark left out
// and a zero unit read as a blank.
std::string utf16_to_gbk_text(std::string_view bytes);
