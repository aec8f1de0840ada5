#include "core/page_text.h"

#include <algorithm>

#include "core/escapes.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"

std::string page_text_of(const platform::inet::PageBody& body, Charset charset,
                         std::string_view remove) {
  std::string text;
  if (charset == Charset::utf16le) {
    text = utf16_to_gbk_text(body.bytes_);
  } else {
    // A stray zero byte would end the text there (the UTF-8 conversion stops at it) and lose
    // the rows after it: it reads as a blank in every code page. No code page the sites send
    // has a zero byte inside a character, so the bytes are mended before the conversion.
    std::string raw = body.bytes_;
    std::replace(raw.begin(), raw.end(), '\0', ' ');
    text = charset == Charset::utf8 ? utf8_to_ansi(raw) : std::move(raw);
  }
  if (remove.empty()) return text;
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(text[i]) && i + 1 < text.size()) {
      kept.append(text, i, 2);
      ++i;
    } else if (remove.find(text[i]) == std::string_view::npos) {
      kept += text[i];
    }
  }
  return kept;
}

// A page's zero unit reads as a blank, as every page read of the program takes it: a stray
// zero would otherwise end the text there and lose the links after it. A byte-order mark
// only says how the units are written and is no character of the text.
std::string utf16_to_gbk_text(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    units[i] = unit == u'\0' ? u' ' : unit;
  }
  if (!units.empty() && units.front() == u'\xFEFF') units.erase(0, 1);
  return platform::from_utf16(units, platform::cp_gbk);
}
