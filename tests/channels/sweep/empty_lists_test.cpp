// An empty list opened with Enter is silent where its page, view, menu or file gave it as it
// stands: a page that held its marker but no item, an empty saved view, a menu whose
// section is empty, a data file without rows. The finish cue still plays; no box is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/sweep/sweep_run.h"

namespace {

class EmptyListsTest : public SweepRunTest {};

TEST_F(EmptyListsTest, EachKindOfStepGivesItsEmptyListWithoutABox) {
  std::vector<std::string> cues;
  model.play_sound = [&cues](std::string_view cue) { cues.emplace_back(cue); };
  write_site_setting(site_setting::novel_suimeng, "http://www.suimeng.com");
  server.route("/list/1-1.html", tessarin::test::FixtureAnswer::ok(
                                     channel_fixture("novel", "suimeng", "list_empty.htm")));
  const struct {
    const char* what;
    int category, site;
    std::string entry;
    void (*prepare)();
    bool cue;
  } cases[] = {
      {"a list page", category::novel, 1, "‘8’{1}[step2]()/list/1-1.html", nullptr, true},
      {"a saved view", category::music, 100, "{100}[step1]()", nullptr, true},
      {"a static menu", category::novel, 1, "{1}[step1]()",
       [] {
         ASSERT_TRUE(rewrite_encrypted_text(program_path("\\appdata\\Item.dat"),
                                            data_password("Item"), "<其他>\r\n甲，a\r\n</其他>"));
       },
       false},
      {"a data-file list", category::chat_room, 3, "{3}[step2]()",
       [] {
         ASSERT_TRUE(rewrite_encrypted_text(program_path("\\AppData\\YY.dat"),
                                            data_password("Chat"), "只有说明\r\n"));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    copy_shipped_data_files();
    if (c.prepare) c.prepare();
    host.boxes.clear();
    cues.clear();
    run_entry(c.category, c.site, channel_mode::open, c.entry);
    EXPECT_EQ(model.row_count(), 0);
    std::vector<std::string> texts;
    for (const auto& box : host.boxes) texts.push_back(platform::gbk_to_utf8(box.text));
    EXPECT_EQ(texts, std::vector<std::string>{});
    if (c.cue) {
      EXPECT_EQ(cues, std::vector<std::string>{"\\sound\\finish.wav"});
    }
  }
}

}  // namespace
