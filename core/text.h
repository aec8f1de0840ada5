#pragma once
// GBK text helpers used throughout the program. Text is GBK bytes in std::string;
// positions are 1-based byte positions and a failed search yields -1. Searches walk the
// text character by character: a byte of 0x80 or above starts a two-byte character, and
// a match never starts on its second byte (so "[" never matches inside a character
// whose trail byte is 0x5B). Ignoring case folds ASCII letters only.
#include <string>
#include <string_view>
#include <vector>

// The value of a hexadecimal digit of either case, or -1.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True when the byte starts a two-byte GBK character.
inline bool is_lead_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// First occurrence of needle at or after start (below 1 counts as 1); -1 when none.
// An empty needle is found at start when start lies within the text. The search finds the
// character boundary at start from the bytes just before it, so its cost does not grow with
// start on ordinary text; a loop of finds over one page should use a TextScanner, whose
// cost is linear in the page's length on any text.
int text_find(std::string_view text, std::string_view needle, int start = 1,
              bool ignore_case = false);

// Repeated searches in one text, for loops that cut a page into pieces: it keeps the
// character boundary where its last search stopped, and a search that starts at or after
// it resumes from there instead of finding its boundary anew. Results are text_find's for
// any start; the text must outlive the scanner.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) {}
  int find(std::string_view needle, int start = 1, bool ignore_case = false);
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  size_t boundary_ = 0;  // a byte offset at which a character starts
};
// Last occurrence of needle that starts at or before `before` (-1: anywhere); -1 when none.
int text_find_last(std::string_view text, std::string_view needle, int before = -1,
                   bool ignore_case = false);
inline bool text_contains(std::string_view text, std::string_view needle,
                          bool ignore_case = false) {
  return text_find(text, needle, 1, ignore_case) > 0;
}
// Number of non-overlapping occurrences.
int text_count(std::string_view text, std::string_view needle, bool ignore_case = false);

// Substrings by 1-based byte positions, clamped to the text; a length below 0 means to the end.
std::string text_mid(std::string_view text, int start, int length = -1);
std::string text_left(std::string_view text, int length);
std::string text_right(std::string_view text, int length);

// Every occurrence of from replaced by to, left to right without overlap.
std::string text_replace(std::string_view text, std::string_view from, std::string_view to,
                         bool ignore_case = false);

// Pieces between separators: a final empty piece is dropped, empty pieces between two
// separators are kept. The empty text gives no pieces; an empty separator gives the text.
std::vector<std::string> text_split(std::string_view text, std::string_view separator);

// Text without the spaces (ASCII and full-width) and control bytes (bytes of 32 or below)
// at its ends.
std::string trim_spaces_and_controls(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// The text after the left marker found from start, up to the next right marker. Either
// marker missing gives the empty text. "#引号" in a marker stands for a double quote.
std::string text_between(std::string_view text, std::string_view left, std::string_view right,
                         int start = 1, bool ignore_case = false);
// The text before the first marker / after the first marker; the empty text when missing.
std::string text_before(std::string_view text, std::string_view marker);
std::string text_after(std::string_view text, std::string_view marker);
