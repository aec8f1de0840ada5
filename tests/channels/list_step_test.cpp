#include "channels/frame/list_step.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "channels/frame/cut.h"
#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/inet/inet.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::page_body_of;

// A list page as sites send it: items, then a next-page link when there is one.
std::string list_page(int first, int count, bool next) {
  std::string page = "<html><ul>";
  for (int i = first; i < first + count; ++i)
    page += "<li><a href=\"/a/" + std::to_string(i) + "\">标题" + std::to_string(i) + "</a><em>" +
            std::to_string(i % 24) + ":00</em></li>\r\n";
  return page + "</ul>" + (next ? "<a href=\"n\">下一页</a>" : "") + "</html>";
}

Rows parse_items(std::string_view page, const StepInput& in) {
  Rows rows;
  PageCursor cursor(page);
  while (std::optional<std::string> item = cursor.between("<li>", "</li>")) {
    PageCursor fields(*item);
    const std::optional<std::string> href = fields.between("<a href=\"", "\">");
    const std::optional<std::string> title = fields.take_until("</a>");
    const std::optional<std::string> time = fields.between("<em>", "</em>");
    if (!href || !title) continue;
    rows.push_back({*title, "‘4’{1}[step8]()" + in.host + *href, {}, {time.value_or("")}});
  }
  return rows;
}

PageLinks pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::dash, text_contains(page, "下一页</a>"));
}

// The host setting of the test site.
constexpr SiteSetting test_site{"hosts", "news", "测试新闻", "the test list"};
constexpr Column columns[] = {{"标题", 300}, {"时间", 80}};
constexpr MenuCaption captions[] = {{ListMenuItem::copy_title, "复制新闻标题"}};
constexpr MenuShown hidden_first[] = {{ListMenuItem::details, false},
                                      {ListMenuItem::add_to_favourites, false}};
constexpr MenuShown shown_after[] = {{ListMenuItem::add_to_favourites, true}};
constexpr ListStep news_list{
    .columns = columns,
    .controls = {.main_list = Switch::on,
                 .side_list = Switch::off,
                 .clear_side_list = true,
                 .search_site = Switch::off},
    .verb = "阅读",
    .captions = captions,
    .menu_before = hidden_first,
    .menu_after = shown_after,
    .parse = parse_items,
    .paging = pages,
    .jump_label = "step31",
    .marker = "<ul>",
    .message = "获取“测试网”新闻数据失败。",
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

class ListStepTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    write_config_value("hosts", "news", server.url(""));
    host.add_item(HostControl::超级列表框2, "旧", 0);
    host.row_array(RowArray::side_entries) = {"旧"};
  }

  // A step of the test site with the list's state as it is now.
  HeadlessStep step(int mode, std::string entry, std::string name = "新闻") {
    return HeadlessStep(
        {mode, std::move(entry), std::move(name), model.page_text, "", view.selected_row(), &host},
        model);
  }
  StepInput input(const HeadlessStep& s) { return step_input(s, 1, &test_site); }
  std::string entry(std::string_view path) { return "{1}[step2]()" + server.url(path); }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  ListModel model{view};
  HeadlessHost host;
};

TEST_F(ListStepTest, AThousandRowPageIsShownInOneHandOver) {
  server.route("/list-1.html", FixtureAnswer::ok(list_page(0, 1000, true)));
  std::vector<std::string> cues;
  model.play_sound = [&](std::string_view cue) { cues.emplace_back(cue); };
  HeadlessStep s = step(1, entry("/list-1.html"));
  run_list_step(s, news_list, input(s));

  EXPECT_EQ(s.hand_overs, 1);
  // The list grows by the page at once.
  EXPECT_EQ(view.pages_appended, 1);
  ASSERT_EQ(model.row_count(), 1002);
  EXPECT_EQ(model.row_names()[0], "标题0");
  EXPECT_EQ(model.row_entries()[999], "‘4’{1}[step8]()" + server.url("/a/999"));
  EXPECT_EQ(view.rows[5], (std::vector<std::string>{"标题5", "5:00"}));
  // The next page, then the jump row: page 1 has no previous page.
  EXPECT_EQ(model.row_names()[1000], "#翻页专用#");
  EXPECT_EQ(view.rows[1000][0], "下一页");
  EXPECT_EQ(model.row_entries()[1000], entry("/list-2.html"));
  EXPECT_EQ(view.rows[1001][0], "输入页数跳转");
  EXPECT_EQ(model.row_entries()[1001], "{1}[step31]()fanyezhuanyong");

  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 300}, {"时间", 80}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制新闻标题");
  EXPECT_FALSE(host.menu[static_cast<size_t>(ListMenuItem::details)].shown);
  EXPECT_TRUE(host.menu[static_cast<size_t>(ListMenuItem::add_to_favourites)].shown);
  EXPECT_TRUE(host.enabled(HostControl::超级列表框1));
  EXPECT_FALSE(host.enabled(HostControl::超级列表框2));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_TRUE(host.enabled(HostControl::筛选框));  // not the step's to change
  EXPECT_TRUE(host.controls[HostControl::超级列表框2].items.empty());
  EXPECT_TRUE(host.row_array(RowArray::side_entries).empty());
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{5, 1}}));
  EXPECT_TRUE(host.boxes.empty());

  EXPECT_EQ(view.selected, 0);
  ASSERT_EQ(model.history.depth(), 1);
  EXPECT_EQ(model.history.top().entry, entry("/list-1.html"));
  EXPECT_EQ(model.history.top().page_text, list_page(0, 1000, true));
  EXPECT_EQ(model.page_text, list_page(0, 1000, true));
  EXPECT_EQ(model.last_list_link, entry("/list-1.html"));
}

TEST_F(ListStepTest, APageWithoutItsMarkerShowsTheMessageAndMovesTheFocusToTheSearchBox) {
  server.route("/list-1.html", FixtureAnswer::ok("<html>维护中</html>"));
  std::vector<std::string> cues;
  model.play_sound = [&](std::string_view cue) { cues.emplace_back(cue); };
  HeadlessStep s = step(1, entry("/list-1.html"));
  run_list_step(s, news_list, input(s));

  EXPECT_EQ(s.hand_overs, 1);
  EXPECT_EQ(model.row_count(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“测试网”新闻数据失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{5, -1}}));
  EXPECT_TRUE(cues.empty());
  // The element pushed for the page stays, so Back returns to the list it was opened from.
  ASSERT_EQ(model.history.depth(), 1);
  EXPECT_EQ(model.history.top().page_text, "<html>维护中</html>");
  // A page that holds the marker but no item is an empty list, without the message.
  server.route("/list-1.html", FixtureAnswer::ok("<html><ul></ul></html>"));
  HeadlessStep again = step(1, entry("/list-1.html"));
  run_list_step(again, news_list, input(again));
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
}

// A page that never ends, one that trickles and one cut short each fail as a failed fetch
// does: the step's message, no rows and no finish cue, within the page limits.
TEST_F(ListStepTest, ABrokenBodyShowsTheFailureMessageWithoutRows) {
  using tessarin::test::RawAnswer;
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "<li><a href=\"/a/1\">标题</a><em>1:00</em></li>\r\n";
  server.route_raw("/endless", RawAnswer::endless_chunks(rows, "<html><ul>"));
  server.route_raw("/trickle", RawAnswer::trickle(50, "<html><ul>" + rows));
  server.route_raw("/chunked-cut", RawAnswer::chunked_cut_short("<html><ul>" + rows));
  server.route_raw("/length-cut", RawAnswer::length_cut_short("<html><ul>" + rows, 100000));
  // A length beyond 64 bits is no length, and the body after it is cut short all the same.
  server.route_raw("/huge-length-cut",
                   RawAnswer().then("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                    "Content-Length: 99999999999999999999\r\n\r\n<html><ul>" +
                                    rows));
  constexpr int64_t kLimit = 4 << 20;
  platform::inet::ScopedPageLimits limits({.max_body_bytes = kLimit, .deadline_ms = 2000});
  for (const char* path :
       {"/endless", "/trickle", "/chunked-cut", "/length-cut", "/huge-length-cut"}) {
    SCOPED_TRACE(path);
    host.boxes.clear();
    std::vector<std::string> cues;
    model.play_sound = [&](std::string_view cue) { cues.emplace_back(cue); };
    HeadlessStep s = step(1, entry(path));
    auto start = std::chrono::steady_clock::now();
    run_list_step(s, news_list, input(s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取“测试网”新闻数据失败。");
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(model.page_text, "");
  }
}

TEST_F(ListStepTest, TheRowsAfterAZeroByteOfTheFetchedPageStay) {
  std::string page = list_page(0, 6, false);
  page.insert(page.find("<li>", page.find("标题2")), std::string(1, '\0'));
  server.route("/list-1.html", FixtureAnswer::ok(page));
  HeadlessStep s = step(1, entry("/list-1.html"));
  run_list_step(s, news_list, input(s));
  ASSERT_EQ(model.row_count(), 6);
  EXPECT_EQ(model.row_names()[5], "标题5");
  EXPECT_TRUE(host.boxes.empty());
}

std::string empty_source(const StepInput&) {
  return {};
}

// A list whose page held nothing says so where its step has no word of its own; a page that
// held its marker but no rows (with a message of its own or not), an empty data file and a
// step whose failure is silent give an empty list without a word. A step without a marker
// whose cut found nothing says its message; without one it shows its empty list. Back over
// such a list stays quiet, and a step's own message is said alone.
TEST_F(ListStepTest, AListOpenedWithoutRowsSaysItIsEmptyUnlessItsStepSpeaks) {
  server.route("/list-1.html", FixtureAnswer::ok("<html><ul></ul></html>"));
  server.route("/list-2.html", FixtureAnswer::ok("<html>维护中</html>"));
  ListStep silent = news_list;
  silent.message = {};
  ListStep shipped = silent;
  shipped.source = empty_source;
  shipped.marker = {};
  ListStep no_match = news_list;
  no_match.marker = {};
  ListStep unmarked = silent;
  unmarked.marker = {};
  ListStep quiet = silent;
  quiet.quiet_when_empty = true;
  const struct {
    const char* what;
    const ListStep* def;
    int mode;
    const char* path;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no message, no marker", &silent, 1, "/list-2.html", {"列表为空。"}},
      {"no message, marker without items", &silent, 1, "/list-1.html", {}},
      {"its message, marker without items", &news_list, 1, "/list-1.html", {}},
      {"an empty data file", &shipped, 1, "/list-1.html", {}},
      {"a step whose failure is silent", &quiet, 1, "/list-2.html", {}},
      {"its own message", &news_list, 1, "/list-2.html", {"获取“测试网”新闻数据失败。"}},
      {"no marker, its cut found nothing",
       &no_match,
       1,
       "/list-1.html",
       {"获取“测试网”新闻数据失败。"}},
      {"no marker, no message", &unmarked, 1, "/list-1.html", {}},
      {"back over an empty list", &silent, 2, "/list-1.html", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.boxes.clear();
    model.page_text.clear();
    HeadlessStep s = step(c.mode, entry(c.path));
    run_list_step(s, *c.def, input(s));
    EXPECT_EQ(model.row_count(), 0);
    std::vector<std::string> texts;
    for (const auto& box : host.boxes) texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes);
    if (!host.boxes.empty() && c.boxes.front() == "列表为空。") {
      EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
      EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::information);
    }
  }
}

TEST_F(ListStepTest, BackCutsThePageTextAgainWithoutFetching) {
  // The list shown came from the page one below the history's top; the top was opened
  // from its row 3.
  server.route("/list-2.html", FixtureAnswer::ok(list_page(20, 10, true)));
  HeadlessStep first = step(1, entry("/list-2.html"));
  run_list_step(first, news_list, input(first));
  model.history.push({"‘4’{1}[step8]()x", "", 3, "标题23"});
  const size_t requests = server.request_count();

  HeadlessStep back = step(2, entry("/list-2.html"));
  run_list_step(back, news_list, input(back));
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(back.hand_overs, 1);
  EXPECT_EQ(model.row_count(), 13);  // ten items, next, previous, jump
  EXPECT_EQ(view.rows[11][0], "上一页");
  EXPECT_EQ(model.row_entries()[11], entry("/list-1.html"));
  // The pushed element popped, the row that was left selected again.
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(view.selected, 3);
}

TEST_F(ListStepTest, ASiteWithoutItsHostNamesTheSettingWithoutARequest) {
  model.page_text = "旧页";
  model.append_list_row("旧行", "{1}[step2]()/old", "旧行");
  const int depth = model.history.depth();
  write_config_value("hosts", "news");
  HeadlessStep s = step(1, entry("/list-1.html"));
  run_list_step(s, news_list, input(s));
  EXPECT_EQ(server.request_count(), 0u);
  // Once, in place of the list's own failure, shown and spoken.
  const std::string message =
      "“测试新闻”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 news。";
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, message);
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.spoken_notices, std::vector<std::string>{message});
  // The list on show stays as it was.
  EXPECT_EQ(model.row_count(), 1);
  EXPECT_EQ(model.page_text, "旧页");
  EXPECT_EQ(model.history.depth(), depth);

  // In the queue modes the queue is told of its failed item instead.
  host.boxes.clear();
  host.spoken_notices.clear();
  HeadlessStep queued = step(channel_mode::download, entry("/list-1.html"));
  EXPECT_FALSE(site_host_ready(queued, input(queued)));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.spoken_notices.empty());
  EXPECT_EQ(
      queued.events,
      (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, channel_mode::download}}));
}

TEST_F(ListStepTest, AStepEndedDuringItsFetchLeavesNoTrace) {
  FixtureAnswer slow = FixtureAnswer::ok(list_page(0, 5, false));
  slow.delay_before_ms = 5000;
  server.route("/list-1.html", slow);
  model.page_text = "旧页";
  HeadlessStep s = step(1, entry("/list-1.html"));
  std::thread ender([&] {
    server.wait_for_requests(1);
    s.end();
  });
  const auto started = std::chrono::steady_clock::now();
  run_list_step(s, news_list, input(s));
  ender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(s.hand_overs, 0);
  EXPECT_EQ(model.history.depth(), 0);
  EXPECT_EQ(model.page_text, "旧页");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(s.events.empty());
}

// UTF-8, a POST with its own headers, and the referer, as a site states its fetch.
Fetch search_fetch(const StepInput& in) {
  Fetch f;
  f.url = in.host + "/search";
  f.method = "POST";
  f.body = "q=" + in.display_name;
  f.headers = "X-Site: 1\r\n";
  f.referer = in.host + "/";
  f.charset = Charset::utf8;
  return f;
}
Rows one_row_per_line(std::string_view page, const StepInput&) {
  Rows rows;
  for (const std::string& line : text_split(page, "\r\n")) rows.push_back({line, "e", {}, {}});
  return rows;
}
constexpr ListStep search_list{
    .address = search_fetch, .parse = one_row_per_line, .ending = Ending::mode2_only};

TEST_F(ListStepTest, TheFetchSendsWhatTheSiteStates) {
  server.route("/search", FixtureAnswer::ok("\xE7\xBB\x93\xE6\x9E\x9C\r\nB"));  // UTF-8
  HeadlessStep s = step(1, "{1}[sousuo]()", "ab");
  run_list_step(s, search_list, input(s));
  const auto request = server.last_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "q=ab");
  EXPECT_EQ(request.header("X-Site"), "1");
  EXPECT_EQ(request.header("Referer"), server.url("/"));
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(model.row_names(), (std::vector<std::string>{"结果", "B"}));
  // The mode-2 ending: in mode 1 no row is selected and the history is kept.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.history.depth(), 1);

  // The fuller request sends the same.
  HeadlessStep again = step(1, "{1}[sousuo]()", "cd");
  Fetch fetch = search_fetch(input(again));
  fetch.via = Fetch::Via::request;
  fetch.timeout_s = 5;
  EXPECT_EQ(fetch_page(again, fetch), std::optional<std::string>("结果\r\nB"));
  EXPECT_EQ(server.last_request().method, "POST");
  EXPECT_EQ(server.last_request().body, "q=cd");
  EXPECT_EQ(server.last_request().header("X-Site"), "1");
  EXPECT_EQ(server.last_request().header("Referer"), server.url("/"));
}

TEST_F(ListStepTest, APageJumpRewritesTheListLinkAndRunsTheChannelAgain) {
  struct Case {
    std::string link, typed;
    PageRule rule;
    double size;
    std::string entry;
  } cases[] = {
      {"{1}[step2]()http://s/list-4.html", "7", page_rule::dash, 0,
       "{1}[step2]()http://s/list-7.html"},
      {"{1}[step4]()http://s/s?wd=x&pn=0", "3", page_rule::equals, 10,
       "{1}[step4]()http://s/s?wd=x&pn=20"},
      {"{1}[step4]()http://s/s?wd=x&pn=0", "1", page_rule::equals, 10,
       "{1}[step4]()http://s/s?wd=x&pn=0"},
  };
  for (const Case& c : cases) {
    model.last_list_link = c.link;
    model.current_display_name = "#翻页专用#";
    HeadlessStep s({1, "{1}[step31]()fanyezhuanyong", "#翻页专用#", "", c.typed, -1, &host}, model);
    std::vector<std::pair<int, int>> follow_ups;
    s.follow_up = [&](int category, int mode) {
      follow_ups.emplace_back(category, mode);
      return true;
    };
    StepInput in = input(s);
    in.category = category::news;
    EXPECT_TRUE(jump_to_page(s, in, c.rule, c.size));
    EXPECT_EQ(model.current_entry, c.entry) << c.link;
    EXPECT_EQ(follow_ups, (std::vector<std::pair<int, int>>{{category::news, 1}}));
  }
}

void select_row_2(ListModel& model) {
  model.view().select_row(2);
}
constexpr ListStep chapters{
    .parse = one_row_per_line, .ending = Ending::bookmark, .bookmark = select_row_2};

TEST_F(ListStepTest, AChapterListEndsAtItsBookmarkInModeOneOnly) {
  server.route("/c", FixtureAnswer::ok("一\r\n二\r\n三"));
  HeadlessStep open = step(1, entry("/c"));
  run_list_step(open, chapters, input(open));
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(model.history.depth(), 1);
  // Any other mode restores the row the list was left from and pops, as Back does.
  model.history.push({"x", "", 1, "x"});
  HeadlessStep queue = step(4, entry("/c"));
  run_list_step(queue, chapters, input(queue));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(model.history.depth(), 1);
}

TEST_F(ListStepTest, AMissingOrDamagedMenuFileIsNamedWhenTheMenuOpens) {
  const std::filesystem::path menus = program_path("\\appdata\\Item.dat");
  HeadlessStep missing = step(1, "‘7’{1}[step1]()");
  show_static_menu_page(missing, input(missing), "‘7’{1}[step1]()");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "找不到数据文件：" + path_to_gbk(menus));
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);

  ASSERT_TRUE(rewrite_encrypted_text(ensure_program_path("\\appdata\\Item.dat"),
                                     data_password("Item"),
                                     std::string("<‘7’{1}[step1]()>\r\n甲，a\r\n") + '\0' + "乙"));
  HeadlessStep damaged = step(1, "‘7’{1}[step1]()");
  show_static_menu_page(damaged, input(damaged), "‘7’{1}[step1]()");
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "数据文件已损坏：" + path_to_gbk(menus));
  // Back cuts the page text on show and reads no file.
  HeadlessStep back = step(2, "‘7’{1}[step1]()");
  show_static_menu_page(back, input(back), "‘7’{1}[step1]()");
  EXPECT_EQ(host.boxes.size(), 2u);

  ASSERT_TRUE(rewrite_encrypted_text(menus, data_password("Item"),
                                     "<‘7’{1}[step1]()>\r\n甲，a\r\n</‘7’{1}[step1]()>"));
  HeadlessStep whole = step(1, "‘7’{1}[step1]()");
  show_static_menu_page(whole, input(whole), "‘7’{1}[step1]()");
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(model.row_names()[0], "甲");
}

TEST_F(ListStepTest, AStaticMenuReadsItsFileOnce) {
  const std::filesystem::path menus = ensure_program_path("\\appdata\\Item.dat");
  ASSERT_TRUE(rewrite_encrypted_text(menus, data_password("Item"),
                                     "<‘7’{1}[step1]()>\r\n甲，a\r\n</‘7’{1}[step1]()>"));
  // The kernel queues an event for every open of the file as it happens.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, menus.c_str(), IN_OPEN), 0);
  HeadlessStep open = step(1, "‘7’{1}[step1]()");
  show_static_menu_page(open, input(open), "‘7’{1}[step1]()");
  EXPECT_EQ(model.row_names(), std::vector<std::string>{"甲"});
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
    for (char* p = events; p < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->mask & IN_OPEN) ++opens;
      p += sizeof(inotify_event) + event->len;
    }
  ::close(watch);
  EXPECT_EQ(opens, 1);
}

// Every hand-over to the browser keeps one rule, whoever hands the address over: web
// addresses with a host and chat links go on, anything else gets the invalid-address
// warning and goes nowhere.
TEST_F(ListStepTest, EveryBrowserHandOverKeepsOneRule) {
  const struct {
    std::string address;
    std::string handed;  // empty: refused
  } cases[] = {
      {"http://a.example/x", "http://a.example/x"},
      {"HTTPS://a.example/", "HTTPS://a.example/"},
      {"www.a.example/", "http://www.a.example/"},
      {"yy://join:room_id=10002", "yy://join:room_id=10002"},
      {"file:///etc/passwd", ""},
      {"", ""},
      {"/", ""},
      {"http:///x", ""},
      {"javascript:alert(1)", ""},
      {"yy://join:room_id=1x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    host.boxes.clear();
    host.browser_addresses.clear();
    EXPECT_EQ(host.open_address_in_browser(c.address), !c.handed.empty());
    if (c.handed.empty()) {
      EXPECT_TRUE(host.browser_addresses.empty());
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的网站地址。");
    } else {
      EXPECT_EQ(host.browser_addresses, std::vector<std::string>{c.handed});
      EXPECT_TRUE(host.boxes.empty());
    }
  }
  // A step's own page that names no page is said alike; one held back by an unset setting
  // names the setting instead.
  HeadlessStep page = step(1, "{1}[step1]()");
  host.boxes.clear();
  EXPECT_FALSE(open_site_page(page, "file:///etc/passwd"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的网站地址。");
}

TEST(PageText, AZeroByteBecomesABlankAndTheRestStaysInEveryCodePage) {
  EXPECT_EQ(page_text_of(page_body_of(std::string("啊\0b\0\0c", 7)), Charset::gbk), "啊 b  c");
  EXPECT_EQ(page_text_of(page_body_of(std::string("a\0\\b", 4)), Charset::gbk, "\\"), "a b");
  EXPECT_EQ(page_text_of(page_body_of("\xE5\x95\x8A"), Charset::utf8), "啊");
  EXPECT_EQ(
      page_text_of(page_body_of(std::string("\xE5\x95\x8A\0b\0\xE5\x95\x8A", 9)), Charset::utf8),
      "啊 b 啊");
  // A zero unit of a UTF-16 page, not its zero bytes, is the blank.
  EXPECT_EQ(page_text_of(page_body_of(std::string("A\0\0\0B\0", 6)), Charset::utf16le), "A B");
}

}  // namespace
