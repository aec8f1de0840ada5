#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "tests/mainwindow/server_fixture.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

// The reports among what arrived; the start also asks the update server, in any order.
std::vector<RecordedRequest> reports(const tessarin::test::FixtureServer& server) {
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& request : server.requests())
    if (request.path == "/user.php") found.push_back(request);
  return found;
}

using UsageReportWindow = ServerTest;

TEST_F(UsageReportWindow, TheProgramReportsItsStartAndItsExit) {
  write_config_value("hosts", "usage", server.url(""));
  write_config_value("hosts", "iplookup", server.url("/ip"));
  server.route("/ip", FixtureAnswer::ok("<iframe src=\"" + server.url("/frame") +
                                        "\" rel=\"nofollow\"></iframe>"));
  server.route("/frame", FixtureAnswer::ok("您的IP是：[203.0.113.9]来自：Hangzhou</center>"));
  server.route("/user.php", FixtureAnswer::ok(""));
  ASSERT_TRUE(start());
  // The start report runs on its own thread, beside the speech library's start, which can
  // take long on a loaded machine.
  ASSERT_TRUE(wait([&] { return !reports(server).empty(); }, 30000));
  ASSERT_EQ(reports(server).size(), 1u);
  EXPECT_EQ(reports(server)[0].body, "hcode=203.0.113.9&username=Hangzhou&status=yes");

  // The exit report, posted during the shut-down; a server that never answers delays the
  // end by a few seconds only.
  FixtureAnswer never = FixtureAnswer::ok("");
  never.delay_before_ms = 60000;
  server.route("/user.php", never);
  server.clear_requests();
  window->window().hide();
  const auto started = std::chrono::steady_clock::now();
  window->menu_item(MenuId::ops_exit).trigger();
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const std::vector<RecordedRequest> exit_reports = reports(server);
  ASSERT_EQ(exit_reports.size(), 1u);
  EXPECT_EQ(exit_reports[0].method, "POST");
  EXPECT_EQ(exit_reports[0].body, "hcode=203.0.113.9&username=Hangzhou&status=no");
}

}  // namespace

TEST_F(UsageReportWindow, WithoutAReportServerTheStartStillKeepsTheLookedUpAddress) {
  write_config_value("hosts", "usage", "");
  write_config_value("hosts", "iplookup", server.url("/ip"));
  write_config_value("settings", "ipcode", "198.51.100.1");
  server.route("/ip", FixtureAnswer::ok("<iframe src=\"" + server.url("/frame") +
                                        "\" rel=\"nofollow\"></iframe>"));
  server.route("/frame", FixtureAnswer::ok("您的IP是：[203.0.113.9]来自：Hangzhou</center>"));
  ASSERT_TRUE(start());
  ASSERT_TRUE(
      wait([&] { return read_config_value("settings", "ipcode") == "203.0.113.9"; }, 30000));
  EXPECT_EQ(read_config_value("settings", "iparea"), "Hangzhou");
  window->window().hide();
  window->menu_item(MenuId::ops_exit).trigger();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(reports(server).empty());
}
