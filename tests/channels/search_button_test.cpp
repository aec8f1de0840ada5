// The search button of every category through its channel: each row of the search table
// built from the search inputs as the button builds it, with the settings the README
// documents, then run through the channel table as the program runs it. A search must
// reach the service of its setting under its path; a row for the browser must open an
// address there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "channels/table/channel_table.h"
#include "channels/table/search_entries.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/setting_host.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr int views = 100;  // "我的收藏": a saved list, searched without the network

// One row of the search table with the inputs that select it and the request or address it must
// lead to. The cases are written as positional braces, so a new field belongs at the end, with a
// default.
struct Case {
  int category, site;
  std::string word;
  // Both stay -1 when the site offers no choices. The position counts from 0 and the value is the
  // item's own number, so neither follows from the other: the second choice is 2, 1 for most sites
  // but 1, 1 for query site 2 and 3, 1 for query site 21.
  int value = -1, position = -1;  // "搜索站点"
  std::string key = {};           // the [hosts] key reached; empty: no request at all
  std::string path = {};          // the path of the request or of the browser's address
  bool browser = false;
  // Compared in the form that is sent, percent-encoded: "%7C" stands for "|" and "%3A" for ":".
  std::string query_part = {};  // a part the request's target or address must hold
  std::string text = {};        // "密码"
  // Answers for the questions the channel asks during the search, such as the start and end dates
  // of the price history.
  std::vector<std::string> inputs = {};
  int open_row = -1;       // a row of the list the search leaves, opened as Enter opens it
  std::string setup = {};  // the site's first step, run before the search
};

// The test counts these against the search table, so a row added there needs exactly one case
// here. The site and the choice do not always settle the row; the word can decide too. For query
// site 12, "215300" must lead to zip2area and "0512" to zone2area, and for query site 25 with the
// first choice, "600000" goes to the quotes and "abc" to the suggestions.
const std::vector<Case>& cases() {
  using namespace category;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Case> all = {
      {chat_room, 3, "abc"},
      {website, 1, "abc", 1, 0, "engine_baidu", "/s", true, "wd=abc"},
      {website, 1, "abc", 2, 1, "engine_google", "/search", true, "q=abc"},
      {website, 1, "abc", 3, 2, "engine_sogou", "/web", true, "query=abc"},
      {website, 1, "abc", 4, 3, "engine_bing", "/search", true, "q=abc"},
      {website, 1, "abc", 5, 4, "engine_360", "/s", true, "q=abc"},
      {website, 2, "abc"},
      {radio_tv, 1, "abc"},
      {radio_tv, 2, "abc"},
      {radio_tv, views, "abc"},
      {news, 2, "abc", 2, 1, "news2_search", "/search/query.php"},
      {news, 2, "abc", 1, 0, "news2_search", "/search/query.php"},
      {news, 3, "abc", 2, 1, "news3_history_search", "/cse/search"},
      {news, 3, "abc", 1, 0, "news3_search", "/search", false, "site%3Anews3-portal.example.test"},
      {news, views, "abc"},
      {music, 1, "abc", 2, 1, "music1", "/search/lrc"},
      {music, 1, "abc", 3, 2, "music1", "/search/album"},
      {music, 1, "abc", 1, 0, "music1", "/search"},
      {music, 2, "abc", 1, 0, "music2_search", "/fcgi-bin/search_cp"},
      {music, 3, "abc", 2, 1, "music3", "/search/album/page/1"},
      {music, 3, "abc", 1, 0, "music3", "/search/song/page/1"},
      {music, 4, "abc", 2, 1, "music4_search", "/home/json", false, "filter=2"},
      {music, 4, "abc", 3, 2, "music4_search", "/home/json", false, "filter=1"},
      {music, 4, "abc", 1, 0, "music4_search", "/home/json", false, "filter=3"},
      {music, 5, "abc", 2, 1, "music5", "/search_pjz.php", false, "in=singername"},
      {music, 5, "abc", 3, 2, "music5", "/search_pjz.php", false, "in=orisinger"},
      {music, 5, "abc", 4, 3, "music5", "/search_pjz.php", false, "in=nickname"},
      {music, 5, "abc", 1, 0, "music5", "/search_pjz.php", false, "in=songname"},
      {music, 6, "abc", 2, 1, "music6_search", "/ws/NSearch", false, "type=album"},
      {music, 6, "abc", 1, 0, "music6_search", "/ws/NSearch", false, "type=music"},
      {music, 7, "abc", 2, 1, "music7_search", "/album"},
      {music, 7, "abc", 1, 0, "music7_search", "/song"},
      {music, views, "abc"},
      {video, 1, "abc", -1, -1, "video_portal", "/v"},
      {video, views, "abc"},
      {audio_book, 1, "abc", -1, -1, "audiobook_woting", "/so.asp"},
      {audio_book, 3, "abc", -1, -1, "audiobook_aiting", "/search.asp"},
      {audio_book, 5, "abc", 1, 0, "audiobook_tingchina", "/search1.asp"},
      {audio_book, 6, "abc", -1, -1, "audiobook_xiaba", "/so_dabao.asp"},
      {audio_book, 7, "abc", 2, 1, "audiobook_lebo", "/search/song"},
      {audio_book, 7, "abc", 1, 0, "audiobook_lebo", "/search/album"},
      {audio_book, 8, "abc", 2, 1, "audiobook_ximalaya", "/search/abc/t2p1"},
      {audio_book, 8, "abc", 3, 2, "audiobook_ximalaya", "/search/abc/t4p1"},
      {audio_book, 8, "abc", 1, 0, "audiobook_ximalaya", "/search/abc/t3p1"},
      {audio_book, views, "abc"},
      {novel, 1, "abc", 2, 1, "novel_suimeng", "/modules/article/search.php", false,
       "searchtype=author"},
      {novel, 1, "abc", 1, 0, "novel_suimeng", "/modules/article/search.php", false,
       "searchtype=articlename"},
      {novel, 3, "abc", -1, -1, "novel_qishu_search", "/cse/search"},
      {novel, 5, "abc", 2, 1, "novel_dajia", "/modules/article/searcha.php", false,
       "searchtype=author"},
      {novel, 5, "abc", 1, 0, "novel_dajia", "/modules/article/searcha.php", false,
       "searchtype=articlename"},
      {novel, 6, "abc", 2, 1, "novel_16k", "/book/search2.aspx", false, "searchclass=0"},
      {novel, 6, "abc", 3, 2, "novel_16k", "/book/search2.aspx", false, "searchclass=2"},
      {novel, 6, "abc", 1, 0, "novel_16k", "/book/search2.aspx", false, "searchclass=1"},
      {novel, 9, "abc", 2, 1, "novel_xunshu", "/modules/article/search.php", false,
       "searchtype=author"},
      {novel, 9, "abc", 1, 0, "novel_xunshu", "/modules/article/search.php", false,
       "searchtype=articlename"},
      {novel, 10, "abc", 2, 1, "novel_kuaiyan", "/modules/article/authorarticle.php"},
      {novel, 10, "abc", 1, 0, "novel_kuaiyan", "/modules/article/search.php"},
      {novel, 11, "abc", 2, 1, "novel_shuhaha", "/Book/Search.aspx", false, "SearchClass=0"},
      {novel, 11, "abc", 3, 2, "novel_shuhaha", "/Book/Search.aspx", false, "SearchClass=2"},
      {novel, 11, "abc", 1, 0, "novel_shuhaha", "/Book/Search.aspx", false, "SearchClass=1"},
      {novel, 12, "abc", -1, -1, "novel_zhixuan", "/index.php"},
      {novel, 13, "abc", -1, -1, "novel_xundu", "/search.aspx"},
      {novel, views, "abc"},
      {query, 1, "abc", 2, 1, "baike", "/search"},
      {query, 1, "abc", 1, 0, "baike", "/search/word"},
      {query, 2, "abc", 0, 0, "zhidao", "/search"},
      {query, 2, "abc", 1, 1, "zhidao", "/search", false, "date=1"},
      {query, 3, "abc", -1, -1, "wenku", "/search", false, "uid=5A3C0E9B7D214F68A1B2C3D4E5F60718"},
      {query, 4, "abc", 0, 0, "jingyan", "/search", false, "lm=0"},
      {query, 4, "abc", 1, 1, "jingyan", "/search", false, "lm=1"},
      // After the set-up, which offers the carriers in "搜索站点": the first is chosen.
      {query,
       5,
       "1234567890",
       0,
       0,
       "express",
       "/",
       false,
       "&com=shunfeng&nu=1234567890",
       {},
       {},
       -1,
       "{5}[step1]()"},
      {query, 9, "8.8.8.8", -1, -1, "ipquery", "/", false, "IP=8.8.8.8"},
      {query, 10, "1380013", -1, -1, "numberquery", "/sj.asp"},
      {query, 11, "昆山", -1, -1, "postcode", "/post/search.asp", false, "action=area2zip"},
      {query, 12, "215300", -1, -1, "postcode", "/post/search.asp", false, "action=zip2area"},
      {query, 12, "0512", -1, -1, "postcode", "/post/search.asp", false, "action=zone2area"},
      {query, 13, "11010519491231002X", -1, -1, "numberquery", "/idcard.asp"},
      {query, 14, "http://a.example/x", 2, 1, "shorturl", "/query.php"},
      {query, 14, "http://a.example/x", 1, 0, "shorturl", "/create.php"},
      {query, 15, "abc", -1, -1, "dictionary", "/zi/"},
      {query, 16, "", 2, 1, "translation", "/", false, {}, "hello"},
      {query, 16, "", 1, 0, "translation", "/", false, {}, "你好"},
      {query, 17, "abc", -1, -1, "software", "/search.asp"},
      {query, 19, "abc"},
      {query, 21, "abc", -1, -1, "netdisksearch", "/web", false,
       "insite=pan1.example.test%7Cpan2.example.test"},
      {query, 21, "abc", 3, 1, "netdisksearch", "/web", false, "insite=pan2.example.test&"},
      // The dates asked, then the periods listed: the first one fetches.
      {query,
       25,
       "600000",
       2,
       1,
       "stocknotice",
       "/hisHq",
       false,
       "code=cn_600000&start=20260101&end=20260301",
       {},
       {"20260101", "20260301"},
       0},
      {query, 25, "600000", 3, 2, "stocknotice", "/cn/600000/gsgg.shtml"},
      {query, 25, "600000", 1, 0, "stockquote", "/q=sh600000"},
      {query, 25, "abc", 1, 0, "stocksuggest", "/SuggestData/Default.aspx"},
      {query, 26, "abc", -1, -1, "drama", "/search.asp"},
      {shopping, 1, "abc", -1, -1, "shopping1", "/search"},
      {shopping, 2, "abc", -1, -1, "shopping2_search", "/Search"},
      {shopping, views, "abc"},
      {forum, 1, "abc", -1, -1, "bbs", "/search.php"},
      {forum, views, "abc"},
  };
  return all;
}

// Leaves out the word, so cases that differ by the word alone, such as the two of query site 12,
// print the same trace.
std::string describe(const Case& c) {
  return "category " + std::to_string(c.category) + " site " + std::to_string(c.site) + " value " +
         std::to_string(c.value);
}

// The search inputs as the window shows them: "搜索站点" holds the value at the position.
SearchForm form_of(const Case& c) {
  SearchForm form;
  form.category = c.category;
  form.site = c.site;
  form.word = c.word;
  form.text = c.text;
  form.option_value = c.value;
  form.option_position = c.position;
  return form;
}

// The plan is built from the form, but a channel can also read the controls while it runs, so both
// have to show the same inputs. The choices before the wanted one are fillers with the value -1:
// for value 2 at position 1 the items are -1 and 2. With position -1 the loop adds nothing.
void show_inputs(HeadlessHost& host, const Case& c) {
  host.add_item(HostControl::检索框, "site", c.site);
  host.set_current(HostControl::检索框, 0);
  host.set_text(HostControl::用户名, c.word);
  host.set_text(HostControl::密码, c.text);
  // A set-up fills the choices itself.
  if (c.setup.empty())
    for (int p = 0; p <= c.position; ++p)
      host.add_item(HostControl::搜索站点, "choice", p == c.position ? c.value : -1);
  // Has to follow the filling of the choices, by the loop above or by the set-up, because the
  // position refers to an item that must exist by then.
  host.set_current(HostControl::搜索站点, c.position);
  host.input_answers = c.inputs;
}

class SearchButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    // A temporary folder stands in for the program's own. fs::copy without options takes the files
    // directly inside appdata and does not enter its subfolders.
    set_program_folder(folder.path());
    // The shipped lists that the local searches go through.
    fs::copy(fs::path(TESSARIN_PROGRAM_DIR) / "appdata", folder.path() / "appdata");
    // Passes a change of selection on to the model, as the window would; opening a row of the list
    // relies on it.
    view.on_select = [this] { model.main_list_item_changed(); };
    platform::ui::ensure_application();
    // Every [hosts] key of the table of site settings (the keys the README documents), each
    // a host of its own on the fixture server.
    point_every_setting_at(server.port());
  }
  // The host map belongs to the network layer and not to the fixture, so it would outlast the
  // server whose port it names.
  void TearDown() override { platform::inet::clear_host_map(); }

  // The plan's entry made current with the word as the display name, and the category's
  // channel run with the plan's mode, follow-ups in the step's place.
  void run(const Case& c, const SearchPlan& plan, HeadlessHost& host) {
    model.current_entry = *plan.entry;
    model.current_display_name = c.word;
    run_step(c.category, plan.mode, host, 0);
  }
  // Runs one step of a category's channel on the model's current entry. A follow-up comes back in
  // here with whatever entry the model holds by then, and may name another category.
  void run_step(int category, int mode, HeadlessHost& host, int depth) {
    HeadlessStep step({mode, model.current_entry, model.current_display_name, model.page_text, "",
                       view.selected_row(), &host},
                      model);
    step.follow_up = [&](int follow_category, int follow_mode) {
      // The first run has depth 0 and follow-ups reach depth 4, so a chain ends after five runs.
      // This keeps a channel that asks for itself again from recursing without end; a request past
      // the limit is dropped but still answered with true.
      if (depth < 4) run_step(follow_category, follow_mode, host, depth + 1);
      return true;
    };
    // Looked up anew for each step, since a follow-up can change the category. A category without
    // a routine ends this step with a failure.
    const ChannelRoutine routine = channel_for_category(category);
    ASSERT_TRUE(routine);
    routine(step);
    // Comes before the return because the step lives no longer than this call.
    step.flush();
  }

  void check(const Case& c);

  // Members are destroyed from the last to the first, so the model goes before the view it was
  // built on, and the folder goes last.
  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  ListModel model{view};
};

// One row: the button's plan, and where its run went.
void SearchButtonTest::check(const Case& c) {
  // The host is new for each case, while the model, the view and the server carry over from the
  // case before.
  HeadlessHost host;
  // Runs before the inputs are shown, because it fills the choices. For the express case this is
  // "{5}[step1]()", after which the first carrier, at position 0, is the one searched with.
  if (!c.setup.empty()) {
    model.current_entry = c.setup;
    run_step(c.category, channel_mode::open, host, 0);
  }
  const SearchForm form = form_of(c);
  const SearchPlan plan = build_search(form);
  ASSERT_TRUE(plan.refusal.empty()) << plan.refusal;
  if (c.browser) {
    EXPECT_EQ(plan.run, SearchPlan::Run::browser);
    const std::string head = "http://" + host_of(c.key) + c.path + "?";
    EXPECT_EQ(plan.address.substr(0, head.size()), head) << plan.address;
    EXPECT_TRUE(text_contains(plan.address, c.query_part)) << plan.address;
    return;
  }
  ASSERT_TRUE(plan.entry) << "no entry";
  // Drops the requests of the set-up and of earlier cases, so that the first one recorded below
  // belongs to this search.
  server.clear_requests();
  show_inputs(host, c);
  run(c, plan, host);
  // The search itself must send nothing in such a case: the request checked below is the first
  // since the clearing, and it has to come from opening the row.
  if (c.open_row >= 0) {
    ASSERT_GT(view.row_count(), c.open_row);
    // Selecting comes first, since the step takes its entry from the model and the selection is
    // what updates the model.
    view.select_row(c.open_row);
    run_step(c.category, channel_mode::open, host, 0);
  }
  const std::vector<tessarin::test::RecordedRequest> requests = server.requests();
  if (c.key.empty()) {
    // The message is built only when the expectation fails, that is when there is a request, so
    // front() has something to return.
    EXPECT_TRUE(requests.empty()) << requests.front().target;
    return;
  }
  ASSERT_FALSE(requests.empty()) << "nothing reached the server from " << *plan.entry;
  const tessarin::test::RecordedRequest& first = requests.front();
  // The mapped hosts share one server, so the Host header is what tells which setting the address
  // was built from.
  EXPECT_EQ(first.header("Host"), host_of(c.key)) << *plan.entry;
  EXPECT_EQ(first.path, c.path) << first.target;
  EXPECT_TRUE(text_contains(first.target, c.query_part)) << first.target;
}

TEST_F(SearchButtonTest, EveryRowReachesItsServiceThroughItsChannel) {
  // The table rows met so far. With no index negative and none met twice, a size equal to the
  // table's row count means that the whole table was covered.
  std::set<int> rows;
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const int row = search_row(form_of(c));
    EXPECT_GE(row, 0);
    EXPECT_TRUE(rows.insert(row).second) << "row " << row << " twice";
    // A failed ASSERT inside ends that case alone; the loop goes on with the next one.
    check(c);
  }
  EXPECT_EQ(static_cast<int>(rows.size()), search_row_count());
}

}  // namespace
