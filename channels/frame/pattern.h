#pragma once
// The regular expressions of the channels: Perl syntax over the GBK bytes of a page, "."
// also matching line breaks, letter case significant unless asked otherwise, matches taken
// in page order. A pattern that does not compile matches nothing, and a search that
// exceeds the matcher's complexity limit counts as no match: no exception leaves a step.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Pattern {
 public:
  // Group 0 is the whole match, then the groups in the order of their "(".
  using Groups = std::vector<std::string>;

  explicit Pattern(std::string_view expression, bool ignore_case = false);
  bool valid() const { return regex_ != nullptr; }
  const std::string& expression() const { return expression_; }
  bool ignores_case() const { return ignore_case_; }
  // The text every match starts with, where the expression begins with one: the mark that
  // opens each record of a list. Empty when it begins otherwise.
  const std::string& record_mark() const { return record_mark_; }

  // The first match; nothing when there is none.
  std::optional<Groups> first(std::string_view text) const;
  // Every match, each search starting where the last match ended. An expression with a
  // record mark cuts the text at each copy of its mark first, and a match starts at a
  // record's mark and ends within the record: a record that does not match, or whose
  // search reaches the complexity limit, gives nothing, and the next keeps its own match.
  // Otherwise a search that fails on the complexity limit ends the walk there: the matches
  // before it stay.
  std::vector<Groups> all(std::string_view text) const;
  bool found_in(std::string_view text) const { return first(text).has_value(); }

  // While one lives, every walk of `all` on its thread is shown to it: the pattern, the
  // text and the matches. For checks that sweep the steps that walk pages.
  class Watch {
   public:
    using Seen = std::function<void(const Pattern&, std::string_view text,
                                    const std::vector<Groups>& matches)>;
    explicit Watch(Seen seen);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    Seen seen_;
    Watch* outer_;
    friend class Pattern;
  };

  struct Regex;

 private:
  std::vector<Groups> all_in_records(std::string_view text) const;
  bool holds_in_order(std::string_view record) const;

  std::shared_ptr<const Regex> regex_;
  std::string expression_;
  bool ignore_case_ = false;
  std::string record_mark_;
  // What a record must hold in order to match: texts, each with the fewest bytes before it.
  std::vector<std::pair<size_t, std::string>> in_order_;
};
