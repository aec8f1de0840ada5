// Every favourites and recent view of the channel tables shows a saved line the same way:
// split at its "，‘", and a line without one as a row with an empty name whose entry is the
// whole line, so that the row still opens what was saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tests/channels/sweep/sweep_run.h"
#include "userlists/saved_list_file.h"

namespace {

class SavedViewsTest : public SweepRunTest {};

TEST_F(SavedViewsTest, EveryViewSplitsASavedLineTheOneWay) {
  const std::string bare = "‘7’【来源】!@@!#$$#{1}[step3]()/no/title";
  const std::string named = "名，字，‘5’{1}[step2]()/a，b";
  int views = 0;
  for (int category = 1; category <= 11; ++category) {
    const ChannelDef* def = channel_def(category);
    if (def == nullptr) continue;
    for (const SiteDef& site : def->sites) {
      if (site.value != 100 && site.value != 101) continue;
      const std::optional<ListFile> file =
          site.value == 100 ? favourites_file(category) : recent_file(category);
      if (!file) continue;
      SCOPED_TRACE(std::to_string(category) + " " + platform::gbk_to_utf8(site.combo_text));
      ASSERT_TRUE(change_list_lines(*file, [&](std::vector<std::string>& lines) {
        lines = {named, bare};
        return true;
      }));
      run_entry(category, site.value, channel_mode::open,
                "{" + std::to_string(site.value) + "}[step1]()");
      ASSERT_EQ(model.row_count(), 2);
      EXPECT_EQ(model.row_names(), (std::vector<std::string>{"名，字", ""}));
      EXPECT_EQ(model.row_entries()[1], bare);
      ++views;
    }
  }
  // The channels of audio books, novels, news, music and the frame's own views.
  EXPECT_GE(views, 12);
}

}  // namespace
