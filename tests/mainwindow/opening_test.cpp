/*
 * Checks how a category, an entry string and two switches become a plan for opening that entry,
 * and how typed text becomes a page number. Each table row holds the inputs together with the
 * expected result, so a new rule is covered by adding a row. Many neighbouring rows differ in a
 * single input, which lets a failure point at the condition that decided it.
 */
#include "mainwindow/opening.h"

#include <gtest/gtest.h>

namespace {

using Run = OpenPlan::Run;

// The first four fields are the arguments of plan_open in call order, the last three the plan
// expected back. Rows are filled by position, so swapping the two neighbouring bools still
// compiles but tests another case.
struct Case {
  int category;
  const char* entry;
  bool voice, player;
  Run run;
  int mode;
  bool page_input;
};

// The page marker alone does not ask for a page: "{1}[step2]()fanyezhuanyong" expects page input
// under category 5 but none under category 2. Adding "$111$" to that category 5 entry moves the
// run from the worker to ui and leaves page input on.
const Case cases[] = {
    // Chat rooms test neither page rows nor "[step8]".
    {1, "{3}[step8]()fanyezhuanyong", false, false, Run::worker, 1, false},
    {1, "‘1’$111${3}[step8]()12345", false, false, Run::ui, 1, false},
    // Every web-site row runs on the user-interface thread with 1.
    {2, "{1}[step2]()fanyezhuanyong", true, true, Run::ui, 1, false},
    {2, "{1}[step8]()http://a", true, false, Run::ui, 1, false},
    {2, "{1}[step3]()http://a", false, false, Run::ui, 1, false},
    // Radio, television and novels: "[step8]" always on the worker, even with "$111$".
    {3, "{1}[step8]()$111$", true, false, Run::worker, 2, false},
    {3, "{1}[step8]()$111$", false, false, Run::worker, 1, false},
    {8, "{5}$111$[step8](-1)http://a", true, false, Run::worker, 2, false},
    {8, "{5}[step2]()http://afanyezhuanyong", false, false, Run::worker, 1, true},
    // News: voice output speaks, a video entry opens the video window.
    {4, "{2}[step8]()http://video.x/1", false, false, Run::news_video, 1, false},
    {4, "{2}[step8]()http://video.x/1", true, false, Run::worker, 2, false},
    {4, "{2}[step8]()http://news.x/1", false, false, Run::worker, 1, false},
    // Music: "[step8]" on the UI thread; a marked page row too, after the input.
    {5, "{1}[step8]()http://a", false, false, Run::ui, 1, false},
    {5, "{1}[step8]()http://a", true, false, Run::ui, 2, false},
    {5, "{1}$111$[step2]()fanyezhuanyong", false, false, Run::ui, 1, true},
    {5, "{1}[step2]()fanyezhuanyong", false, false, Run::worker, 1, true},
    {5, "{1}[step7]()http://a.mp3", false, true, Run::player_check, 2, false},
    {5, "{1}[step7]()http://a.mp3", false, false, Run::worker, 1, false},
    {5, "{1}[step3]()$111$", false, false, Run::ui, 1, false},
    {5, "{1}[step3]()", false, false, Run::worker, 1, false},
    {6, "{1}[step8]()$111$", true, true, Run::ui, 1, false},
    {7, "{1}[step8]()http://a", false, true, Run::player_check, 2, false},
    {7, "{1}[step8]()http://a", true, false, Run::worker, 1, false},
    // Queries and the forum: voice output decides, or hands on to the next columns.
    {9, "{19}[step8]()http://w", true, false, Run::worker, 2, false},
    {9, "{19}$111$[step8]()http://w", true, false, Run::ui, 2, false},
    {9, "{19}$111$[step8]()http://w", false, false, Run::ui, 1, false},
    {9, "{19}[step8]()http://w", false, false, Run::worker, 1, false},
    {9, "{1}[step2]()http://afanyezhuanyong", true, false, Run::worker, 1, true},
    {11, "{1}$111$[step8]()http://p", true, false, Run::ui, 2, false},
    {11, "{1}[step8]()http://p", false, false, Run::worker, 1, false},
    {10, "{1}[step8]()http://s", true, false, Run::ui, 2, false},
    {10, "{1}[step8]()http://s", false, false, Run::ui, 1, false},
    // No channel outside 1 to 11.
    {0, "{1}[step1]()", false, false, Run::nothing, 1, false},
    {12, "{1}[step1]()", false, false, Run::nothing, 1, false},
    {-1, "{-1}[step1]()", false, false, Run::nothing, 1, false},
};

TEST(OpeningTest, TheOpeningTableDecidesThreadModeAndPageInput) {
  for (const Case& c : cases) {
    // EXPECT failures do not stop the loop, so the trace is what tells which row each one belongs
    // to.
    SCOPED_TRACE(testing::Message() << "category " << c.category << " entry " << c.entry
                                    << " voice " << c.voice << " player " << c.player);
    const OpenPlan plan = plan_open(c.category, c.entry, c.voice, c.player);
    EXPECT_EQ(plan.run, c.run);
    // With nothing to run the mode has no meaning; the 1 in those rows is filler and is not
    // compared.
    if (c.run != Run::nothing) {
      EXPECT_EQ(plan.mode, c.mode);
    }
    // Compared for the rejected categories too: 0, 12 and -1 must not ask for a page.
    EXPECT_EQ(plan.page_input, c.page_input);
  }
}

TEST(OpeningTest, APageNumberNotAboveZeroBecomesOne) {
  // Accepted text comes back as typed, so "3x" stays "3x". "0x10" gives "1", its leading number
  // being 0, and "0.00000001" also counts as not above zero.
  const struct {
    const char* typed;
    const char* page;
  } pages[] = {{"7", "7"},          {"0", "1"},   {"", "1"},    {"-3", "1"},  {"abc", "1"},
               {"0.00000001", "1"}, {"12", "12"}, {"3x", "3x"}, {"0x10", "1"}};
  for (const auto& p : pages) EXPECT_EQ(page_number_from_input(p.typed), p.page) << p.typed;
}

}  // namespace
