#pragma once
// Listening, reading and viewing positions: where the user stopped in an audio album, a
// novel, a forum thread or a video series, kept in the item's line of its favourites and
// recent lists. Stores write the favourites line; resume and mark read the recent line
// first, then the favourites line.
#include <string>
#include <string_view>

struct ItemState;

// The main list as the marks change it: the first-column text of a row and the selection.
class MarkableList {
 public:
  virtual ~MarkableList() = default;
  virtual int row_count() const = 0;
  virtual std::string row_text(int row) const = 0;
  virtual void set_row_text(int row, std::string_view text) = 0;
  virtual void select_row(int row) = 0;
};

// The list a position is resumed or marked in: the selected row's entry, the entry of the
// list page on show (which a resume points at the stored page) and its rows.
struct ListPlace {
  const std::string& current_entry;
  std::string& last_list_link;
  MarkableList& rows;
};

// Each takes the position kind of its row:
//   audio_bookmark  1 resume, 2 mark the episode, 3 store playing_item_line, 4 store
//   opened_item_line novel_bookmark  1 mark the chapter, 2 store opened_item_line, 3 store
//   reading_item_line forum_bookmark  1 resume, 2 mark the row, 3 store opened_item_line, 4 store
//   reading_item_line video_bookmark  1 mark the episode, 2 store opened_item_line, 3 store
//   reading_item_line
// Stores read item_title, item_row_text and access_time_text as last set.
void audio_bookmark(const ItemState& items, ListPlace& place, int kind);
void novel_bookmark(const ItemState& items, ListPlace& place, int kind);
void forum_bookmark(const ItemState& items, ListPlace& place, int kind);
void video_bookmark(const ItemState& items, ListPlace& place, int kind);
