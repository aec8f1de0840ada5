#pragma once
// The regular expressions of the channels: Perl syntax over the GBK bytes of a page, "."
// also matching line breaks, letter case significant unless asked otherwise, matches taken
// in page order. A pattern that does not compile matches nothing, and a search that
// exceeds the matcher's complexity limit counts as no match: no exception leaves a step.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Pattern {
 public:
  // Group 0 is the whole match, then the groups in the order of their "(".
  using Groups = std::vector<std::string>;

  explicit Pattern(std::string_view expression, bool ignore_case = false);
  bool valid() const { return regex_ != nullptr; }

  // The first match; nothing when there is none.
  std::optional<Groups> first(std::string_view text) const;
  // Every match, each search starting where the last match ended. A search that fails on
  // the complexity limit ends the walk there: the matches before it stay.
  std::vector<Groups> all(std::string_view text) const;
  bool found_in(std::string_view text) const { return first(text).has_value(); }

  struct Regex;

 private:
  std::shared_ptr<const Regex> regex_;
};
