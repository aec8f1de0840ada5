#include "core/html_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/html/html_document.h"

namespace {

// Where the run of bytes of 0x80 and above that ends right before in[at] starts, looking
// back no further than `known`, a character boundary at or before at. A character always
// starts right after a byte below 0x80, so the run's length tells whether in[at] is the
// second byte of a two-byte character (odd) and, when it is not, whether a two-byte
// character ends right before it (even and above 0).
size_t lead_run_start(std::string_view in, size_t at, size_t known) {
  size_t run = at;
  while (run > known && is_lead_byte(in[run - 1])) --run;
  return run;
}

bool trail_byte_at(std::string_view in, size_t at, size_t known) {
  return at < in.size() && (at - lead_run_start(in, at, known)) % 2 == 1;
}

// The end of the last two-byte character in in[from, to), both ends character boundaries;
// npos when there is none. Only the last run of bytes of 0x80 and above is looked at.
size_t last_pair_end(std::string_view in, size_t from, size_t to) {
  while (to > from) {
    size_t last = to;
    while (last > from && !is_lead_byte(in[last - 1])) --last;
    if (last == from) break;
    --last;  // the last byte of 0x80 and above
    size_t run = last;
    while (run > from && is_lead_byte(in[run - 1])) --run;
    const size_t length = last - run + 1;
    if (length % 2 == 0) return last + 1;
    if (last + 1 < in.size()) return last + 2;
    // A lead byte that ends the text is a character of its own.
    if (length >= 3) return last;
    to = run;
  }
  return std::string_view::npos;
}

// The next place of one byte at or after a position, found with memchr and kept until the
// search passes it.
class ByteFinder {
 public:
  ByteFinder(std::string_view text, char byte) : text_(text), byte_(byte) {}
  size_t at_or_after(size_t from) {
    if (from > next_ || !found_) {
      const void* hit = std::memchr(text_.data() + from, byte_, text_.size() - from);
      next_ =
          hit ? static_cast<size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
      found_ = true;
    }
    return next_;
  }

 private:
  std::string_view text_;
  char byte_;
  size_t next_ = 0;
  bool found_ = false;
};

// A result written over the text it is made from, behind the place where that text is
// read: no step's result is longer than what it has read, so a page turns into its text
// in its own memory.
class InPlace {
 public:
  explicit InPlace(char* data) : data_(data) {}
  void append(const char* p, size_t n) {
    std::memmove(data_ + size_, p, n);
    size_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void resize(size_t n) { size_ = n; }  // never beyond what was written
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  char* data_;
  size_t size_ = 0;
};

// The runs removed so far, each with its rounds: open addressing over one block of their
// bytes, so that a look-up touches a slot and, when the hashes agree, the run's bytes. A
// run that a removal makes again after its round goes again in a later round, while its
// copies that stood before go in the first: a run keeps every round it went in.
class RunTable {
 public:
  // The first round stored for the run after round `after`; 0 for none.
  size_t find(std::string_view run, size_t after) const {
    if (slots_.empty()) return 0;
    const size_t hash = hash_of(run);
    for (size_t k = hash & mask();; k = (k + 1) & mask()) {
      if (marks_[k] == 0) return 0;
      if (marks_[k] == mark_of(hash) && slots_[k].hash == hash && key_of(slots_[k]) == run)
        return round_after(slots_[k], after);
    }
  }
  // The round stored for the run, or, when there is none, `round` stored for it and 0.
  size_t find_or_add(std::string_view run, size_t round) {
    bool added = false;
    const Slot& slot = place(run, round, added);
    return added ? 0 : slot.round;
  }
  // A later round than every one stored for the run.
  void add_round(std::string_view run, size_t round) {
    bool added = false;
    Slot& slot = place(run, round, added);
    if (added) return;
    if (slot.more == 0) {
      more_.emplace_back();
      slot.more = more_.size();
    }
    more_[slot.more - 1].push_back(round);
  }

 private:
  struct Slot {
    size_t hash, at, length, round;
    size_t more = 0;  // from 1, the index of the run's later rounds in more_; 0: none
  };

  size_t round_after(const Slot& slot, size_t after) const {
    if (slot.round > after) return slot.round;
    if (slot.more == 0) return 0;
    const std::vector<size_t>& later = more_[slot.more - 1];
    const auto it = std::upper_bound(later.begin(), later.end(), after);
    return it == later.end() ? 0 : *it;
  }

  // The run's slot; where it has none, one made for it with `round`, and added set.
  Slot& place(std::string_view run, size_t round, bool& added) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const size_t hash = hash_of(run);
    for (size_t k = hash & mask();; k = (k + 1) & mask()) {
      if (marks_[k] == 0) {
        marks_[k] = mark_of(hash);
        slots_[k] = {hash, bytes_.size(), run.size(), round, 0};
        bytes_.append(run);
        ++used_;
        added = true;
        return slots_[k];
      }
      if (marks_[k] == mark_of(hash) && slots_[k].hash == hash && key_of(slots_[k]) == run)
        return slots_[k];
    }
  }

  // A hash that takes eight bytes at a step: runs are mostly tags of a few dozen bytes.
  static size_t hash_of(std::string_view run) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ run.size();
    size_t k = 0;
    for (; k + 8 <= run.size(); k += 8) {
      uint64_t word;
      std::memcpy(&word, run.data() + k, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (size_t j = k; j < run.size(); ++j)
      tail |= static_cast<uint64_t>(static_cast<unsigned char>(run[j])) << (8 * (j - k));
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // A byte of the hash for each slot, 0 for an empty one: a probe reads these, which stay in
  // the cache, and a slot only where they agree.
  static uint8_t mark_of(size_t hash) { return static_cast<uint8_t>(0x80 | (hash >> 57)); }
  size_t mask() const { return slots_.size() - 1; }
  std::string_view key_of(const Slot& slot) const {
    return std::string_view(bytes_).substr(slot.at, slot.length);
  }
  void grow() {
    const size_t size = std::max<size_t>(64, slots_.size() * 2);
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    std::vector<uint8_t> old_marks = std::exchange(marks_, std::vector<uint8_t>(size, 0));
    for (size_t j = 0; j < old.size(); ++j) {
      if (old_marks[j] == 0) continue;
      size_t k = old[j].hash & mask();
      while (marks_[k] != 0) k = (k + 1) & mask();
      marks_[k] = old_marks[j];
      slots_[k] = old[j];
    }
  }

  std::vector<uint8_t> marks_;
  std::vector<Slot> slots_;
  std::string bytes_;
  std::vector<std::vector<size_t>> more_;
  size_t used_ = 0;
};

// The rule removes runs round by round: take the run from the first opening token to the
// first closing token after it, remove every occurrence of that run, start again. This does
// the same in one pass, keeping the rounds in which each distinct run went:
// - a run from an opening token to the first closing token after it goes, as a copy of a
//   run removed before or as the run of a new round;
// - inside a run still open, a copy of a run removed in an earlier round went in that
//   round, so the open run looks on for a closing token behind it; of several such copies
//   the one of the earliest round goes first;
// - a removal can join a token from the bytes on either side, which later rounds see but
//   its own round does not: a run holding what a removal of round r made is a copy only
//   for the rounds after r, and goes in the first of them that removed its text, or in a
//   new round.
class RunRemover {
 public:
  RunRemover(std::string_view open, std::string_view close, bool ignore_case)
      : open_(open), close_(close), ignore_case_(ignore_case) {}

  // Removes the runs from the text.
  void run(std::string& text) {
    const std::string_view in = text;
    out_ = InPlace(text.data());
    // Between tokens whole characters go over as blocks: a token can only start at a byte
    // equal to its first one (which has no letter case), and only where it is found whole
    // does it matter whether that byte is the second one of a character.
    ByteFinder opening(in, open_[0]), closing(in, close_[0]);
    size_t copied = 0;                    // in[copied, i) is still to go to out_
    for (size_t i = 0; i < in.size();) {  // i is on a character boundary
      size_t c = opening.at_or_after(i);
      if (pending_.empty()) {
        // Only an opening token can start: pass over the bytes that begin none.
        while (c < in.size() && !token_at(in, c, open_)) c = opening.at_or_after(c + 1);
      } else {
        c = std::min(c, closing.at_or_after(i));
      }
      if (c == in.size()) break;
      const bool open = token_at(in, c, open_);
      const bool close = !open && !pending_.empty() && token_at(in, c, close_);
      const size_t run = open || close ? lead_run_start(in, c, i) : c;
      if ((!open && !close) || (c - run) % 2 == 1) {
        i = c + 1;  // an ASCII byte, or the pair it ends: the next character starts after it
        continue;
      }
      if (open) {
        copy_block(in, copied, c, c > run ? c : last_pair_end(in, copied, c));
        // Mostly the closing token comes next, with nothing that could open between: the
        // run is then looked up where it stands, not copied to out_ and dropped again.
        const size_t after = c + open_.size();
        const size_t e = pending_.empty() && after <= in.size()
                             ? std::min(opening.at_or_after(after), closing.at_or_after(after))
                             : in.size();
        if (e < in.size() && in[e] == close_[0] && !token_at(in, e, open_) &&
            token_at(in, e, close_) && (e - lead_run_start(in, e, after)) % 2 == 0) {
          i = e + close_.size();
          closed_alone(in, in.substr(c, i - c), i);
          copied = i;
          continue;
        }
      } else {
        // The closing token removes a run that holds these bytes, and the end of the last
        // two-byte character before the run comes back with it.
        out_.append(in.data() + copied, c - copied);
      }
      i = c;
      if (open) {
        open_at(out_.size(), 0);
        out_.append(in.substr(i, open_.size()));
        i += open_.size();
      } else {
        out_.append(in.substr(i, close_.size()));
        i += close_.size();
        closed(in, i);
      }
      copied = i;
    }
    copy_block(in, copied, in.size(), last_pair_end(in, copied, in.size()));
    pending_.clear();
    text.resize(out_.size());
  }

 private:
  struct Open {
    size_t at;        // where its token starts in out_
    size_t pair_end;  // last_pair_end_ before it
    size_t made;      // the latest round whose removal made part of this level's text
  };

  // The tokens are ASCII and given in lower case, so a byte of a two-byte character never
  // matches one.
  bool token_at(std::string_view s, size_t i, std::string_view token) const {
    if (s.size() - i < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k) {
      const char a = s[i + k];
      if ((ignore_case_ && a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) != token[k])
        return false;
    }
    return true;
  }

  void open_at(size_t at, size_t made) {
    if (pending_.empty()) stack_made_ = 0;
    pending_.push_back({at, last_pair_end_, made});
    stack_made_ = std::max(stack_made_, made);
  }

  // The first round (from 1) after round `after` that removed a run with this text; 0 for
  // none.
  size_t round_of(std::string_view run, size_t after) {
    if (run.size() >= removed_lengths_.size() || !removed_lengths_[run.size()]) return 0;
    return removed_.find(ignore_case_ ? lowered(run) : run, after);
  }

  // The run as ascii_lower gives it, without a new string each time.
  std::string_view lowered(std::string_view run) {
    lowered_.assign(run);
    for (size_t k = 0; k < lowered_.size();) {
      char& ch = lowered_[k];
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
      k += is_lead_byte(ch) && k + 1 < lowered_.size() ? 2 : 1;
    }
    return lowered_;
  }

  // Appends in[from, to), whose ends are character boundaries, with pair_end the end of its
  // last two-byte character (npos: none).
  void copy_block(std::string_view in, size_t from, size_t to, size_t pair_end) {
    out_.append(in.data() + from, to - from);
    if (pair_end != std::string_view::npos) last_pair_end_ = out_.size() - (to - pair_end);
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

  size_t new_round(std::string_view run) {
    const size_t round = ++rounds_;
    if (run.size() >= removed_lengths_.size()) removed_lengths_.resize(run.size() + 1);
    removed_lengths_[run.size()] = true;
    if (ignore_case_) {
      removed_.add_round(ascii_lower(run), round);
    } else {
      removed_.add_round(run, round);
    }
    return round;
  }

  // What closed() does when no run was open before the opening token of `run` and nothing
  // opened inside it: the level's run goes, as a copy of a run removed before or as the run
  // of a new round, and an opening token may join across it. Nothing of the run is in out_.
  void closed_alone(std::string_view in, std::string_view run, size_t& i) {
    // One look-up finds the run or adds it as the run of a new round.
    if (ignore_case_) run = lowered(run);
    size_t round = removed_.find_or_add(run, rounds_ + 1);
    if (round == 0) {
      round = ++rounds_;
      if (run.size() >= removed_lengths_.size()) removed_lengths_.resize(run.size() + 1);
      removed_lengths_[run.size()] = true;
    }
    const size_t opening = joined(in, i, open_);
    if (opening == std::string::npos) return;
    const size_t rest = open_.size() - (out_.size() - opening);
    open_at(opening, round);
    out_.append(in.substr(i, rest));
    i += rest;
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
        const size_t round = round_of(out_.view().substr(pending_[m].at), made);
        if (round != 0 && (first == 0 || round < first)) {
          first = round;
          level = m;
        }
      }
      const size_t outer = round_of(out_.view().substr(pending_[0].at), stack_made_);
      if (outer != 0 && (first == 0 || outer < first)) {
        first = outer;
        level = 0;
      }
      if (first == 0) {  // a new round
        level = 0;
        first = new_round(out_.view().substr(pending_[0].at));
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
      if (token_at(out_.view(), b, token.substr(0, kept)) && token_at(in, i, token.substr(kept)))
        return b;
    }
    return std::string::npos;
  }

  std::string_view open_, close_;
  bool ignore_case_;
  InPlace out_{nullptr};
  std::vector<Open> pending_;  // opening tokens whose closing token is still to come
  size_t stack_made_ = 0;      // the latest `made` of any level: what the outermost holds
  size_t last_pair_end_ = 0;   // end of the last two-byte character in out_
  size_t rounds_ = 0;
  RunTable removed_;  // each removed run (in lower case when ignoring case), with its round
  std::vector<bool> removed_lengths_;  // by length: whether a run of it was removed
  std::string lowered_;
};

struct Entity {
  std::string_view from, to;
  bool ignore_case;
};

constexpr Entity entities[] = {
    {"&nbsp;", " ", true},    {"\t", "", false},        {"&#183;", "·", false},
    {"&mdash;", "—", false},  {"&#8212;", "—", false},  {"&ldquo;", "“", false},
    {"&rdquo;", "”", false},  {"&lt;", "<", false},     {"&amp;", "&", false},
    {"&gt;", ">", false},     {"&quot;", "\"", false},  {"&apos;", "'", false},
    {"&hellip;", "…", false}, {"&middot;", "·", false}, {"&nbsp", " ", true},
};

bool blank_line(std::string_view line) {
  for (char c : line)
    if (!std::strchr(" \t\n\r\f\v", c) || c == '\0') return false;
  return true;
}

// The entity table's replace passes, one after another over the whole text, in one pass.
// A pass only removes or replaces what it matches, no output but the "&" of "&amp;" is part
// of a name, and every name starts with "&" (or is the tab): so whatever any pass matches,
// also across what earlier passes made ("&amp;lt;", "&l\tt;"), lies within one run of the
// names' bytes that holds an "&" or a tab, and from its first one on. Each such run goes
// through the passes on its own; the text around it is copied as it stands.
class EntityDecoder {
 public:
  EntityDecoder() {
    in_names_[static_cast<unsigned char>('\t')] = true;
    for (const auto& e : entities)
      for (const char c : e.from) {
        in_names_[static_cast<unsigned char>(c)] = true;
        if (e.ignore_case && c >= 'a' && c <= 'z')
          in_names_[static_cast<unsigned char>(c - 32)] = true;
      }
    for (size_t k = 0; k < std::size(entities); ++k) {
      const std::string_view name = entities[k].from;
      if (name.size() < 2 || name[0] != '&') continue;
      by_second_[static_cast<unsigned char>(name[1])] |= 1u << k;
      if (entities[k].ignore_case && name[1] >= 'a' && name[1] <= 'z')
        by_second_[static_cast<unsigned char>(name[1] - 32)] |= 1u << k;
    }
  }

  // Decodes the text; every name is longer than what replaces it.
  void decode(std::string& page) const {
    const std::string_view text = page;
    InPlace out(page.data());
    ByteFinder amp(text, '&'), tab(text, '\t');
    size_t copied = 0;
    for (size_t i = 0;;) {  // i is on a character boundary
      const size_t c = std::min(amp.at_or_after(i), tab.at_or_after(i));
      if (c == text.size()) break;
      if (trail_byte_at(text, c, i)) {
        i = c + 1;
        continue;
      }
      // The run, and whether an "&" or a tab follows its first byte.
      size_t end = c + 1;
      bool more = false;
      for (; end < text.size() && in_names_[static_cast<unsigned char>(text[end])]; ++end)
        more = more || text[end] == '&' || text[end] == '\t';
      out.append(text.data() + copied, c - copied);
      decode_run(text.substr(c, end - c), more, out);
      copied = i = end;
    }
    out.append(text.data() + copied, text.size() - copied);
    page.resize(out.size());
  }

 private:
  // Most runs hold one "&" and no tab: then only the first name of the table that matches
  // at the "&" is replaced, and nothing after it can match, unless it is "&amp;", whose "&"
  // may start a later name with what follows.
  void decode_run(std::string_view run, bool more, InPlace& out) const {
    if (run[0] == '&' && !more) {
      const Entity* first = nullptr;
      // The names whose second byte the run has, in the table's order.
      uint32_t names = run.size() > 1 ? by_second_[static_cast<unsigned char>(run[1])] : 0;
      for (; names != 0 && first == nullptr; names &= names - 1)
        if (token_matches(run, entities[std::countr_zero(names)]))
          first = &entities[std::countr_zero(names)];
      if (first == nullptr) {
        out.append(run);
        return;
      }
      if (first->to != "&") {
        out.append(first->to);
        out.append(run.substr(first->from.size()));
        return;
      }
    }
    std::string t(run);
    for (const auto& e : entities)
      if (t.find(e.from[0]) != std::string::npos) t = text_replace(t, e.from, e.to, e.ignore_case);
    out.append(t);
  }

  static bool token_matches(std::string_view run, const Entity& e) {
    const std::string_view name = e.from;
    if (name[0] != '&' || run.size() < name.size()) return false;
    for (size_t k = 1; k < name.size(); ++k) {  // run[0] is an "&"
      char a = run[k];
      if (e.ignore_case && a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (a != name[k]) return false;
    }
    return true;
  }

  bool in_names_[256] = {};
  uint32_t by_second_[256] = {};  // a bit for each name of the table, by its second byte
};

void collect_links(std::string_view text, std::vector<std::string>& links) {
  links.clear();
  const std::vector<std::string> pieces = text_split(text, "href=\"http://");
  for (size_t k = 1; k < pieces.size(); ++k) {
    const std::string& piece = pieces[k];
    std::string caption = text_between(piece, "\">", "</a>", 1, true);
    html_to_text(caption, 0);
    caption.resize(caption.size() >= 2 ? caption.size() - 2 : 0);
    const int quote = text_find(piece, "\"");
    const std::string address =
        text_replace(quote < 0 ? piece : text_left(piece, quote - 1), "&amp;", "&");
    links.push_back(caption + "<link>http://" + address);
  }
}

}  // namespace

std::string html_to_text(std::string& text, int mode, std::vector<std::string>* reader_links) {
  if (mode == 1 && reader_links) collect_links(text, *reader_links);
  // Each step works in the page's own memory.
  RunRemover("<script", "</script>", true).run(text);
  RunRemover("<style", "</style>", true).run(text);
  RunRemover("<", ">", false).run(text);
  static const EntityDecoder decoder;
  decoder.decode(text);
  // The lines between CR LF pairs (a CR on a character boundary), blank ones dropped. Only
  // a last line without its CR LF makes the text longer, by that CR LF.
  const size_t n = text.size();
  text.resize(n + 2);
  const std::string_view t(text.data(), n);
  InPlace out(text.data());
  ByteFinder returns(t, '\r');
  for (size_t start = 0, i = 0; start < t.size();) {  // i is on a character boundary
    size_t end = returns.at_or_after(i);
    while (end < t.size() &&
           (end + 1 == t.size() || t[end + 1] != '\n' || trail_byte_at(t, end, i)))
      end = returns.at_or_after(i = end + 1);
    const std::string_view line = std::string_view(t).substr(start, end - start);
    if (!blank_line(line)) {
      out.append(line);
      out.append("\r\n");
    }
    start = i = end + 2;
  }
  text.resize(out.size());
  if (text_contains(text, "#huanhang#")) text = text_replace(text, "#huanhang#", "\r\n");
  return text;
}

std::string html_to_text_mshtml(std::string& fragment) {
  fragment = platform::utf8_to_gbk(platform::html_body_outer_text(platform::gbk_to_utf8(fragment)));
  return fragment;
}
