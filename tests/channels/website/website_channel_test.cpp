/*
 * Runs the website channel's steps in-process and checks what they leave behind: list rows,
 * columns, menu items, message boxes, addresses handed to the browser and saved list lines. The
 * fixture prepares encrypted data files and points the IP lookup host at a local test server. A
 * test then calls run() with an entry such as "{1}[step1]()", or opens a row or goes back, and
 * compares the shared model, view and host with the expected state. That state carries over from
 * step to step within a test, so the order of calls matters and a box list is cleared before it is
 * counted afresh.
 */
#include "channels/website/website_channel.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/file_kinds.h"
#include "userlists/favourites.h"
#include "userlists/saved_list_file.h"

namespace {

using tessarin::test::FixtureAnswer;

constexpr std::string_view ip_host = "http://ip.example.cn";
// Head of a visit entry; the address follows directly after "()". The visit time stands between
// "!@" and "@!", so this head, with nothing between them, is a site with no recorded visit.
constexpr std::string_view site_head = "‘2’!@@!{1}[step4]()";
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";
constexpr std::string_view bad_address = "输入内容不正确！请输入一个正确的网站地址。";

// The favourites command of the main window, on the test's list and site combo.
class WebsiteHost : public ReaderHost, public FavouritesWindow {
 public:
  WebsiteHost(ReaderState& reader, ListModel& model) : ReaderHost(reader), model_(model) {}
  // Builds the command object for the call and hands it this host as its window, so it works with
  // the same model and menu items that the tests inspect.
  void add_to_favourites_selected() override {
    FavouritesCommands(model_, items, *this).list_menu_add_to_favourites_selected();
  }
  int category() const override { return category::website; }
  int site() const override { return value(HostControl::检索框); }
  std::string site_text() const override { return text(HostControl::检索框); }
  // The interface demands this method, but no combo box has to move here, so it does nothing.
  void select_site() override {}

 private:
  ListModel& model_;
};

// Fixture of the website tests. GoogleTest builds a new object for each test, so the recorded
// cues, boxes and queued answers start out empty every time.
class WebsiteTest : public ChannelRunTest {
 protected:
  WebsiteTest() : ChannelRunTest(category::website, website_channel) {}
  // The base goes first, because the lines after it use what it provides, such as the server's
  // port.
  void SetUp() override {
    ChannelRunTest::SetUp();
    // Sends port 80 of ip.example.cn to the local test server, so a lookup with an ordinary
    // address arrives at the routes a test sets up.
    platform::inet::map_host(std::string(ip_host.substr(7)), 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::website_ip_lookup, ip_host);
    // The second argument selects the password: the directory is encrypted under "Website", the
    // other file under "BlindSite". A test that rewrites a file has to pass the same kind again.
    write_data_file("\\appdata\\Sitemap.dat", "Website",
                    channel_fixture("website", "", "Sitemap.txt"));
    write_data_file("\\appdata\\BlindSite.dat", "BlindSite",
                    channel_fixture("website", "", "BlindSite.txt"));
    // Records the cue's path as an owned copy instead of playing it; the string_view may not
    // outlive the call.
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
    answer_dialogs(boxes, answers, platform::ui::answer_no, true);
    start_speech(host);
    choose_site("网址大全", 1);
  }
  void TearDown() override {
    // The responder is set through a free function and not held by the fixture, so it is reset
    // while boxes and answers still exist. The base is torn down last, the reverse of SetUp.
    platform::ui::set_dialog_responder({});
    ChannelRunTest::TearDown();
  }
  // Replaces the whole file. A failed ASSERT ends just this helper, not the calling test, which
  // would go on with the old file. The text keeps its length as a string_view, so it may hold a
  // zero byte.
  static void write_data_file(std::string_view path, std::string_view kind, std::string_view text) {
    ASSERT_TRUE(rewrite_encrypted_text(ensure_program_path(path), data_password(kind), text));
  }
  // Hides the base's run to supply "网站" as the default name. Tests pass their own name where the
  // step stands for a certain site, view or search word.
  HeadlessStep& run(int mode, std::string entry, std::string name = "网站") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }
  // Gives one text per row, with "" for a row that has no cell c, so an index into the result is
  // still the row number.
  std::vector<std::string> column(size_t c) const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows) texts.push_back(c < row.size() ? row[c] : "");
    return texts;
  }
  // True reads the list of recent visits, false the favourites.
  std::vector<std::string> saved_lines(bool recent) {
    const std::optional<ListFile> file =
        recent ? recent_file(category::website) : favourites_file(category::website);
    return read_list_lines(*file);
  }
  // Overwrites the old lines outright, so the file holds exactly the given lines in the given
  // order.
  void write_saved_lines(bool recent, const std::vector<std::string>& lines) {
    const std::optional<ListFile> file =
        recent ? recent_file(category::website) : favourites_file(category::website);
    ASSERT_TRUE(change_list_lines(*file, [&](std::vector<std::string>& old) {
      old = lines;
      return true;
    }));
  }
  std::string site(std::string_view address) const {
    return std::string(site_head) + std::string(address);
  }
  // Returned by reference, so a caller sees the host's array as it stands now, not a snapshot.
  std::vector<std::string>& sides() {
    return host.arrays[static_cast<size_t>(RowArray::side_entries)];
  }
  // A search that found nothing: an empty list, the message, the focus in the search box.
  void expect_no_result(const HeadlessStep& step) {
    EXPECT_TRUE(names().empty()) << step.entry();
    // An empty search reports focus with -1, whereas a search with hits reports focus with 1.
    EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
    // Must be an ASSERT: back() on an empty vector is undefined, so the helper has to stop here.
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, no_result);
    EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您：");
  }
  // The details command: the row's visit entry rewritten to the IP lookup.
  HeadlessStep& look_up(int row, int mode = 1) {
    view.select_row(row);
    return run(mode, text_replace(model.current_entry, "[step4]", "[IPchaxun]"),
               model.current_display_name);
  }

  // Built on reader and model of the base class, which exist before this member and outlive it, so
  // the references it keeps stay valid.
  WebsiteHost host{reader, model};
  std::vector<std::string> cues;
  // Platform dialogs land here; messages shown through the host are in host.boxes. Tests check
  // both, so the two must not be mixed up.
  std::vector<platform::ui::DialogRequest> boxes;
  std::deque<platform::ui::DialogAnswer> answers;
};

using enum ListMenuItem;
// Menu items expected wherever rows are sites, and hidden on the group list. The delete items are
// left out because plain site lists do not offer them; the favourites view in turn lacks
// add_to_favourites, so its test spells out its own set.
constexpr ListMenuItem site_items[] = {play_all,   details,  ctrl_enter,       ctrl_shift_enter,
                                       copy_title, copy_url, add_to_favourites};

TEST_F(WebsiteTest, DirectoryGroupsOpenTheirSitesAndBackReadsTheFileAgain) {
  // A left-over column, there to prove that the step replaces the columns instead of adding to
  // them.
  model.view().insert_column("旧", 10);
  run(1, "{1}[step1]()", "网址大全");
  // The text before the first group is no group; a group's name ends at its "#)".
  EXPECT_EQ(names(), (std::vector<std::string>{"新闻", "工具"}));
  // Both groups carry the same entry, so the entry cannot tell which group to open; that has to
  // come from the chosen row.
  EXPECT_EQ(entries(), (std::vector<std::string>(2, "‘2’!@@!{1}[step2]()")));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 200}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  // Three side entries for two visible groups: the array is one longer than the list, so a row
  // number and a side index are not interchangeable by count alone.
  ASSERT_EQ(sides().size(), 3u);
  for (ListMenuItem item : site_items) EXPECT_FALSE(shown(item)) << static_cast<int>(item);
  EXPECT_FALSE(shown(delete_row));
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));

  // Row 0 opens the first group: its name line is no site; the first "，" ends the name.
  open_row(0);
  // A site without a name keeps its row with an empty text. In the third row the name stops at the
  // first "，", so the later one in "?a=1，b" remains part of the address.
  EXPECT_EQ(names(), (std::vector<std::string>{"新闻中心", "", "财经"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{site("http://news.example.cn/"),
                                                 site("http://nameless.example.cn/"),
                                                 site("http://finance.example.cn/?a=1，b")}));
  // A group's sites start with row 0 selected, unlike the group list, which opens with no
  // selection (-1).
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.open_caption, "访问\tEnter");
  EXPECT_EQ(view.columns.size(), 1u);
  for (ListMenuItem item : site_items) EXPECT_TRUE(shown(item)) << static_cast<int>(item);

  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"新闻", "工具"}));
  EXPECT_EQ(view.selected, 0);
  open_row(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"词典", "地图"}));
  // Back to the group list of the second group: the group it came from is selected again.
  back();
  EXPECT_EQ(view.selected, 1);
  // Groups, sites and going back are all served from the local data file, without a single
  // request.
  EXPECT_EQ(server.request_count(), 0u);
}

// A missing, empty or damaged file is named to the user; what could be read is listed.
TEST_F(WebsiteTest, MissingEmptyOrDamagedDataFilesAreNamed) {
  // The messages show the path in GBK, so the expected text needs the same conversion.
  const std::string sitemap = path_to_gbk(program_path("\\appdata\\Sitemap.dat"));
  const std::string blind = path_to_gbk(program_path("\\appdata\\BlindSite.dat"));
  std::filesystem::remove(program_path("\\appdata\\Sitemap.dat"));
  std::filesystem::remove(program_path("\\appdata\\BlindSite.dat"));
  run(1, "{1}[step1]()", "网址大全");
  EXPECT_TRUE(names().empty());
  run(1, "{2}[step1]()", "盲人网站");
  EXPECT_TRUE(names().empty());
  // The warnings go through the host, not through a platform dialog.
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "找不到数据文件：" + sitemap);
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(host.boxes[1].text, "找不到数据文件：" + blind);
  // Two steps, two cues: a step that found no file still gives its sound.
  EXPECT_EQ(cues.size(), 2u);

  host.boxes.clear();
  // A file that exists but decrypts to empty text is reported as damaged, not as missing.
  write_data_file("\\appdata\\Sitemap.dat", "Website", "");
  run(1, "{1}[step1]()", "网址大全");
  // The text behind a zero byte is lost to the reader: the file is damaged.
  write_data_file("\\appdata\\BlindSite.dat", "BlindSite",
                  std::string("盲人网站\r\n读屏，http://a.example.cn\r\n") + '\0' + "后面");
  run(1, "{2}[step1]()", "盲人网站");
  // The first line is skipped as a heading and the text after the zero byte is lost, which leaves
  // one row from the part that could be read.
  EXPECT_EQ(names(), (std::vector<std::string>{"读屏"}));
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "数据文件已损坏：" + sitemap);
  EXPECT_EQ(host.boxes[1].text, "数据文件已损坏：" + blind);
  // The search of either reads its file again and says so again.
  run(1, "{2}[sousuo]()读", "读");
  // The boxes were not cleared since the two reports above, so the search adds the third.
  EXPECT_EQ(host.boxes.size(), 3u);
}

// A folder, a named pipe or a link to nothing in the directory's place: the step ends and
// names the file as it names a missing one.
TEST_F(WebsiteTest, ADataFileThatIsNoRegularFileIsNamedAsMissing) {
  const std::filesystem::path file = program_path("\\appdata\\Sitemap.dat");
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    // Cleared per kind, so that the count of one below belongs to this round alone.
    host.boxes.clear();
    // Opening a named pipe for reading can block until a writer appears, so the step runs under a
    // limit of 20 seconds and a hang shows up as a failed check.
    const bool in_time = finishes_within(std::chrono::seconds(20), file,
                                         [&] { run(1, "{1}[step1]()", "网址大全"); });
    EXPECT_TRUE(in_time) << "the step hung on the data file";
    EXPECT_TRUE(names().empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "找不到数据文件：" + path_to_gbk(file));
  }
}

TEST_F(WebsiteTest, DirectorySearchFindsNamesAndAddressesButNoGroupLines) {
  run(1, "{1}[step1]()", "网址大全");
  HeadlessStep& found = run(1, "{1}[sousuo]()news", "news");
  // Neither name contains "news"; both rows match by address. They come from different groups, so
  // the search covers the whole directory and not just the group last opened.
  EXPECT_EQ(names(), (std::vector<std::string>{"新闻中心", "地图"}));
  EXPECT_EQ(entries()[1], site("http://map.example.cn/news"));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.page_text, "news");
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  for (ListMenuItem item : site_items) EXPECT_TRUE(shown(item));

  // A group header line holds the word, yet gives no row.
  for (std::string_view word : {"今日更新", "没有的词"}) {
    // A search without hits still adds one history level, so Back has a page to leave even from an
    // empty result.
    const int depth = model.history.depth();
    expect_no_result(run(1, "{1}[sousuo]()" + std::string(word), std::string(word)));
    EXPECT_EQ(model.history.depth(), depth + 1);
  }
}

TEST_F(WebsiteTest, BackToASearchResultShowsItsRowsAgain) {
  run(1, "{1}[step1]()", "网址大全");
  run(1, "{1}[sousuo]()example.cn/", "example.cn/");
  // All sites match: three of the first group and two of the second. Row 3 is therefore a site of
  // the second group.
  ASSERT_EQ(names().size(), 5u);
  open_row(3);  // a visit changes no list
  run(1, "{2}[step1]()", "盲人网站");
  // Counted before going back, to show that restoring the result brings up no further message.
  const size_t boxes_before = host.boxes.size();
  back();
  EXPECT_EQ(names().size(), 5u);
  // The row opened before leaving is selected again, so the history keeps the position along with
  // the search.
  EXPECT_EQ(view.selected, 3);
  EXPECT_EQ(host.boxes.size(), boxes_before);
}

TEST_F(WebsiteTest, VisitOpensTheBrowserAndRecordsTheSite) {
  run(1, "{1}[step1]()", "网址大全");
  open_row(0);
  open_row(2);
  ASSERT_EQ(host.browser_addresses,
            (std::vector<std::string>{"http://finance.example.cn/?a=1，b"}));
  const std::vector<std::string> recent = saved_lines(true);
  ASSERT_EQ(recent.size(), 1u);
  // Just the two ends are compared, because the visit time written between "!@" and "@!" depends
  // on the clock.
  EXPECT_TRUE(recent[0].starts_with("财经，‘2’!@")) << recent[0];
  EXPECT_TRUE(recent[0].ends_with("@!{1}[step4]()http://finance.example.cn/?a=1，b"));
  // Outside the views no column changes.
  EXPECT_EQ(view.rows[2], (std::vector<std::string>{"财经"}));
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(WebsiteTest, AVisitToAStoredAddressThatIsNoWebAddressIsWarnedOf) {
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd"}) {
    SCOPED_TRACE(address);
    host.boxes.clear();
    run(1, site(address), "奇怪");
    EXPECT_TRUE(host.browser_addresses.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, invalid_address_message);
    // A refused address must not enter the recent list either, or the list would offer it again.
    EXPECT_TRUE(saved_lines(true).empty());
  }
}

TEST_F(WebsiteTest, IpLookupReadsTheServicesAnswerForTheRowsAddress) {
  server.route("/ips138.asp", FixtureAnswer::ok(channel_fixture("website", "ip138", "found.htm")));
  run(1, "{1}[step1]()", "网址大全");
  open_row(0);
  // Set before the lookup and expected unchanged after it.
  reader.reader_title = "IP查询_新闻中心";
  HeadlessStep& shown_step = look_up(0);
  // In the query the address has its ":" escaped as %3A while the slashes stay as they are.
  EXPECT_EQ(server.last_request().target, "/ips138.asp?ip=http%3A//news.example.cn/&action=2");
  EXPECT_EQ(server.last_request().header("Host"), "ip.example.cn");
  // The step ran with the [IPchaxun] entry, yet the current row keeps its [step4] entry, so
  // opening it still visits the site.
  EXPECT_EQ(model.current_entry, site("http://news.example.cn/"));
  EXPECT_TRUE(
      text_contains(reader.reader_text, "您查询的网站：www.example.cn\r\nIP地址：203.0.113.7"))
      << reader.reader_text;
  EXPECT_TRUE(
      text_contains(reader.reader_text, "本站数据：浙江省杭州市 电信\r\n参考数据：浙江省杭州市"));
  EXPECT_FALSE(text_contains(reader.reader_text, "如果您发现"));
  EXPECT_EQ(reader.reader_title, "IP查询_新闻中心");
  // Mode 1 ends with the reader event; the same lookup in mode 2 ends with speak instead.
  EXPECT_EQ(shown_step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(names().size(), 3u);

  // Read aloud with mode 2.
  HeadlessStep& spoken = look_up(1, 2);
  EXPECT_EQ(spoken.events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
}

TEST_F(WebsiteTest, IpLookupWithoutAnAnswerEndsSilentlyAndWithoutItsHostNamesIt) {
  run(1, "{1}[step1]()", "网址大全");
  open_row(0);
  const struct {
    const char* name;
    FixtureAnswer answer;
    // False empties the service's address setting for that case; it does not refer to the
    // fixture's host object.
    bool host;
  } cases[] = {
      {"no heading", FixtureAnswer::ok(channel_fixture("website", "ip138", "failed.htm")), true},
      {"failed fetch", FixtureAnswer::status_only(500), true},
      {"no host", FixtureAnswer::ok(channel_fixture("website", "ip138", "found.htm")), false},
  };
  // The boxes are not cleared between cases, so the one without a host has to stay last: a case
  // after it would find its message where none is expected.
  for (const auto& c : cases) {
    server.route("/ips138.asp", c.answer);
    write_site_setting(site_setting::website_ip_lookup, c.host ? ip_host : "");
    // The server's counter runs on through the test, so each case compares with its own starting
    // value.
    const size_t requests = server.request_count();
    HeadlessStep& step = look_up(0);
    EXPECT_TRUE(step.events.empty()) << c.name;
    EXPECT_TRUE(reader.reader_text.empty()) << c.name;
    // Without its host the lookup names the setting instead.
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.back().text,
              c.host ? "" : unset_site_message(site_setting::website_ip_lookup))
        << c.name;
    // Without the setting no request is sent at all; with it there is exactly one, even when the
    // answer is a failure.
    EXPECT_EQ(server.request_count(), requests + (c.host ? 1 : 0)) << c.name;
  }
}

TEST_F(WebsiteTest, BlindSitesSkipTheFirstLineAndEndNamesAtTheLastComma) {
  choose_site("盲人网站", 2);
  run(1, "{2}[step1]()", "盲人网站");
  // Here the last "，" ends the name, so "读屏，软件下载" stays whole, the opposite of the directory's
  // rule. The third row has an address but an empty name.
  EXPECT_EQ(names(), (std::vector<std::string>{"读屏，软件下载", "盲人新闻", ""}));
  EXPECT_EQ(entries()[2], site("http://bare.example.cn/"));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"名称", 360}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(model.open_caption, "访问\tEnter");
  EXPECT_FALSE(shown(delete_row));
  for (ListMenuItem item : site_items) EXPECT_TRUE(shown(item));

  // The first line holds "新闻" too, and is never searched.
  HeadlessStep& found = run(1, "{2}[sousuo]()新闻", "新闻");
  EXPECT_EQ(names(), (std::vector<std::string>{"盲人新闻"}));
  // This search leaves nothing selected, while the directory's search selects row 0.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  expect_no_result(run(1, "{2}[sousuo]()首行", "首行"));
  EXPECT_EQ(host.boxes.size(), 1u);
  // Back to the search result: its row again, selected as it was.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"盲人新闻"}));
}

TEST_F(WebsiteTest, TypedAddressGoesToTheBrowserOnlyAsAWebAddress) {
  host.clipboard = "剪贴板";
  host.input_answers = {"ab", "javascript:alert(1)", "file:///etc/passwd", "www.example.cn/a"};
  run(1, "{2}[step201]()", "输入地址");
  ASSERT_EQ(host.inputs.size(), 4u);
  EXPECT_EQ(host.inputs[0].prompt, "网站地址：");
  EXPECT_EQ(host.inputs[0].title, "访问网站");
  EXPECT_EQ(host.inputs[0].initial, "剪贴板");
  ASSERT_EQ(host.boxes.size(), 3u);
  for (const auto& box : host.boxes) {
    EXPECT_EQ(box.text, bad_address);
    EXPECT_EQ(box.icon, HostBox::Icon::warning);
  }
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://www.example.cn/a"}));
  // An address typed by hand is opened but not recorded among the recent visits.
  EXPECT_TRUE(saved_lines(true).empty());

  host.input_answers.push_back("https://www.example.cn/");
  run(1, "{2}[step201]()", "输入地址");
  EXPECT_EQ(host.browser_addresses.back(), "https://www.example.cn/");
  // Cancel ends the step.
  run(1, "{2}[step201]()", "输入地址");
  // The answer queue was empty for the last run, which the input box treats as Cancel, so the
  // count stays at two.
  EXPECT_EQ(host.browser_addresses.size(), 2u);
}

TEST_F(WebsiteTest, AddedWebsitesGoIntoTheFavourites) {
  choose_site("我的收藏", 100);
  // A refused address starts the dialog over with the name; an empty name takes the address.
  host.input_answers = {"示例", "x", "", "https://site.example.cn/", "名站", "mirror.example.cn"};
  // Uses up four of the six queued answers: "示例" with the refused "x", then the empty name with
  // the https address. The name given before the refusal is dropped. The other two answers are
  // left for the second run.
  run(1, "{2}[step202]()", "添加网站");
  ASSERT_EQ(host.inputs.size(), 4u);
  EXPECT_EQ(host.inputs[0].prompt, "网站名称(不填写将以网站地址做为民称)：");
  EXPECT_EQ(host.inputs[0].title, "添加网站");
  EXPECT_EQ(host.inputs[1].prompt, "网站地址：");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, bad_address);
  run(1, "{2}[step202]()", "添加网站");
  const std::vector<std::string> lines = saved_lines(false);
  ASSERT_EQ(lines.size(), 2u);
  // Looked up anywhere in the file, so the test does not depend on the order of the saved lines.
  // The empty name was replaced by the address, which therefore appears twice in the line.
  EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                        "https://site.example.cn/，" + site("https://site.example.cn/")) !=
              lines.end());
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "名站，" + site("http://mirror.example.cn")) !=
              lines.end());
  // Cancel at the address adds nothing.
  host.input_answers.push_back("名字");
  // The name is answered and the queue is then empty, so the cancel falls on the address prompt.
  run(1, "{2}[step202]()", "添加网站");
  EXPECT_EQ(saved_lines(false).size(), 2u);
}

TEST_F(WebsiteTest, ViewsShowTheSavedSitesAndTheirVisitTime) {
  // Three shapes of line: one with a visit time, one whose name itself contains "，‘" and has no
  // time, and one without any separator.
  write_saved_lines(false, {"新闻中心，" + std::string("‘2’!@2026年12月1日8时@!{1}[step4]()") +
                                "http://news.example.cn/",
                            "标题，‘里的，‘2’!@@!{1}[step4]()http://odd.example.cn/", "无分隔行"});
  choose_site("我的收藏", 100);
  run(1, "{100}[step1]()", "我的收藏");
  // The name runs up to the "，" before "‘2’!@", not to the first comma. A line that cannot be
  // split keeps its row, with an empty name and the whole line as its entry.
  EXPECT_EQ(names(), (std::vector<std::string>{"新闻中心", "标题，‘里的", ""}));
  EXPECT_EQ(entries()[2], "无分隔行");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{{"名称", 360}, {"访问时间", 260}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_TRUE(text_contains(column(1)[0], "(2026年12月1日8时)")) << column(1)[0];
  // With nothing between "!@" and "@!" the time cell stays empty.
  EXPECT_EQ(column(1)[1], "");
  EXPECT_EQ(model.open_caption, "访问\tEnter");
  EXPECT_EQ(view.selected, -1);
  EXPECT_FALSE(shown(add_to_favourites));
  for (ListMenuItem item : {play_all, details, ctrl_enter, ctrl_shift_enter, copy_title, copy_url,
                            delete_row, delete_all})
    EXPECT_TRUE(shown(item)) << static_cast<int>(item);

  // A visit from the view marks its row.
  open_row(0);
  EXPECT_TRUE(column(1)[0].starts_with("刚刚(")) << column(1)[0];
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://news.example.cn/"}));
  // True reads the recent list: a visit started from the favourites is recorded there too.
  EXPECT_TRUE(saved_lines(true).at(0).starts_with("新闻中心，‘2’!@"));
}

TEST_F(WebsiteTest, RecentViewShowsAHundredLinesAndSearchesThem) {
  std::vector<std::string> lines;
  // One line more than the view shows, so that the cut after 100 can be seen.
  for (int k = 1; k <= 101; ++k)
    lines.push_back("站" + std::to_string(k) + "，" +
                    site("http://s" + std::to_string(k) + ".example.cn/"));
  write_saved_lines(true, lines);
  choose_site("最近访问", 101);
  run(1, "{101}[step1]()", "最近访问");
  ASSERT_EQ(names().size(), 100u);
  EXPECT_EQ(names()[99], "站100");
  EXPECT_TRUE(shown(add_to_favourites));

  // A search in the hidden address part finds the line; the 101st line is never found.
  HeadlessStep& found = run(1, "{101}[sousuo]()s10", "s10");
  EXPECT_EQ(names(), (std::vector<std::string>{"站10", "站100"}));
  EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(view.columns.size(), 2u);
  // Search results offer no deleting, though their rows come from a saved list.
  EXPECT_FALSE(shown(delete_row));
  EXPECT_FALSE(shown(delete_all));
  EXPECT_TRUE(shown(add_to_favourites));
  expect_no_result(run(1, "{101}[sousuo]()s101", "s101"));
  EXPECT_EQ(host.boxes.size(), 1u);
  // Back from the search leads to the search it came from, read again.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"站10", "站100"}));
}

TEST_F(WebsiteTest, MissingSavedFileIsCreatedEmpty) {
  choose_site("我的收藏", 100);
  run(1, "{100}[step1]()", "我的收藏");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\finish.wav"}));
  // Opening the view creates the file, so the search below runs on an existing empty list and ends
  // with the usual message.
  EXPECT_TRUE(std::filesystem::exists(program_path("\\userdata\\Website.dat")));
  expect_no_result(run(1, "{100}[sousuo]()x", "x"));
}

TEST(BrowserAddress, OnlyWebAddressesReachTheBrowser) {
  const struct {
    const char* typed;
    const char* address;  // null: refused
  } cases[] = {
      {"http://a.example.cn/", "http://a.example.cn/"},
      {"HTTPS://a.example.cn/", "HTTPS://a.example.cn/"},
      {"www.example.cn", "http://www.example.cn"},
      {"www.example.cn:8080/a", "http://www.example.cn:8080/a"},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"ftp://a.example.cn/", nullptr},
      {"mailto:a@example.cn", nullptr},
      {"www.example.cn/\nx", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> address = browser_address(c.typed);
    // The null case has to be split off first, because building a std::string from a null pointer
    // is undefined.
    if (c.address == nullptr) {
      EXPECT_FALSE(address) << c.typed;
    } else {
      EXPECT_EQ(address, std::optional<std::string>(c.address)) << c.typed;
    }
  }
}

}  // namespace
