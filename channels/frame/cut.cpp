#include "channels/frame/cut.h"

#include <cstdint>
#include <unordered_set>

#include "core/text.h"
#include "core/url_parts.h"

size_t PageCursor::find(std::string_view marker) const {
  // The search starts at the cursor, a character boundary, so it never walks the text
  // behind it again and never starts a match on a trail byte.
  const int found = text_find(page_.substr(at_), marker);
  return found < 0 ? std::string_view::npos : static_cast<size_t>(found - 1);
}

size_t PageCursor::end_of(size_t offset, std::string_view marker) const {
  size_t i = at_ + offset;
  const size_t end = i + marker.size();
  // A marker that ends on a lead byte ends inside a character: step over that character.
  while (i < end && i < page_.size()) i += is_lead_byte(page_[i]) && i + 1 < page_.size() ? 2 : 1;
  return i;
}

bool PageCursor::skip(std::string_view marker) {
  const size_t offset = find(marker);
  if (offset == std::string_view::npos) return false;
  at_ = end_of(offset, marker);
  return true;
}

std::optional<std::string_view> PageCursor::view_until(std::string_view marker) {
  const size_t offset = find(marker);
  if (offset == std::string_view::npos) return std::nullopt;
  const std::string_view text = page_.substr(at_, offset);
  at_ = end_of(offset, marker);
  return text;
}

std::optional<std::string> PageCursor::take_until(std::string_view marker) {
  std::optional<std::string_view> text = view_until(marker);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string> PageCursor::between(std::string_view left, std::string_view right) {
  const size_t start = at_;
  if (!skip(left)) return std::nullopt;
  std::optional<std::string> text = take_until(right);
  if (!text) at_ = start;
  return text;
}

std::vector<std::string> cuts_between(std::string_view page, std::string_view left,
                                      std::string_view right) {
  std::vector<std::string> cuts;
  PageCursor cursor(page);
  while (std::optional<std::string> cut = cursor.between(left, right)) cuts.push_back(*cut);
  return cuts;
}

std::vector<std::string_view> pieces_after(std::string_view page, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) return pieces;
  PageCursor cursor(page);
  if (!cursor.skip(separator)) return pieces;
  for (;;) {
    const std::string_view rest = cursor.rest();
    std::optional<std::string_view> piece = cursor.view_until(separator);
    pieces.push_back(piece ? *piece : rest);
    if (!piece) return pieces;
  }
}

std::string cut_span(std::string_view text, int first, int end) {
  const long long length = static_cast<long long>(end) - first;
  if (length <= 0 || first < 1 || first > static_cast<int>(text.size())) return {};
  return text_mid(text, first, static_cast<int>(length));
}

bool completes_marker(std::string_view head, std::string_view marker) {
  for (size_t k = 1; k < marker.size(); ++k)
    if (head.starts_with(marker.substr(k))) return true;
  return false;
}

namespace {

// The loop itself, one search from the start and one replacement over the whole text per
// round.
std::string replace_spans_by_rounds(std::string text, std::string_view open, std::string_view close,
                                    std::string_view by, int most_rounds) {
  for (int round = 0; most_rounds <= 0 || round < most_rounds; ++round) {
    const int first = text_find(text, open);
    const int end = first < 0 ? -1 : text_find(text, close, first);
    if (end < 0) break;
    text = text_replace(text, cut_span(text, first, end + static_cast<int>(close.size())), by);
  }
  return text;
}

}  // namespace

std::string replace_spans(std::string_view text, std::string_view open, std::string_view close,
                          std::string_view by, int most_rounds) {
  auto by_rounds = [&] {
    return replace_spans_by_rounds(std::string(text), open, close, by, most_rounds);
  };
  if (open.empty() || close.empty()) return by_rounds();
  // A replacement that holds a marker, or could finish one begun before it, joins text.
  if (text_contains(by, open) || text_contains(by, close) || completes_marker(by, open) ||
      completes_marker(by, close))
    return by_rounds();
  // Without nesting, every copy of a span starts at an open marker and ends at the first
  // close marker after it: each span of the text is replaced once its text has been met
  // (rounds run in text order), and after the last round only spans already met are.
  std::unordered_set<std::string_view> met;
  const size_t most = most_rounds > 0 ? static_cast<size_t>(most_rounds) : SIZE_MAX;
  TextScanner opens(text), closes(text);
  std::string out;
  out.reserve(text.size());
  size_t done = 0;  // the text before this offset is settled
  for (int first = opens.find(open); first > 0;) {
    const int end = closes.find(close, first);
    if (end < 0) break;
    const size_t from = static_cast<size_t>(first - 1);
    const size_t past = static_cast<size_t>(end - 1) + close.size();
    const int next = opens.find(open, first + 1);
    if (next > 0 && static_cast<size_t>(next - 1) < past) return by_rounds();
    const std::string_view span = text.substr(from, past - from);
    out.append(text.substr(done, from - done));
    done = past;
    if (met.contains(span) || (met.size() < most && met.insert(span).second)) {
      out.append(by);
      const std::string_view rest = text.substr(past);
      if (completes_marker(rest, open) || completes_marker(rest, close)) return by_rounds();
    } else {
      out.append(span);
    }
    first = next;
  }
  out.append(text.substr(done));
  return out;
}

int past_marker_and_character(std::string_view text, int found, std::string_view marker) {
  const int past = past_marker(found, marker);
  if (past < 0 || past > static_cast<int>(text.size())) return past;
  const size_t at = static_cast<size_t>(past - 1);
  const bool two_bytes = is_lead_byte(text[at]) && at + 1 < text.size();
  return past + (two_bytes ? 2 : 1);
}

std::string cut_past_marker_and_character(std::string_view text, int found, std::string_view marker,
                                          std::string_view end) {
  const int first = past_marker_and_character(text, found, marker);
  // Without the marker there is nothing to cut, and no need to search the piece for the end.
  if (first < 1) return {};
  return cut_span(text, first, text_find(text, end, first));
}

bool has_scheme(std::string_view address) {
  // A scheme begins with a letter; "1x://" is no address of its own.
  const std::string_view scheme = split_url(address).scheme;
  return !scheme.empty() &&
         ((scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z'));
}

std::string site_link(std::string_view site, std::string_view link) {
  if (has_scheme(link)) return std::string(link);
  return std::string(site) + std::string(link);
}
