/*
 * Runs the usage report against a local HTTP server and checks both what it posts and what it
 * leaves in the settings. A start report (1) fetches the lookup page, follows the iframe in it to
 * a second page, takes the address and area from there, stores them as ipcode and iparea, and
 * posts them with status=yes. An exit report (2) posts the stored pair with status=no. The
 * settings are the state the two calls share, so the order of calls within a test matters.
 */
#include "mainwindow/usage_report.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/paths.h"
#include "core/settings.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

// "北京市 电信" in UTF-8, percent-encoded.
const std::string encoded_area = "%E5%8C%97%E4%BA%AC%E5%B8%82%20%E7%94%B5%E4%BF%A1";

// A full start costs three requests here: GETs for /ip and /frame?x=1, then the POST to /user.php.
// Tests that count requests rely on this.
class UsageReport : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    write_config_value("hosts", "usage", server.url(""));
    write_config_value("hosts", "iplookup", server.url("/ip"));
    server.route("/ip", FixtureAnswer::ok("<html><iframe src=\"" + server.url("/frame?x=1") +
                                          "\" rel=\"nofollow\" width=0></iframe></html>"));
    server.route("/frame?x=1",
                 FixtureAnswer::ok("<center>您的IP是：[203.0.113.9] 来自：北京市 电信</center>",
                                   "text/html; charset=gbk"));
    server.route("/user.php", FixtureAnswer::ok("ok"));
  }

  // The server also records the lookup's GETs, so the posts are picked out by path, in the order
  // the server lists them.
  std::vector<RecordedRequest> reports() const {
    std::vector<RecordedRequest> posts;
    for (const RecordedRequest& r : server.requests())
      if (r.path == "/user.php") posts.push_back(r);
    return posts;
  }

  TempFolder folder;
  tessarin::test::FixtureServer server;
};

TEST_F(UsageReport, TheStartReportLooksUpTheAddressKeepsItAndPostsIt) {
  report_usage_to_server(1);
  EXPECT_EQ(read_config_value("settings", "ipcode"), "203.0.113.9");
  EXPECT_EQ(read_config_value("settings", "iparea"), "北京市 电信");
  const std::vector<RecordedRequest> posts = reports();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].target, "/user.php");
  EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(posts[0].body, "hcode=203.0.113.9&username=" + encoded_area + "&status=yes");
  // The first request is the lookup's GET, so the post did not go out ahead of it.
  EXPECT_EQ(server.requests().at(0).method, "GET");

  // The exit report posts what was kept, without a lookup.
  const size_t requests = server.request_count();
  report_usage_to_server(2);
  EXPECT_EQ(server.request_count(), requests + 1);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1].body, "hcode=203.0.113.9&username=" + encoded_area + "&status=no");
}

// The lookup's pages are read as every page is: a zero byte is a blank.
TEST_F(UsageReport, AZeroByteInTheLookupIsABlank) {
  // The zero byte is appended as a char because a literal holding it would be cut there when
  // turned into a std::string. The blank it becomes is the %20 in encoded_area.
  server.route("/frame?x=1", FixtureAnswer::ok(std::string("<center>您的IP是：[203.0.113.9] "
                                                           "来自：北京市") +
                                                   '\0' + "电信</center>",
                                               "text/html; charset=gbk"));
  report_usage_to_server(1);
  EXPECT_EQ(read_config_value("settings", "iparea"), "北京市 电信");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].body, "hcode=203.0.113.9&username=" + encoded_area + "&status=yes");
}

TEST_F(UsageReport, AFailedLookupKeepsAndPostsEmptyValues) {
  // Old values are stored first, so the empty ones below prove that a failed lookup overwrites
  // them instead of leaving a stale address.
  write_config_value("settings", "ipcode", "198.51.100.1");
  write_config_value("settings", "iparea", "上海");
  server.route("/ip", FixtureAnswer::ok("<html>no frame here</html>"));
  report_usage_to_server(1);
  EXPECT_EQ(read_config_value("settings", "ipcode"), "");
  EXPECT_EQ(read_config_value("settings", "iparea"), "");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].body, "hcode=&username=&status=yes");
  // The exit report posts the empty values as they were kept.
  report_usage_to_server(2);
  EXPECT_EQ(reports().back().body, "hcode=&username=&status=no");
}

TEST_F(UsageReport, WithoutAReportServerTheStartStillKeepsTheLookupButNothingIsSent) {
  write_config_value("hosts", "usage", "");
  write_config_value("settings", "ipcode", "198.51.100.1");
  write_config_value("settings", "iparea", "上海");
  report_usage_to_server(1);
  EXPECT_EQ(read_config_value("settings", "ipcode"), "203.0.113.9");
  EXPECT_EQ(read_config_value("settings", "iparea"), "北京市 电信");
  report_usage_to_server(2);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(read_config_value("settings", "ipcode"), "203.0.113.9");

  // Without a lookup page either, the start keeps empty values.
  write_config_value("hosts", "iplookup", "");
  const size_t requests = server.request_count();
  report_usage_to_server(1);
  // Neither a lookup nor a report reaches the server, yet the values kept by the earlier start are
  // cleared.
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(read_config_value("settings", "ipcode"), "");
  EXPECT_EQ(read_config_value("settings", "iparea"), "");
}

TEST_F(UsageReport, NoLookedUpValueCanAddAFieldToTheReport) {
  EXPECT_EQ(usage_report_body("1.2.3.4&status=no", "a&b=c", "yes"),
            "hcode=1.2.3.4%26status%3Dno&username=a%26b%3Dc&status=yes");
  EXPECT_EQ(usage_report_body("2001:db8::1", "", "no"),
            "hcode=2001%3Adb8%3A%3A1&username=&status=no");
}

TEST_F(UsageReport, TheExitReportGivesUpOnAServerThatNeverAnswers) {
  FixtureAnswer never = FixtureAnswer::ok("late");
  // The answer would take 60 seconds, so returning within 10 shows that the report stops waiting
  // by itself. The request is still recorded once: it was sent and not repeated.
  never.delay_before_ms = 60000;
  server.route("/user.php", never);
  const auto started = std::chrono::steady_clock::now();
  report_usage_to_server(2);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
