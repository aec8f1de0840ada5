/*
 * Turns bytes into percent escapes and back. Three of the encoders only choose which bytes stay
 * and hand that rule to one shared loop, while url_encode_utf8 walks by character, since it
 * converts each two-byte character on its own. The functions share no state.
 */
#include "core/url.h"

#include "core/escapes.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"

namespace {

bool is_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void append_escape(std::string& out, unsigned char c) {
  out += '%';
  out += byte_to_hex(c);
}

template <typename Keep>
std::string encode(std::string_view text, Keep keep) {
  std::string out;
  // Three output bytes for each input byte is the worst case, when every byte becomes an escape.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      append_escape(out, c);
    }
  }
  return out;
}

}  // namespace

std::string url_encode_alnum(std::string_view text) {
  return encode(text, is_alnum);
}

std::string url_encode_keep_marks(std::string_view text) {
  static constexpr std::string_view marks = "*,-./@_";
  return encode(text, [](unsigned char c) {
    return is_alnum(c) || marks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

std::string url_encode_bytes(std::string_view text, bool keep_unreserved, bool to_utf8) {
  const std::string bytes = to_utf8 ? gbk_to_utf8_text(text) : std::string(text);
  return encode(bytes, [keep_unreserved](unsigned char c) {
    return keep_unreserved && (is_alnum(c) || c == '-' || c == '.');
  });
}

std::string url_encode_utf8(std::string_view text) {
  static constexpr std::string_view marks = "`~!@#$%^&*()-_=+[{]};:'\\|,<.>/?\"\r\n\t";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 128) {
      // A lead byte that ends the text is converted alone, as substr stops at the end; i then
      // passes the size and the loop ends.
      for (char b : gbk_to_utf8(text.substr(i, 2)))
        append_escape(out, static_cast<unsigned char>(b));
      i += 2;
      continue;
    }
    // A space is not among the marks and stays, while "%" becomes "%25", so text that is already
    // escaped gets escaped again.
    if (marks.find(static_cast<char>(c)) != std::string_view::npos) {
      append_escape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string gbk_to_utf8(std::string_view text) {
  const std::u16string u16 = ansi_to_utf16(text);
  return platform::from_utf16(u16, platform::cp_utf8);
}

std::u16string ansi_to_utf16(std::string_view text) {
  return text_to_utf16(text, platform::cp_gbk, true);
}

std::string url_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", but "%4" stays.
    // Output is not scanned again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_digit_value(text[i + 1]), lo = hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        if (hi * 16 + lo != 0) out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
