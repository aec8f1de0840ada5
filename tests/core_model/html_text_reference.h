#pragma once
// HTML to text by its rules as they are stated, one step after another over the whole text:
// the removers round by round, each entity of the table a replace pass of its own in the
// table's order, then the lines. Slow on large pages and plain to read: the rule that the
// fast conversion must reproduce byte for byte.
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"

namespace reference {

// Round by round: take the run from the first opening token to the first closing token
// after it, remove every occurrence of that run, start again.
inline void remove_runs(std::string& t, std::string_view open, std::string_view close,
                        bool ignore_case) {
  for (;;) {
    const int s = text_find(t, open, 1, ignore_case);
    const int e = s < 0 ? -1 : text_find(t, close, s, ignore_case);
    if (e < 0) return;
    t = text_replace(t, text_mid(t, s, e + static_cast<int>(close.size()) - s), "", ignore_case);
  }
}

inline std::string html_to_text(std::string t) {
  remove_runs(t, "<script", "</script>", true);
  remove_runs(t, "<style", "</style>", true);
  remove_runs(t, "<", ">", false);
  const std::pair<std::string_view, std::string_view> entities[] = {
      {"&nbsp;", " "},  {"\t", ""},       {"&#183;", "·"},   {"&mdash;", "—"},  {"&#8212;", "—"},
      {"&ldquo;", "“"}, {"&rdquo;", "”"}, {"&lt;", "<"},     {"&amp;", "&"},    {"&gt;", ">"},
      {"&quot;", "\""}, {"&apos;", "'"},  {"&hellip;", "…"}, {"&middot;", "·"}, {"&nbsp", " "}};
  for (const auto& [from, to] : entities) t = text_replace(t, from, to, from.starts_with("&nbsp"));
  std::string out;
  for (const auto& line : text_split(t, "\r\n"))
    if (line.find_first_not_of(" \t\n\r\f\v") != std::string::npos) out += line + "\r\n";
  return text_replace(out, "#huanhang#", "\r\n");
}

}  // namespace reference
