#include "channels/frame/pattern.h"

#include <boost/regex.hpp>
#include <cctype>
#include <cstring>
#include <stdexcept>

struct Pattern::Regex {
  boost::regex regex;
};

namespace {

using Match = boost::match_results<std::string_view::const_iterator>;

Pattern::Groups groups_of(const Match& m) {
  Pattern::Groups groups;
  groups.reserve(m.size());
  for (const auto& group : m) groups.emplace_back(group.first, group.second);
  return groups;
}

bool is_meta(char c) {
  return std::strchr("\\.[]()|*+?{}^$", c) != nullptr && c != '\0';
}

bool alternates_at_top(std::string_view e) {
  int depth = 0;
  bool in_class = false;
  for (size_t k = 0; k < e.size(); ++k) {
    const char c = e[k];
    if (c == '\\') {
      ++k;
    } else if (in_class) {
      in_class = c != ']';
    } else if (c == '[') {
      in_class = true;
      if (k + 1 < e.size() && e[k + 1] == ']') ++k;  // "[]" holds a "]"
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '|' && depth == 0) {
      return true;
    }
  }
  return false;
}

// The literal bytes an expression begins with, up to its first construct that is not one
// (a byte that a quantifier follows is not part of them). A mark shorter than three bytes,
// one the rest of the expression spells again (a record holding it twice), or one of an
// expression with alternatives at its top gives none.
std::string record_mark_of(std::string_view e) {
  std::string mark;
  size_t k = 0;
  while (k < e.size()) {
    char c = e[k];
    size_t next = k + 1;
    if (c == '\\') {
      if (next >= e.size() || std::isalnum(static_cast<unsigned char>(e[next]))) break;
      c = e[next];
      next = k + 2;
    } else if (is_meta(c)) {
      break;
    }
    if (next < e.size() && std::strchr("*+?{", e[next]) != nullptr) break;
    mark += c;
    k = next;
  }
  if (mark.size() < 3 || alternates_at_top(e)) return {};
  if (e.substr(k).find(mark) != std::string_view::npos) return {};
  return mark;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Where the mark stands in the text at or after from, bytes compared as the matcher does;
// npos for nowhere.
size_t find_mark(std::string_view text, std::string_view mark, size_t from, bool ignore_case) {
  if (!ignore_case) return text.find(mark, from);
  const char first = lower(mark[0]);
  for (size_t k = from; k + mark.size() <= text.size(); ++k) {
    if (lower(text[k]) != first) continue;
    size_t j = 1;
    while (j < mark.size() && lower(text[k + j]) == lower(mark[j])) ++j;
    if (j == mark.size()) return k;
  }
  return std::string_view::npos;
}

// The texts a match must hold in order, each with the fewest bytes before it, read from
// an expression of literals, runs (".+?", "\\d+?", classes), optional bytes and groups of
// these; nothing for an expression of other constructs. A record without them cannot match,
// and telling so takes a pass over it where the matcher would try every way its runs can
// end.
std::vector<std::pair<size_t, std::string>> literals_in_order(std::string_view e) {
  std::vector<std::pair<size_t, std::string>> literals;
  size_t gap = 0;
  std::string literal;
  size_t k = 0;
  const auto end_literal = [&] {
    if (literal.empty()) return;
    literals.emplace_back(gap, literal);
    literal.clear();
    gap = 0;
  };
  while (k < e.size()) {
    const char c = e[k];
    bool any = false;  // a construct that stands for some byte, not a given one
    std::string one;
    if (c == '(') {
      if (k + 1 < e.size() && e[k + 1] == '?') {
        if (e.substr(k, 3) != "(?:") return {};
        k += 3;
      } else {
        ++k;
      }
      continue;
    }
    if (c == ')') {
      ++k;
      if (k < e.size() && std::strchr("*+?{", e[k]) != nullptr) return {};
      continue;
    }
    if (c == '|' || c == '^' || c == '$' || c == '{' || c == '}') return {};
    if (c == '.') {
      any = true;
      ++k;
    } else if (c == '[') {
      size_t close = k + 1;
      if (close < e.size() && e[close] == '^') ++close;
      if (close < e.size() && e[close] == ']') ++close;
      while (close < e.size() && e[close] != ']') close += e[close] == '\\' ? 2 : 1;
      if (close >= e.size()) return {};
      any = true;
      k = close + 1;
    } else if (c == '\\') {
      if (k + 1 >= e.size()) return {};
      const char d = e[k + 1];
      if (d == 'd' || d == 's' || d == 'w' || d == 'D' || d == 'S' || d == 'W') {
        any = true;
      } else if (d == 'n') {
        one = "\n";
      } else if (d == 't') {
        one = "\t";
      } else if (d == 'r') {
        one = "\r";
      } else if (std::isalnum(static_cast<unsigned char>(d))) {
        return {};
      } else {
        one = std::string(1, d);
      }
      k += 2;
    } else {
      one = std::string(1, c);
      ++k;
    }
    char quantifier = 0;
    if (k < e.size() && std::strchr("*+?", e[k]) != nullptr) quantifier = e[k++];
    if (k < e.size() && e[k] == '?') ++k;  // lazy
    if (k < e.size() && std::strchr("*+?{", e[k]) != nullptr) return {};
    const size_t least = quantifier == '*' || quantifier == '?' ? 0 : 1;
    if (any || quantifier == '*' || quantifier == '?') {
      end_literal();
      gap += least;
    } else if (quantifier == '+') {
      literal += one;
      end_literal();
    } else {
      literal += one;
    }
  }
  end_literal();
  if (gap > 0) literals.emplace_back(gap, std::string());
  return literals;
}

thread_local Pattern::Watch* watching = nullptr;

}  // namespace

Pattern::Watch::Watch(Seen seen) : seen_(std::move(seen)), outer_(watching) {
  watching = this;
}

Pattern::Watch::~Watch() {
  watching = outer_;
}

Pattern::Pattern(std::string_view expression, bool ignore_case)
    : expression_(expression), ignore_case_(ignore_case) {
  auto flags = boost::regex::perl | boost::regex::mod_s;
  if (ignore_case) flags |= boost::regex::icase;
  try {
    regex_ = std::make_shared<const Regex>(
        Regex{boost::regex(expression.begin(), expression.end(), flags)});
    record_mark_ = record_mark_of(expression);
    if (!record_mark_.empty()) in_order_ = literals_in_order(expression);
  } catch (const std::exception&) {
    regex_.reset();  // a pattern that does not compile matches nothing
  }
}

std::optional<Pattern::Groups> Pattern::first(std::string_view text) const {
  if (!regex_) return std::nullopt;
  Match m;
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
  if (!record_mark_.empty()) {
    matches = all_in_records(text);
  } else {
    auto from = text.begin();
    Match m;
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
  }
  if (Watch* watch = watching) {
    watching = nullptr;  // what the watch does with patterns is not shown to it
    watch->seen_(*this, text, matches);
    watching = watch;
  }
  return matches;
}

bool Pattern::holds_in_order(std::string_view record) const {
  size_t at = 0;
  for (const auto& [least, literal] : in_order_) {
    if (record.size() - at < least) return false;
    if (literal.empty()) continue;
    at = find_mark(record, literal, at + least, ignore_case_);
    if (at == std::string_view::npos) return false;
    at += literal.size();
  }
  return true;
}

// Each search is held to its record, from one copy of the mark to the next, and starts at
// the mark: it can neither run into the next record nor backtrack over the rest of the page.
std::vector<Pattern::Groups> Pattern::all_in_records(std::string_view text) const {
  std::vector<Groups> matches;
  const std::string_view mark = record_mark_;
  size_t at = find_mark(text, mark, 0, ignore_case_);
  Match m;
  while (at != std::string_view::npos) {
    const size_t next = find_mark(text, mark, at + 1, ignore_case_);
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = next == std::string_view::npos
                         ? text.end()
                         : text.begin() + static_cast<std::ptrdiff_t>(next);
    auto flags = boost::match_continuous;
    if (at > 0) flags |= boost::match_prev_avail;
    if (!holds_in_order(text.substr(at, static_cast<size_t>(end - begin)))) {
      at = next;
      continue;
    }
    try {
      if (boost::regex_search(begin, end, m, regex_->regex, flags, text.begin()))
        matches.push_back(groups_of(m));
    } catch (const std::exception&) {
      // A record beyond the complexity limit gives nothing.
    }
    at = next;
  }
  return matches;
}
