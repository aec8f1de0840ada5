#pragma once
// What the music channel's tests share: the main window as the music steps see it, the
// texts of one column of the list on show and the search button's entries.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/channel_step.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"
#include "tools/list/headless.h"

// The external player is started by the host; here it is recorded.
class MusicHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  bool play_in_external_player(std::string_view address) override {
    external.emplace_back(address);
    return true;
  }
  std::vector<std::string> external;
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
