#pragma once
// Conversions between UTF-8, UTF-16 and GBK text, and the decoders of escaped text
// ("\u" escapes of JSON, "%u" escapes of JavaScript). Every conversion reads its input up
// to the first zero (byte or unit) and returns the empty text for an empty input; the
// decoders of escaped text read a zero as a blank.
#include <string>
#include <string_view>

// UTF-8 bytes to GBK text (the system's ANSI code page here).
std::string utf8_to_ansi(std::string_view utf8);
// UTF-16 to GBK text, up to the first zero unit.
std::string utf16_to_ansi(std::u16string_view utf16);
// The text read in code_page when use_code_page is set, read as UTF-8 when it is not.
std::u16string text_to_utf16(std::string_view text, int code_page, bool use_code_page);
// The text written in code_page when use_code_page is set, in GBK when it is not.
std::string utf16_to_codepage_text(std::u16string_view utf16, int code_page, bool use_code_page);
// UTF-8 bytes to GBK, through UTF-16.
std::string utf8_to_gbk(std::string_view utf8);
// GBK text to a text holding its UTF-8 bytes, through UTF-16.
std::string gbk_to_utf8_text(std::string_view gbk);

// A zero in the text, or one an escape decodes to, is a blank for the three decoders below.
// Decodes JSON-style "\u" escapes and "%u"/"%" escapes of a text as a single-quoted JScript
// string literal passed to unescape() would; CR LF pairs and quotes survive unchanged.
// When the text cannot be such a literal (a lone line feed, a trailing backslash), "%u"
// and "%" escapes alone are decoded and everything else stays as it is.
std::string decode_unicode_escapes(std::string_view text);
// Replaces every prefix by "%u" and decodes the "%u" and "%" escapes as unescape() does;
// everything else (quotes, line breaks, backslashes) stays as it is.
std::string unescape_via_script_control(std::string_view text, std::string_view prefix);
// The handler of the escape-decoding hand-over: with value 1, work_text becomes
// unescape('<work_text>'); a text that cannot be such a literal is left as it is.
void label4_feedback(int value, std::string& work_text);
