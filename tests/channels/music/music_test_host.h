#pragma once
// What the music channel's tests share: the main window as the music steps see it, the
// texts of one column of the list on show and the search button's entries.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/channel_step.h"
#include "output/play_controls.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"
#include "tools/list/headless.h"

// The external player as the main window starts it ([settings] playerfile, none unless a
// test sets one): what it is handed is recorded, and in external_started what it took.
class MusicHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  bool play_in_external_player(std::string_view address) override {
    return handed(address, ::play_in_external_player(address));
  }
  bool play_file_in_external_player(std::string_view path) override {
    return handed(path, ::play_file_in_external_player(path));
  }
  std::vector<std::string> external, external_started;

 private:
  bool handed(std::string_view media, bool started) {
    external.emplace_back(media);
    if (started) external_started.emplace_back(media);
    return started;
  }
};

// Column c of every row (0 the first); "" where a row has no such column.
inline std::vector<std::string> column_texts(const HeadlessListView& view, int c) {
  std::vector<std::string> texts;
  for (const auto& row : view.rows) texts.push_back(c < static_cast<int>(row.size()) ? row[c] : "");
  return texts;
}

// The entry the search button makes for the word with the item of "搜索站点" (its value
// and 0-based position).
inline std::string music_search_entry(int site, std::string_view word, int value, int position) {
  return worker_search_entry({.category = category::music,
                              .site = site,
                              .word = std::string(word),
                              .option_value = value,
                              .option_position = position});
}
