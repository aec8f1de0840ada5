#include "userlists/favourites.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "platform/ui/dialogs.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace ui = platform::ui;

namespace {

constexpr int favourites_view = 100, recent_view = 101;
constexpr std::string_view notice_title = "Tessarin提醒您：";
constexpr std::string_view nothing_to_keep = "当前没有可以收藏的项目。";
constexpr std::string_view delete_failed = "删除失败！收藏文件无法写入。";

// The key of an item in its favourites and recent lists: ")" + the address + CR LF, or
// ")" + the album or thread prefix where the address is known by one. Whether it is, the
// marks of `marks` tell (the selected row's entry, or the item line itself).
std::string favourites_key(std::string_view url, int category, std::string_view marks) {
  std::optional<std::string> prefix;
  if (category == 7 && (entry_has_site(marks, 7) || entry_has_site(marks, 8)))
    prefix = album_url_prefix(url);
  else if (category == 11 && entry_has_site(marks, 1))
    prefix = thread_url_prefix(url);
  return saved_item_key(url, prefix);
}

int first_marked(std::string_view line, std::initializer_list<int> categories) {
  for (int c : categories)
    if (entry_has_category(line, c)) return c;
  return 0;
}

bool ask_yes_no(std::string text, std::string title, int default_button = 1) {
  ui::MessageBox box;
  box.text = std::move(text);
  box.title = std::move(title);
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  box.default_button = default_button;
  return ui::message_box(box) == ui::answer_yes;
}

// The first line of a list that holds key, and the 1-based place of the key in it.
struct LineOfKey {
  std::string line;
  int at;
};
std::optional<LineOfKey> line_of_key(const ListFile& file, std::string_view key) {
  const ListSnapshot read = read_list_snapshot(file);
  const std::optional<TextKeyPlace> found = find_key_in_text(read.text, key);
  if (!found) return std::nullopt;
  return LineOfKey{read.text.substr(found->line_start, found->line_end - found->line_start),
                   static_cast<int>(found->at - found->line_start) + 1};
}

struct Addition {
  std::string line;  // L
  std::string key;   // F
  ListFile favourites;
  bool reload_view = false;  // the favourites view is on show
  std::string success;
  int success_ms = 0;
};

// Steps 3 to 8 of adding: replace a duplicate after asking, ask the position, insert,
// rewrite, confirm.
void add_to_favourites(const Addition& a, FavouritesWindow& window) {
  // The list is searched and changed as one text: a large list is never cut into lines.
  ListSnapshot shown = read_list_snapshot(a.favourites);
  const bool duplicate = find_key_in_text(shown.text, a.key).has_value();
  if (duplicate && !ask_yes_no("相同数据已经存在。是否覆盖？", "添加")) return;
  const size_t count = count_list_lines(shown.text) - (duplicate ? 1 : 0);
  ui::InputBox box;
  box.prompt = "插入位置：";
  box.title = "请输入：";
  box.initial = std::to_string(count + 1);
  box.whole_number = true;
  box.ok_caption = "确认输入(&O)";
  box.cancel_caption = "取消(&C)";
  const std::optional<std::string> typed = ui::input_box(box);
  if (!typed) return;
  const int n = leading_number(*typed);
  // A writer may have stamped a line while the user was asked: the file is then read
  // again under its lock.
  const bool stored = change_list_text(a.favourites, std::move(shown), [&](ListText& list) {
    std::string& text = list.text;
    if (duplicate) {
      if (const std::optional<TextKeyPlace> old = find_key_in_text(text, a.key))
        text.erase(old->line_start,
                   std::min(old->line_end + crlf.size(), text.size()) - old->line_start);
    }
    // Line n within 1 .. count + 1, the end beyond, the top below 1. A text as read before
    // holds count lines: the end needs no walk.
    size_t at = 0;
    if (n >= 1)
      at = list.as_known && static_cast<size_t>(n) > count
               ? text.size()
               : list_line_offset(text, static_cast<size_t>(n - 1));
    std::string line = a.line;
    line += crlf;
    list.splice(at, 0, std::move(line));
    return true;
  });
  if (!stored) {
    ui::message_box("添加失败！收藏文件无法写入。", notice_title, ui::Icon::warning);
    return;
  }
  if (a.reload_view) window.select_site();
  ui::MessageBox done;
  done.text = a.success;
  done.title = "恭喜您：";
  done.icon = ui::Icon::information;
  done.timeout_ms = a.success_ms;
  ui::message_box(done);
}

// The file that a favourites or recent view shows. A list of a site shows no file, so
// deleting its rows changes none.
std::optional<ListFile> view_file(const FavouritesWindow& window) {
  const int category = window.category();
  if (category == 1) return favourites_file(1, window.site_text());
  if (window.site() == favourites_view) return favourites_file(category);
  if (window.site() == recent_view) return recent_file(category);
  return std::nullopt;
}

// A search of a view shows the lines that hold its word, not the whole file.
bool view_is_search(const ListModel& list) {
  return text_contains(list.last_list_link, "}[step2](");
}

// A row of a view as its file holds it: the line it shows and the key of its address.
struct RowLine {
  std::string shown;
  std::string key;
};
std::string row_shown(const ListModel& list, size_t row) {
  return queue_line(list.row_names()[row], list.row_entries()[row]);
}
std::string row_key(const ListModel& list, int category, size_t row) {
  const std::string& entry = list.row_entries()[row];
  return favourites_key(entry_url(entry), category, entry);
}
RowLine row_line(const ListModel& list, int category, size_t row) {
  return {row_shown(list, row), row_key(list, category, row)};
}

// The line of a deleted row in the list's text: the line as the row shows it, at the
// row's place or, when the file has changed since, anywhere; else the line of the row's
// address, preferring the row's place. The text is searched whole, never cut into lines.
std::optional<TextLine> line_of_row(std::string_view text, size_t row, const RowLine& line) {
  const std::optional<TextLine> placed = list_line_at(text, row);
  const auto placed_text = [&] { return text.substr(placed->start, placed->end - placed->start); };
  if (placed && placed_text() == line.shown) return placed;
  if (std::optional<TextLine> found = find_line_in_text(text, line.shown)) return found;
  if (placed && find_key({std::string(placed_text())}, line.key)) return placed;
  if (const std::optional<TextKeyPlace> found = find_key_in_text(text, line.key))
    return TextLine{found->line_start, found->line_end};
  return std::nullopt;
}

// The bytes of a line with the CR LF that ends it.
size_t with_line_end(std::string_view text, const TextLine& line) {
  return std::min(line.end + crlf.size(), text.size()) - line.start;
}

// Removes from a list's text the line of every row of the view: the lines the rows show, in
// one pass, each once for every row that shows it; a row whose line has changed since, by
// its address as deleting that row finds it. True when a line went.
bool remove_row_lines(std::string& text, const ListModel& list, int category) {
  const size_t rows = list.row_names().size();
  std::vector<std::string> shown;
  shown.reserve(rows);
  std::unordered_map<std::string_view, size_t> left;  // rows not yet matched, by their line
  for (size_t r = 0; r < rows; ++r) {
    shown.push_back(row_shown(list, r));
    ++left[shown.back()];
  }
  std::string kept;
  kept.reserve(text.size());
  bool removed = false;
  for (ListLineReader reader(text); const std::optional<std::string_view> line = reader.next();) {
    const auto it = left.find(*line);
    if (it != left.end() && it->second > 0) {
      --it->second;
      removed = true;
      continue;
    }
    kept += *line;
    kept += crlf;
  }
  // Only a row whose line was not met needs its address.
  for (size_t r = 0; r < rows; ++r) {
    size_t& unmatched = left[shown[r]];
    if (unmatched == 0) continue;
    --unmatched;
    if (const std::optional<TextKeyPlace> found =
            find_key_in_text(kept, row_key(list, category, r))) {
      const TextLine at{found->line_start, found->line_end};
      kept.erase(at.start, with_line_end(kept, at));
      removed = true;
    }
  }
  if (removed) text = std::move(kept);
  return removed;
}

// Adds reading_item_line or playing_item_line: `marks` are the categories it may belong
// to, in the order that picks its lists.
void add_item_line(const std::string& item, std::initializer_list<int> marks, bool playing,
                   FavouritesWindow& window) {
  const int category = first_marked(item, marks);
  if (category == 0) {
    ui::message_box(nothing_to_keep, notice_title, ui::Icon::warning);
    return;
  }
  const std::string url = entry_url(item);
  const std::string key = favourites_key(url, category, item);
  std::string line = item;
  bool replaced = false;
  if (const std::optional<ListFile> recent = recent_file(category)) {
    const std::optional<LineOfKey> found = line_of_key(*recent, key);
    const int sep = text_find_last(item, queue_line_separator);
    if (found && sep > 0) {
      // The fields come from the recent line, from its "，‘" up to the ")" before its
      // address; the title and the address stay the item's own.
      const std::string& old = found->line;
      const int start = text_find_last(old, "，‘", found->at - 1);
      if (start > 0) {
        line = text_left(item, sep - 1) + text_mid(old, start, found->at - start + 1) + url;
        replaced = true;
      }
    }
  }
  const int title_end = playing ? (replaced ? text_find_last(line, "，‘") : text_find(line, "，‘"))
                                : text_find(line, queue_line_separator);
  const std::string title = title_end > 0 ? text_left(line, title_end - 1) : line;
  add_to_favourites(
      {line, key, *favourites_file(category), false, "添加“" + title + "”至我的收藏成功！", 6000},
      window);
}

}  // namespace

void FavouritesCommands::list_menu_add_to_favourites_selected() {
  const int category = window_.category();
  const std::string entry = list_.current_entry;
  if (entry.empty()) return;
  const std::optional<ListFile> favourites = favourites_file(category, window_.site_text());
  if (!favourites) {
    ui::message_box(nothing_to_keep, notice_title, ui::Icon::warning);
    return;
  }
  std::string line = queue_line(list_.current_display_name, entry);
  const std::string key = favourites_key(entry_url(entry), category, entry);
  const std::optional<ListFile> recent = category == 1 ? favourites : recent_file(category);
  if (recent) {
    if (const std::optional<LineOfKey> found = line_of_key(*recent, key)) {
      // The entry with its bookmark, access time and argument comes from the recent list;
      // the title stays the user's.
      const std::string& old = found->line;
      const int start = text_find_last(old, "，‘", found->at - 1);
      if (start > 0) line = split_queue_line(line).display_name + text_mid(old, start);
    }
  }
  const std::string key_of_line = favourites_key(entry_url(line), category, entry);
  add_to_favourites(
      {line, key_of_line, *favourites, window_.site() == favourites_view, "添加成功！", 2000},
      window_);
}

void FavouritesCommands::add_reading_item_to_favourites() {
  add_item_line(items_.reading_item_line, {4, 8, 11}, false, window_);
}

void FavouritesCommands::add_playing_item_to_favourites() {
  add_item_line(items_.playing_item_line, {5, 7}, true, window_);
}

void FavouritesCommands::list_menu_delete_selected() {
  if (ask_yes_no("确实要删除“" + list_.current_display_name + "”吗？", "确认删除"))
    delete_saved_entry();
}

void FavouritesCommands::delete_saved_entry() {
  const int r = list_.view().selected_row();
  if (r < 0 || r >= list_.row_count()) return;
  // The file first: a row whose line could not be removed stays in the view.
  if (const std::optional<ListFile> file = view_file(window_)) {
    const RowLine line = row_line(list_, window_.category(), static_cast<size_t>(r));
    bool found = false;
    const bool stored = change_list_text(*file, [&](ListText& list) {
      const std::optional<TextLine> at = line_of_row(list.text, static_cast<size_t>(r), line);
      if (!at) return false;
      found = true;
      list.splice(at->start, with_line_end(list.text, *at), {});
      return true;
    });
    if (found && !stored) {
      ui::message_box(delete_failed, notice_title, ui::Icon::warning);
      return;
    }
  }
  list_.remove_list_row(r);
  list_.view().select_row(r < list_.row_count() ? r : r - 1);
  list_.main_list_item_changed();
}

void FavouritesCommands::list_menu_delete_all_selected() {
  if (!ask_yes_no("确实要删除当前列表所有项目吗？", "删除全部项目", 2)) return;
  if (const std::optional<ListFile> file = view_file(window_)) {
    bool had_lines = false;
    const bool stored =
        view_is_search(list_)
            ? change_list_text(*file,
                               [&](ListText& list) {
                                 had_lines = remove_row_lines(list.text, list_, window_.category());
                                 return had_lines;
                               })
            : empty_list_file(*file, had_lines);
    if (had_lines && !stored) {
      ui::message_box(delete_failed, notice_title, ui::Icon::warning);
      return;
    }
  }
  list_.remove_all_list_rows();
  list_.main_list_item_changed();
}
