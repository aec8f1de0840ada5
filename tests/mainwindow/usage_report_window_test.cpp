#include <gtest/gtest.h>

#include "tests/mainwindow/server_fixture.h"

namespace {

using tessarin::test::FixtureAnswer;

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
  ASSERT_TRUE(wait([&] { return server.last_request().path == "/user.php"; }, 30000));
  EXPECT_EQ(server.last_request().body, "hcode=203.0.113.9&username=Hangzhou&status=yes");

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
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.last_request().method, "POST");
  EXPECT_EQ(server.last_request().body, "hcode=203.0.113.9&username=Hangzhou&status=no");
}

}  // namespace
