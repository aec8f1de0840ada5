/*
 * Wraps a text for a script literal and sends it through step.work_text to the feedback handler,
 * then takes the result from there.
 */
#include "channels/frame/escape_decode.h"

#include "channels/frame/channel_step.h"
#include "core/text.h"

std::string as_quoted_literal(std::string_view text) {
  std::string literal;
  literal.reserve(text.size());
  size_t backslashes = 0;  // the run just before, which escapes the next character when odd
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The second byte of a two-byte character can equal a backslash, so both are copied together
    // and end the run.
    if (is_lead_byte(c) && i + 1 < text.size()) {
      literal.append(text.substr(i++, 2));
      backslashes = 0;
      continue;
    }
    // After an odd run the backslash is already there, so a line break adds just its letter.
    const bool escaped = backslashes % 2 == 1;
    if (c == '\'' && !escaped)
      literal += "\\'";
    else if (c == '\r')
      literal += escaped ? "r" : "\\r";
    else if (c == '\n')
      literal += escaped ? "n" : "\\n";
    else
      literal += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  if (backslashes % 2 == 1) literal += '\\';
  return literal;
}

bool decode_escaped(ChannelStep& step, std::string& text) {
  step.work_text = as_quoted_literal(text);
  if (!step.send_feedback_event(feedback_label::unescape, 1)) return false;
  text = step.work_text;
  return true;
}
