#include "core/page_text.h"

#include <algorithm>

#include "core/escapes.h"
#include "core/text.h"

std::string page_text_of(std::string_view body, Charset charset, std::string_view remove) {
  // A stray zero byte would end the text there (the UTF-8 conversion stops at it) and lose
  // the rows after it: it reads as a blank in every code page. No code page the sites send
  // has a zero byte inside a character, so the bytes are mended before the conversion.
  std::string raw(body);
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  std::string text = charset == Charset::utf8 ? utf8_to_ansi(raw) : std::move(raw);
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
