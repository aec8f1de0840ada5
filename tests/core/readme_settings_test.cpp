// The README's table of settings and the user's guide's are the program's table of site
// settings, row for row.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "core/site_settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"

namespace {

using Row = std::tuple<std::string, std::string, std::string, std::string>;

// Strips spaces only: a tab or carriage return stays in the cell and makes its row differ.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Takes the backticks off only when both are there; the size check keeps a single backtick from
// counting as both ends.
std::string unquoted(std::string_view cell) {
  std::string s = trimmed(cell);
  if (s.size() >= 2 && s.front() == '`' && s.back() == '`') s = s.substr(1, s.size() - 2);
  return s;
}

// The rows "| `[section]` | `key` | site | what it serves |" of the README's settings table.
std::multiset<Row> readme_rows(const std::string& readme) {
  // A multiset keeps repeated rows, so that the tests can tell one row from two.
  std::multiset<Row> rows;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    // Table headings, rulers and prose do not start this way and are passed over.
    if (!line.starts_with("| `[")) continue;
    std::vector<std::string> cells;
    // Starts after the leading bar. A cell is stored when its closing bar is found, so a row needs
    // a bar at its end to give four cells.
    size_t start = 1;
    for (size_t bar = line.find('|', start); bar != std::string::npos;
         bar = line.find('|', start)) {
      cells.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    if (cells.size() != 4) {
      ADD_FAILURE() << "not four cells: " << line;
      continue;
    }
    std::string section = unquoted(cells[0]);
    // Drops the brackets: "[tts]" has five characters, and the three from index 1 are "tts".
    section = section.substr(1, section.size() - 2);
    rows.insert({section, unquoted(cells[1]), trimmed(cells[2]), trimmed(cells[3])});
  }
  return rows;
}

TEST(ReadmeSettings, TheTableNamesEverySiteSettingAndNoOther) {
  std::ifstream in(std::string(TESSARIN_SOURCE_DIR) + "/README.md", std::ios::binary);
  // Stops here, or an unreadable file would be reported as one missing row for each setting.
  ASSERT_TRUE(in) << "README.md";
  std::stringstream text;
  text << in.rdbuf();
  const std::multiset<Row> documented = readme_rows(text.str());

  std::multiset<Row> table;
  for (const SiteSetting* s : site_settings())
    table.insert({std::string(s->section), std::string(s->key), platform::gbk_to_utf8(s->site),
                  platform::gbk_to_utf8(s->serves)});
  // The two loops look in opposite directions: this one finds settings the README lacks or
  // repeats, the next one rows that match no setting.
  for (const Row& row : table)
    EXPECT_EQ(documented.count(row), 1u)
        << "README lacks or repeats: [" << std::get<0>(row) << "] " << std::get<1>(row) << " | "
        << std::get<2>(row) << " | " << std::get<3>(row);
  for (const Row& row : documented)
    EXPECT_EQ(table.count(row), 1u)
        << "README names a setting the program lacks: [" << std::get<0>(row) << "] "
        << std::get<1>(row) << " | " << std::get<2>(row) << " | " << std::get<3>(row);
}

// The rows "[section] key | site | what it serves" of the user's guide, in Chinese.
std::multiset<Row> guide_rows(const std::string& guide) {
  std::multiset<Row> rows;
  std::istringstream lines(guide);
  for (std::string line; std::getline(lines, line);) {
    // A line with a bracket but no separator, such as a bare section heading, is taken as prose.
    if (!line.starts_with("[") || line.find(" | ") == std::string::npos) continue;
    const size_t close = line.find("] ");
    const size_t first = line.find(" | ");
    const size_t second = line.find(" | ", first + 3);
    // The bracket must close before the first separator, or the key's length below would wrap
    // around.
    if (close == std::string::npos || close > first || second == std::string::npos) {
      ADD_FAILURE() << "not \"[section] key | site | what it serves\": " << line;
      continue;
    }
    // For "[tts] voice | a | b", close is 4 and first is 11: the section is the 3 characters from
    // 1, the key the 5 from 6. Each separator is 3 characters long.
    rows.insert({line.substr(1, close - 1), trimmed(line.substr(close + 2, first - close - 2)),
                 trimmed(line.substr(first + 3, second - first - 3)),
                 trimmed(line.substr(second + 3))});
  }
  return rows;
}

TEST(ReadmeSettings, TheUsersGuideNamesEverySiteSettingInChineseAndNoOther) {
  std::ifstream in(std::string(TESSARIN_SOURCE_DIR) + "/data/help/readme.txt", std::ios::binary);
  ASSERT_TRUE(in) << "data/help/readme.txt";
  std::stringstream text;
  text << in.rdbuf();
  const std::multiset<Row> documented = guide_rows(text.str());

  std::multiset<Row> table;
  for (const SiteSetting* s : site_settings()) {
    // Checked on its own because an empty description could equal a guide row whose last part is
    // empty.
    EXPECT_FALSE(s->guide.empty()) << s->key << " has no Chinese description";
    // The last column is the guide text, not serves as in the README test; both texts are
    // converted to UTF-8 to compare with the file's bytes.
    table.insert({std::string(s->section), std::string(s->key), platform::gbk_to_utf8(s->site),
                  platform::gbk_to_utf8(s->guide)});
  }
  for (const Row& row : table)
    EXPECT_EQ(documented.count(row), 1u)
        << "the guide lacks or repeats: [" << std::get<0>(row) << "] " << std::get<1>(row) << " | "
        << std::get<2>(row) << " | " << std::get<3>(row);
  for (const Row& row : documented)
    EXPECT_EQ(table.count(row), 1u)
        << "the guide names a setting the program lacks: [" << std::get<0>(row) << "] "
        << std::get<1>(row) << " | " << std::get<2>(row) << " | " << std::get<3>(row);
}

}  // namespace
