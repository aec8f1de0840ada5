/*
 * Evaluates string-literal escapes and percent escapes over UTF-16 text, and converts GBK text to
 * and from decimal character references. The literal evaluator runs first and may yield nothing;
 * its output then goes through the percent decoder, which accepts any input. Both read hexadecimal
 * digits through one bounds-checked helper whose -1 means the escape is malformed and its text is
 * kept. No state is held between calls.
 */
#include "platform/script/script.h"

#include "platform/codepage/codepage.h"

namespace platform {
namespace {

int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The code unit of `digits` hexadecimal digits at s[i], or -1.
int hex_at(std::u16string_view s, size_t i, int digits) {
  // Checked before any indexing, so callers may pass a position at or past the end.
  if (i + static_cast<size_t>(digits) > s.size()) return -1;
  int v = 0;
  for (int k = 0; k < digits; ++k) {
    int d = hex_value(s[i + static_cast<size_t>(k)]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool is_line_break(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::optional<std::u16string> jscript_string_literal(std::u16string_view body, char16_t quote) {
  std::u16string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char16_t c = body[i];
    // Only an unescaped quote or line break gets here, since the escape branch below consumes the
    // unit after a backslash.
    if (c == quote || is_line_break(c)) return std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i >= body.size()) return std::nullopt;  // the backslash escapes the closing quote
    c = body[i];
    switch (c) {
      case u'b':
        out += u'\b';
        break;
      case u'f':
        out += u'\f';
        break;
      case u'n':
        out += u'\n';
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      case u'v':
        out += u'v';
        break;  // JScript never knew \v
      case u'\r':
        // CR LF is one continuation. Left behind, the LF would be read next as a bare line break
        // and fail the whole literal.
        if (i + 1 < body.size() && body[i + 1] == u'\n') ++i;
        break;  // line continuation
      case u'\n':
      case 0x2028:
      case 0x2029:
        break;
      case u'x':
      case u'u': {
        int digits = c == u'x' ? 2 : 4;
        int v = hex_at(body, i + 1, digits);
        // A malformed escape loses just its backslash, and what follows is read as ordinary text:
        // \xZ1 gives xZ1.
        if (v < 0) {
          out += c;
        } else {
          out += static_cast<char16_t>(v);
          i += static_cast<size_t>(digits);
        }
        break;
      }
      default:
        if (c >= u'0' && c <= u'7') {
          // Octal: up to three digits while the value stays within 255.
          int v = c - u'0';
          // A first digit of 4 to 7 allows one more: \377 is 255, but \400 is \40 (32) followed by
          // a plain 0.
          int max_digits = c <= u'3' ? 3 : 2;
          for (int k = 1;
               k < max_digits && i + 1 < body.size() && body[i + 1] >= u'0' && body[i + 1] <= u'7';
               ++k)
            v = v * 8 + (body[++i] - u'0');
          out += static_cast<char16_t>(v);
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::u16string jscript_unescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      if (i + 1 < text.size() && text[i + 1] == u'u') {
        int v = hex_at(text, i + 2, 4);
        if (v >= 0) {
          out += static_cast<char16_t>(v);
          // Five here and one from the loop step past all six units of %u4E2D.
          i += 5;
          continue;
        }
      }
      int v = hex_at(text, i + 1, 2);
      if (v >= 0) {
        out += static_cast<char16_t>(v);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::u16string> eval_unescape_literal(std::u16string_view body) {
  // Order matters: \x2541 first becomes %41, which the second pass turns into A.
  auto literal = jscript_string_literal(body);
  if (!literal) return std::nullopt;
  return jscript_unescape(*literal);
}

std::string script_ascii_to_unicode(std::string_view gbk) {
  std::string out;
  // to_string writes the code unit as a decimal number, so A becomes &#65;.
  for (char16_t c : to_utf16(gbk, cp_gbk)) out += "&#" + std::to_string(c) + ";";
  return out;
}

std::string script_unicode_to_ascii(std::string_view gbk) {
  std::u16string chars;
  // The shortest reference, &#0;, takes four bytes, so a later start cannot match.
  for (size_t i = 0; i + 3 < gbk.size(); ++i) {
    if (gbk[i] != '&' || gbk[i + 1] != '#') continue;
    size_t j = i + 2;
    unsigned long code = 0;
    // Reads at most ten digits; a longer run then fails the semicolon test and is skipped.
    while (j < gbk.size() && gbk[j] >= '0' && gbk[j] <= '9' && j - i < 12)
      code = code * 10 + static_cast<unsigned long>(gbk[j++] - '0');
    if (j == i + 2 || j >= gbk.size() || gbk[j] != ';') continue;
    // String.fromCharCode keeps the low 16 bits.
    chars += static_cast<char16_t>(code & 0xFFFF);
    i = j;
  }
  return from_utf16(chars, cp_gbk);
}

}  // namespace platform
