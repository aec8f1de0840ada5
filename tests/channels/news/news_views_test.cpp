// The news favourites and recent list, listed and searched from their files.
#include <gtest/gtest.h>

#include "channels/news/news_channel.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/favourites.h"
#include "userlists/saved_list_file.h"

namespace {

using Columns = std::vector<std::pair<std::string, int>>;

// The path after the host is the one routed in the reading test, and the fragment "sports.qq" is
// what the search test looks for.
constexpr std::string_view article_url = "http://sports.qq.com/a/20261219/000101.htm";
// Stands between "!@" and "@!" in a saved line, the place of the time an entry was last read.
constexpr std::string_view time = "2026-12-01 08:00:00";
// Nothing stands between "!@" and "@!", so this line counts as never read and its fourth cell
// stays empty. The time in "<>" is a separate field and fills the second cell.
const std::string article_line = "某标题，‘4’【新浪网】!@@!<08-01 10:00>{2}[step8]()http://n/1.htm";
// The title holds "，‘" itself; the line was read before.
const std::string comma_line = "甲，‘乙，‘4’【腾讯网】!@" + std::string(time) +
                               "@!<12-19 08:00>{2}[step8]()" + std::string(article_url);
// The empty "<>" gives a row without a time, and the entry leads to another site number and step
// than the articles do.
const std::string video_line = "视频一，‘4’【视频精选】!@@!<>{4}[step3]()http://v/1.mp4";

// The favourites commands behind deleting a saved row, on the news category.
class NewsWindow : public FavouritesWindow {
 public:
  // Keeps only a reference, so the host must outlive the window. The host below makes a window for
  // one command and drops it at once.
  explicit NewsWindow(const HeadlessHost& host) : host_(host) {}
  int category() const override { return category::news; }
  // Read from the host at each call, so the command sees the site chosen at that moment and not
  // one remembered from the listing.
  int site() const override { return host_.value(HostControl::检索框); }
  std::string site_text() const override { return {}; }
  void select_site() override {}

 private:
  const HeadlessHost& host_;
};

// Runs the real deletion commands on the model under test, so deleting a row here changes both the
// list and the file behind it.
class NewsHost : public ReaderHost {
 public:
  NewsHost(ReaderState& reader, ListModel& model) : ReaderHost(reader), model_(model) {}
  void delete_saved_entry() override {
    NewsWindow window(*this);
    FavouritesCommands(model_, items, window).delete_saved_entry();
  }

 private:
  ListModel& model_;
};

// Tests write a list file, choose the view, then list or search it. 100 stands for the favourites
// and 101 for the recent list in every helper, both as the site chosen and as the number in the
// entry.
class NewsViewsTest : public ChannelRunTest {
 protected:
  NewsViewsTest() : ChannelRunTest(category::news, news_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    // Records the cues by name, so a test can check that one was asked for and also that none was.
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
  }
  void choose(int which) { choose_site(which == 100 ? "我的收藏" : "最近阅览", which); }
  HeadlessStep& list(int which) {
    return run(1, "{" + std::to_string(which) + "}[step1]()", "收藏");
  }
  // The word follows the empty brackets of the entry, where other entries carry their address.
  HeadlessStep& search(int which, std::string_view word) {
    return run(1, "{" + std::to_string(which) + "}[step2]()" + std::string(word), "搜索");
  }
  // The word is both the file's name and the source of its password: "News" for the favourites,
  // "Recently-News" for the recent list. The function returns nothing because ASSERT_TRUE needs a
  // void function.
  void write_list(std::string_view word, std::string_view text) {
    ASSERT_TRUE(
        rewrite_encrypted_text(ensure_program_path("\\userdata\\" + std::string(word) + ".dat"),
                               data_password(word), text));
  }
  // Reads the file again instead of asking the model, so a deletion is proved on disk and not only
  // in the rows.
  std::vector<std::string> lines(int which) {
    return read_list_lines(which == 100 ? *favourites_file(category::news)
                                        : *recent_file(category::news));
  }

  // Built after the base class, whose reader and model it refers to.
  NewsHost host{reader, model};
  std::vector<std::string> cues;
};

TEST_F(NewsViewsTest, TheFavouritesListEveryLineWithItsFields) {
  choose(100);
  write_list("News", article_line + "\r\n" + comma_line + "\r\n" + video_line + "\r\n");
  // Disabled beforehand, so finding them enabled later proves that the listing did it.
  for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索})
    host.set_enabled(c, false);
  list(100);
  ASSERT_EQ(model.row_count(), 3);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"某标题", "08-01 10:00", "新浪网", ""}));
  // The split is at the last "，‘": the title keeps its own.
  EXPECT_EQ(view.rows[1], (std::vector<std::string>{"甲，‘乙", "12-19 08:00", "腾讯网",
                                                    relative_time_text(time)}));
  // A row's entry is its line after the last separating comma. Only the comma's length is added to
  // the position found, so the opening quote of "‘4’" stays: the entry begins "‘4’【腾讯网】".
  EXPECT_EQ(model.row_entries()[1],
            comma_line.substr(comma_line.rfind("，‘") + std::string("，").size()));
  EXPECT_EQ(view.rows[2][1], "");
  EXPECT_EQ(view.columns,
            (Columns{{"标题", 360}, {"时间", 260}, {"来源", 126}, {"阅览时间", 260}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索})
    EXPECT_TRUE(host.enabled(c));
  for (ListMenuItem item : {ListMenuItem::details, ListMenuItem::add_to_favourites})
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::open_in_browser, ListMenuItem::play_all,
        ListMenuItem::ctrl_enter, ListMenuItem::batch, ListMenuItem::copy_title,
        ListMenuItem::copy_url, ListMenuItem::delete_row, ListMenuItem::delete_all})
    EXPECT_TRUE(shown(item)) << static_cast<int>(item);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  // Listing leaves no row selected.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NewsViewsTest, TheRecentListShowsAndSearchesAHundredLines) {
  choose(101);
  std::string text;
  // One line more than the recent list shows, each with its own number in title and address.
  for (int i = 1; i <= 101; ++i)
    text += "标题" + std::to_string(i) + "，‘4’【新浪网】!@@!<>{2}[step8]()http://n/" +
            std::to_string(i) + ".htm\r\n";
  write_list("Recently-News", text);
  list(101);
  EXPECT_EQ(model.row_count(), 100);
  EXPECT_TRUE(shown(ListMenuItem::add_to_favourites));
  // Only the last line holds this fragment. No row is found, so the search too stops at the
  // hundredth line.
  search(101, "/101.htm");
  EXPECT_EQ(model.row_count(), 0);

  // The favourites show every line.
  choose(100);
  write_list("News", text);
  list(100);
  EXPECT_EQ(model.row_count(), 101);
}

TEST_F(NewsViewsTest, ASearchKeepsTheViewsColumnsAndCannotDelete) {
  choose(100);
  write_list("News", article_line + "\r\n" + comma_line + "\r\n" + video_line + "\r\n");
  list(100);
  // A fragment of an address finds its line.
  HeadlessStep& found = search(100, "sports.qq");
  EXPECT_EQ(model.row_names(), (std::vector<std::string>{"甲，‘乙"}));
  EXPECT_EQ(view.rows[0][2], "腾讯网");
  EXPECT_EQ(view.columns.size(), 4u);
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(model.page_text, "sports.qq");
  // The listing before had shown both deletion items, so the search itself must hide them.
  EXPECT_FALSE(shown(ListMenuItem::delete_row));
  EXPECT_FALSE(shown(ListMenuItem::delete_all));
  EXPECT_TRUE(shown(ListMenuItem::copy_url));

  // Forgets the cues of the listing and the first search, so the check below covers the failed
  // search alone.
  cues.clear();
  // The addresses hold "sports" in small letters, so this finds nothing: the search minds case.
  // The focus event then carries -1 instead of 1.
  EXPECT_EQ(search(100, "SPORTS").events,
            (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_TRUE(cues.empty());
  // Back rebuilds the first search, then the view, from the file.
  back();
  EXPECT_EQ(model.row_names(), (std::vector<std::string>{"甲，‘乙"}));
  back();
  EXPECT_EQ(model.row_count(), 3);
}

TEST_F(NewsViewsTest, DeletingARowRemovesTheLineItCameFrom) {
  choose(101);
  // Two lines of one title: the row's own goes.
  const std::string again = "某标题，‘4’【新浪网】!@@!<08-01 10:00>{2}[step8]()http://n/2.htm";
  // The two articles share title, source and time and differ only in their address, so a deletion
  // by title could take the wrong one.
  write_list("Recently-News", article_line + "\r\n" + again + "\r\n" + video_line + "\r\n");
  list(101);
  view.select_row(1);
  host.delete_saved_entry();
  EXPECT_EQ(lines(101), (std::vector<std::string>{article_line, video_line}));
  EXPECT_EQ(model.row_count(), 2);
  // The video moved up from row 2 to row 1 with its own entry. Its line has one separator, so
  // searching from the front finds the right place.
  EXPECT_EQ(model.row_entries()[1],
            video_line.substr(video_line.find("，‘") + std::string("，").size()));
}

TEST_F(NewsViewsTest, ARowOpensItsArticleAndIsMarkedAsJustRead) {
  // The entry keeps the site's real host name; the mapping leads it to the fixture server.
  platform::inet::map_host("sports.qq.com", 80, "127.0.0.1", server.port());
  write_site_setting(site_setting::news_qq_domain, "qq.com");
  server.route("/a/20261219/000101.htm", tessarin::test::FixtureAnswer::ok(
                                             channel_fixture("news", "tengxun", "article.htm")));
  choose(100);
  write_list("News", article_line + "\r\n" + comma_line + "\r\n");
  list(100);
  open_row(1);
  EXPECT_EQ(server.last_request().target, "/a/20261219/000101.htm");
  EXPECT_FALSE(reader.reader_text.empty());
  // The cell showed the age of the saved reading time. Opening the article rewrites it in place,
  // without another listing.
  EXPECT_EQ(view.rows[1][3], "刚刚(" + host.items.access_time_text + ")");
}

// No list is written first. The view still finishes with its cue and shows no message, and reading
// the lines gives none.
TEST_F(NewsViewsTest, AMissingFileIsAnEmptyView) {
  choose(100);
  list(100);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  EXPECT_EQ(lines(100), std::vector<std::string>{});
}

}  // namespace
