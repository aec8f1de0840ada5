// The update window end to end against the fixture server: the description, the buttons
// and keys, the download with its failures and its cancel, the unpacking and the restart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/site_settings.h"
#include "platform/inet/inet.h"
#include "platform/ui/keys.h"
#include "tests/updater/updater_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::answer_cancel;
using platform::ui::answer_no;
using platform::ui::answer_ok;
using platform::ui::answer_yes;
using platform::ui::Buttons;
using platform::ui::Icon;
using tessarin::test::FixtureAnswer;

// Drives the real update window inside the test process, with a fixture server supplying the
// description and the packages. start() returns true only when the window is still up after the
// description was read; the tests then use its controls and run the event loop through wait or
// wait_for_box until the transfer, the timer and the unpacking have led to a message box. The
// responder records each box in `boxes` and takes the next entry of `answers`, or No or Cancel
// when there is none, so answers must be queued before the action that asks. start() empties
// neither list, so tests that start several windows clear them.
constexpr char kDownloadFailed[] =
    "下载更新所需组件失败。\r\n建议您下载安装包手动升级，或者稍后再做尝试。\r\n点击“确定”下载程序"
    "完整安装包。";
constexpr char kUnpackFailed[] =
    "在解压相关组件时发生错误。\r\n如果还有Tessarin正在运行，请先退出程序后再做升级。\r\n如果依然"
    "不能升级，建议您下载安装包手动升级，或者重启计算机后再做尝试。\r\n点击“确定”下载程序完整安装"
    "包。";
constexpr char kUpdated[] =
    "更新成功！\r\n点击“是(Y)”立即运行Tessarin并退出当前程序。\r\n点击“否(N)”不运行Tessarin而直"
    "接退出当前程序。";

// Counts exact path matches, each comparison adding 0 or 1. The server's total would also include
// the request for the description.
size_t requests_for(const tessarin::test::FixtureServer& server, const std::string& path) {
  size_t n = 0;
  for (const auto& r : server.requests()) n += r.path == path;
  return n;
}

TEST_F(UpdaterTest, TheDescriptionFillsTheWindow) {
  serve_description(description());
  ASSERT_TRUE(start());
  EXPECT_EQ(window->window().caption(), "在线升级 - Tessarin");
  EXPECT_NE(window->超级编辑框1.text().find("一、更新"), std::string::npos);
  EXPECT_NE(window->超级编辑框1.text().find("二、修正"), std::string::npos);
  ASSERT_EQ(window->组合框1.count(), 2);
  EXPECT_EQ(window->组合框1.item_text(0), "第一服务器");
  EXPECT_EQ(window->组合框1.item_text(1), "第二服务器");
  EXPECT_EQ(window->组合框1.current(), 0);
  EXPECT_TRUE(window->按钮1.enabled());
  // The packages come in the order of the servers and the installer address is last, so index 1 of
  // the combo belongs to "/p2.zip".
  EXPECT_EQ(window->package_addresses(),
            (std::vector<std::string>{server.url("/p1.zip"), server.url("/p2.zip"), kInstaller}));
  EXPECT_EQ(window->标签2.caption(), "配置更新信息...");
  EXPECT_EQ(server.last_request().path, "/vkr/update.txt");
  EXPECT_EQ(server.last_request().header("Cache-Control"), "no-cache");
  EXPECT_TRUE(boxes.empty());
  // Ready: Exit leaves without a question.
  window->按钮2.click();
  EXPECT_TRUE(window->destroyed());
  EXPECT_TRUE(gone);
  EXPECT_TRUE(boxes.empty());
}

// The update server is read by the one host rule: written with or without its scheme or
// with a trailing "/", the description is asked for at the same path of the same host.
TEST_F(UpdaterTest, TheDescriptionIsAskedForTheSameWayInEveryWrittenForm) {
  serve_description(description());
  const std::string host = server.host_port();
  for (const std::string& value : {"http://" + host, host, "http://" + host + "/"}) {
    SCOPED_TRACE(value);
    write_config_value("hosts", "update", value);
    // Clearing the record for each form lets the count of 1 below speak for this start alone.
    server.clear_requests();
    ASSERT_TRUE(start());
    ASSERT_EQ(server.request_count(), 1u);
    // A trailing "/" in the setting must not be doubled into "//vkr/update.txt".
    EXPECT_EQ(server.last_request().target, "/vkr/update.txt");
    EXPECT_EQ(server.last_request().header("Host"), host);
  }
}

TEST_F(UpdaterTest, AnUnusableDescriptionAsksAndEnds) {
  struct Case {
    const char* what;
    const char* body;  // nullptr: no route (404)
    bool empty_host;
    int answer;
  } cases[] = {
      {"no description", nullptr, false, answer_ok},
      {"no log", "version=\"2.5\" server1=\"主，http://a/p.zip\"", false, answer_cancel},
      {"no update server set", nullptr, true, answer_ok},
      {"log cut short", "log=\"一、更新", false, answer_cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.body) serve_description(c.body);
    // Written for every case, so the case after the empty host gets the server's address back.
    write_config_value("hosts", "update", c.empty_host ? "" : server.url(""));
    boxes.clear();
    opened.clear();
    answers = {c.answer};
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "获取所需升级配置数据失败,请稍后再试。\r\n点击“确定”去官网瞧瞧。");
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, Icon::warning);
    EXPECT_EQ(boxes[0].buttons, Buttons::ok_cancel);
    // OK opens the official site and Cancel opens nothing; the window ends either way.
    EXPECT_EQ(opened,
              c.answer == answer_ok ? std::vector<std::string>{kSite} : std::vector<std::string>{});
    EXPECT_TRUE(window->destroyed());
    EXPECT_TRUE(gone);
  }
}

// The description is a start-up text: beyond the main program's 2 MB for the same file it
// counts as not received.
TEST_F(UpdaterTest, ADescriptionBeyondTheStartUpLimitIsNotRead) {
  // The limit is 2 << 20 = 2097152 bytes. The padding of 2093056 blanks leaves 4096 bytes for the
  // description itself and stays under it, while 2101248 blanks exceed it alone. The blanks follow
  // the last field, so they change no value.
  const std::string under = description() + std::string((2 << 20) - 4096, ' ');
  const std::string over = description() + std::string((2 << 20) + 4096, ' ');
  serve_description(under);
  ASSERT_TRUE(start());
  EXPECT_EQ(window->组合框1.count(), 2);
  window->按钮2.click();
  serve_description(over);
  boxes.clear();
  answers = {answer_cancel};
  EXPECT_FALSE(start());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "获取所需升级配置数据失败,请稍后再试。\r\n点击“确定”去官网瞧瞧。");
  EXPECT_TRUE(window->destroyed());
}

TEST_F(UpdaterTest, WithoutServersOnlyTheAddressButtonsWork) {
  serve_description("log=\"x\" packageurl=\"" + std::string(kInstaller) + "\"");
  ASSERT_TRUE(start());
  EXPECT_EQ(window->组合框1.count(), 0);
  EXPECT_FALSE(window->按钮1.enabled());
  // Enter in the combo is a second way to start the upgrade, so it must do nothing as well when
  // there is no server, not just the disabled button.
  window->组合框1.send_key(platform::ui::vk::enter, 0);
  EXPECT_FALSE(window->upgrade_in_progress());
  window->按钮4.click();
  window->按钮3.click();
  EXPECT_EQ(opened, (std::vector<std::string>{kInstaller, kSite}));
  EXPECT_TRUE(boxes.empty());
}

// "访问官网(&W)" opens the official site by the one host rule, scheme and port kept; an
// address the desktop refuses is said as the main window says it; an unset site is named,
// as every address the user asks for is.
TEST_F(UpdaterTest, TheSiteButtonOpensTheSiteByTheHostRule) {
  serve_description(description());
  ASSERT_TRUE(start());
  const struct {
    const char* value;
    std::vector<std::string> opened;
    std::string box;
  } cases[] = {
      {"https://www.site.example.test", {"https://www.site.example.test/"}, ""},
      {"site.example.test:8080", {"http://site.example.test:8080/"}, ""},
      {"www.site.example.test/", {"http://www.site.example.test/"}, ""},
      {"ftp://site.example.test",
       {"ftp://site.example.test/"},
       "无法打开“ftp://site.example.test/”：桌面没有可以打开它的程序，或者打开它的程序未能启动。"},
      {"", {}, unset_site_message(site_setting::site)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The setting changes while the window is open, so the button has to read it at each click,
    // not once at the start.
    write_config_value("hosts", "site", c.value);
    opened.clear();
    boxes.clear();
    window->按钮3.click();
    EXPECT_EQ(opened, c.opened);
    ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
    if (c.box.empty()) continue;
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, Icon::warning);
  }
}

// A description without "packageurl=" names no installer: the button says so instead of
// naming an empty address.
TEST_F(UpdaterTest, WithoutAnInstallerAddressTheButtonSaysItIsMissing) {
  serve_description("log=\"x\" server1=\"主，" + server.url("/p1.zip") + "\"");
  ASSERT_TRUE(start());
  window->按钮4.click();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "升级配置数据中没有完整安装包的下载地址。");
  EXPECT_EQ(boxes[0].icon, Icon::warning);
}

// A zero byte in the description is a blank, as in every page the programs read: what
// follows it still counts.
TEST_F(UpdaterTest, AZeroByteInTheDescriptionDoesNotEndIt) {
  std::string text = description();
  // The zero byte goes in just before "server1", so both servers and the installer address come
  // after it; a reader that stopped there would find no server at all.
  text.insert(text.find("server1"), std::string(1, '\0'));
  serve_description(text);
  ASSERT_TRUE(start());
  EXPECT_EQ(window->组合框1.count(), 2);
  EXPECT_EQ(window->package_addresses().back(), kInstaller);
}

TEST_F(UpdaterTest, EnterRunsEachControlsAction) {
  serve_description(description());
  ASSERT_TRUE(start());
  using platform::ui::vk::enter;
  window->按钮3.send_key(enter, platform::ui::mod_ctrl);  // a modifier: not the action
  window->按钮4.send_key(enter, platform::ui::mod_shift);
  EXPECT_TRUE(opened.empty());
  window->按钮3.send_key(enter, 0);
  window->按钮4.send_key(enter, 0);
  EXPECT_EQ(opened, (std::vector<std::string>{kSite, kInstaller}));
  // Enter in the server combo upgrades; "/p1.zip" has no route, so the download fails.
  window->组合框1.send_key(enter, 0);
  // No answer is queued, so the box gets Cancel: the installer is not opened and the window stays
  // ready for another try.
  ASSERT_TRUE(wait_for_box(1));
  EXPECT_EQ(boxes[0].text, kDownloadFailed);
  EXPECT_EQ(requests_for(server, "/p1.zip"), 1u);
  window->按钮1.send_key(enter, 0);
  ASSERT_TRUE(wait_for_box(2));
  // The second try asks the server again, which raises the count from 1 to 2.
  EXPECT_EQ(requests_for(server, "/p1.zip"), 2u);
  window->按钮2.send_key(enter, 0);
  EXPECT_TRUE(window->destroyed());
}

TEST_F(UpdaterTest, TheSecondServersPackageUpdatesAndRestartsTheProgram) {
  // start_dummy overwrites the "old program" text with a real executable, so there is a running
  // process for the update to end.
  const pid_t old_program = start_dummy();
  ASSERT_GT(old_program, 0);
  const std::string new_program = read_bytes(DUMMY_MAIN);
  serve_package("/p2.zip",
                zip_bytes(temp.path() / "scratch.zip",
                          {{"tessarin", new_program, 0100755}, {"appdata/version.txt", "new"}}));
  serve_description(description());
  ASSERT_TRUE(start());
  window->组合框1.set_current(1);
  // The test calls the selection handler itself after setting the index.
  window->server_combo_item_selected();
  answers = {answer_yes};
  window->按钮1.click();
  EXPECT_TRUE(window->upgrade_in_progress());
  EXPECT_FALSE(window->按钮1.enabled());
  EXPECT_FALSE(window->组合框1.enabled());
  const fs::path package = window->package_file();
  EXPECT_EQ(package.filename(), "updatepackage.zip");
  // The package lies one level down, in a folder of its own inside the temporary folder; that
  // folder has to be gone at the end.
  EXPECT_EQ(package.parent_path().parent_path(), temporary);
  // The wait has to cover the download, the one-second timer, up to 3000 ms for the old program to
  // end, and the unpacking.
  ASSERT_TRUE(wait([&] { return window->destroyed(); }, 60000));

  EXPECT_EQ(requests_for(server, "/p1.zip"), 0u);
  EXPECT_EQ(requests_for(server, "/p2.zip"), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kUpdated);
  EXPECT_EQ(boxes[0].title, "恭喜您：");
  EXPECT_EQ(boxes[0].icon, Icon::information);
  EXPECT_EQ(boxes[0].buttons, Buttons::yes_no_cancel);
  // The old program was asked to end and did, before its files were replaced.
  int status = 0;
  // The old program is a child of this test, so its exit status stays available until it is
  // collected here. Exit code 0 shows that it ended by itself and was not killed.
  ASSERT_EQ(::waitpid(old_program, &status, 0), old_program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_bytes(program / "appdata" / "version.txt"), "new");
  EXPECT_EQ(read_bytes(program / "tessarin"), new_program);
  // The new program runs from the program folder.
  std::string log;
  ASSERT_TRUE(wait([&] {
    log = read_bytes(program / "dummy.log");
    // Three lines are needed: the old program's start, its end, and the new program's start.
    return std::count(log.begin(), log.end(), '\n') >= 3;
  }));
  std::istringstream lines(log);
  std::string word;
  pid_t first = 0, ended = 0, restarted = 0;
  // With "started 100", "ended 100" and "started 200" this reads first = 100, ended = 100 and
  // restarted = 200; the words themselves are skipped.
  lines >> word >> first >> word >> ended >> word >> restarted;
  EXPECT_EQ(first, old_program);
  EXPECT_EQ(ended, old_program);
  EXPECT_NE(restarted, old_program);
  // The updater started this process, not the test, so it is added to the list that TearDown
  // kills.
  started.push_back(restarted);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(restarted) + "/exe"), program / "tessarin");
  // The package and its private folder went with the window.
  EXPECT_FALSE(fs::exists(package.parent_path()));
  EXPECT_TRUE(gone);
}

TEST_F(UpdaterTest, AnHttpsUpdateServerIsUsedOverVerifiedHttps) {
  tessarin::test::FixtureServer tls(tessarin::test::fixture_cert_file(),
                                    tessarin::test::fixture_key_file());
  // The fixture's root has to be set before start(), which already reads the description over
  // HTTPS.
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  tls.route("/vkr/update.txt",
            FixtureAnswer::ok("log=\"x\" server1=\"主，" + tls.url("/p.zip") + "\"", "text/plain"));
  tls.route("/p.zip", FixtureAnswer::ok(
                          zip_bytes(temp.path() / "scratch.zip", {{"appdata/version.txt", "new"}}),
                          "application/zip"));
  write_config_value("hosts", "update", tls.url("/"));
  ASSERT_TRUE(start());
  // No closes the window without starting the main program; this package does not even contain
  // one.
  answers = {answer_no};
  window->按钮1.click();
  ASSERT_TRUE(wait([&] { return window->destroyed(); }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kUpdated);
  EXPECT_EQ(read_bytes(program / "appdata" / "version.txt"), "new");
  // One request for the description and one for the package: both went to the HTTPS server.
  EXPECT_EQ(tls.request_count(), 2u);
  // Without the trusted root nothing is taken from the server.
  platform::inet::set_ca_file({});
  boxes.clear();
  // The server and its routes are unchanged, so only the missing root can make this start fail.
  EXPECT_FALSE(start());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "获取所需升级配置数据失败,请稍后再试。\r\n点击“确定”去官网瞧瞧。");
}

TEST_F(UpdaterTest, TheUnpackStartsASecondAfterTheTransferEndedNotOnAPercentage) {
  serve_description(description());
  ASSERT_TRUE(start());
  // 6 << 30 is 6442450944, above the 4294967295 that 32 bits can hold. The reports are handed to
  // the window directly, with no transfer behind them.
  const int64_t length = 6LL << 30;  // counts beyond 32 bits
  window->package_download_progress(length, length / 100 * 99, 99, 700, TransferEnd::running);
  EXPECT_EQ(window->进度条1.value(), 99);
  EXPECT_EQ(window->标签2.caption(), "正在下载升级程序...99%");
  EXPECT_FALSE(window->时钟1.active());
  // 100 % while the transfer still runs: its file is not yet closed.
  window->package_download_progress(length, length, 100, 700, TransferEnd::running);
  EXPECT_EQ(window->标签2.caption(), "正在下载升级程序...100%");
  EXPECT_FALSE(window->时钟1.active());
  // Only the end state arms the timer: the same 100 percent with `running` did not.
  window->package_download_progress(length, length, 100, 700, TransferEnd::complete);
  const auto complete = Clock::now();
  EXPECT_TRUE(window->时钟1.active());
  EXPECT_EQ(window->时钟1.period(), 1000);
  // No package was downloaded here, so the unpacking fails.
  ASSERT_TRUE(wait_for_box(1, 10000));
  // `complete` is read after the timer was armed, so the measured span can fall a little short of
  // the 1000 ms period; 900 leaves room for that.
  EXPECT_GE(box_times[0] - complete, std::chrono::milliseconds(900));
  EXPECT_EQ(boxes[0].text, kUnpackFailed);
  EXPECT_FALSE(window->时钟1.active());
}

TEST_F(UpdaterTest, ATransferCutShortFailsAndChangesNothing) {
  FixtureAnswer cut = FixtureAnswer::ok(std::string(50000, 'z'), "application/zip");
  // The answer announces 200000 bytes but carries 50000, so the connection ends with three
  // quarters missing.
  cut.announced_length = 200000;
  server.route("/p1.zip", cut);
  serve_description(description());
  ASSERT_TRUE(start());
  answers = {answer_ok};
  window->按钮1.click();
  ASSERT_TRUE(wait_for_box(1));
  EXPECT_EQ(boxes[0].text, kDownloadFailed);
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(boxes[0].icon, Icon::warning);
  // OK in the failure box opens the installer address from the description.
  EXPECT_EQ(opened, std::vector<std::string>{kInstaller});
  EXPECT_EQ(window->标签2.caption(), "程序升级失败。");
  EXPECT_TRUE(window->按钮1.enabled());
  EXPECT_TRUE(window->组合框1.enabled());
  EXPECT_FALSE(window->upgrade_in_progress());
  EXPECT_FALSE(window->时钟1.active());
  EXPECT_EQ(read_bytes(program / "tessarin"), "old program");
}

TEST_F(UpdaterTest, ATransferWithoutALengthIsRefused) {
  for (int answer : {answer_ok, answer_cancel}) {
    FixtureAnswer chunked = FixtureAnswer::ok("PK\x03\x04 some bytes", "application/zip");
    // A chunked answer carries no length in advance. It is refused for that alone, although its
    // body arrives whole and begins like a zip file.
    chunked.framing = FixtureAnswer::Framing::chunked;
    server.route("/p1.zip", chunked);
    serve_description(description());
    ASSERT_TRUE(start());
    // Without this the box of the first round would satisfy wait_for_box(1) at once in the second.
    boxes.clear();
    opened.clear();
    answers = {answer};
    window->按钮1.click();
    ASSERT_TRUE(wait_for_box(1));
    EXPECT_EQ(boxes[0].text, kDownloadFailed);
    EXPECT_EQ(opened, answer == answer_ok ? std::vector<std::string>{kInstaller}
                                          : std::vector<std::string>{});
    EXPECT_FALSE(window->destroyed());
    EXPECT_EQ(window->标签2.caption(), "程序升级失败。");
    EXPECT_TRUE(window->按钮1.enabled());
  }
}

TEST_F(UpdaterTest, LeavingDuringTheTransferAsksAndCancels) {
  for (bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "exit button");
    FixtureAnswer slow;
    // 8 MiB in blocks of 16384 bytes makes 512 blocks; at 20 ms each the transfer takes over ten
    // seconds, so it is still running at both questions.
    slow.generated_size = 8 << 20;
    slow.generate = [](int64_t, char* block, size_t size) { std::fill(block, block + size, 'x'); };
    slow.block_size = 16384;
    slow.delay_per_block_ms = 20;
    server.route("/p1.zip", slow);
    serve_description(description());
    ASSERT_TRUE(start());
    boxes.clear();
    window->按钮1.click();
    EXPECT_EQ(window->标签2.caption(), "正在下载所需组件...请稍后");
    ASSERT_TRUE(wait([&] { return window->标签2.caption().starts_with("正在下载升级程序..."); }));
    // Taken while the window is up, to check later that the folder went with it.
    const fs::path folder = window->package_file().parent_path();
    auto leave = [&] { close_box ? window->window().request_close() : window->按钮2.click(); };

    answers = {answer_no};
    leave();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "程序更新尚未完成，如果此时退出将终止升级进程。\r\n您确实要关闭当前程序吗？");
    EXPECT_EQ(boxes[0].title, "确认退出");
    EXPECT_EQ(boxes[0].icon, Icon::question);
    EXPECT_EQ(boxes[0].buttons, Buttons::yes_no);
    EXPECT_FALSE(window->destroyed());
    const std::string shown = window->标签2.caption();
    // A caption that moves on after No shows that progress reports still arrive and the transfer
    // was not stopped by the question.
    EXPECT_TRUE(wait([&] { return window->标签2.caption() != shown; }));
    EXPECT_TRUE(window->transfer_running());

    answers = {answer_yes};
    const auto asked = Clock::now();
    leave();
    EXPECT_TRUE(window->destroyed());
    // Far less than the transfer still needs, so the window must cancel it and not wait for its
    // end.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
    EXPECT_FALSE(window->transfer_running());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(gone);
  }
}

// While "确认退出" is open the unpacking waits, though the transfer's end and the timer it
// arms both come in the question's own event loop: Yes leaves every file of the program
// folder as it was, No carries on with the update. From the exit button and the close box.
TEST_F(UpdaterTest, TheUnpackWaitsWhileTheExitQuestionIsOpen) {
  FixtureAnswer slow =
      FixtureAnswer::ok(zip_bytes(temp.path() / "scratch.zip",
                                  {{"tessarin", "new program"}, {"appdata/version.txt", "new"}}),
                        "application/zip");
  // Small blocks with a pause stretch even this tiny package: 320 bytes would take five blocks,
  // about 100 ms, so the question opens before the transfer ends.
  slow.block_size = 64;
  slow.delay_per_block_ms = 20;
  server.route("/p1.zip", slow);
  serve_description(description());
  for (const bool close_box : {false, true}) {
    for (const int answer : {answer_yes, answer_no}) {
      SCOPED_TRACE(std::string(close_box ? "close box, " : "exit button, ") +
                   (answer == answer_yes ? "yes" : "no"));
      // Each round starts from the old state, since a round answered with No has replaced these
      // files.
      write_bytes(program / "tessarin", "old program");
      fs::remove_all(program / "appdata");
      ASSERT_TRUE(start());
      boxes.clear();
      bool held = false;
      // This replaces the fixture's responder, so `answers` is not used here and each reply is
      // decided by the title of the box.
      platform::ui::set_dialog_responder([&](const platform::ui::DialogRequest& request) {
        boxes.push_back(request);
        platform::ui::DialogAnswer given;
        given.button = answer_no;  // "更新成功": leave without starting the program
        if (request.title != "确认退出") return given;
        // Open until the transfer has ended and the timer it armed has gone off meanwhile.
        bool armed = false;
        // The wait runs the event loop while the question is open. `armed` remembers that the
        // timer was seen active, because an inactive timer alone would also match the time before
        // the transfer ended. If this never happens, wait gives up and `held` stays false.
        held = wait([&] {
          armed = armed || window->时钟1.active();
          return armed && !window->时钟1.active() && !window->transfer_running();
        });
        given.button = answer;
        return given;
      });
      window->按钮1.click();
      close_box ? window->window().request_close() : window->按钮2.click();
      EXPECT_TRUE(held);
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0].title, "确认退出");
      if (answer == answer_yes) {
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(window->destroyed());
        EXPECT_EQ(read_bytes(program / "tessarin"), "old program");
        EXPECT_FALSE(fs::exists(program / "appdata"));
      } else {
        // The click has returned with the window still up: the held unpacking goes on only when
        // the event loop runs again, and the No to the success box then closes the window.
        EXPECT_FALSE(window->destroyed());
        ASSERT_TRUE(wait([&] { return window->destroyed(); }));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, kUpdated);
        EXPECT_EQ(read_bytes(program / "tessarin"), "new program");
        EXPECT_EQ(read_bytes(program / "appdata" / "version.txt"), "new");
      }
    }
  }
}

TEST_F(UpdaterTest, CancellingNeverWaitsOnAProgressHandOver) {
  // A fast transfer hands a report over after every block, so the worker is nearly always
  // waiting for this thread when the cancel comes.
  FixtureAnswer fast;
  // 1 GiB is far more than is sent before the cancel, so the transfer cannot finish first.
  fast.generated_size = 1LL << 30;
  fast.generate = [](int64_t, char* block, size_t size) { std::fill(block, block + size, 'x'); };
  server.route("/p1.zip", fast);
  serve_description(description());
  // Whether the worker is waiting at the moment of the cancel is a matter of timing, so it is
  // tried three times.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(start());
    window->按钮1.click();
    ASSERT_TRUE(wait([&] { return window->标签2.caption().starts_with("正在下载升级程序..."); }));
    answers = {answer_yes};
    // The click must return although the worker may be waiting for this very thread; if each
    // waited for the other, the test would hang here.
    window->按钮2.click();
    EXPECT_TRUE(window->destroyed());
    EXPECT_FALSE(window->transfer_running());
  }
}

TEST_F(UpdaterTest, ABadPackageFailsTheUnpackAndATryDownloadsAnew) {
  const std::string good = zip_bytes(temp.path() / "scratch.zip", {{"tessarin", "new program"}});
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"an error page", "<html><body>500</body></html>"},
      {"no bytes", ""},
      {"truncated", good.substr(0, good.size() - 30)},
      {"a hostile name",
       zip_bytes(temp.path() / "scratch.zip", {{"tessarin", "new program"}, {"../escaped", "x"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve_package("/p1.zip", c.body);
    serve_description(description());
    ASSERT_TRUE(start());
    // Cleared after start(), so index 0 below is the box of this case.
    boxes.clear();
    window->按钮1.click();
    ASSERT_TRUE(wait_for_box(1));
    EXPECT_EQ(boxes[0].text, kUnpackFailed);
    EXPECT_EQ(boxes[0].buttons, Buttons::ok_cancel);
    EXPECT_EQ(window->标签2.caption(), "程序升级失败。");
    EXPECT_TRUE(window->按钮1.enabled());
    EXPECT_FALSE(window->upgrade_in_progress());
    EXPECT_EQ(read_bytes(program / "tessarin"), "old program");
    EXPECT_FALSE(fs::exists(temp.path() / "escaped"));
  }

  // The last window tries again: the package is downloaded anew and replaces the old one.
  serve_package("/p1.zip", good);
  const size_t before = requests_for(server, "/p1.zip");
  // The success box has three buttons. Cancel is the one that neither starts the program nor
  // closes the window.
  answers = {answer_cancel};
  window->按钮1.click();
  ASSERT_TRUE(wait_for_box(2));
  EXPECT_EQ(requests_for(server, "/p1.zip"), before + 1);
  EXPECT_EQ(boxes[1].text, kUpdated);
  EXPECT_EQ(read_bytes(program / "tessarin"), "new program");
  // Cancel keeps the window, finished; Exit then closes it without a question.
  EXPECT_FALSE(window->destroyed());
  EXPECT_EQ(window->标签2.caption(), "程序更新完成!");
  // After a success the upgrade cannot be started again from this window, whereas after a failure
  // the controls come back.
  EXPECT_FALSE(window->按钮1.enabled());
  EXPECT_FALSE(window->组合框1.enabled());
  EXPECT_FALSE(window->upgrade_in_progress());
  const fs::path package = window->package_file();
  // The package stays until the window closes. Equal bytes show that the new download replaced the
  // bad file and was not added to it.
  EXPECT_EQ(read_bytes(package), good);
  window->按钮2.click();
  EXPECT_TRUE(window->destroyed());
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(fs::exists(package.parent_path()));
}

}  // namespace
