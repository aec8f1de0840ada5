#pragma once
// The rows a list step cuts from its page, with what stands beside each of them.
#include <string>
#include <vector>

// Arrays beside the rows of a list: element r + 1 belongs to row r.
enum class RowArray {
  side_entries,    // what each row of "超级列表框2" opens
  singer_entries,  // the singer page of each song row
  album_entries,   // the album page of each song row
  aux_texts,
  links,
  forum_floors,  // element r + 2 belongs to row r
  singer_names,  // the singer a song row names, which its singer's and album's songs carry
};
inline constexpr int row_array_count = 7;

// A row's element in one of the arrays beside the list.
struct Beside {
  RowArray array = RowArray::side_entries;
  std::string text = {};
};

struct Row {
  std::string name = {};                  // the display name, into the names array
  std::string entry = {};                 // the ListEntry, into the entries array
  std::string shown = {};                 // the first column's text; empty: the display name
  std::vector<std::string> columns = {};  // the texts of columns 1, 2 ...
  // Its elements in the arrays beside the list, which the hand-over writes from the rows it
  // keeps; an array the row has no element in gets "" for it.
  std::vector<Beside> beside = {};
  // Where its entry takes the row's place in the list shown (a chapter's number); npos:
  // nowhere.
  std::size_t place_at = std::string::npos;
};
using Rows = std::vector<Row>;

// Row r's element in the array, "" when it has none.
std::string beside_text(const Row& row, RowArray array);
