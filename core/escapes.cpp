#include "core/escapes.h"

#include <algorithm>

#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/script/script.h"

namespace {

std::string_view up_to_zero(std::string_view s) {
  return s.substr(0, s.find('\0'));
}
std::u16string_view up_to_zero(std::u16string_view s) {
  return s.substr(0, s.find(u'\0'));
}

std::string u16_to_gbk(std::u16string_view u16) {
  return platform::from_utf16(up_to_zero(u16), platform::cp_gbk);
}

// The decoders read and give a zero (a zero byte, or an escape such as "%u0000" decoded)
// as a blank, as a page's zero byte reads: a zero would end the text there and lose
// everything after it.
std::u16string escaped_text(std::string_view gbk) {
  std::string text(gbk);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return platform::to_utf16(text, platform::cp_gbk);
}
std::string decoded_text(std::u16string decoded) {
  std::replace(decoded.begin(), decoded.end(), u'\0', u' ');
  return platform::from_utf16(decoded, platform::cp_gbk);
}

// Stands in for a quote inside the literal, and for CR LF, while a text passes through it.
constexpr std::string_view kQuoteMask = "’";
constexpr std::string_view kLineMask = "{$}";

}  // namespace

std::string utf8_to_ansi(std::string_view utf8) {
  return platform::utf8_to_gbk(up_to_zero(utf8));
}

std::string utf16_to_ansi(std::u16string_view utf16) {
  return u16_to_gbk(utf16);
}

std::u16string text_to_utf16(std::string_view text, int code_page, bool use_code_page) {
  return platform::to_utf16(up_to_zero(text), use_code_page ? code_page : platform::cp_utf8);
}

std::string utf16_to_codepage_text(std::u16string_view utf16, int code_page, bool use_code_page) {
  return platform::from_utf16(up_to_zero(utf16), use_code_page ? code_page : platform::cp_gbk);
}

// These two go straight from one code page to the other: the result is the one the way
// through UTF-16 gives (a byte that cannot be read becomes U+FFFD, which GBK writes as
// "?"), at half the cost.
std::string utf8_to_gbk(std::string_view utf8) {
  return platform::utf8_to_gbk(up_to_zero(utf8));
}

std::string gbk_to_utf8_text(std::string_view gbk) {
  return platform::gbk_to_utf8(up_to_zero(gbk));
}

std::string decode_unicode_escapes(std::string_view text) {
  std::string v = text_replace(text, "\r\n", kLineMask);
  if (!v.empty() && v[0] == '\r') v = text_replace(v, "\r", "");
  v = text_replace(v, "\\u", "%u");
  v = text_replace(v, "'", kQuoteMask);

  std::string r;
  if (auto decoded = platform::eval_unescape_literal(escaped_text(v)))
    r = decoded_text(std::move(*decoded));
  if (r.empty()) r = decoded_text(platform::jscript_unescape(escaped_text(v)));

  r = text_replace(r, kQuoteMask, "'");
  return text_replace(r, kLineMask, "\r\n");
}

// Only the page's "%u" and "%" escapes are meant: read as a script literal first, a page
// holding one quote or line break (a title such as "Let's go") would give nothing at all.
std::string unescape_via_script_control(std::string_view text, std::string_view prefix) {
  return decoded_text(platform::jscript_unescape(escaped_text(text_replace(text, prefix, "%u"))));
}

void label4_feedback(int value, std::string& work_text) {
  if (value != 1) return;
  if (auto decoded = platform::eval_unescape_literal(escaped_text(work_text)))
    work_text = decoded_text(std::move(*decoded));
}
