#pragma once
// Escaped page text (script string escapes, "%u" codes) decoded by the main window's
// handler of "标签4" on the user-interface thread, as unescape('<text>') decodes it.
#include <string>
#include <string_view>

class ChannelStep;

// A text made the inside of a single-quoted script literal that reads back as the text:
// its quotes and line breaks escaped and a dangling backslash doubled; its escapes kept.
std::string as_quoted_literal(std::string_view text);
// The text decoded in place through "标签4" with 1; false when the step was ended.
bool decode_escaped(ChannelStep& step, std::string& text);
