// The list writers find and change a line on the whole text of a list. Checked here against
// the rule they kept before, on the lines the text splits into: the same line found, the
// same bytes written.
#include <gtest/gtest.h>

#include <random>

#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "tests/core_model/recording_view.h"
#include "tests/userlists/saved_lists_fixture.h"
#include "tests/userlists/songs_window.h"
#include "userlists/favourites.h"
#include "userlists/saved_list_file.h"

namespace ui = platform::ui;

namespace {

// The rule before: split at CR LF, change the lines, join them with CR LF after each.
namespace old_rule {

std::vector<std::string> split(std::string_view text) {
  return text_split(text, "\r\n");
}

// The replaced line goes before the position is worked out, so n counts among the lines that
// remain.
std::string add(std::string_view text, const std::string& line, const std::string& key, int n,
                bool replace) {
  std::vector<std::string> lines = split(text);
  if (replace)
    if (const std::optional<KeyPlace> old = find_key(lines, key))
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(old->line));
  size_t at = 0;
  // n is one-based and clamped to the list. With three lines, 1 gives index 0, 4 and 9 both give
  // index 3 (the end), and 0 or -1 leaves index 0.
  if (n > static_cast<int>(lines.size()) + 1)
    at = lines.size();
  else if (n >= 1)
    at = static_cast<size_t>(n - 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  return join_list_lines(lines);
}

// When the key is not found or the field cannot be set, the text comes back byte for byte, without
// being joined again, so a last line lacking its CR LF stays that way.
std::string touch(std::string_view text, const std::string& key, const std::string& time) {
  std::vector<std::string> lines = split(text);
  const std::optional<KeyPlace> found = find_key(lines, key);
  if (!found) return std::string(text);
  int at = found->at;
  if (!set_field(lines[found->line], access_time_open, access_time_close, time, at))
    return std::string(text);
  return join_list_lines(lines);
}

std::string put_first(std::string_view text, const std::string& line, const std::string& key) {
  std::string out = line + "\r\n";
  const std::vector<std::string> lines = split(text);
  // Only the first 100 old lines are looked at, and those dropped still count: with 150 lines and
  // the key in the third, 99 are kept below the new one. CR LF is put back before the search
  // because the callers' key ends with it, which ties the address to the line's end.
  for (size_t i = 0; i < lines.size() && i < 100; ++i)
    if (!lines[i].empty() && !text_contains(lines[i] + "\r\n", key)) out += lines[i] + "\r\n";
  return out;
}

// A deleted row's line: as the row shows it at the row's place, else anywhere; else the
// line of its address, preferring the row's place. Unchanged when none is found.
std::string delete_row(std::string_view text, size_t row, const std::string& shown,
                       const std::string& key) {
  std::vector<std::string> lines = split(text);
  std::optional<size_t> at;
  // The row's own place is tried first so that, of two equal lines, the one the row stands for is
  // removed.
  if (row < lines.size() && lines[row] == shown) at = row;
  for (size_t i = 0; !at && i < lines.size(); ++i)
    if (lines[i] == shown) at = i;
  // Asking about this single line first matters when several lines share the address: otherwise
  // the search below could choose another of them.
  if (!at && row < lines.size() && find_key({lines[row]}, key)) at = row;
  if (!at)
    if (const std::optional<KeyPlace> found = find_key(lines, key)) at = found->line;
  if (!at) return std::string(text);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
  return join_list_lines(lines);
}

}  // namespace old_rule

// Bytes that meet at the edges of lines and characters: CR and LF alone, lead bytes that take
// a CR or a ")" as their second byte, addresses that end the same.
const char* const pieces[] = {"a",    "b",    ")",  "\r", "\n",          "\r\n", "\r\n", "\r\n",
                              "\x81", "\xB0", "中", "，", ")http://m/a", "/a",   "1",    "()"};

// count is a number of pieces, not of bytes, and neighbours can combine: a lone CR followed by a
// lone LF makes a line break.
std::string random_text(std::mt19937& random, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
  return text;
}

// Each round checks the functions that work on the whole text against the split lines and
// find_key. The fixed seed gives the same texts on every run, so a failing round can be repeated.
TEST(ListText, LinesKeysAndOffsetsAreTheSplitLinesOwn) {
  std::mt19937 random(20261219);
  for (int round = 0; round < 4000; ++round) {
    std::string text = random_text(random, random() % 40);
    // Even rounds close a text that is not empty with CR LF; odd rounds leave whatever ending
    // chance gave, often an unfinished last line.
    if (round % 2 == 0 && !text.empty()) text += "\r\n";
    SCOPED_TRACE(testing::PrintToString(text));
    const std::vector<std::string> lines = old_rule::split(text);

    std::vector<std::string> read;
    ListLineReader reader(text);
    std::vector<size_t> starts;
    for (;;) {
      // The offset is taken before each read, including the one that finds no line, so starts
      // holds one value more than there are lines. The last is where reading stopped.
      starts.push_back(reader.offset());
      const std::optional<std::string_view> line = reader.next();
      if (!line) break;
      read.emplace_back(*line);
    }
    ASSERT_EQ(read, lines);
    ASSERT_EQ(count_list_lines(text), lines.size());
    for (size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(list_line_offset(text, i), starts[i]);
    // An index beyond the last line must give the end of the text.
    ASSERT_EQ(list_line_offset(text, starts.size() + 3), text.size());

    // Four keys are cut from the text itself, so that many are found, and two of these get a CR LF
    // that may or may not fit. The rest, and all six for an empty text, are random pieces that may
    // be absent. No key is empty.
    for (int k = 0; k < 6; ++k) {
      std::string key;
      if (k < 4 && !text.empty()) {
        const size_t from = random() % text.size();
        key = text.substr(from, 1 + random() % 12);
        if (k % 2 == 1) key += "\r\n";
      } else {
        key = random_text(random, 1 + random() % 3);
      }
      SCOPED_TRACE(testing::PrintToString(key));
      const std::optional<KeyPlace> expected = find_key(lines, key);
      const std::optional<TextKeyPlace> found = find_key_in_text(text, key);
      ASSERT_EQ(found.has_value(), expected.has_value());
      if (!found) continue;
      EXPECT_EQ(found->line_start, starts[expected->line]);
      // line_end lies before the line's CR LF, even when the key itself runs on into it.
      EXPECT_EQ(found->line_end - found->line_start, lines[expected->line].size());
      // find_key counts from one within the line, while find_key_in_text gives an offset in the
      // whole text: a line starting at 10 with the key at 14 corresponds to place 5.
      EXPECT_EQ(found->at - found->line_start + 1, static_cast<size_t>(expected->at));
    }
  }
}

// Runs the real commands on list files and compares the bytes left there with what old_rule makes
// of the same text.
class ListTextWritersTest : public SavedListsTest {
 protected:
  // A list of song lines whose addresses end one another, some without an access time,
  // with now and then a line of the tricky bytes.
  std::string random_list(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
      const std::string url = address();
      // This line may be empty or contain CR LF of its own, so the text can split into more lines
      // than count.
      if (random() % 8 == 0)
        text += random_text(random, random() % 6);
      else if (random() % 5 == 0)
        text += "无时" + std::to_string(i) + "，‘5’{1}[step7]()http://m/" + url;
      else
        text += song("歌" + std::to_string(i), url, random() % 2 ? "旧" : "");
      text += "\r\n";
    }
    return text;
  }
  std::string address() {
    // With so few addresses, duplicates are frequent. Some contain others, as "x/a" ends in "a"
    // and "tid=51" begins with "tid=5", so a match on part of an address would pick the wrong
    // line.
    static const char* const urls[] = {"a",      "b",        "x/a",   "ab",
                                       "b.html", "x/b.html", "tid=5", "tid=51"};
    return urls[random() % std::size(urls)];
  }

  // Every test gets a new fixture and so starts from the same seed. The members below are built in
  // this order, since list needs view, and commands needs list and window.
  std::mt19937 random{1219};
  RecordingView view;
  ListModel list{view};
  SongsWindow window{101};
  FavouritesCommands commands{list, items, window};
};

TEST_F(ListTextWritersTest, TheAddWritesWhatTheLineRuleWrote) {
  for (int round = 0; round < 60; ++round) {
    const std::string text = random_list(random() % 40);
    SCOPED_TRACE(testing::PrintToString(text));
    write_list("Song", text);
    const std::string line = song("新", address());
    const QueueLineParts parts = split_queue_line(line);
    while (list.row_count() > 0) list.remove_list_row(0);
    list.append_list_row(parts.display_name, parts.entry, parts.display_name);
    view.select_row(0);
    list.main_list_item_changed();

    // The ")" in front and the CR LF behind make the key match a whole address at the end of a
    // line, not a part of a longer one.
    const std::string key = ")" + entry_url(line) + "\r\n";
    const bool duplicate = find_key(old_rule::split(text), key).has_value();
    // The position offered is one past the lines left once the duplicate is gone: ten lines offer
    // 11 without a duplicate and 10 with one.
    const size_t count = old_rule::split(text).size() - (duplicate ? 1 : 0);
    // The positions lie below, inside, at the end of and beyond the list, to reach each case of
    // the clamping.
    const int typed[] = {-1,
                         0,
                         1,
                         2,
                         static_cast<int>(count) / 2,
                         static_cast<int>(count),
                         static_cast<int>(count) + 1,
                         static_cast<int>(count) + 7};
    const int n = typed[random() % std::size(typed)];
    boxes.clear();
    // Answers are used in the order the boxes appear: the question about the duplicate comes
    // first, which also moves the position box to index 1.
    if (duplicate) answers.push_back({ui::answer_yes, ""});
    answers.push_back({ui::answer_ok, std::to_string(n)});
    commands.list_menu_add_to_favourites_selected();
    ASSERT_EQ(boxes.at(duplicate ? 1 : 0).initial, std::to_string(count + 1));
    ASSERT_EQ(list_text("Song"), old_rule::add(text, line, key, n, duplicate)) << n;
  }
}

TEST_F(ListTextWritersTest, TheStampAndTheRecentLineAreWhatTheLineRuleWrote) {
  for (int round = 0; round < 80; ++round) {
    // Odd rounds can reach 149 lines, enough to pass the recent list's limit of 100; even rounds
    // stay short.
    const std::string text = random_list(random() % (round % 2 ? 150 : 30));
    SCOPED_TRACE(testing::PrintToString(text));
    items.opened_item_line = song("新", address());
    const std::string key = ")" + entry_url(items.opened_item_line) + "\r\n";

    write_list("Song", text);
    // Every third round stamps with an empty time, which must also match the old rule.
    items.access_time_text = round % 3 ? "2026年12月19日8时" : "";
    touch_favourite_item(items, item_kind::opened, "");
    ASSERT_EQ(list_text("Song"), old_rule::touch(text, key, items.access_time_text));

    write_list("Recently-Song", text);
    record_recent_item(items, item_kind::opened, "");
    std::string first = items.opened_item_line;
    // The recent line carries the access time, so it is set on a copy here; the key needs no
    // change, as it holds only the address.
    set_field(first, access_time_open, access_time_close, items.access_time_text);
    ASSERT_EQ(list_text("Recently-Song"), old_rule::put_first(text, first, key));
  }
}

// Deleting a row finds and removes the line the split lines' rule removed: the view as the
// file was, or as it was before the file changed (lines added, stamped or removed since).
TEST_F(ListTextWritersTest, DeletingARowRemovesTheLineTheLineRuleRemoved) {
  for (int round = 0; round < 200; ++round) {
    // At least one line is made, because the row is chosen by a remainder of the row count, which
    // must not be zero.
    const std::string shown_text = random_list(1 + random() % 40);
    // Every third round puts an unrelated list in the file, so the row's line may have moved,
    // changed or be absent; in the others the file is what the view shows.
    const std::string text = round % 3 == 0 ? random_list(random() % 40) : shown_text;
    SCOPED_TRACE(testing::PrintToString(shown_text) + " / " + testing::PrintToString(text));
    write_list("Recently-Song", text);
    while (list.row_count() > 0) list.remove_list_row(0);
    for (const std::string& line : old_rule::split(shown_text)) {
      const QueueLineParts parts = split_queue_line(line);
      list.append_list_row(parts.display_name, parts.entry, parts.display_name);
    }
    const size_t row = random() % static_cast<size_t>(list.row_count());
    // Both are copied before the delete, which takes the row out of the list.
    const std::string name = list.row_names()[row], entry = list.row_entries()[row];
    view.select_row(static_cast<int>(row));
    commands.delete_saved_entry();
    // A row keeps a name and an entry rather than its line, so the expected line is rebuilt from
    // these two, and the address serves when no line equals it.
    ASSERT_EQ(list_text("Recently-Song"), old_rule::delete_row(text, row, queue_line(name, entry),
                                                               ")" + entry_url(entry) + "\r\n"))
        << row;
  }
}

}  // namespace
