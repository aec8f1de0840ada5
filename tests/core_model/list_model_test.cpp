/*
 * Drives the list model through a recording view and checks that the shown rows, the names and
 * entries kept beside them and the navigation history stay in step. A simulated site runs the page
 * cycle in its required order: begin, clear the columns, store the page text if it is new, append
 * rows, finish. Mode 1 shows a new page and may push a history element, while mode 2 rebuilds a
 * stored page and pops one at the end. Path tests replay user moves on that site; protocol tests
 * call the model directly for cases such as no selection or an empty history.
 */
#include "core/list_model.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/core_model/recording_view.h"

namespace {

std::string page_of(const std::string& entry) {
  return "PAGE:" + entry;
}

// A site whose every list has three items, a page row and a special row; a page is cut
// from its page text, so Back rebuilds it without fetching.
class SimulatedSite {
 public:
  SimulatedSite() : model(view) {
    // Selecting a row must refresh the model's current entry and name, because run_step builds the
    // next page from them. The hook keeps a pointer to this object, so the object must not be
    // copied or moved.
    view.on_select = [this] { model.main_list_item_changed(); };
  }

  void select_site() {
    // Leaves the history empty and the current entry at "{3}[step1]()", so the step that follows
    // pushes element 1.
    model.clear_history(3);
    run_step(1);
  }
  void open(int row) {
    view.select_row(row);
    run_step(1);
  }
  void back() {
    const int d = model.history.depth();
    if (d - 1 < 1) return;  // at the first list Back only moves the focus
    // The list to return to is the element below the top. The top stays until finish_list_page
    // pops it, since it holds the row to select again: at depth 3 this reads element 2, and the
    // pop then leaves depth 2.
    const auto& e = model.history.at(d - 1);
    model.current_entry = e.entry;
    model.page_text = e.page_text;
    model.current_display_name = e.display_name;
    run_step(2);
  }
  void home() {
    // Must be read before select_site empties the history. Element 2 holds the row that was opened
    // in the first list, so after opening rows 1 and then 2 Home lands on row 1. Without an
    // element 2 it lands on row 0.
    const int r = model.history.depth() >= 2 ? model.history.at(2).selection : 0;
    select_site();
    view.select_row(r);
  }

  void run_step(int mode) {
    model.begin_list_page(mode);
    model.delete_list_columns();
    // In mode 2 the caller has already put the stored text into page_text, and the history top is
    // still the page being left.
    if (mode == 1) model.store_page(page_of(model.current_entry));
    // Cuts off the five characters "PAGE:" that page_of put in front, which leaves the entry the
    // page was made from.
    const std::string e = model.page_text.substr(5);
    for (int i = 0; i < 3; ++i)
      model.append_list_row("name" + std::to_string(i), e + "/" + std::to_string(i),
                            "item" + std::to_string(i));
    // This is row 3 and the special row below is row 4, the numbers that the steps "p" and "s"
    // open. Each page turn adds one "+", so "/1" becomes "/1+".
    model.append_list_row(page_row_name, e + "+", "下一页");
    model.append_list_row(special_row_name, e + "*", "进入下载列表");
    model.finish_list_page(mode);
  }

  // What the list keeps at every step: arrays as long as the list; every element below the
  // top keeps an entry and a page text that belong together; the list shown is the top's
  // page.
  void check_invariants() const {
    // Fatal checks, because the code further down reads the first row's entry.
    ASSERT_EQ(model.row_names().size(), view.rows.size());
    ASSERT_EQ(model.row_entries().size(), view.rows.size());
    const auto& h = model.history;
    // The top is left out: after a page row it holds the new page's text beside the old entry
    // until the next push brings the entry up to date.
    for (int k = 1; k < h.depth(); ++k)
      EXPECT_EQ(h.at(k).page_text, page_of(h.at(k).entry)) << "element " << k;
    if (h.depth() > 0) {
      EXPECT_EQ(model.page_text, h.at(h.depth()).page_text);
      EXPECT_EQ(model.row_entries()[0], model.page_text.substr(5) + "/0");
    }
  }

  // Must stay above model, which is constructed from it; members are built in the order they are
  // declared.
  RecordingView view;
  ListModel model;
};

struct Step {
  std::string op;  // o<row>, p (page row), s (special row), b (Back), h (Home)
  int depth;
  int selected;
  std::string shown;  // entry of the page now shown
};

// The steps run one after another on the same site, so each expected state builds on the steps
// before it.
struct Path {
  const char* name;
  std::vector<Step> steps;
};

// Must equal what clear_history gives for the site number used in select_site.
const std::string first = "{3}[step1]()";

// After a Back the selected row is the one that had been opened from that list: "o1", "o2", "b",
// "b" selects row 2 and then row 1. A Back at depth 1 changes nothing.
const Path paths[] = {
    {"forward and back",
     {{"o1", 2, 0, first + "/1"},
      {"o2", 3, 0, first + "/1/2"},
      {"b", 2, 2, first + "/1"},
      {"b", 1, 1, first},
      {"b", 1, 1, first}}},
    {"page rows push nothing",
     {{"p", 1, 0, first + "+"},
      {"p", 1, 0, first + "++"},
      {"o0", 2, 0, first + "++/0"},
      {"b", 1, 0, first + "++"}}},
    {"special rows push",
     {{"s", 2, 0, first + "*"},
      {"o1", 3, 0, first + "*/1"},
      {"p", 3, 0, first + "*/1+"},
      {"b", 2, 1, first + "*"},
      {"b", 1, 4, first}}},
    {"paging below the top is rewritten",
     {{"o1", 2, 0, first + "/1"},
      {"p", 2, 0, first + "/1+"},
      {"o2", 3, 0, first + "/1+/2"},
      {"b", 2, 2, first + "/1+"},
      {"o0", 3, 0, first + "/1+/0"},
      {"b", 2, 0, first + "/1+"},
      {"b", 1, 1, first}}},
    {"home",
     {{"o1", 2, 0, first + "/1"},
      {"o2", 3, 0, first + "/1/2"},
      {"h", 1, 1, first},
      {"h", 1, 0, first}}},
};

TEST(NavigationHistoryPaths, PushPopAndRewrite) {
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    SimulatedSite site;
    site.select_site();
    EXPECT_EQ(site.model.history.depth(), 1);
    site.check_invariants();
    for (const auto& s : path.steps) {
      SCOPED_TRACE(s.op);
      if (s.op[0] == 'o') site.open(std::stoi(s.op.substr(1)));
      if (s.op == "p") site.open(3);
      if (s.op == "s") site.open(4);
      if (s.op == "b") site.back();
      if (s.op == "h") site.home();
      EXPECT_EQ(site.model.history.depth(), s.depth);
      EXPECT_EQ(site.view.selected, s.selected);
      // The first row's entry is the page's own entry plus "/0", so it tells which page is on
      // screen.
      EXPECT_EQ(site.model.row_entries()[0], s.shown + "/0");
      site.check_invariants();
    }
  }
}

TEST(NavigationHistoryPaths, WorkedPathElementsAndLastListLink) {
  SimulatedSite site;
  site.select_site();
  auto& h = site.model.history;
  EXPECT_EQ(h.at(1).entry, first);
  EXPECT_EQ(h.at(1).page_text, page_of(first));
  // No row was selected when the first list began.
  EXPECT_EQ(h.at(1).selection, -1);
  EXPECT_EQ(site.model.last_list_link, first);

  site.open(1);
  const std::string e2 = first + "/1";
  EXPECT_EQ(h.depth(), 2);
  EXPECT_EQ(h.at(2).entry, e2);
  // The row opened in the list below is saved in the element above it, which is why Back finds it
  // in the element it pops.
  EXPECT_EQ(h.at(2).selection, 1);
  EXPECT_EQ(h.at(2).display_name, "name1");
  EXPECT_EQ(site.model.last_list_link, e2);

  site.open(3);  // "下一页"
  EXPECT_EQ(h.depth(), 2);
  EXPECT_EQ(h.at(2).entry, e2);  // kept until a row of page 2 is opened
  EXPECT_EQ(h.at(2).page_text, page_of(e2 + "+"));
  EXPECT_EQ(site.model.last_list_link, e2 + "+");

  site.open(0);
  EXPECT_EQ(h.depth(), 3);
  // The push also rewrites the element below with the link of the page last shown, so that Back
  // returns to page 2 and not to page 1.
  EXPECT_EQ(h.at(2).entry, e2 + "+");
}

TEST(ListModelProtocol, BeginWithOtherModesNeverPushes) {
  RecordingView view;
  ListModel model(view);
  model.current_entry = "{1}[step2]()a";
  model.append_list_row("n", "e", "t");
  model.begin_list_page(2);
  EXPECT_EQ(model.history.depth(), 0);
  EXPECT_EQ(model.last_list_link, "{1}[step2]()a");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(view.rows.empty());

  // An absent display name pushes like any other; "#翻页专用#" alone does not.
  model.begin_list_page(1);
  EXPECT_EQ(model.history.depth(), 1);
  model.current_display_name = "#翻页专用#";
  model.begin_list_page(1);
  EXPECT_EQ(model.history.depth(), 1);
  // One added space makes this another name, and it pushes. Only the exact name holds back a push,
  // although is_page_row_name also accepts longer ones.
  model.current_display_name = "#翻页专用# ";
  model.begin_list_page(1);
  EXPECT_EQ(model.history.depth(), 2);
}

TEST(ListModelProtocol, FinishRestoresSavedSelectionOrNone) {
  RecordingView view;
  ListModel model(view);
  model.begin_list_page(1);  // no row selected: saved selection -1
  model.append_list_row("a", "{1}[s]()a", "a");
  model.begin_list_page(1);
  model.append_list_row("b", "{1}[s]()b", "b");
  // Two pushes came before, so this pop leaves one element. The popped one had saved -1, and no
  // row is selected.
  model.finish_list_page(2);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.history.depth(), 1);

  // A saved selection beyond the rows selects nothing; an empty history pops nothing and
  // lands on the first row.
  model.history.top().selection = 7;
  model.finish_list_page(2);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.history.depth(), 0);
  model.finish_list_page(2);
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.history.depth(), 0);
}

TEST(ListModelProtocol, CurrentRowAndStoringPages) {
  RecordingView view;
  ListModel model(view);
  model.current_entry = "keep";
  model.main_list_item_changed();  // nothing selected: nothing changes
  EXPECT_EQ(model.current_entry, "keep");

  model.store_page("no top");  // no history: only the page text
  EXPECT_EQ(model.page_text, "no top");
  EXPECT_TRUE(model.history.empty());

  model.append_list_row("a", "ea", "A");
  model.append_list_row("b", "eb", "B");
  view.select_row(1);
  model.main_list_item_changed();
  EXPECT_EQ(model.current_entry, "eb");
  EXPECT_EQ(model.current_display_name, "b");

  // The rows become ea, em, eb, and removing row 0 leaves em, eb. View and arrays must shift
  // together.
  model.insert_list_row(1, "m", "em", "M");
  model.remove_list_row(0);
  EXPECT_EQ(model.row_entries(), (std::vector<std::string>{"em", "eb"}));
  EXPECT_EQ(view.rows, (std::vector<std::string>{"M", "B"}));

  model.clear_history(7);
  EXPECT_EQ(model.current_entry, "{7}[step1]()");
  EXPECT_EQ(model.current_display_name, "");
}

TEST(ListModelProtocol, APageOfRowsGoesToTheListInOneCallAndAllRowsGoInOne) {
  RecordingView view;
  // Cells go to the columns after the first, so with two columns each row has room for one cell.
  view.columns = {{"标题", 300}, {"时间", 80}};
  ListModel model(view);
  model.append_list_row("a", "ea", "A");
  ListModel::NewRows page;
  page.add_cell("no row yet: ignored");
  page.add("b", "eb", "B");
  page.add_cell("1:00");
  page.add("c", "ec", "C");
  page.add("d", "ed", "D");
  page.add_cell("2:00");
  page.add_cell("beyond the columns");
  model.append_list_rows(page);
  EXPECT_EQ(model.row_names(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(model.row_entries(), (std::vector<std::string>{"ea", "eb", "ec", "ed"}));
  EXPECT_EQ(view.rows, (std::vector<std::string>{"A", "B", "C", "D"}));
  // Cell rows count from the row already in the list: "b" is row 1 and "d" is row 3. "c" was given
  // no cell.
  EXPECT_EQ(view.cells,
            (std::map<std::pair<int, int>, std::string>{{{1, 1}, "1:00"}, {{3, 1}, "2:00"}}));
  // Adding a single row writes no log line, so this one line is the whole page arriving in one
  // call.
  EXPECT_EQ(view.log, (std::vector<std::string>{"append 3 rows"}));

  view.select_row(3);
  model.main_list_item_changed();
  view.log.clear();
  model.remove_all_list_rows();
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(model.row_names().empty());
  EXPECT_TRUE(view.rows.empty());
  EXPECT_EQ(view.log, (std::vector<std::string>{"delete rows"}));
  // The current entry must outlive its row, because begin_list_page empties the list before the
  // opened entry has been used.
  EXPECT_EQ(model.current_entry, "ed");
}

}  // namespace
