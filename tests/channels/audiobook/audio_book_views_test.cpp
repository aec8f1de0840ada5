// The audio-book favourites and recent list, listed, searched and deleted from their files.
#include <gtest/gtest.h>

#include <filesystem>

#include "channels/audiobook/audio_book_channel.h"
#include "channels/audiobook/audio_book_steps.h"
#include "core/dates.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/dialog_answers.h"
#include "userlists/favourites.h"

namespace {

using Columns = std::vector<std::pair<std::string, int>>;
using Texts = std::vector<std::string>;
using Events = std::vector<std::pair<int, int>>;
using enum ListMenuItem;

// The stamp inside heard_line. The expected cell passes this same text through relative_time_text,
// so the check does not depend on the day the test runs.
constexpr std::string_view time = "2026-12-01 08:00:00";
const std::string lebo_album = "http://www.leboradio.com/album/111?fr=frame&limit=20&start=20";
// An album heard up to an episode; one whose title holds "，‘" itself; one never heard.
const std::string heard_line = "段子来了，‘7’【百度乐播】!@" + std::string(time) +
                               "@!#$第002期 再会$#{7}[step3]()" + lebo_album;
// The title repeats the mark that ends a title, so a split at the first mark would name the row
// "甲". Nothing stands between "!@" and "@!#$" or between "#$" and "$#": no time and no bookmark.
const std::string comma_line =
    "甲，‘乙，‘7’【爱听网】!@@!#$$#{3}[step3]()http://www.aitingwang.com/book/11.html";
const std::string plain_line =
    "水浒传，‘7’【我听评书】!@@!#$$#{1}[step3]()http://www.playpingshu.com/book/101.html";
// The order gives the row numbers 0, 1 and 2 used below. Each line ends in a line break, so a test
// can put another line before or after the text.
const std::string all_lines = heard_line + "\r\n" + comma_line + "\r\n" + plain_line + "\r\n";

Columns columns() {
  return {{"名称", 360}, {"来源", 126}, {"上次听到", 300}, {"收听时间", 250}};
}
// Searches from the end and steps over the comma but not the quote: "甲，‘乙，‘7’【爱听网】…" gives
// "‘7’【爱听网】…". The line must hold the mark.
std::string entry_of(const std::string& line) {
  return line.substr(line.rfind("，‘") + std::string("，").size());
}

// The view's file of the favourites commands: the audio-book category, 检索框's site.
class AudioBookWindow : public FavouritesWindow {
 public:
  explicit AudioBookWindow(const HeadlessHost& host) : host_(host) {}
  int category() const override { return category::audio_book; }
  // Read from the control at each call, so a command works on the view chosen at that moment, 100
  // or 101.
  int site() const override { return host_.value(HostControl::检索框); }
  std::string site_text() const override { return {}; }
  void select_site() override {}

 private:
  // Held by reference: a window must not outlive its host. The host below makes one on the stack
  // for each command.
  const HeadlessHost& host_;
};

// Ties both ways of deleting to the real favourites commands, run on the same list model that the
// channel's steps fill. A deletion therefore shows in the file and in the rows alike.
class ViewsHost : public ReaderHost {
 public:
  ViewsHost(ReaderState& reader, ListModel& model) : ReaderHost(reader), model_(model) {}
  void delete_saved_entry() override {
    AudioBookWindow window(*this);
    FavouritesCommands(model_, items, window).delete_saved_entry();
  }
  // This way raises a platform dialog, so a test installs a dialog responder before calling it.
  void delete_selected_asking() {
    AudioBookWindow window(*this);
    FavouritesCommands(model_, items, window).list_menu_delete_selected();
  }

 private:
  ListModel& model_;
};

class AudioBookViewsTest : public ChannelRunTest {
 protected:
  AudioBookViewsTest() : ChannelRunTest(category::audio_book, audio_book_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    // Cues are recorded instead of played, so a test can tell a finished list from a search
    // without hits.
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
  }
  void choose(int which) { choose_site(which == 100 ? "我的收藏" : "最近收听", which); }
  HeadlessStep& list(int which) {
    return run(1, "{" + std::to_string(which) + "}[step1]()", "收藏");
  }
  // The word travels where other entries hold their address, behind "()", and is also the name of
  // the step.
  HeadlessStep& search(int which, std::string_view word) {
    return run(1, "{" + std::to_string(which) + "}[step2]()" + std::string(word),
               std::string(word));
  }
  // Titles and addresses are numbered from 1, so a title tells which line of the file a row came
  // from.
  std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
      text += "专辑" + std::to_string(i) + "，‘7’【我听评书】!@@!#$$#{1}[step3]()http://x/" +
              std::to_string(i) + "\r\n";
    return text;
  }

  ViewsHost host{reader, model};
  Texts cues;
};

TEST_F(AudioBookViewsTest, TheFavouritesListEveryLineWithItsFields) {
  choose(100);
  write_list("Audio", all_lines);
  // Switched on beforehand, so finding them off after the list proves that the list step did it.
  for (HostControl c : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                        HostControl::筛选框, HostControl::标签6})
    host.set_enabled(c, true);
  list(100);
  ASSERT_EQ(model.row_count(), 3);
  EXPECT_EQ(view.rows[0],
            (Texts{"段子来了", "百度乐播", "第002期 再会", relative_time_text(time)}));
  // Split at the last "，‘"; no bookmark and no time leave their cells empty.
  EXPECT_EQ(view.rows[1], (Texts{"甲，‘乙", "爱听网", "", ""}));
  EXPECT_EQ(entries()[1], entry_of(comma_line));
  EXPECT_EQ(entries()[0], entry_of(heard_line));
  EXPECT_EQ(view.columns, columns());
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(copy_title), "复制作品名称");
  for (HostControl c : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                        HostControl::筛选框, HostControl::标签6})
    EXPECT_FALSE(host.enabled(c));
  for (ListMenuItem item : {open_with, play_all, ctrl_enter, copy_url, batch, add_to_favourites})
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  for (ListMenuItem item : {details, copy_title, delete_row, delete_all})
    EXPECT_TRUE(shown(item)) << static_cast<int>(item);
  EXPECT_EQ(cues, (Texts{"\\sound\\finish.wav"}));
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.page_text, all_lines);

  // Every line of a long favourites file.
  write_list("Audio", numbered_lines(150));
  // The 150 lines exceed the hundred rows at which the recent list stops; the favourites have no
  // such limit here.
  list(100);
  EXPECT_EQ(model.row_count(), 150);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AudioBookViewsTest, TheRecentListShowsAndSearchesItsFirstHundredLines) {
  choose(101);
  write_list("Recently-Audio", numbered_lines(150));
  list(101);
  EXPECT_EQ(model.row_count(), 100);
  EXPECT_EQ(names().back(), "专辑100");
  EXPECT_TRUE(shown(add_to_favourites));
  search(101, "专辑10");
  EXPECT_EQ(names(), (Texts{"专辑10", "专辑100"}));
  EXPECT_TRUE(shown(add_to_favourites));
}

TEST_F(AudioBookViewsTest, ASearchFindsAWordOfTheAddressAndCannotDelete) {
  choose(100);
  write_list("Audio", all_lines);
  list(100);
  // The list has just switched this control off; on again, it shows whether the search touches it.
  host.set_enabled(HostControl::搜索站点, true);
  view.select_row(1);
  // The word stands in the address of comma_line and in no title, so a hit proves that more than
  // the names is searched.
  HeadlessStep& step = search(100, "aitingwang");
  EXPECT_EQ(view.rows, (std::vector<Texts>{{"甲，‘乙", "爱听网", "", ""}}));
  EXPECT_EQ(view.columns, columns());
  EXPECT_EQ(step.events, (Events{{feedback_label::focus, 1}}));
  EXPECT_EQ(model.page_text, "aitingwang");
  // The search leaves the controls as they are.
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  for (ListMenuItem item : {delete_row, delete_all, add_to_favourites, open_with, batch})
    EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  for (ListMenuItem item : {details, copy_title}) EXPECT_TRUE(shown(item));

  // Back onto a search rebuilds it from the file as it is by then, and restores its
  // selection.
  const std::string other = "乙，‘7’【爱听网】!@@!#$$#{3}[step3]()http://www.aitingwang.com/b/2";
  write_list("Audio", all_lines + other + "\r\n");
  search(100, "aitingwang");
  // Row 1 is "乙" at this point. The next run leaves the search, which puts this selection into the
  // history.
  view.select_row(1);
  run(1, "{7}[bangdan]()", "榜单");
  // The new first line pushes the hits down by one. Back finds three, and row 1 is now "甲，‘乙": the
  // selection returns by row number, not by title.
  write_list("Audio", other + "\r\n" + all_lines + other + "\r\n");
  back();
  EXPECT_EQ(names(), (Texts{"乙", "甲，‘乙", "乙"}));
  EXPECT_EQ(view.selected, 1);

  // No hit: the message and the focus to the search box, without the cue.
  cues.clear();
  // The same word in capitals finds nothing, since the search respects case.
  HeadlessStep& none = search(100, "AITINGWANG");
  EXPECT_EQ(none.events, (Events{{feedback_label::focus, -1}}));
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(box_texts(), (Texts{std::string(no_search_result)}));
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_TRUE(cues.empty());
}

TEST_F(AudioBookViewsTest, DeletingARowRewritesTheViewsFile) {
  namespace ui = platform::ui;
  choose(101);
  write_list("Recently-Audio", all_lines);
  list(101);
  view.select_row(2);
  std::vector<ui::DialogRequest> boxes;
  std::deque<ui::DialogAnswer> answers;
  // The responder must stand before the command runs, as the question goes through the platform's
  // dialog and not through host.boxes.
  answer_dialogs(boxes, answers, ui::answer_yes);
  host.delete_selected_asking();
  ui::set_dialog_responder({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "确实要删除“水浒传”吗？");
  EXPECT_EQ(saved_lines(category::audio_book, 101), (Texts{heard_line, comma_line}));
  EXPECT_EQ(names(), (Texts{"段子来了", "甲，‘乙"}));
  // The rows have closed up after the first deletion, so row 1 is comma_line, and heard_line alone
  // stays in the file.
  view.select_row(1);
  host.delete_saved_entry();
  EXPECT_EQ(saved_lines(category::audio_book, 101), (Texts{heard_line}));
}

TEST_F(AudioBookViewsTest, AMissingFileIsAnEmptyViewAndARowOpensItsAlbum) {
  choose(101);
  list(101);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(view.columns, columns());
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(cues, (Texts{"\\sound\\finish.wav"}));
  // Listing a view without a file gives no message, and the file exists afterwards.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "userdata" / "Recently-Audio.dat"));

  // A row runs its album's own site: the page and the episode heard last.
  write_list("Recently-Audio", heard_line + "\r\n");
  // The saved line holds the site's real host name, so the name is mapped to the fixture server
  // before the row is opened.
  platform::inet::map_host("www.leboradio.com", 80, "127.0.0.1", server.port());
  write_site_setting(site_setting::audiobook_lebo, "http://www.leboradio.com");
  server.route(
      "/album/111?fr=frame&limit=20&start=20",
      tessarin::test::FixtureAnswer::ok(channel_fixture("audiobook", "lebo", "album.htm")));
  list(101);
  open_row(0);
  EXPECT_EQ(server.last_request().target, "/album/111?fr=frame&limit=20&start=20");
  // The bookmark "第002期 再会" matches the second episode of the page, which is selected and marked
  // as heard last.
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(view.rows[1][0], "上次听到：第002期 再会");
}

}  // namespace
