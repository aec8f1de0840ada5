#pragma once
// The rows a list step cuts from its page.
#include <string>
#include <vector>

struct Row {
  std::string name = {};                  // the display name, into the names array
  std::string entry = {};                 // the ListEntry, into the entries array
  std::string shown = {};                 // the first column's text; empty: the display name
  std::vector<std::string> columns = {};  // the texts of columns 1, 2 ...
};
using Rows = std::vector<Row>;
