#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/text.h"
#include "tests/core/temp_folder.h"
#include "userlists/recent_lists.h"

namespace {

// A writer on the list worker and one on the user-interface thread meet on the same file:
// neither loses the other's lines.
TEST(SavedListThreads, TwoWritersOfOneListLoseNothing) {
  TempFolder folder;
  set_program_folder(folder.path());
  constexpr int per_thread = 50;
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([w] {
      ItemState items;  // each thread has its own item state, as each caller does
      for (int i = 0; i < per_thread; ++i) {
        const std::string id = std::to_string(w) + "-" + std::to_string(i);
        items.opened_item_line = "歌" + id + "，‘5’!@@!{1}[step7]()http://m/" + id;
        record_recent_item(items, item_kind::opened, "");
      }
    });
  }
  for (auto& t : writers) t.join();
  const std::string text = read_encrypted_text(program_path("\\userdata\\Recently-Song.dat"),
                                               data_password("Recently-Song"))
                               .text;
  const std::vector<std::string> lines = text_split(text, "\r\n");
  EXPECT_EQ(lines.size(), 2u * per_thread);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

}  // namespace
