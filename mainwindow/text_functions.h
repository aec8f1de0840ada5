#pragma once
// The two text functions of the script component "脚本组件1", which the shopping channel
// calls: characters to decimal character references and back. Texts are GBK.
#include <string>
#include <string_view>

// Every character as "&#" + its character code (UTF-16) + ";".
std::string ascii_to_unicode(std::string_view content);
// The characters of every "&#" digits ";" in the text, joined; the empty text when none.
std::string unicode_to_ascii(std::string_view content);
