#pragma once
// HTML to text as it was computed before its loops were cut to one pass each, kept as the
// rule that the fast conversion must reproduce byte for byte: each remover walks the text
// character by character, and each entity of the table is a replace pass of its own over
// the whole text, in the table's order.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text.h"

namespace reference {

// The rule removes runs round by round: take the run from the first opening token to the
// first closing token after it, remove every occurrence of that run, start again. This does
// the same in one pass, keeping the round in which each distinct run went:
// - a run from an opening token to the first closing token after it goes, as a copy of a
//   run removed before or as the run of a new round;
// - inside a run still open, a copy of a run removed in an earlier round went in that
//   round, so the open run looks on for a closing token behind it; of several such copies
//   the one of the earliest round goes first;
// - a removal can join a token from the bytes on either side, which later rounds see but
//   its own round does not: a run holding what a removal of round r made is a copy only
//   for the rounds after r.
class RunRemover {
 public:
  RunRemover(std::string_view open, std::string_view close, bool ignore_case)
      : open_(open), close_(close), ignore_case_(ignore_case) {}

  std::string run(std::string_view in) {
    out_.clear();
    out_.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
      if (token_at(in, i, open_)) {
        open_at(out_.size(), 0);
        out_.append(in.substr(i, open_.size()));
        i += open_.size();
      } else if (!pending_.empty() && token_at(in, i, close_)) {
        out_.append(in.substr(i, close_.size()));
        i += close_.size();
        closed(in, i);
      } else {
        const size_t n = is_lead_byte(in[i]) && i + 1 < in.size() ? 2 : 1;
        out_.append(in.substr(i, n));
        if (n == 2) last_pair_end_ = out_.size();
        i += n;
      }
    }
    pending_.clear();
    return std::move(out_);
  }

 private:
  struct Open {
    size_t at;        // where its token starts in out_
    size_t pair_end;  // last_pair_end_ before it
    size_t made;      // the latest round whose removal made part of this level's text
  };

  // The tokens are ASCII, so a byte of a two-byte character never matches one.
  bool token_at(std::string_view s, size_t i, std::string_view token) const {
    if (s.size() - i < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k) {
      char a = s[i + k], b = token[k];
      if (ignore_case_) {
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      }
      if (a != b) return false;
    }
    return true;
  }

  void open_at(size_t at, size_t made) {
    if (pending_.empty()) stack_made_ = 0;
    pending_.push_back({at, last_pair_end_, made});
    stack_made_ = std::max(stack_made_, made);
  }

  // The round (from 1) that removed a run with this text; 0 for none.
  size_t round_of(std::string_view run) const {
    if (!removed_lengths_.contains(run.size())) return 0;
    const auto it = removed_.find(ignore_case_ ? ascii_lower(run) : std::string(run));
    return it == removed_.end() ? 0 : it->second;
  }

  // Drops the level's run from out_, with the levels inside it; round made the removal.
  void remove_level(size_t level, size_t round) {
    out_.resize(pending_[level].at);
    last_pair_end_ = pending_[level].pair_end;
    pending_.resize(level);
    if (!pending_.empty()) made_by(round);
  }

  void made_by(size_t round) {
    pending_.back().made = std::max(pending_.back().made, round);
    stack_made_ = std::max(stack_made_, round);
  }

  // A closing token has just been copied to out_, and ends the run of every level; `i` is
  // where the input goes on. Only the innermost levels are looked at (and the outermost),
  // so that a page of stray opening tokens costs no more than a pass.
  void closed(std::string_view in, size_t& i) {
    for (;;) {
      constexpr size_t kLevels = 16;
      size_t level = 0, first = 0, made = 0;
      for (size_t m = pending_.size(); m-- > 1 && m + kLevels >= pending_.size();) {
        made = std::max(made, pending_[m].made);
        const size_t round = round_of(std::string_view(out_).substr(pending_[m].at));
        if (round > made && (first == 0 || round < first)) {
          first = round;
          level = m;
        }
      }
      const size_t outer = round_of(std::string_view(out_).substr(pending_[0].at));
      if (outer > stack_made_ && (first == 0 || outer < first)) {
        first = outer;
        level = 0;
      }
      if (first == 0) {  // a new round
        level = 0;
        const std::string_view run = std::string_view(out_).substr(pending_[0].at);
        first = ++rounds_;
        removed_lengths_.insert(run.size());
        removed_[ignore_case_ ? ascii_lower(run) : std::string(run)] = first;
      }
      remove_level(level, first);
      // A token joined across the removal, its first bytes the last ones kept.
      const size_t closing = pending_.empty() ? std::string::npos : joined(in, i, close_);
      const size_t opening = joined(in, i, open_);
      if (opening < closing) {
        const size_t rest = open_.size() - (out_.size() - opening);
        open_at(opening, first);
        out_.append(in.substr(i, rest));
        i += rest;
        return;
      }
      if (closing == std::string::npos) return;
      const size_t rest = close_.size() - (out_.size() - closing);
      out_.append(in.substr(i, rest));
      i += rest;
      made_by(first);
    }
  }

  // Where a token starts that begins within the last bytes of out_ and goes on at in[i];
  // npos when there is none. It must start on a character boundary of out_: the bytes
  // after it are ASCII, so only a two-byte character ending right after its first byte
  // could hold it.
  size_t joined(std::string_view in, size_t i, std::string_view token) const {
    const size_t w = out_.size();
    for (size_t b = w - std::min(w, token.size() - 1); b < w; ++b) {
      const size_t kept = w - b;
      if (last_pair_end_ == b + 1 || in.size() - i < token.size() - kept) continue;
      if (token_at(out_, b, token.substr(0, kept)) && token_at(in, i, token.substr(kept))) return b;
    }
    return std::string::npos;
  }

  std::string_view open_, close_;
  bool ignore_case_;
  std::string out_;
  std::vector<Open> pending_;  // opening tokens whose closing token is still to come
  size_t stack_made_ = 0;      // the latest `made` of any level: what the outermost holds
  size_t last_pair_end_ = 0;   // end of the last two-byte character in out_
  size_t rounds_ = 0;
  std::unordered_map<std::string, size_t> removed_;  // each removed run, with its round
  std::unordered_set<size_t> removed_lengths_;
};

struct Entity {
  const char* from;
  const char* to;
  bool ignore_case;
};

constexpr Entity entities[] = {
    {"&nbsp;", " ", true},    {"\t", "", false},        {"&#183;", "·", false},
    {"&mdash;", "—", false},  {"&#8212;", "—", false},  {"&ldquo;", "“", false},
    {"&rdquo;", "”", false},  {"&lt;", "<", false},     {"&amp;", "&", false},
    {"&gt;", ">", false},     {"&quot;", "\"", false},  {"&apos;", "'", false},
    {"&hellip;", "…", false}, {"&middot;", "·", false}, {"&nbsp", " ", true},
};

inline bool blank_line(std::string_view line) {
  for (char c : line)
    if (!std::strchr(" \t\n\r\f\v", c) || c == '\0') return false;
  return true;
}

// Mode 0 of html_to_text.
inline std::string html_to_text(std::string_view text) {
  std::string t = RunRemover("<script", "</script>", true).run(text);
  t = RunRemover("<style", "</style>", true).run(t);
  t = RunRemover("<", ">", false).run(t);
  for (const auto& e : entities) t = text_replace(t, e.from, e.to, e.ignore_case);
  std::string out;
  out.reserve(t.size());
  for (const std::string& line : text_split(t, "\r\n")) {
    if (blank_line(line)) continue;
    out += line;
    out += "\r\n";
  }
  return text_replace(out, "#huanhang#", "\r\n");
}

}  // namespace reference
