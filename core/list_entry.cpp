/*
 * Reads single fields out of a list entry by searching for their delimiters, and joins or splits
 * lines made of a display name and an entry. Positions from the text functions count from 1 in
 * bytes, and a negative one means not found. The tail readers first locate the last "](" and work
 * outward from it, so look-alike brackets in earlier marker fields do not mislead them. Nothing is
 * cached: each call searches the entry again.
 */
#include "core/list_entry.h"

#include <cctype>

#include "core/text.h"

namespace {

// The text between the last `open` and the next `close` after it.
std::string last_field(std::string_view entry, std::string_view open, std::string_view close) {
  // In "<a><b>" the last "<" is at 4 and the next ">" at 6, so one character from position 5 is
  // taken: "b".
  const int f = text_find_last(entry, open);
  if (f < 0) return {};
  const int start = f + static_cast<int>(open.size());
  const int g = text_find(entry, close, start);
  if (g < 0) return {};
  return text_mid(entry, start, g - start);
}

// open + inner + close, built by appending (GCC 12 warns falsely on literal + string).
std::string field(std::string_view open, std::string_view inner, std::string_view close) {
  std::string f(open);
  f += inner;
  f += close;
  return f;
}

bool all_digits(std::string_view s) {
  // Nine digits at most keep std::stoi within int; longer numbers count as no number instead of
  // throwing.
  if (s.empty() || s.size() > 9) return false;
  // The cast matters because isdigit is undefined for negative values, which GBK bytes are where
  // char is signed.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string entry_url(std::string_view entry) {
  const int a = text_find_last(entry, "](");
  const int b = text_find(entry, ")", a < 1 ? 1 : a);
  if (b < 0) return std::string(entry);
  return text_right(entry, static_cast<int>(entry.size()) - b);
}

bool entry_has_category(std::string_view entry, int category) {
  return text_contains(entry, field("‘", std::to_string(category), "’"));
}

int entry_category(std::string_view entry) {
  TextScanner scan(entry);
  // The quote marks are two bytes each in GBK, hence + 2. A field that is not a number is passed
  // over, so "‘x’‘7’" gives 7, but an opening mark with no closing one ends the search with 0.
  for (int f = scan.find("‘"); f > 0; f = scan.find("‘", f + 2)) {
    const int g = scan.find("’", f + 2);
    if (g < 0) return 0;
    const std::string n = text_mid(entry, f + 2, g - f - 2);
    if (all_digits(n)) return std::stoi(n);
  }
  return 0;
}

std::string entry_source(std::string_view entry) {
  return last_field(entry, "【", "】");
}
std::string entry_auxiliary(std::string_view entry) {
  return last_field(entry, "<", ">");
}
std::string entry_access_time(std::string_view entry) {
  return last_field(entry, "!@", "@!");
}
std::string entry_bookmark(std::string_view entry) {
  return last_field(entry, "#$", "$#");
}

bool entry_runs_on_ui_thread(std::string_view entry) {
  return text_contains(entry, "$111$");
}
bool entry_has_no_alternatives(std::string_view entry) {
  return text_contains(entry, "￥111￥");
}
bool entry_needs_user_name(std::string_view entry) {
  return text_contains(entry, "[yonghuming");
}
bool entry_is_page_jump(std::string_view entry) {
  return text_contains(entry, "fanyezhuanyong");
}
bool entry_has_site(std::string_view entry, int site) {
  return text_contains(entry, field("{", std::to_string(site), "}"));
}
bool entry_has_step(std::string_view entry, std::string_view label) {
  return text_contains(entry, field("[", label, "]"));
}

int entry_site(std::string_view entry) {
  const int a = text_find_last(entry, "](");
  // Searching backward from the "](" ignores braces in the argument: "{3}[s]({9})u" gives 3.
  const int f = text_find_last(entry, "{", a < 0 ? -1 : a);
  if (f < 0) return -1;
  const int g = text_find(entry, "}", f + 1);
  if (g < 0) return -1;
  const std::string n = text_mid(entry, f + 1, g - f - 1);
  return all_digits(n) ? std::stoi(n) : -1;
}

std::string entry_step(std::string_view entry) {
  const int a = text_find_last(entry, "](");
  if (a < 0) return {};
  // The nearest "[" before the "](" wins: "[a][b](c)" has them at 4 and 6, giving "b".
  const int s = text_find_last(entry, "[", a);
  if (s < 0) return {};
  return text_mid(entry, s + 1, a - s - 1);
}

std::string entry_argument(std::string_view entry) {
  const int a = text_find_last(entry, "](");
  if (a < 0) return {};
  const int b = text_find(entry, ")", a + 2);
  // An argument without its ")" runs to the end of the entry, whereas entry_url returns the whole
  // entry in that case.
  return b < 0 ? text_mid(entry, a + 2) : text_mid(entry, a + 2, b - a - 2);
}

// The split functions find the entry again only when it begins with "‘", since they search for
// "，‘".
std::string queue_line(std::string_view display_name, std::string_view entry) {
  std::string line(display_name);
  line += queue_line_separator;
  line += entry;
  return line;
}

namespace {

QueueLineParts split_at(std::string_view line, int p) {
  // Here p is the position of the two-byte "，", which neither part keeps: "ab，‘1’" has p = 3 and
  // splits into "ab" and "‘1’".
  return {text_left(line, p - 1), text_mid(line, p + 2)};
}

QueueLineParts saved_parts(std::string_view line, int p) {
  if (p < 0) return {{}, std::string(line)};
  return split_at(line, p);
}

}  // namespace

QueueLineParts split_queue_line(std::string_view line) {
  // Including the "‘" lets a title hold a "，" of its own: "a，b，‘1’" has the name "a，b".
  const int p = text_find_last(line, "，‘");
  if (p < 0) return {std::string(line), {}};
  return split_at(line, p);
}

QueueLineParts split_saved_line(std::string_view line) {
  return saved_parts(line, text_find_last(line, "，‘"));
}

QueueLineParts split_saved_line_first(std::string_view line) {
  return saved_parts(line, text_find(line, "，‘"));
}

bool is_page_row_name(std::string_view display_name) {
  return text_contains(display_name, page_row_name);
}
