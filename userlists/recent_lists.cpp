#include "userlists/recent_lists.h"

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/list_entry.h"
#include "core/text.h"
#include "userlists/saved_list_file.h"

std::string access_time_text(const DateParts& time) {
  std::string text = std::to_string(time.year);
  const auto add = [&text](int number, std::string_view unit) {
    text += std::to_string(number);
    text += unit;
  };
  text += "年";
  add(time.month, "月");
  add(time.day, "日");
  if (time.second != 0 || time.minute != 0 || time.hour != 0) add(time.hour, "时");
  if (time.second != 0 || time.minute != 0) add(time.minute, "分");
  if (time.second != 0) add(time.second, "秒");
  return text;
}

std::string access_time_now() {
  return access_time_text(datetime_parts(now_datetime()));
}

namespace {

// The first of the categories whose mark the entry or line holds; 0 when none.
int first_marked(std::string_view text, std::initializer_list<int> categories) {
  for (int c : categories)
    if (entry_has_category(text, c)) return c;
  return 0;
}

// The lists of record_recent_item and touch_favourite_item: a web-site or radio row that
// is selected decides before the item's own mark.
int item_list_category(std::string_view line, std::string_view current_entry) {
  if (const int c = first_marked(current_entry, {2, 3})) return c;
  return first_marked(line, {4, 5, 6, 10, 11});
}

std::string with_crlf(std::string_view text) {
  std::string t(text);
  t += crlf;
  return t;
}

// ")" + the address + CR LF: a line of the same address ends with it.
std::string line_end_key(std::string_view line) {
  std::string key = ")";
  key += entry_url(line);
  key += crlf;
  return key;
}

// The new line first, then each of the first 100 old lines that is not the same item.
void put_first(int category, const std::string& line,
               const std::function<bool(std::string_view old)>& same) {
  const std::optional<ListFile> file = recent_file(category);
  if (!file) return;
  change_list_text(*file, [&](ListText& list) {
    std::string& text = list.text;
    std::string kept = line;
    kept += crlf;
    ListLineReader old(text);
    for (int i = 0; i < recent_old_lines; ++i) {
      const std::optional<std::string_view> l = old.next();
      if (!l) break;
      if (l->empty() || same(*l)) continue;
      kept += *l;
      kept += crlf;
    }
    text = std::move(kept);
    return true;
  });
}

void put_first_by_line_end(int category, const std::string& line, std::string_view item_line) {
  const std::string key = line_end_key(item_line);
  put_first(category, line,
            [&](std::string_view old) { return text_contains(with_crlf(old), key); });
}

// The item line with the bookmark, access time and row of the item at hand.
std::string episode_line(const ItemState& items, std::string line) {
  set_field(line, bookmark_open, bookmark_close, items.item_title);
  set_field(line, access_time_open, access_time_close, items.access_time_text);
  set_field(line, argument_open, argument_close, items.item_row_text);
  return line;
}

}  // namespace

void record_recent_item(ItemState& items, int kind, std::string_view current_entry) {
  items.access_time_text = access_time_now();
  const std::string& item = items.item_line(kind);
  const int category = item_list_category(item, current_entry);
  if (category == 0) return;
  std::string line = item;
  set_field(line, access_time_open, access_time_close, items.access_time_text);
  put_first_by_line_end(category, line, item);
}

void touch_favourite_item(const ItemState& items, int kind, std::string_view current_entry) {
  const std::string& item = items.item_line(kind);
  const int category = item_list_category(item, current_entry);
  const std::string url = entry_url(item);
  // Without an address every line would match.
  if (category == 0 || url.empty()) return;
  const std::optional<ListFile> file = favourites_file(category);
  if (!file) return;
  // The line of the same address ends with it; one whose address merely ends the same
  // ("…/a/b.html" for "b.html") is another item.
  const std::string key = line_end_key(item);
  change_list_text(*file, [&](ListText& list) {
    const std::optional<TextKeyPlace> found = find_key_in_text(list.text, key);
    if (!found) return false;
    // The stamp goes into this line only, never into one above it.
    const size_t length = found->line_end - found->line_start;
    std::string stamped(list.text, found->line_start, length);
    int at = static_cast<int>(found->at - found->line_start) + 1;
    if (!set_field(stamped, access_time_open, access_time_close, items.access_time_text, at))
      return false;
    list.splice(found->line_start, length, std::move(stamped));
    return true;
  });
}

void record_recent_episode_item(ItemState& items, int kind) {
  items.access_time_text = access_time_now();
  const std::string& item = items.item_line(kind);
  const int category = first_marked(item, {6, 7, 8});
  if (category == 0) return;
  put_first_by_line_end(category, episode_line(items, item), item);
}

void record_recent_audio_or_forum(ItemState& items, int kind) {
  items.access_time_text = access_time_now();
  const std::string& item = items.item_line(kind);
  const std::string url = entry_url(item);
  std::optional<std::string> prefix;
  int category = 0;
  if (entry_has_category(item, 7)) {
    category = 7;
    if (entry_has_site(item, 7) || entry_has_site(item, 8)) prefix = album_url_prefix(url);
  } else if (entry_has_category(item, 11)) {
    category = 11;
    if (entry_has_site(item, 1)) prefix = thread_url_prefix(url);
  }
  if (category == 0) return;
  const std::string line = episode_line(items, item);
  // An address that cannot be cut is known by the whole of it, up to the line's end:
  // "…tid=5" is not "…tid=51".
  if (!prefix) {
    put_first_by_line_end(category, line, item);
    return;
  }
  put_first(category, line, [&](std::string_view old) { return text_contains(old, *prefix); });
}
