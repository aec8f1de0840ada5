#include "channels/frame/cut.h"

#include "core/text.h"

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
