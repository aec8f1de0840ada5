// The HTTP layer in a process where libcurl cannot be loaded: every transfer fails as a
// failed request does, the cookie jar works on nothing, and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/inet/inet.h"
#include "platform/inet/inet_internal.h"
#include "tests/support/fixture_server.h"

using namespace platform::inet;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

// The loader must not find this name, or the failure checks below would run against a working
// library.
constexpr const char* kAbsent = "libtessarin-absent-curl.so.4";

// Before any test touches the layer (the name is constant-initialised in the library).
const bool kNamed = (set_curl_library_name(kAbsent), true);

Request get(std::string url) {
  Request r;
  r.url = std::move(url);
  r.connect_timeout_ms = 2000;
  r.idle_timeout_ms = 2000;
  return r;
}

// Each table is built directly from a name, so the real library can be tried here although the
// layer itself was given the absent one. With the missing library the calls still return: null for
// handles, URLs and lists, a code other than CURLE_OK for options, and -1 for dates.
TEST(InetWithoutCurl, TheTableLoadsTheRealLibraryAndStandsInForAMissingOne) {
  Curl real("libcurl.so.4");
  ASSERT_TRUE(real.loaded()) << real.load_error();
  EXPECT_TRUE(real.load_error().empty());
  CURL* easy = real.easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(real.set_long(easy, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
  EXPECT_EQ(real.set_str(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
  real.easy_cleanup(easy);
  // The date is 784111777 seconds after the Unix epoch, so a correct result shows that getdate
  // reaches the real function.
  EXPECT_EQ(real.getdate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);

  Curl missing(kAbsent);
  EXPECT_FALSE(missing.loaded());
  EXPECT_NE(missing.load_error().find("libtessarin-absent-curl"), std::string::npos);
  EXPECT_EQ(missing.easy_init(), nullptr);
  EXPECT_EQ(missing.multi_init(), nullptr);
  EXPECT_EQ(missing.share_init(), nullptr);
  EXPECT_EQ(missing.url(), nullptr);
  EXPECT_EQ(missing.slist_append(nullptr, "Accept:"), nullptr);
  EXPECT_NE(missing.set_long(nullptr, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
  EXPECT_EQ(missing.getdate("Sun, 06 Nov 1994 08:49:37 GMT"), -1);
}

TEST(InetWithoutCurl, EveryTransferFailsAsAFailedRequest) {
  ASSERT_TRUE(kNamed);
  FixtureServer server;
  server.route("/page", FixtureAnswer::ok("body", "text/plain"));
  // The second pass checks that a failed load gives the same error and text again, not just on
  // first use.
  for (int i = 0; i < 2; ++i) {
    Response r = perform(get(server.url("/page")));
    EXPECT_EQ(r.error, Error::failed);
    EXPECT_EQ(r.error_text, "libcurl could not be loaded");
    EXPECT_FALSE(r.received);
    EXPECT_TRUE(r.body.empty());
  }
  // The streaming interface has to fail the same way: open() returns false, read() gives 0 bytes
  // at once, and error() still reports the failure afterwards.
  Transfer t(get(server.url("/page")));
  EXPECT_FALSE(t.open());
  char buffer[16];
  EXPECT_EQ(t.read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(t.error(), Error::failed);
  t.abort();  // no handle to wake
  Request with_jar = get(server.url("/page"));
  with_jar.cookies = CookieMode::jar;
  EXPECT_EQ(perform(with_jar).error, Error::failed);
  // The route exists and the server is running, so an empty request list shows that each transfer
  // failed before anything reached the network.
  EXPECT_TRUE(server.requests().empty());
}

TEST(InetWithoutCurl, TheCookieJarHoldsNothingAndDoesNotCrash) {
  ASSERT_TRUE(kNamed);
  CookieJar jar;
  jar.set_cookie("http://example.com/", "a", "1");
  EXPECT_TRUE(jar.lines().empty());
  EXPECT_EQ(jar.cookies_for("http://example.com/"), "");
  jar.clear();
  // The process-wide jar is checked as well as a local one, since it is reached through a
  // different call.
  EXPECT_TRUE(CookieJar::shared().lines().empty());
}

TEST(InetWithoutCurl, SaysOnceOnStderrThatTransfersFail) {
  ASSERT_TRUE(kNamed);
  // A fresh process (re-executed, not forked), so this is the first use of the layer there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Two transfers and a jar must produce a single line: the pattern is anchored at both ends, so a
  // second message would not match. The bracketed reason may be any text without a line break. The
  // re-executed process runs the static initialisers again, so the absent name is set there too.
  EXPECT_EXIT(
      {
        perform(get("http://127.0.0.1:9/"));
        perform(get("http://127.0.0.1:9/"));
        CookieJar jar;
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^tessarin: libtessarin-absent-curl\\.so\\.4 could not be loaded \\([^\n]*\\); every "
      "transfer fails\n$");
}

}  // namespace
