#pragma once
// The program-wide texts of the item at hand: the item actions and channel steps set them,
// speech and the user-list writers read them.
#include <string>

// Which item line a writer takes.
namespace item_kind {
inline constexpr int opened = 1;
inline constexpr int reading = 2;
inline constexpr int playing = 3;
}  // namespace item_kind

// Each item line is a title, "，" and a ListEntry; for an episode or a chapter it is the line
// of its album or book. Owned by the program, changed by whoever runs the item action.
struct ItemState {
  std::string opened_item_line;   // just opened or played from the list
  std::string reading_item_line;  // being read by the reading queue
  std::string playing_item_line;  // being played by the play queue
  std::string item_title;         // the episode, chapter, song or page at hand
  std::string item_row_text;      // its row in the list, as decimal text
  std::string access_time_text;   // the time the writers stored last

  // The item line of an item kind; the empty text for any other number.
  const std::string& item_line(int kind) const {
    static const std::string none;
    switch (kind) {
      case item_kind::opened:
        return opened_item_line;
      case item_kind::reading:
        return reading_item_line;
      case item_kind::playing:
        return playing_item_line;
      default:
        return none;
    }
  }
};
