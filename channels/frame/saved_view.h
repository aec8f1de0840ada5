#pragma once
// The user's favourites and recent lists shown as pages of the main list: one row per line
// of the list's file, row r from line r + 1, so that deleting a row finds its line. A line
// is a title, "，" and the entry it was saved with (split_saved_line), so a row opens as it
// did in its own list. The file is read again by every step, Back included; the
// search lists the lines that hold its word anywhere, entry included.
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"
#include "core/list_entry.h"

class ChannelStep;

struct SavedView {
  ListStep list;    // the set-up of the list step
  ListStep search;  // the set-up of the search, its no-result message and focus
  // Lines shown and searched: recent views stop after line 100; 0: every line.
  int line_limit = 0;
  // The cells after the title: the line whole, and its entry.
  std::vector<std::string> (*cells)(std::string_view line, std::string_view entry) = nullptr;
  // The search looks at every line, past the limit of the list.
  bool search_unlimited = false;
};

// The two views of a category by their site values, and the reading of their files.
struct SavedViews {
  SavedView favourites;  // site 100
  SavedView recent;      // site 101
  std::vector<std::string> (*lines)(int site) = nullptr;
};

// The rows of the lines (those that hold word, when one is given) up to the view's limit.
Rows saved_view_rows(const SavedView& view, const std::vector<std::string>& lines,
                     const std::string* word = nullptr);
// The list step of the entry's view: every line of the file, the file's text as the page
// text.
void run_saved_list(ChannelStep& step, const StepInput& in, const SavedViews& views);
// The search step: the word is the tail of the entry ("{100}[step2]()" + word) and becomes
// the page text; no line holding it gives the message.
void run_saved_search(ChannelStep& step, const StepInput& in, const SavedViews& views);
