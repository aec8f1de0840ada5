#pragma once
// What a sweep of the channel tables runs each step on: its category's fixture pages, and
// an entry of its site that reaches it. TESSARIN_FIXTURES_DIR names the fixture folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "channels/frame/site.h"

namespace sweep {

// The fixture folder of each category's sites.
inline constexpr const char* fixture_folders[] = {"",      "chat",      "website",  "live",
                                                  "news",  "music",     "video",    "audiobook",
                                                  "novel", "reference", "shopping", "forum"};

inline std::vector<std::string> fixture_pages(int category) {
  namespace fs = std::filesystem;
  std::vector<std::string> pages;
  const fs::path root = fs::path(TESSARIN_FIXTURES_DIR) / fixture_folders[category];
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pages.push_back(bytes.str());
  }
  return pages;
}

// An entry of the site that runs the step: its mark, then its label.
inline std::string step_entry(const SiteDef& site, const StepDef& step) {
  std::string mark(site.mark);
  std::string label(step.label);
  if (label.ends_with("(")) label.pop_back();
  if (!label.starts_with("[")) return mark + "[x]()http://sweep.example/" + label;
  if (mark.ends_with("[")) mark.pop_back();
  return mark + label + "()";
}

}  // namespace sweep
