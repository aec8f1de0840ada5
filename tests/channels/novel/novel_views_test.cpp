// The bookshelf and the recent list of novels, listed and searched from their files.
#include <gtest/gtest.h>

#include <filesystem>

#include "channels/novel/novel_steps.h"
#include "core/dates.h"
#include "core/text.h"
#include "tests/channels/novel/novel_run_test.h"

namespace {

using Columns = std::vector<std::pair<std::string, int>>;

constexpr std::string_view time = "2026-12-01 08:00:00";
// A book read up to a chapter; one never read, with "<" and "【" in its name; one with an
// empty bookmark and time.
const std::string read_line = "大道朝天，‘8’#$第二章 归来$#【快眼看书】!@" + std::string(time) +
                              "@!<孙悟>{10}[step3](1)http://www.kuaiyankanshu.net/book/3/3456/"
                              "index.html";
const std::string odd_line =
    "书名<上>【外传】，‘8’#$$#【迅读网】!@@!<猪能>{13}[step3](-1)http://www.xundu.net/book/0/77/";
const std::string plain_line = "小楼，‘8’#$$#【寻书网】!@@!<某甲>{9}[step3](-1)http://x/shu/9.htm";

Columns columns(int time_width) {
  return {{"书名", 360}, {"作者", 260}, {"来源", 126}, {"上次读到", 300}, {"阅读时间", time_width}};
}

class NovelViewsTest : public NovelRunTest {
 protected:
  void SetUp() override {
    NovelRunTest::SetUp();
    start_speech(host);
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
  }
  void choose(int which) { choose_site(which == 100 ? "我的书架" : "最近阅读", which); }
  std::string list(int which) { return "{" + std::to_string(which) + "}[step1]()"; }
  std::string search(int which, std::string_view word) {
    return "{" + std::to_string(which) + "}[step2]()" + std::string(word);
  }

  std::vector<std::string> cues;
};

TEST_F(NovelViewsTest, TheBookshelfListsEveryLineWithItsFields) {
  choose(100);
  write_list("Novel", read_line + "\r\n" + odd_line + "\r\n" + plain_line + "\r\n");
  host.set_enabled(HostControl::用户名, false);
  run(1, list(100), "我的书架");
  ASSERT_EQ(model.row_count(), 3);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"大道朝天", "孙悟", "快眼看书", "第二章 归来",
                                                    relative_time_text(time)}));
  // The fields come from the bookmark on, whatever the name holds; no bookmark, no time.
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"书名<上>【外传】", "猪能", "迅读网", "", ""}));
  EXPECT_EQ(names()[1], "书名<上>【外传】");
  EXPECT_EQ(entries()[1], odd_line.substr(odd_line.find("，‘") + std::string("，").size()));
  EXPECT_EQ(view.columns, columns(250));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制作品名称");
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  // The novel views leave the search box as it was.
  EXPECT_FALSE(host.enabled(HostControl::用户名));
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::play_all, ListMenuItem::ctrl_enter,
        ListMenuItem::copy_url, ListMenuItem::batch, ListMenuItem::add_to_favourites})
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::copy_title,
                            ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_TRUE(shown(item)) << static_cast<int>(item);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  // Opened in mode 1, no row is selected; the page text is the file's.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.page_text, read_line + "\r\n" + odd_line + "\r\n" + plain_line + "\r\n");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NovelViewsTest, TheRecentListShowsAHundredLines) {
  choose(101);
  std::string text;
  for (int i = 1; i <= 101; ++i)
    text += "书" + std::to_string(i) + "，‘8’#$$#【寻书网】!@@!<某>{9}[step3](-1)http://x/" +
            std::to_string(i) + "\r\n";
  write_list("Recently-Novel", text);
  run(1, list(101), "最近阅读");
  EXPECT_EQ(model.row_count(), 100);
  EXPECT_EQ(names().back(), "书100");
  EXPECT_EQ(view.columns, columns(260));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  // The 101st line is not searched either; the search's time column is narrower.
  run(1, search(101, "书10"), "书10");
  EXPECT_EQ(names(), (std::vector<std::string>{"书10", "书100"}));
  EXPECT_EQ(view.columns, columns(120));
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));

  // The bookshelf shows every line.
  choose(100);
  write_list("Novel", text);
  run(1, list(100), "我的书架");
  EXPECT_EQ(model.row_count(), 101);
}

TEST_F(NovelViewsTest, ASearchFindsWordsInTheWholeLineAndCannotDelete) {
  choose(100);
  write_list("Novel", read_line + "\r\n" + odd_line + "\r\n" + plain_line + "\r\n");
  run(1, list(100), "我的书架");
  // A word of an address finds its line; the rows are built as the list's.
  HeadlessStep& step = run(1, search(100, "xundu"), "xundu");
  EXPECT_EQ(names(), (std::vector<std::string>{"书名<上>【外传】"}));
  EXPECT_EQ(view.rows[0][1], "猪能");
  EXPECT_EQ(view.columns, columns(260));
  EXPECT_EQ(host.focus, std::nullopt);
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(model.page_text, "xundu");
  for (ListMenuItem item : {ListMenuItem::delete_row, ListMenuItem::delete_all,
                            ListMenuItem::add_to_favourites, ListMenuItem::open_with})
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  EXPECT_TRUE(shown(ListMenuItem::details));
  EXPECT_TRUE(shown(ListMenuItem::copy_title));
  // Letter case counts.
  cues.clear();
  EXPECT_EQ(run(1, search(100, "XUNDU"), "XUNDU").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_TRUE(cues.empty());
}

TEST_F(NovelViewsTest, DeletingARowRemovesItsLineAndBackRebuildsFromTheFile) {
  choose(100);
  write_list("Novel", read_line + "\r\n" + odd_line + "\r\n" + plain_line + "\r\n");
  run(1, list(100), "我的书架");
  view.select_row(1);
  host.delete_saved_entry();
  EXPECT_EQ(lines_of(100), (std::vector<std::string>{read_line, plain_line}));
  EXPECT_EQ(names(), (std::vector<std::string>{"大道朝天", "小楼"}));

  // A search, then Back: the view is read again and its row selected again.
  view.select_row(1);
  run(1, search(100, "小楼"), "小楼");
  EXPECT_EQ(model.row_count(), 1);
  write_list("Novel", read_line + "\r\n" + plain_line + "\r\n" + odd_line + "\r\n");
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"大道朝天", "小楼", "书名<上>【外传】"}));
  EXPECT_EQ(view.selected, 1);
}

TEST_F(NovelViewsTest, AMissingFileIsAnEmptyViewAndARowOpensItsSite) {
  choose(101);
  run(1, list(101), "最近阅读");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "userdata" / "Recently-Novel.dat"));

  // A row runs its own entry: the chapter list of its site, on its last chapter read.
  write_list("Recently-Novel", read_line + "\r\n");
  platform::inet::map_host("www.kuaiyankanshu.net", 80, "127.0.0.1", server.port());
  write_site_setting(site_setting::novel_kuaiyan, "http://www.kuaiyankanshu.net");
  server.route("/book/3/3456/index.html",
               tessarin::test::FixtureAnswer::ok(channel_fixture("novel", "kuaiyan", "index.htm")));
  run(1, list(101), "最近阅读");
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/book/3/3456/index.html");
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(view.rows[1][0], "上次读到：第二章 归来");
}

}  // namespace
