#pragma once
// What the search box "用户名" remembers: the search words of each kind (a category or a
// reference site) under [keywords], and the saved pairs (forum accounts, parcel numbers)
// under [infomation], all enciphered in "config.ini"; loading a list into the box, storing
// a word or pair, and deleting one or all records of the list shown.
#include <string>
#include <string_view>
#include <vector>

class MainWindow;

// The separator that follows every stored entry.
inline constexpr std::string_view history_separator = "#||#";
// What search_history_kind holds in front of a saved-pair word.
inline constexpr std::string_view saved_pairs_mark = "(#infomation#)";
// The saved-pair words: forum accounts and parcel numbers.
inline constexpr std::string_view forum_accounts_word = "qyvt";
inline constexpr std::string_view parcels_word = "express";
// Stored entries beyond the newest; the box shows this many.
inline constexpr int history_kept = 10;

// The entries of a stored text, newest first.
std::vector<std::string> split_history(std::string_view text);
// Every entry followed by the separator.
std::string join_history(const std::vector<std::string>& entries);
// A saved pair's two parts: around its last "，"; without one the first part is empty.
struct PairParts {
  std::string first, second;
};
PairParts pair_parts(std::string_view entry);
// The text stored when entry becomes the newest: the old entries that differ from it (by
// whole entry, or with by_first_part by their first parts) among the first ten follow it.
std::string history_with(const std::vector<std::string>& old, std::string_view entry,
                         bool by_first_part);
// The section and key a kind names: [infomation] <word> for a saved-pair kind, else
// [keywords] <kind>.
struct HistoryKey {
  std::string_view section;
  std::string key;
  bool pairs = false;
};
HistoryKey history_key(std::string_view kind);

// Mode 1 loads the kind's words into "用户名" and selects the first; any other mode stores
// the text of "用户名" as the newest word.
void search_keyword_history(MainWindow& window, int mode, std::string_view kind);
// Mode 1 loads the pairs of the word (first parts into "用户名", second parts into
// aux_row_texts); any other mode stores entry ("first，second") as the newest pair.
void saved_accounts(MainWindow& window, int mode, std::string_view word, std::string_view entry);
// Switches "用户名" to a list: emptied (aux_row_texts too for saved pairs), the kind set, the
// list loaded.
void show_search_history(MainWindow& window, std::string_view kind);

// The events of "用户名" and of "搜索菜单".
void search_box_item_selected(MainWindow& window);
void search_box_text_changed(MainWindow& window);
// True when the key was handled here: the edit field then does not act on it as well
// (Ctrl+Delete would delete a word of the item that moved into its place).
bool search_box_key_pressed(MainWindow& window, int key, int modifiers);
void search_box_right_mouse_pressed(MainWindow& window);
void search_menu_delete_record_selected(MainWindow& window);
void search_menu_delete_all_selected(MainWindow& window);
// Removes the selected record without asking.
void delete_search_record(MainWindow& window);
// Connects the events above to "用户名" and "搜索菜单".
void connect_search_box(MainWindow& window);
