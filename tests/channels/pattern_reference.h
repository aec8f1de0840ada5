#pragma once
// The walk of a pattern as it was before matches were held to their records: each search
// over the whole rest of the page, starting where the last match ended; and pages of
// records made from an expression, for comparing the two.
#include <boost/regex.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/pattern.h"

namespace reference {

inline std::vector<Pattern::Groups> all_over_page(const Pattern& pattern, std::string_view text) {
  auto flags = boost::regex::perl | boost::regex::mod_s;
  if (pattern.ignores_case()) flags |= boost::regex::icase;
  const boost::regex regex(pattern.expression(), flags);
  std::vector<Pattern::Groups> matches;
  auto from = text.begin();
  boost::match_results<std::string_view::const_iterator> m;
  try {
    auto search = boost::match_default;
    while (boost::regex_search(from, text.end(), m, regex, search, text.begin())) {
      Pattern::Groups groups;
      for (const auto& group : m) groups.emplace_back(group.first, group.second);
      matches.push_back(std::move(groups));
      if (m[0].first == m[0].second) {
        if (m[0].second == text.end()) break;
        from = m[0].second + 1;
      } else {
        from = m[0].second;
      }
      search = boost::match_default | boost::match_prev_avail;
    }
  } catch (const std::exception&) {
  }
  return matches;
}

// A record the expression matches, its fields and gaps filled with words of `gen`; with
// `left_out` (from 1) the field of that group is left empty, and each text between
// groups stays. The expressions of the channels are literals, escaped bytes, classes
// "\d", lazy runs, groups and alternatives: that is what is read.
class RecordMaker {
 public:
  explicit RecordMaker(std::string_view expression) : e_(expression) {}

  std::string make(std::mt19937& gen, int left_out = 0) {
    gen_ = &gen;
    left_out_ = left_out;
    group_ = 0;
    at_ = 0;
    std::string out;
    sequence(out, false);
    return out;
  }
  // The groups of the expression, once a record has been made.
  int groups() const { return group_; }

 private:
  // Up to ")" (inside a group) or the end; of alternatives, the first.
  void sequence(std::string& out, bool skipping) {
    while (at_ < e_.size() && e_[at_] != ')') {
      if (e_[at_] == '|') {
        skipping = true;
        ++at_;
        continue;
      }
      atom(out, skipping);
    }
  }

  void atom(std::string& out, bool skipping) {
    const char c = e_[at_];
    std::string piece;
    if (c == '(') {
      ++at_;
      if (e_.substr(at_, 2) == "?:") at_ += 2;
      const int group = ++group_;
      std::string inner;
      sequence(inner, false);
      ++at_;  // ")"
      piece = group == left_out_ ? std::string() : inner;
    } else if (c == '.') {
      ++at_;
      piece = word();
    } else if (c == '\\') {
      const char d = e_[at_ + 1];
      at_ += 2;
      piece = d == 'd'   ? std::to_string((*gen_)() % 900 + 100)
              : d == 'n' ? "\n"
                         : std::string(1, d);
    } else if (c == '[') {
      const size_t end = e_.find(']', at_ + 2);
      at_ = end + 1;
      piece = word();
    } else {
      ++at_;
      piece = std::string(1, c);
    }
    // A quantifier: a run is filled once, an optional byte kept.
    while (at_ < e_.size() && std::string_view("*+?").find(e_[at_]) != std::string_view::npos)
      ++at_;
    if (!skipping) out += piece;
  }

  // A word that spells no text of the channels' marks.
  std::string word() {
    static const char* const words[] = {"甲乙", "v1", "丙 丁", "w2x", "戊"};
    return words[(*gen_)() % std::size(words)];
  }

  std::string_view e_;
  std::mt19937* gen_ = nullptr;
  int left_out_ = 0, group_ = 0;
  size_t at_ = 0;
};

}  // namespace reference
