#pragma once
// The ListEntry: the hidden text behind a row of the main list. Optional marker fields in
// any order, then the fixed tail: "{" site "}", "[" step "]", "(" argument ")" and the URL.
// Readers find every field by its delimiters, never by position; all searches are
// GBK-character-aware.
#include <string>
#include <string_view>

// Display-name markers of page rows and of special rows that lead to a further list.
inline constexpr std::string_view page_row_name = "#翻页专用#";
inline constexpr std::string_view special_row_name = "#翻页专用#特殊";
// The separator of a queue line: display name, "，", entry.
inline constexpr std::string_view queue_line_separator = "，";

// The tail: everything after the first ")" behind the last "](". Without "](" the first
// ")" counts; without any ")" the whole entry is the tail.
std::string entry_url(std::string_view entry);

// "‘n’": a plain search for the whole field, so "‘1’" never matches "‘10’".
bool entry_has_category(std::string_view entry, int category);
// The number of the first "‘" n "’" field; 0 when there is none.
int entry_category(std::string_view entry);

// Fields found by their last opening mark and the next closing mark after it; the empty
// text when either is missing.
std::string entry_source(std::string_view entry);       // "【" name "】"
std::string entry_auxiliary(std::string_view entry);    // "<" text ">"
std::string entry_access_time(std::string_view entry);  // "!@" time "@!"
std::string entry_bookmark(std::string_view entry);     // "#$" title "$#"

bool entry_runs_on_ui_thread(std::string_view entry);                 // "$111$"
bool entry_has_no_alternatives(std::string_view entry);               // "￥111￥"
bool entry_needs_user_name(std::string_view entry);                   // "[yonghuming"
bool entry_is_page_jump(std::string_view entry);                      // "fanyezhuanyong"
bool entry_has_site(std::string_view entry, int site);                // "{S}"
bool entry_has_step(std::string_view entry, std::string_view label);  // "[label]"

// The site number of the "{S}" that precedes the step; -1 when there is none.
int entry_site(std::string_view entry);
// The step label: the text between the "[" before the last "](" and that "](".
std::string entry_step(std::string_view entry);
// The argument: the text between the last "](" and the next ")".
std::string entry_argument(std::string_view entry);

// Queue lines: display name + "，" + entry.
std::string queue_line(std::string_view display_name, std::string_view entry);
struct QueueLineParts {
  std::string display_name;
  std::string entry;
};
// Queues: the entry starts at the "‘" of the last "，‘"; a line without one is all name.
QueueLineParts split_queue_line(std::string_view line);
// The one split of a saved favourites or recent line, in every view: at the last "，‘" (the
// music views: the first), a line without one having an empty display name and being all
// entry, so that its row still opens.
QueueLineParts split_saved_line(std::string_view line);
QueueLineParts split_saved_line_first(std::string_view line);

// True for "#翻页专用#" and "#翻页专用#特殊": what the list keys and menu treat as a page row.
bool is_page_row_name(std::string_view display_name);
