#pragma once
// Percent-encoders for the sites' search words and parameters, which differ only in the
// bytes they keep and the character set they encode, and the one decoder. An encoded byte
// is "%" and two upper-case hexadecimal digits.
#include <string>
#include <string_view>

// Keeps ASCII letters and digits; encodes every other GBK byte.
std::string url_encode_alnum(std::string_view text);
// Keeps letters, digits and "*,-./@_"; encodes every other byte, "+" included.
std::string url_encode_keep_marks(std::string_view text);
// With keep_unreserved: keeps letters, digits, "-" and "."; without: encodes every byte.
// With to_utf8 the text's UTF-8 bytes are encoded instead of its GBK bytes.
std::string url_encode_bytes(std::string_view text, bool keep_unreserved = false,
                             bool to_utf8 = false);
// Each two-byte character as its UTF-8 bytes, encoded; of the single bytes only the marks
// "`~!@#$%^&*()-_=+[{]};:'\|,<.>/?", the double quote, CR, LF and TAB are encoded.
std::string url_encode_utf8(std::string_view text);
// The UTF-8 bytes of a GBK text, through UTF-16.
std::string gbk_to_utf8(std::string_view text);
// A GBK text in UTF-16 (without the terminating zero unit).
std::u16string ansi_to_utf16(std::string_view text);
// "%" and two hexadecimal digits of either case become that byte (an escape of 0 yields
// nothing); every other byte, a "%" that starts no escape included, stays.
std::string url_decode(std::string_view text);
