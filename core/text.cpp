#include "core/text.h"

#include <cstring>

namespace {

char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Whether needle matches text at byte offset i. When ignoring case only single-byte
// characters fold; the trail byte of a two-byte character must match exactly.
bool matches_at(std::string_view text, size_t i, std::string_view needle, bool ignore_case) {
  if (i + needle.size() > text.size()) return false;
  if (!ignore_case)
    return text[i] == needle[0] && (needle.size() < 2 || text[i + 1] == needle[1]) &&
           std::memcmp(text.data() + i, needle.data(), needle.size()) == 0;
  for (size_t k = 0; k < needle.size(); ++k) {
    char a = text[i + k], b = needle[k];
    if (is_lead_byte(a)) {
      if (a != b || k + 1 >= needle.size() || text[i + k + 1] != needle[k + 1]) return false;
      ++k;
      continue;
    }
    if (fold(a) != fold(b)) return false;
  }
  return true;
}

size_t char_step(std::string_view text, size_t i) {
  return (is_lead_byte(text[i]) && i + 1 < text.size()) ? 2 : 1;
}

// The first character boundary at or after `from`, as a walk from the text's first byte
// finds it; `known` is a boundary at or before `from`. A character always starts right
// after a byte below 0x80 (a character of its own, or the second byte of a pair), and from
// there on a run of bytes of 0x80 and above is made of pairs: only that run decides.
size_t boundary_at_or_after(std::string_view text, size_t from, size_t known) {
  size_t run_start = from;
  while (run_start > known && is_lead_byte(text[run_start - 1])) --run_start;
  const bool inside_pair = (from - run_start) % 2 == 1 && from < text.size();
  return inside_pair ? from + 1 : from;
}

// The first byte at or after `from` that can start a match of needle, or npos.
size_t next_candidate(std::string_view text, std::string_view needle, size_t from,
                      bool ignore_case) {
  const char first = needle[0];
  if (ignore_case && fold(first) >= 'a' && fold(first) <= 'z') {
    const char lower = fold(first);
    for (size_t k = from; k < text.size(); ++k)
      if (fold(text[k]) == lower) return k;
    return std::string_view::npos;
  }
  const void* hit = std::memchr(text.data() + from, first, text.size() - from);
  return hit == nullptr ? std::string_view::npos
                        : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

// The first match at or after the boundary `i`, or npos; `i` ends where the scan stopped,
// on a boundary. The scan jumps to the bytes that equal the needle's first byte and works
// out the character boundary only there, from the run of lead bytes before the candidate.
size_t find_from_boundary(std::string_view text, std::string_view needle, size_t& i,
                          bool ignore_case) {
  const bool ascii_first = !is_lead_byte(needle[0]);
  while (i < text.size()) {
    const size_t c = next_candidate(text, needle, i, ignore_case);
    if (c == std::string_view::npos) break;
    if (ascii_first && !matches_at(text, c, needle, ignore_case)) {
      // An ASCII byte, or the second byte of a character: either way the next character
      // starts right after it, so the boundary is only worked out where the needle matches.
      i = c + 1;
      continue;
    }
    const size_t at = boundary_at_or_after(text, c, i);
    if (at != c) {
      i = at;  // the candidate was a trail byte
      continue;
    }
    i = c;
    if (matches_at(text, i, needle, ignore_case)) return i;
    i += char_step(text, i);
  }
  // Every byte left has been looked at; a boundary at the end ends the scan.
  i = text.size();
  return std::string_view::npos;
}

}  // namespace

int text_find(std::string_view text, std::string_view needle, int start, bool ignore_case) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  if (from > text.size()) return -1;
  if (needle.empty()) return from < text.size() ? start : -1;
  // A match only begins on a character boundary, also when start lies inside a character.
  size_t i = boundary_at_or_after(text, from, 0);
  const size_t at = find_from_boundary(text, needle, i, ignore_case);
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

int TextScanner::find(std::string_view needle, int start, bool ignore_case) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  if (from > text_.size()) return -1;
  if (needle.empty()) return from < text_.size() ? start : -1;
  size_t i = boundary_at_or_after(text_, from, from >= boundary_ ? boundary_ : 0);
  const size_t at = find_from_boundary(text_, needle, i, ignore_case);
  boundary_ = i;
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

int text_find_last(std::string_view text, std::string_view needle, int before, bool ignore_case) {
  if (needle.empty()) return -1;
  // Matches may overlap: each search goes on from the character after the last match.
  int found = -1;
  for (size_t i = 0;;) {
    const size_t at = find_from_boundary(text, needle, i, ignore_case);
    if (at == std::string_view::npos || (before > 0 && static_cast<int>(at + 1) > before)) break;
    found = static_cast<int>(at + 1);
    i = at + char_step(text, at);
  }
  return found;
}

int text_count(std::string_view text, std::string_view needle, bool ignore_case) {
  if (needle.empty()) return 0;
  int n = 0;
  for (size_t i = 0; i < text.size();) {
    if (matches_at(text, i, needle, ignore_case)) {
      ++n;
      i += needle.size();
    } else {
      i += char_step(text, i);
    }
  }
  return n;
}

std::string text_mid(std::string_view text, int start, int length) {
  if (start < 1) {
    if (length >= 0) length += start - 1;
    start = 1;
  }
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size() || length == 0) return {};
  if (length < 0) return std::string(text.substr(from));
  return std::string(text.substr(from, static_cast<size_t>(length)));
}

std::string text_left(std::string_view text, int length) {
  return length <= 0 ? std::string() : std::string(text.substr(0, static_cast<size_t>(length)));
}

std::string text_right(std::string_view text, int length) {
  if (length <= 0) return {};
  size_t n = static_cast<size_t>(length);
  return n >= text.size() ? std::string(text) : std::string(text.substr(text.size() - n));
}

std::string text_replace(std::string_view text, std::string_view from, std::string_view to,
                         bool ignore_case) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The text between matches goes over as one block. A match ends where the walk goes on,
  // so the byte after it is taken for a character boundary, as a walk from it would.
  size_t copied = 0, i = 0;
  for (size_t at;
       (at = find_from_boundary(text, from, i, ignore_case)) != std::string_view::npos;) {
    out.append(text.data() + copied, at - copied);
    out.append(to);
    copied = i = at + from.size();
  }
  out.append(text.data() + copied, text.size() - copied);
  return out;
}

std::vector<std::string> text_split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t piece_start = 0, i = 0;
  for (size_t at; (at = find_from_boundary(text, separator, i, false)) != std::string_view::npos;) {
    pieces.emplace_back(text.substr(piece_start, at - piece_start));
    piece_start = i = at + separator.size();
  }
  if (piece_start < text.size()) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

std::string trim_spaces_and_controls(std::string_view text) {
  static constexpr std::string_view wide_space = "\xA1\xA1";
  // Walk whole characters, so that a trail byte A1 is never taken for half a blank.
  size_t b = std::string_view::npos, e = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = char_step(text, i);
    bool blank = static_cast<unsigned char>(text[i]) <= 32 || text.substr(i, n) == wide_space;
    if (!blank) {
      if (b == std::string_view::npos) b = i;
      e = i + n;
    }
    i += n;
  }
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b, e - b));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); i += char_step(out, i))
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); i += char_step(out, i))
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  return out;
}

std::string text_between(std::string_view text, std::string_view left, std::string_view right,
                         int start, bool ignore_case) {
  const std::string l = text_replace(left, "#引号", "\"");
  const std::string r = text_replace(right, "#引号", "\"");
  int a = text_find(text, l, start, ignore_case);
  if (a < 0) return {};
  int from = a + static_cast<int>(l.size());
  int b = text_find(text, r, from, ignore_case);
  if (b < 0) return {};
  return text_mid(text, from, b - from);
}

std::string text_before(std::string_view text, std::string_view marker) {
  int p = text_find(text, marker);
  return p < 0 ? std::string() : text_left(text, p - 1);
}

std::string text_after(std::string_view text, std::string_view marker) {
  int p = text_find(text, marker);
  return p < 0 ? std::string() : text_mid(text, p + static_cast<int>(marker.size()));
}
