// The output floor stands below the channels: none of its files includes a channel header
// and its library links no channel target, so that it builds without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result always has an element.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    pieces.push_back(text.substr(from, at - from));
  pieces.push_back(text.substr(from));
  return pieces;
}

TEST(OutputLayering, NoOutputFileIncludesAChannelHeader) {
  const fs::path folder = fs::path(TESSARIN_SOURCE_DIR) / "output";
  size_t files = 0;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder)) {
    const std::string ext = file.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    std::ifstream in(file.path());
    std::string line;
    // Counted from 1, so that a failure names the file and line as an editor shows them; only a
    // line that begins with the include matches, not a mention inside a comment.
    for (int number = 1; std::getline(in, line); ++number)
      EXPECT_FALSE(line.starts_with("#include \"channels/"))
          << file.path().lexically_relative(folder) << ":" << number << ": " << line;
  }
  // With no sources found the loop would check nothing and pass; at least 11 must have been read.
  EXPECT_GT(files, 10u);
}

TEST(OutputLayering, TheOutputLibraryLinksNoChannelTarget) {
  const std::vector<std::string> links = split(TESSARIN_OUTPUT_LINKS, ',');
  // Likewise proves that the list arrived and was split properly before the absence of channel
  // targets counts.
  EXPECT_NE(std::find(links.begin(), links.end(), "tessarin_core"), links.end());
  for (const std::string& link : links) EXPECT_FALSE(link.starts_with("tessarin_channel")) << link;
}

}  // namespace
