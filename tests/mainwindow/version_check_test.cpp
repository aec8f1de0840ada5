/*
 * Checks the update check from parsing the server's description, through the decision what to
 * offer, to the message box and the program started on consent. Descriptions are served to a real
 * main window whose running version is 2.244, shown as 2.2.4.4. The check runs either at start,
 * where it stays silent unless there is something to offer, or on request from a menu, where it
 * also reports failure or "up to date". Routes, settings and queued answers must be in place
 * before the check that uses them, because a check at start happens inside start().
 */
#include "mainwindow/version_check.h"

#include <gtest/gtest.h>

#include "platform/inet/inet.h"
#include "tests/mainwindow/server_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Buttons;
using platform::ui::Icon;

// A description with the values a test changes; the log and the servers are the updater's.
std::string description(const std::string& version, const std::string& oversion = "2.0",
                        const std::string& packageversion = "2.2", bool automatic = true,
                        const std::string& testversion = "2.1", const std::string& id = "r7") {
  // The log comes first and contains "version=" and a line break, and "oversion" ends in
  // "version", so a reader that merely searched for the key would pick up the wrong value.
  return "log=\"新版本 version=\r\nserver 说明\"\r\nversion=\"" + version + "\"\r\noversion=\"" +
         oversion + "\"\r\npackageversion=\"" + packageversion + "\"\r\ntestversion=\"" +
         testversion + "\"\r\nname=\"2.2.4.5版\"\r\nid=\"" + id +
         "\"\r\npoint=\"修正了错误\r\n加快了速度\"\r\npackageurl=\"http://example.test/"
         "full.exe\"\r\n" +
         (automatic ? "automatic=\"1\"\r\n" : "automatic=\"0\"\r\n") +
         "server1=\"电信，http://example.test/p.zip\"\r\n";
}

// Built from the description's name and point, the latter with its line break kept. The start
// check appends a line about Cancel to this; the check on request shows it as it is.
const std::string offer_text =
    "检测到新版本：“2.2.4.5版”。\r\n修正了错误\r\n加快了速度\r\n您是否需要立即升级？";

TEST(UpdateInfo, KeysAreReadAsPairsAndMissingOnesAreEmpty) {
  // Keys in an order that a plain text search would misread, and key words in values.
  const UpdateInfo info = read_update_info(
      "oversion=\"2.1\" testversion=\"2.0\" point=\"automatic=1 name= version\" version=\"2.3\" "
      "packageversion=\"2.2\"");
  EXPECT_TRUE(info.received);
  EXPECT_EQ(info.version, "2.3");
  EXPECT_EQ(info.oversion, "2.1");
  EXPECT_EQ(info.testversion, "2.0");
  EXPECT_EQ(info.packageversion, "2.2");
  EXPECT_EQ(info.point, "automatic=1 name= version");
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.id, "");
  EXPECT_EQ(info.packageurl, "");
  // The "automatic=1" inside the value of point is text, not a key, so the flag stays off.
  EXPECT_FALSE(info.automatic);

  // A description counts as received only with a complete version key: one that is missing, lacks
  // its closing quote or is merely the tail of a longer key does not do.
  for (const char* broken :
       {"", "<html>404</html>", "oversion=\"2.3\"", "version=\"2.3", "xversion=\"2.3\""})
    EXPECT_FALSE(read_update_info(broken).received) << broken;
}

// The running version is 2.244. An oversion of 2.24399995 is 0.00000005 below it and still counts
// as equal, hence forced, while 2.2439 is 0.0001 below and leaves the version supported. A
// testversion equal to the running one holds the offer back, an empty limit does not apply, and of
// "2.3beta" the leading number is used.
TEST(UpdateInfo, OffersCompareWithTheTolerance) {
  const struct {
    const char *version, *oversion, *testversion;
    UpdateOffer offer;
  } cases[] = {
      {"2.245", "2.0", "2.0", UpdateOffer::newer},
      {"2.244", "2.0", "2.0", UpdateOffer::none},         // equal
      {"2.2440000001", "2.0", "2.0", UpdateOffer::none},  // newer by less than the tolerance
      {"2.243", "2.0", "2.0", UpdateOffer::none},         // older
      {"2.3", "2.244", "2.0", UpdateOffer::forced},       // equality counts as unsupported
      {"2.3", "2.24399995", "2.0", UpdateOffer::forced},  // below by less than the tolerance
      {"2.3", "2.2439", "2.0", UpdateOffer::newer},
      {"2.3", "", "2.0", UpdateOffer::newer},
      {"2.3", "2.0", "2.244", UpdateOffer::none},  // only testers of a later version
      {"2.3", "2.0", "", UpdateOffer::newer},
      {"abc", "2.0", "2.0", UpdateOffer::none},
      {"2.3beta", "2.0", "2.0", UpdateOffer::newer},
  };
  for (const auto& c : cases) {
    UpdateInfo info;
    info.received = true;
    info.version = c.version;
    info.oversion = c.oversion;
    info.testversion = c.testversion;
    EXPECT_EQ(update_offer(info, 2.244), c.offer) << c.version << " " << c.oversion;
  }
}

class VersionCheck : public ServerTest {
 protected:
  // The help menu's check, run to its end in the list worker's slot.
  bool check_on_request() {
    // The trigger only starts the check, so the boxes may be examined only after worker_done() has
    // returned true.
    window->menu_item(MenuId::help_check_update).trigger();
    return worker_done();
  }
};

// The running 2.244 is above the packageversion 2.2, so the package applies and the updater is
// used instead of the browser. Yes ends the program during start(), which is why the result of
// start() is not asserted.
TEST_F(VersionCheck, ANewerVersionAtStartGoesToTheUpdaterWithItsOneArgument) {
  serve("/vkr/update.txt", description("2.245"));
  install_updater();
  answers.push_back({platform::ui::answer_yes, ""});
  start();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Tessarin 升级提示：");
  EXPECT_EQ(boxes[0].text, offer_text + "\r\n点击“取消”下次不再提示。");
  EXPECT_EQ(boxes[0].buttons, Buttons::yes_no_cancel);
  EXPECT_EQ(boxes[0].icon, Icon::question);
  ASSERT_GE(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/vkr/update.txt");
  EXPECT_EQ(recorded(updater_record), "tsrnupdate\n");
  EXPECT_TRUE(ended);
  EXPECT_EQ(exit_code, 0);
  EXPECT_FALSE(fs::exists(browser_record));
}

TEST_F(VersionCheck, ADescriptionBeyondTheStartUpLimitOffersNothing) {
  // The padding is 3 MiB of blanks outside any value, so size alone makes the difference. The
  // oversized answer is dropped whole, not cut, while the one with 1 MiB of padding below comes
  // through complete.
  serve("/vkr/update.txt", description("2.245") + std::string(3 << 20, ' '));
  answers.push_back({platform::ui::answer_cancel, ""});
  ASSERT_TRUE(start());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(fetch_from_update_server("/vkr/update.txt"), "");
  serve("/vkr/update.txt", description("2.245") + std::string(1 << 20, ' '));
  EXPECT_EQ(fetch_from_update_server("/vkr/update.txt").size(),
            description("2.245").size() + (1 << 20));
}

TEST_F(VersionCheck, CancelAtStartSilencesThatReleaseUntilAsked) {
  serve("/vkr/update.txt", description("2.245"));
  answers.push_back({platform::ui::answer_cancel, ""});
  ASSERT_TRUE(start());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(config_cipher_value(1, "others", "UID"), "r7");
  EXPECT_NE(read_config_value("others", "UID"), "r7");  // stored enciphered

  boxes.clear();
  // This repeats the check made at start. The served id is still r7, the one Cancel stored, so
  // there is no box.
  EXPECT_FALSE(check_for_update(*window, 1));
  EXPECT_TRUE(boxes.empty());

  // On request the same release is offered, and No changes nothing.
  ASSERT_TRUE(check_on_request());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Tessarin升级提示：");
  EXPECT_EQ(boxes[0].text, offer_text);
  EXPECT_EQ(boxes[0].buttons, Buttons::yes_no);
  EXPECT_FALSE(ended);

  // Another release is offered at start again.
  serve("/vkr/update.txt", description("2.246", "2.0", "2.2", true, "2.1", "r8"));
  boxes.clear();
  answers.push_back({platform::ui::answer_no, ""});
  EXPECT_FALSE(check_for_update(*window, 1));
  EXPECT_EQ(boxes.size(), 1u);
  // No leaves the stored id alone: r8 was declined but not silenced, and r7 is still the one kept.
  EXPECT_EQ(config_cipher_value(1, "others", "UID"), "r7");
}

// The packageversion equals the running 2.244 and so is not below it. That rules out the package
// even though an updater is installed, and packageurl is opened instead.
TEST_F(VersionCheck, WithoutAutomaticOfferOnlyTheRequestOffersAndYesOpensTheInstaller) {
  // The package applies only above the running version: the browser gets the installer.
  serve("/vkr/update.txt", description("2.245", "2.0", "2.244", false));
  install_updater();
  ASSERT_TRUE(start());
  EXPECT_TRUE(boxes.empty());
  answers.push_back({platform::ui::answer_yes, ""});
  window->menu_item(MenuId::tray_check_update).trigger();
  ASSERT_TRUE(worker_done());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, offer_text);
  EXPECT_EQ(recorded(browser_record), "http://example.test/full.exe\n");
  EXPECT_TRUE(ended);
  EXPECT_FALSE(fs::exists(updater_record));
}

TEST_F(VersionCheck, AnUnsupportedVersionMustUpdateAndWithoutUpdaterTheBrowserOpens) {
  // The running version equals the last unsupported one; nothing else newer is needed.
  serve("/vkr/update.txt", description("2.244", "2.244"));
  // No answer is queued: the box has just an OK button, and the program ends after it. The
  // packageversion 2.2 would allow the package, but no updater is installed, so the browser is
  // used.
  start();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Tessarin 升级提示：");
  EXPECT_EQ(boxes[0].text,
            "检测到新版本：“2.2.4.5版”。\r\n修正了错误\r\n加快了速度\r\n"
            "您当前使用的版本已被停用。\r\n点击“确定”立即升级。");
  EXPECT_EQ(boxes[0].buttons, Buttons::ok);
  EXPECT_EQ(boxes[0].icon, Icon::warning);
  EXPECT_EQ(recorded(browser_record), "http://example.test/full.exe\n");
  EXPECT_TRUE(ended);
}

TEST_F(VersionCheck, EqualOlderAndTesterOnlyVersionsOfferNothing) {
  ASSERT_TRUE(start());
  const std::string latest = "当前已是最新版本，2.2.4.4。";
  // In order: equal to 2.244, older, and newer but with a testversion of 2.244, which keeps the
  // offer from this version. All three must read as "up to date" on request, not as a failure.
  for (const std::string& text : {description("2.244"), description("2.1"),
                                  description("2.3", "2.0", "2.2", true, "2.244")}) {
    serve("/vkr/update.txt", text);
    boxes.clear();
    EXPECT_FALSE(check_for_update(*window, 1));
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(check_on_request());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, latest);
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, Icon::information);
  }
  EXPECT_FALSE(ended);
}

TEST_F(VersionCheck, NoDescriptionIsSilentAtStartAndReportedOnRequest) {
  ASSERT_TRUE(start());
  const std::string failed = "获取版本信息数据失败，请稍后再试。";
  // The cases run in order against one window, and their changes persist. The last two replace the
  // update host, so a case that needs the fixture's server has to come before them.
  const struct {
    const char* name;
    std::function<void()> set_up;
    std::string said;
  } cases[] = {
      {"malformed", [&] { serve("/vkr/update.txt", "<html>升级服务器维护中 version</html>"); },
       failed},
      {"no version key", [&] { serve("/vkr/update.txt", "oversion=\"1.0\" name=\"x\""); }, failed},
      {"server error",
       [&] { server.route("/vkr/update.txt", tessarin::test::FixtureAnswer::status_only(500)); },
       failed},
      // Only an empty setting is named.
      {"no server set", [&] { write_config_value("hosts", "update", ""); },
       failed + "\r\n“升级服务器”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 update。"},
      {"no answer at all",
       [&] {
         // The server is destroyed when the lambda returns, so its address is well formed but
         // nothing listens there when the check runs.
         tessarin::test::FixtureServer gone;
         write_config_value("hosts", "update", gone.url(""));
       },
       failed},
  };
  for (const auto& c : cases) {
    c.set_up();
    boxes.clear();
    EXPECT_FALSE(check_for_update(*window, 1)) << c.name;
    EXPECT_TRUE(boxes.empty()) << c.name;
    ASSERT_TRUE(check_on_request());
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.said) << c.name;
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, Icon::warning);
  }
  EXPECT_FALSE(ended);
}

TEST_F(VersionCheck, AnHttpsUpdateServerIsUsedOverVerifiedHttps) {
  ASSERT_TRUE(start());
  tessarin::test::FixtureServer tls(tessarin::test::fixture_cert_file(),
                                    tessarin::test::fixture_key_file());
  tls.route("/vkr/update.txt", tessarin::test::FixtureAnswer::ok(description("2.244")));
  write_config_value("hosts", "update", tls.url("/"));
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  ASSERT_TRUE(check_on_request());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前已是最新版本，2.2.4.4。");
  // Without the trusted root nothing is taken from the server.
  platform::inet::set_ca_file({});
  boxes.clear();
  ASSERT_TRUE(check_on_request());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "获取版本信息数据失败，请稍后再试。");
  // The count is still one: the second check failed before a request reached the server.
  EXPECT_EQ(tls.request_count(), 1u);
}

TEST_F(VersionCheck, ALaterListStepEndsAnUnfinishedCheck) {
  ASSERT_TRUE(start());
  tessarin::test::FixtureAnswer slow = tessarin::test::FixtureAnswer::ok(description("2.245"));
  slow.delay_before_ms = 800;
  server.route("/vkr/update.txt", slow);
  boxes.clear();
  // The check at start has already asked for this path. Without clearing, the wait below would be
  // met by that old request and the worker could be ended before the new check had sent anything.
  server.clear_requests();
  window->menu_item(MenuId::help_check_update).trigger();
  ASSERT_TRUE(server.wait_for_requests(1));
  window->commands().end_list_worker();
  // Waiting for the threads to return makes the empty list meaningful: an offer of 2.245 from the
  // 800 ms answer would otherwise merely not have appeared yet.
  ASSERT_TRUE(worker_done());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(ended);
}

TEST_F(VersionCheck, ANewUpdaterLeftByAPackageReplacesTheOldOne) {
  install_updater();
  const fs::path fresh = folder.path() / "update[1]";
  std::ofstream(fresh) << "#!/bin/sh\necho new\n";
  // The new file is deliberately not executable, so the owner_all found at the end must have been
  // set during the replacement.
  fs::permissions(fresh, fs::perms::owner_read | fs::perms::owner_write);
  serve("/vkr/update.txt", description("2.244"));
  ASSERT_TRUE(start());
  EXPECT_FALSE(fs::exists(fresh));
  // Here recorded() just reads the updater file itself. Its text is compared to show which file is
  // in place; the script is not run.
  EXPECT_EQ(recorded(folder.path() / "update"), "#!/bin/sh\necho new\n");
  // It runs as the old one did.
  EXPECT_EQ(fs::status(folder.path() / "update").permissions(), fs::perms::owner_all);
}

}  // namespace
