#pragma once
// The answers of the accessibility readers the desktop tests run: UTF-8 lines of
// tab-separated fields, read as GBK fields (as the program writes its names), each line
// filled up to width fields so that a missing last field reads as empty.
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

inline std::vector<std::vector<std::string>> reader_lines(std::istream& in, size_t width) {
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');)
      fields.push_back(platform::utf8_to_gbk(field));
    fields.resize(width);
    lines.push_back(std::move(fields));
  }
  return lines;
}
