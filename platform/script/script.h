#pragma once
// In place of a script engine. The only scripts the program ever evaluated were a text
// placed inside a single-quoted JScript string literal and passed to unescape(), and two
// small character-reference helpers; this layer does exactly that natively, so that page
// text can never run as script. Where a script engine would have failed (the text ends
// the literal early, breaks a line, or ends in a backslash), the result is nothing.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of a JScript string literal whose inside is `body`, delimited by `quote`.
// Escapes take their JScript meaning (\b \f \n \r \t, \v as "v", \xHH, \uHHHH, octal
// \0 to \377, a line continuation, any other character as itself).
std::optional<std::u16string> jscript_string_literal(std::u16string_view body,
                                                     char16_t quote = u'\'');
// JScript's unescape(): "%u" and four hexadecimal digits become that code unit, "%" and two
// hexadecimal digits the code point U+00HH; any other "%" stays.
std::u16string jscript_unescape(std::u16string_view text);
// unescape('<body>'): the literal, then unescape(); nothing where the script would fail.
std::optional<std::u16string> eval_unescape_literal(std::u16string_view body);

// The two character-reference helpers, on GBK text. ascii_to_unicode writes every
// character as "&#" + its UTF-16 code + ";"; unicode_to_ascii joins the characters of every
// "&#" + decimal digits + ";" in the text and is empty when there is none.
std::string script_ascii_to_unicode(std::string_view gbk);
std::string script_unicode_to_ascii(std::string_view gbk);

}  // namespace platform
