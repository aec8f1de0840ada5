/*
 * Drives ListCommands without a real window: a recording view, a fake window and a scripted
 * channel registered for category 5 take the place of the program's parts. A test usually selects
 * the site, which builds the first list on the calling thread, and then opens rows whose pages the
 * worker fetches. The worker's results reach the model when the test UI is pumped, so assertions
 * on rows and history follow a pump_until. Holding a page keeps a step in flight while the next
 * command arrives. Two tests near the end swap the channel of category 4 to study steps on threads
 * of their own.
 */
#include "mainwindow/list_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "core/settings.h"
#include "tests/core/temp_folder.h"
#include "tests/mainwindow/fakes.h"
#include "tests/mainwindow/test_ui.h"

namespace {

// Rows carry their category as a ‘5’ prefix, but the entry of the first list has none; the
// category is passed separately when the site is selected.
const std::string first = "{1}[step1]()";
const std::string row_a = "‘5’{1}[step2]()a", row_b = "‘5’{1}[step2]()b",
                  row_c = "‘5’{1}[step2]()c";
// The entry of B's page-jump row. Opening it asks for a page number, and the fixture's channel
// then looks the page up under this entry plus "#" and that number.
const std::string page_row = "‘5’{1}[step2]()bfanyezhuanyong";
const std::string row_b3 = "‘5’{1}[step3]()b3";
// The $111$ in the entry is what makes its step run on the user-interface thread instead of the
// worker.
const std::string marked = "‘5’{1}$111$[step2]()d";

class ListCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    // Opening works from model.current_entry, so a selection in the view must reach the model
    // first. Without this hook select_row would leave the previous entry current.
    view.on_select = [this] { model.main_list_item_changed(); };
    channel.page(
        first, "A，" + row_a + "\r\nB，" + row_b + "\r\nC，" + row_c + "\r\nD，" + marked + "\r\n");
    channel.page(row_a, "A1，‘5’{1}[step3]()a1\r\n");
    channel.page(row_b, "B1，‘5’{1}[step3]()b1\r\nB2，‘5’{1}[step3]()b2\r\n#翻页专用#，" +
                            page_row + "\r\n");
    // The page-jump row is fetched with the page number typed for it.
    channel.page(page_row + "#2", "B3，" + row_b3 + "\r\nB4，‘5’{1}[step3]()b4\r\n");
    channel.page(row_b3, "X，‘5’{1}[step8]()x\r\n");
    channel.page(row_c, "C1，‘5’{1}[step3]()c1\r\nC2，‘5’{1}[step3]()c2\r\n");
    channel.page(marked, "D1，‘5’{1}[step3]()d1\r\n");
    // register_channel hands back the routine it replaces. It is kept so that TearDown can put it
    // back; the registration outlives the fixture, the channel does not.
    previous = register_channel(5, channel.routine());
    commands = std::make_unique<ListCommands>(model, window, ui.thread());
    // Site selection as the main window does it.
    window.on_select_site = [this] {
      // The step in flight is ended before the history is cleared, so that it cannot hand its rows
      // over to a list that no longer belongs to it.
      commands->end_list_worker();
      model.clear_history(1);
      commands->run_channel_on_ui(5, 1);
    };
  }

  void TearDown() override {
    // The order matters: end the step, free held fetches, then pump until no thread runs. Step
    // threads use the channel and the commands, so destroying either earlier would leave them with
    // dangling references.
    commands->end_list_worker();
    channel.release_all();
    EXPECT_TRUE(ui.pump_until([&] { return commands->worker().running() == 0; }));
    commands.reset();
    register_channel(5, previous);
  }

  void open_row(int row) {
    view.select_row(row);
    commands->list_menu_open_selected();
  }
  // Opens a row and waits until the worker has built its list.
  void open_and_wait(int row) {
    // busy() speaks of the current step, while running() also counts ended steps whose threads
    // have not returned yet. A finished list therefore needs the first, a clean shutdown the
    // second.
    open_row(row);
    ASSERT_TRUE(ui.pump_until([&] { return !commands->worker().busy(); }));
  }
  std::vector<std::string> rows() const { return model.row_names(); }

  // Members are destroyed in reverse order. The model is bound to the view, and the commands use
  // the model, the window and the UI thread, so commands stays last.
  TempFolder folder;
  TestUi ui;
  RecordingView view;
  ListModel model{view};
  FakeWindow window;
  TestChannel channel;
  ChannelRoutine previous;
  std::unique_ptr<ListCommands> commands;
};

TEST_F(ListCommandsTest, OpeningARowFetchesItsListOnTheWorker) {
  window.select_site();
  ASSERT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(model.history.depth(), 1);

  open_row(1);
  EXPECT_EQ(window.cues.back(), "\\sound\\click.wav");
  // The list changes only when the worker hands its rows over.
  EXPECT_EQ(rows().size(), 4u);
  ASSERT_TRUE(ui.pump_until([&] { return !commands->worker().busy(); }));
  EXPECT_EQ(rows(), (std::vector<std::string>{"B1", "B2", "#翻页专用#"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.current_entry, "‘5’{1}[step3]()b1");
  // Level 2 stores the opened entry, the raw page and the row it was opened from: selection is 1
  // because B is row 1 of the first list, while the view already shows row 0 of B's list.
  EXPECT_EQ(model.history.depth(), 2);
  EXPECT_EQ(model.history.at(2).entry, row_b);
  EXPECT_EQ(model.history.at(2).selection, 1);
  EXPECT_EQ(model.history.at(2).page_text, channel.text(row_b));
  // One fetch for the first list and one for B.
  EXPECT_EQ(channel.fetches(), 2);
  EXPECT_EQ(window.feedbacks.back(), std::make_pair(5, 1));
}

TEST_F(ListCommandsTest, AThousandRowPageReachesTheListInOneHandOver) {
  std::string page;
  for (int i = 0; i < 1000; ++i)
    page += "R" + std::to_string(i) + "，‘5’{1}[step3]()r" + std::to_string(i) + "\r\n";
  channel.page(row_a, page);
  window.select_site();
  // Taken after the first list is built, so that the difference counts only what opening the row
  // caused. A hand-over per row would give 1000 here instead of 1.
  const int before = ui.hand_overs();
  open_and_wait(0);
  EXPECT_EQ(ui.hand_overs() - before, 1);
  ASSERT_EQ(rows().size(), 1000u);
  EXPECT_EQ(rows()[999], "R999");
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(window.feedbacks.back(), std::make_pair(5, 1));
}

TEST_F(ListCommandsTest, AMarkedRowRunsOnTheUserInterfaceThread) {
  window.select_site();
  open_row(3);
  // Built before opening returned, without any hand-over.
  EXPECT_EQ(rows(), (std::vector<std::string>{"D1"}));
  EXPECT_FALSE(commands->worker().busy());
  EXPECT_EQ(commands->worker().running(), 0);
  EXPECT_EQ(model.history.depth(), 2);
}

TEST_F(ListCommandsTest, ANewStepEndsTheOneInFlightWhoseRowsNeverAppear) {
  window.select_site();
  // Must come before the row is opened. The fetch of this page then blocks in the channel until it
  // is released or its step is ended.
  channel.hold(row_b);
  open_row(1);
  // The second fetch shows that the step has reached the held page; the first was the site's list.
  // Opening the next row sooner could end the step before it fetched, and nothing would count as
  // abandoned.
  ASSERT_TRUE(ui.pump_until([&] { return channel.fetches() == 2; }));
  const size_t feedbacks = window.feedbacks.size();

  open_row(2);
  // The row count tells the lists apart: the first list has 4 rows, B's has 3 and C's has 2.
  ASSERT_TRUE(ui.pump_until([&] { return rows().size() == 2 && !commands->worker().busy(); }));
  EXPECT_EQ(rows(), (std::vector<std::string>{"C1", "C2"}));

  channel.release(row_b);
  ASSERT_TRUE(ui.pump_until([&] { return commands->worker().running() == 0; }));
  EXPECT_EQ(channel.abandoned(), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"C1", "C2"}));
  // C's list takes level 2. The ended step for B leaves no level behind, or the depth would be 3.
  EXPECT_EQ(model.history.depth(), 2);
  EXPECT_EQ(model.history.at(2).entry, row_c);
  // Only the second step's event came through.
  EXPECT_EQ(window.feedbacks.size(), feedbacks + 1);
}

TEST_F(ListCommandsTest, BackRebuildsEarlierListsWithoutFetchingAndHomeFetchesAfresh) {
  window.select_site();
  open_and_wait(1);  // B: depth 2
  // The answer is queued before the row is opened, because the question comes up during the open
  // command. With "2" the channel is asked for page_row + "#2".
  window.page_answers = {std::string("2")};
  open_and_wait(2);  // its page 2, in place
  EXPECT_EQ(commands->page_number(), "2");
  EXPECT_EQ(rows(), (std::vector<std::string>{"B3", "B4"}));
  EXPECT_EQ(model.history.depth(), 2);
  open_and_wait(0);  // B3: depth 3
  EXPECT_EQ(rows(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(model.history.depth(), 3);
  // Back must leave this count unchanged although it passes through two lists.
  const int fetches = channel.fetches();

  commands->list_menu_back_selected();
  // The page that was shown when its row was opened, with that row selected.
  EXPECT_EQ(rows(), (std::vector<std::string>{"B3", "B4"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.history.depth(), 2);
  commands->list_menu_back_selected();
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(model.current_entry, row_b);
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(channel.fetches(), fetches);
  // Back still runs the channel, with mode 2, but it builds the list from the stored page, which
  // is why the fetch count did not move.
  EXPECT_EQ(channel.modes().back(), 2);

  // At the first list Back only moves the focus, without a sound.
  const size_t cues = window.cues.size();
  commands->list_menu_back_selected();
  EXPECT_EQ(window.focuses.back(), ListWindow::Focus::site_combo);
  EXPECT_EQ(window.cues.size(), cues);
  EXPECT_EQ(channel.fetches(), fetches);

  // Home at depth 3 selects the row the second list was opened from.
  open_and_wait(2);
  open_and_wait(1);
  EXPECT_EQ(model.history.depth(), 3);
  commands->list_menu_home_selected();
  // Three fetches: C's list, the step for C2 and the first list again. C2 counts although the
  // fixture has no page for it.
  EXPECT_EQ(channel.fetches(), fetches + 3);
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(model.current_entry, row_c);
}

TEST_F(ListCommandsTest, HomeAtTheFirstListSelectsRowZeroOrFocusesTheSearchBox) {
  window.select_site();
  // A row other than 0 is selected first, so that the 0 below can come only from Home.
  view.select_row(2);
  commands->list_menu_home_selected();
  EXPECT_EQ(view.selected, 0);
  window.list_enabled = false;
  commands->list_menu_home_selected();
  EXPECT_EQ(window.focuses.back(), ListWindow::Focus::user_name);
}

TEST_F(ListCommandsTest, BackBeforeTheListArrivedAbandonsIt) {
  window.select_site();
  channel.hold(row_b);
  open_row(1);
  ASSERT_TRUE(ui.pump_until([&] { return channel.fetches() == 2; }));
  commands->list_menu_back_selected();
  EXPECT_FALSE(commands->worker().busy());
  // The page never comes: ending the step aborts its fetch.
  ASSERT_TRUE(ui.pump_until([&] { return commands->worker().running() == 0; }));
  EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(channel.abandoned(), 1);
}

TEST_F(ListCommandsTest, ARowThatNeedsAUserNameLeavesTheStepInFlight) {
  window.select_site();
  channel.hold(row_b);
  open_row(1);
  ASSERT_TRUE(ui.pump_until([&] { return channel.fetches() == 2; }));
  const size_t cues = window.cues.size();
  // Set on the model directly, since no row of the fixture has such an entry. The missing user
  // name is noticed before the click cue and before the running step is ended, hence the unchanged
  // cue count and the worker still busy.
  model.current_entry = "‘11’{1}[yonghuming]()";
  commands->list_menu_open_selected();
  EXPECT_EQ(window.warnings.back(), "请先输入用户名");
  EXPECT_EQ(window.focuses.back(), ListWindow::Focus::user_name);
  EXPECT_EQ(window.cues.size(), cues);
  EXPECT_TRUE(commands->worker().busy());
}

TEST_F(ListCommandsTest, PageInputCancelledRunsNothingAndKeepsThePageNumber) {
  window.select_site();
  open_and_wait(1);
  // The first answer serves the next open, the second, a cancel, serves the one after it. A typed
  // 0 is taken as page 1.
  window.page_answers = {std::string("0"), std::nullopt};
  open_and_wait(2);
  EXPECT_EQ(commands->page_number(), "1");
  const int fetches = channel.fetches();
  // The fixture has a page only for number 2, so the page row is set up by hand instead of being
  // read from the list. select_row has to come first, because it overwrites the current entry.
  view.select_row(0);
  model.current_entry = page_row;
  model.current_display_name = "#翻页专用#";
  commands->list_menu_open_selected();
  EXPECT_EQ(window.page_questions, 2);
  EXPECT_EQ(commands->page_number(), "1");
  EXPECT_FALSE(commands->worker().busy());
  EXPECT_EQ(channel.fetches(), fetches);
}

TEST_F(ListCommandsTest, TheExternalPlayerNeedsAProgramFirst) {
  window.select_site();
  window.player = true;
  model.current_entry = "‘5’{1}[step7]()http://a.mp3";
  commands->list_menu_open_selected();
  EXPECT_EQ(window.warnings.back(), "请先设置要使用的播放器。");
  EXPECT_EQ(window.player_choices, 1);
  EXPECT_EQ(commands->worker().running(), 0);

  // A player is a program that can be started, whatever its name.
  write_config_value("settings", "playerfile", "C:\\player\\play.exe");
  commands->list_menu_open_selected();
  EXPECT_EQ(window.player_choices, 2);

  // A program that exists and exits at once, so the step runs to its end without asking for a
  // player a third time.
  write_config_value("settings", "playerfile", "/bin/true");
  commands->list_menu_open_selected();
  ASSERT_TRUE(ui.pump_until([&] { return commands->worker().running() == 0; }));
  EXPECT_EQ(window.player_choices, 2);
  EXPECT_EQ(channel.modes().back(), 2);

  window.category_value = 7;
  register_channel(7, channel.routine());
  // Written without a value, which clears the player again. Category 7 then gives its own wording
  // of the warning.
  write_config_value("settings", "playerfile");
  model.current_entry = "‘7’{1}[step8]()http://a.mp3";
  commands->list_menu_open_selected();
  // Removed straight after use: the routine belongs to this fixture's channel and must not stay
  // registered after the test.
  register_channel(7, {});
  EXPECT_EQ(window.warnings.back(), "您设置了默认使用外部播放器播放项目，请先设置要使用的播放器。");
}

TEST_F(ListCommandsTest, ANewsVideoOpensTheVideoWindow) {
  window.category_value = 4;
  // The text after the parentheses is the address handed to the video window; the window title is
  // built from the display name.
  model.current_entry = "‘4’{2}[step8]()http://video.example/1";
  model.current_display_name = "新闻";
  commands->list_menu_open_selected();
  EXPECT_EQ(window.video, (std::vector<std::string>{"新闻 - Tessarin", "http://video.example/1"}));
}

TEST_F(ListCommandsTest, AnUnknownCategoryRunsNothingButEndsTheStepInFlight) {
  window.select_site();
  channel.hold(row_b);
  open_row(1);
  ASSERT_TRUE(ui.pump_until([&] { return channel.fetches() == 2; }));
  // No channel serves category 12. Unlike the missing user name, this case is found only after the
  // running step has been ended.
  window.category_value = 12;
  commands->list_menu_open_selected();
  EXPECT_FALSE(commands->worker().busy());
  EXPECT_EQ(window.cues.back(), "\\sound\\click.wav");
}

TEST_F(ListCommandsTest, AStepOnAThreadOfItsOwnTakesNoSlotAndEndsByItsFlag) {
  // stage runs 0 (not begun), 1 (routine entered), 2 (the test lets it finish). sent starts true
  // so that a false can come only from the step. entry and mode are plain variables: they are
  // written before the atomic stores and read after done is seen.
  std::atomic<int> stage{0};
  std::atomic<bool> ended{false}, sent{true}, done{false};
  std::string entry;
  int mode = 0;
  ChannelRoutine before = register_channel(4, [&](ChannelStep& step) {
    entry = step.entry();
    mode = step.mode();
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended = step.ended();
    sent = step.send_feedback_event(7, 7);
    done = true;
  });
  commands->start_own_thread(4, 7, "‘4’x");
  ASSERT_TRUE(ui.pump_until([&] { return stage == 1; }));
  EXPECT_FALSE(commands->worker().busy());
  // This has to return without waiting for the thread: the routine leaves its loop only once stage
  // becomes 2 on the following line.
  commands->end_own_threads();
  stage = 2;
  ASSERT_TRUE(ui.pump_until([&] { return done.load(); }));
  EXPECT_EQ(entry, "‘4’x");
  EXPECT_EQ(mode, 7);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(sent);
  register_channel(4, before);
}

// A saved item sets the item texts through its changes, which must run, away from the main
// list.
TEST_F(ListCommandsTest, AStepOnAThreadOfItsOwnChangesItsOwnModelOnTheUserInterfaceThread) {
  open_and_wait(0);
  const std::vector<std::string> shown = rows();
  const std::string shown_entry = model.current_entry;
  std::atomic<bool> done{false}, changed{false}, changed_after_end{true};
  std::string seen_entry, seen_page;
  std::thread::id ran_on;
  ChannelRoutine before = register_channel(4, [&](ChannelStep& step) {
    // The change runs on the user-interface thread while the routine waits for it, so pump_until
    // below must be running or the step would never get on. The locals it fills are read after
    // done.
    changed = step.change_list([&](ListModel& own) {
      ran_on = std::this_thread::get_id();
      seen_entry = own.current_entry;
      own.begin_list_page(step.mode());
      own.append_list_row("X", "‘4’x", "X");
      own.current_entry = "‘4’other";
    });
    step.store_page("page");
    // A page stored by the step shows up in the step's own model at its next change.
    step.change_list([&](ListModel& own) { seen_page = own.page_text; });
    done = true;
  });
  commands->start_own_thread(4, 7, "‘4’x");
  ASSERT_TRUE(ui.pump_until([&] { return done.load(); }));
  EXPECT_TRUE(changed);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(seen_entry, "‘4’x");
  EXPECT_EQ(seen_page, "page");
  // The row "X" and the entry "‘4’other" went to the step's own model, so the main list and its
  // current entry are as before.
  EXPECT_EQ(rows(), shown);
  EXPECT_EQ(model.current_entry, shown_entry);

  done = false;
  // The return value is left unused on purpose: before already holds the routine to restore, and
  // this call returns the lambda above.
  register_channel(4, [&](ChannelStep& step) {
    while (!step.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    changed_after_end = step.change_list([](ListModel&) {});
    done = true;
  });
  commands->start_own_thread(4, 7, "‘4’x");
  commands->end_own_threads();
  ASSERT_TRUE(ui.pump_until([&] { return done.load(); }));
  EXPECT_FALSE(changed_after_end);
  register_channel(4, before);
}

}  // namespace
