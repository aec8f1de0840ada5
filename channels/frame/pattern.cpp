#include "channels/frame/pattern.h"

#include <boost/regex.hpp>
#include <stdexcept>

struct Pattern::Regex {
  boost::regex regex;
};

namespace {

Pattern::Groups groups_of(const boost::match_results<std::string_view::const_iterator>& m) {
  Pattern::Groups groups;
  groups.reserve(m.size());
  for (const auto& group : m) groups.emplace_back(group.first, group.second);
  return groups;
}

}  // namespace

Pattern::Pattern(std::string_view expression, bool ignore_case) {
  auto flags = boost::regex::perl | boost::regex::mod_s;
  if (ignore_case) flags |= boost::regex::icase;
  try {
    regex_ = std::make_shared<const Regex>(
        Regex{boost::regex(expression.begin(), expression.end(), flags)});
  } catch (const std::exception&) {
    regex_.reset();  // a pattern that does not compile matches nothing
  }
}

std::optional<Pattern::Groups> Pattern::first(std::string_view text) const {
  if (!regex_) return std::nullopt;
  boost::match_results<std::string_view::const_iterator> m;
  try {
    if (!boost::regex_search(text.begin(), text.end(), m, regex_->regex)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // the complexity limit (or the matcher's stack) was reached
  }
  return groups_of(m);
}

std::vector<Pattern::Groups> Pattern::all(std::string_view text) const {
  std::vector<Groups> matches;
  if (!regex_) return matches;
  auto from = text.begin();
  boost::match_results<std::string_view::const_iterator> m;
  try {
    auto flags = boost::match_default;
    while (boost::regex_search(from, text.end(), m, regex_->regex, flags, text.begin())) {
      matches.push_back(groups_of(m));
      if (m[0].first == m[0].second) {
        // An empty match: the next search starts one byte on, as a page walk must move.
        if (m[0].second == text.end()) break;
        from = m[0].second + 1;
      } else {
        from = m[0].second;
      }
      flags = boost::match_default | boost::match_prev_avail;
    }
  } catch (const std::exception&) {
    // The walk ends at the search that reached the complexity limit.
  }
  return matches;
}
