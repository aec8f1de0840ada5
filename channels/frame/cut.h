#pragma once
// Cutting a page into the pieces of its rows. Markers are found with the GBK-aware text
// search, so a marker never matches inside a two-byte character, and every cut resumes
// where the last one ended, so a page is cut in one pass however many rows it holds.
// Positions are 1-based; a cut whose marker is missing is empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Walks a page from its start; the cursor always stands on a character boundary.
class PageCursor {
 public:
  explicit PageCursor(std::string_view page) : page_(page) {}

  // Moves just past the next marker; false, and the cursor stays, when there is none.
  bool skip(std::string_view marker);
  // The text from here up to the next marker, moving past that marker; nothing, and the
  // cursor stays, when the marker is missing.
  std::optional<std::string> take_until(std::string_view marker);
  // The same as a view into the page.
  std::optional<std::string_view> view_until(std::string_view marker);
  // The text between the next left marker and the right marker after it, moving past the
  // right one; nothing, and the cursor stays, when either is missing.
  std::optional<std::string> between(std::string_view left, std::string_view right);
  // Whether the marker lies ahead, without moving.
  bool ahead(std::string_view marker) const { return find(marker) != std::string_view::npos; }

  int position() const { return static_cast<int>(at_) + 1; }
  std::string_view rest() const { return page_.substr(at_); }

 private:
  // Offset of the marker's start from the cursor, or npos.
  size_t find(std::string_view marker) const;
  // The boundary just after the marker found at that offset from the cursor.
  size_t end_of(size_t offset, std::string_view marker) const;

  std::string_view page_;
  size_t at_ = 0;
};

// Every text between left and right, in page order, each cut searched after the last.
std::vector<std::string> cuts_between(std::string_view page, std::string_view left,
                                      std::string_view right);
// The pieces that follow each separator, in page order: what comes before the first
// separator is skipped, and the last piece runs to the end of the page.
std::vector<std::string_view> pieces_after(std::string_view page, std::string_view separator);
// The text from position first up to, not including, position end, as positions found by
// searches with a step's offsets added (a missing text counts as -1): empty when the
// length is 0 or less or first lies before 1 or beyond the text.
std::string cut_span(std::string_view text, int first, int end);
// Whether a list piece gives a row: its title and its address both cut to something. A
// piece that lacks a marker they are cut from, or the empty piece after a row marker at the
// very end of a page, gives none, rather than a row without title or address.
inline bool cut_gives_row(std::string_view title, std::string_view address) {
  return !title.empty() && !address.empty();
}
// The position just past a marker that a search found at that position; -1 when it found
// none.
inline int past_marker(int found, std::string_view marker) {
  return found < 0 ? -1 : found + static_cast<int>(marker.size());
}
// The position past a marker that a search found at that position in text and past the
// one character after it, whole (both bytes of a two-byte character): a cut that skips
// "the first character after the marker" never starts inside a character. -1 when the
// search found none.
int past_marker_and_character(std::string_view text, int found, std::string_view marker);
// The text from there (past_marker_and_character) up to the first `end` after it: empty
// when the search found no marker or no end follows.
std::string cut_past_marker_and_character(std::string_view text, int found, std::string_view marker,
                                          std::string_view end);
// Whether an address cut from a page is absolute: it begins with a scheme and "://".
bool has_scheme(std::string_view address);
// The address a row gets from a link of a site's page: the site's address goes in front of
// a path only; an absolute link stands as it is.
std::string site_link(std::string_view site, std::string_view link);
// The position a step's offset after the start of a marker that a search found (past the
// marker and what always follows it); -1 when it found none, so that a cut from there is
// empty instead of one from the head of the text.
inline int past_found(int found, int offset) {
  return found < 0 ? -1 : found + offset;
}

// What the loop "find the first open marker and the first close marker after it, then
// replace every copy of the text from the one through the other by `by`", run until an open
// marker has no close marker after it or `most_rounds` rounds (0: no limit) have run,
// leaves; worked out in one pass over the text. Markers nested inside a span, or a text that
// a replacement joins into a marker, make the loop's rounds depend on each other: such a
// text goes through the loop itself.
std::string replace_spans(std::string_view text, std::string_view open, std::string_view close,
                          std::string_view by, int most_rounds = 0);
// Whether the head of a text, once something is joined before it, could complete a marker
// begun there: it starts with a proper part of the marker's end.
bool completes_marker(std::string_view head, std::string_view marker);
