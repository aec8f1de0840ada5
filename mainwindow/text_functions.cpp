/*
 * Converts GBK text to decimal character references and back, with UTF-16 units as the step
 * between. A character outside the 16-bit range becomes two references, one for each surrogate,
 * and the reverse joins them again.
 */
#include "mainwindow/text_functions.h"

#include "platform/codepage/codepage.h"

std::string ascii_to_unicode(std::string_view content) {
  std::string out;
  for (char16_t unit : platform::to_utf16(content, platform::cp_gbk))
    out += "&#" + std::to_string(static_cast<unsigned>(unit)) + ";";
  return out;
}

std::string unicode_to_ascii(std::string_view content) {
  std::u16string units;
  for (size_t i = 0; i + 2 < content.size(); ++i) {
    if (content[i] != '&' || content[i + 1] != '#') continue;
    size_t j = i + 2;
    unsigned long code = 0;
    // Reading stops once the code passes 0xFFFF, so a long run of digits cannot overflow.
    while (j < content.size() && content[j] >= '0' && content[j] <= '9' && code <= 0xFFFF)
      code = code * 10 + static_cast<unsigned long>(content[j++] - '0');
    if (j == i + 2 || j >= content.size() || content[j] != ';') continue;
    // A code beyond one UTF-16 unit cannot come from ascii_to_unicode; it is dropped.
    if (code <= 0xFFFF) units += static_cast<char16_t>(code);
    // Continues after the semicolon; a malformed reference is instead rescanned from its next
    // character.
    i = j;
  }
  return platform::from_utf16(units, platform::cp_gbk);
}
