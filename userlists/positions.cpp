#include "userlists/positions.h"

#include <array>
#include <optional>
#include <vector>

#include "core/list_entry.h"
#include "core/text.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace {

enum class Action { none, resume, mark, store };

struct KindAction {
  Action action = Action::none;
  int item = 0;  // the item line a store takes (item_kind)
};

enum class Cut { none, album, thread };

struct PositionDef {
  int category;
  std::string_view mark;
  bool stores_argument;
  bool stores_bookmark;
  bool marks_by_title;  // else by the stored row number
  Cut cut;
  std::array<KindAction, 4> kinds;
};

constexpr KindAction resume{Action::resume}, mark{Action::mark};
constexpr KindAction store_opened{Action::store, item_kind::opened},
    store_reading{Action::store, item_kind::reading},
    store_playing{Action::store, item_kind::playing};

constexpr PositionDef audio{
    7, "上次听到：", false, true, true, Cut::album, {resume, mark, store_playing, store_opened}};
constexpr PositionDef novel{
    8, "上次读到：", true, true, false, Cut::none, {mark, store_opened, store_reading, {}}};
constexpr PositionDef forum{
    11, "上次看到：", true, false, false, Cut::thread, {resume, mark, store_opened, store_reading}};
constexpr PositionDef video{
    6, "上次看到：", false, true, true, Cut::none, {mark, store_opened, store_reading, {}}};

// The key of an item's line (saved_item_key): its album or thread prefix when `cut` holds
// and the address has one.
std::string position_key(const PositionDef& def, std::string_view url, bool cut) {
  std::optional<std::string> prefix;
  if (cut && def.cut == Cut::album) prefix = album_url_prefix(url);
  if (cut && def.cut == Cut::thread) prefix = thread_url_prefix(url);
  return saved_item_key(url, prefix);
}

// Where the address stands in a line whose key was found at `at`: past the key's ")".
int address_at(const KeyPlace& found) {
  return found.at + 1;
}

// Whether the marks of text call for the album or thread prefix.
bool cuts_key(const PositionDef& def, std::string_view text) {
  switch (def.cut) {
    case Cut::album:
      return entry_has_site(text, 7) || entry_has_site(text, 8);
    case Cut::thread:
      return entry_has_site(text, 1);
    case Cut::none:
      return false;
  }
  return false;
}

void store(const PositionDef& def, const ItemState& items, int item_kind) {
  const std::string& item = items.item_line(item_kind);
  const std::string url = entry_url(item);
  if (url.empty()) return;
  // The forum has one site, whose threads are always known by their prefix; audio albums
  // by the marks of the item line itself, which may have come from the play queue.
  const std::string key = position_key(def, url, def.cut == Cut::thread || cuts_key(def, item));
  const std::optional<ListFile> file = favourites_file(def.category);
  if (!file) return;
  change_list_lines(*file, [&](std::vector<std::string>& lines) {
    const std::optional<KeyPlace> found = find_key(lines, key);
    if (!found) return false;
    std::string& line = lines[found->line];
    const std::string before = line;
    int c = address_at(*found);
    if (def.stores_argument) set_field(line, argument_open, argument_close, items.item_row_text, c);
    if (def.stores_bookmark) set_field(line, bookmark_open, bookmark_close, items.item_title, c);
    set_field(line, access_time_open, access_time_close, items.access_time_text, c);
    // The stored address follows the page: a paged album of site {7} from its "&sta",
    // a thread from its key.
    if (def.cut == Cut::album && entry_has_site(item, 7)) {
      if (const int s = text_find(url, "&start="); s > 0) {
        if (const int p = text_find(line, text_left(url, s + 3)); p > 0)
          line = text_left(line, p - 1) + url;
      }
    } else if (def.cut == Cut::thread) {
      line = text_left(line, c - 1) + url;
    }
    return line != before;
  });
}

struct StoredLine {
  std::string line;
  int at;  // where the key begins
};

// The item's line in the recent list, else in the favourites.
std::optional<StoredLine> find_stored(const PositionDef& def, const ListPlace& place) {
  const std::string url = entry_url(place.last_list_link);
  if (url.empty()) return std::nullopt;
  const std::string key = position_key(def, url, cuts_key(def, place.current_entry));
  for (const std::optional<ListFile>& file :
       {recent_file(def.category), favourites_file(def.category)}) {
    if (!file) continue;
    const std::vector<std::string> lines = read_list_lines(*file);
    if (const std::optional<KeyPlace> found = find_key(lines, key))
      return StoredLine{lines[found->line], address_at(*found)};
  }
  return std::nullopt;
}

void resume_position(const PositionDef& def, ListPlace& place) {
  const std::optional<StoredLine> stored = find_stored(def, place);
  if (!stored) return;
  const std::string& link = place.last_list_link;
  const int a = text_find(link, argument_open);
  const int b = a < 0 ? -1 : text_find(link, argument_close, a + 2);
  if (b < 0) return;
  place.last_list_link = text_left(link, b) + text_mid(stored->line, stored->at);
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text_find(a, b, 1, true) == 1;
}

// The row the stored position points at, or -1.
int stored_row(const PositionDef& def, const StoredLine& stored, const MarkableList& rows) {
  if (def.marks_by_title) {
    const std::string title =
        field_before(stored.line, bookmark_open, bookmark_close, stored.at).value_or("");
    if (title.empty()) return -1;
    for (int r = 0; r < rows.row_count(); ++r)
      if (same_text_ignoring_case(rows.row_text(r), title)) return r;
    return -1;
  }
  const std::optional<std::string> argument =
      field_before(stored.line, argument_open, argument_close, stored.at);
  if (!argument) return -1;
  const int n = leading_number(*argument);
  return n < rows.row_count() ? n : -1;
}

void mark_position(const PositionDef& def, ListPlace& place) {
  const std::optional<StoredLine> stored = find_stored(def, place);
  const int row = stored ? stored_row(def, *stored, place.rows) : -1;
  if (row >= 0) {
    place.rows.set_row_text(row, std::string(def.mark) + place.rows.row_text(row));
    place.rows.select_row(row);
  } else if (place.rows.row_count() > 0) {
    place.rows.select_row(0);
  }
}

void run(const PositionDef& def, const ItemState& items, ListPlace& place, int kind) {
  if (kind < 1 || kind > 4) return;
  const KindAction& k = def.kinds[static_cast<size_t>(kind - 1)];
  switch (k.action) {
    case Action::resume:
      resume_position(def, place);
      break;
    case Action::mark:
      mark_position(def, place);
      break;
    case Action::store:
      store(def, items, k.item);
      break;
    case Action::none:
      break;
  }
}

}  // namespace

void audio_bookmark(const ItemState& items, ListPlace& place, int kind) {
  run(audio, items, place, kind);
}
void novel_bookmark(const ItemState& items, ListPlace& place, int kind) {
  run(novel, items, place, kind);
}
void forum_bookmark(const ItemState& items, ListPlace& place, int kind) {
  run(forum, items, place, kind);
}
void video_bookmark(const ItemState& items, ListPlace& place, int kind) {
  run(video, items, place, kind);
}
