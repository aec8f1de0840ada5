/*
 * Checks the URL part functions and the page fetch, http_fetch_wininet, against local fixture
 * servers. A fetch fills in missing request headers, sends the cookies of the program store,
 * returns the body as received and writes back through the pointers it is given: the method, the
 * header text and the raw answer. The store lives in cookies.txt in the program folder, so the
 * tests plant or read that file around the fetches. Host mappings, the certificate authority and
 * the program folder are process-wide, and a test that sets them puts them back.
 */
#include "core/http_fetch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/paths.h"
#include "platform/inet/inet.h"
#include "tests/core_http/http_test_support.h"
#include "tests/support/file_kinds.h"
#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"

using tessarin::test::bytes_received;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

// The Accept value sent when the caller gives none. It is compared as a whole, so order and
// spacing matter.
const char kLongAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// Without a scheme an address is read as http on port 80, and https gives 443. A port that is no
// number yields 0, and an absent path becomes "/", also in front of a query. The host is put in
// lower case and a user name before it is dropped, while the path keeps its case.
TEST(UrlParts, HostPortAndPath) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"http://WWW.Example.com/a/b?x=1", "www.example.com", 80, "/a/b?x=1"},
      {"HTTP://host:8080/p", "host", 8080, "/p"},
      {"Example.com/index.html", "example.com", 80, "/index.html"},
      {"example.com", "example.com", 80, "/"},
      {"http://host:abc/", "host", 0, "/"},
      {"http://host", "host", 80, "/"},
      {"https://secure.example.com/x", "secure.example.com", 443, "/x"},
      // One reading of the parts: a host that occurs in the scheme is no path, and a query
      // right after the host is none of the host.
      {"http://h/x", "h", 80, "/x"},
      {"http://t/p", "t", 80, "/p"},
      {"http://ht:81/tp", "ht", 81, "/tp"},
      {"http://a.test?q=1", "a.test", 80, "/?q=1"},
      {"http://u@a.test:82/x", "a.test", 82, "/x"},
      {"//a.test/x", "a.test", 80, "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(url_host(c.url), c.host);
    EXPECT_EQ(url_port(c.url), c.port);
    EXPECT_EQ(url_path(c.url), c.path);
  }
}

class PageFetch : public tessarin::test::ProgramFolderTest {};

TEST_F(PageFetch, DefaultsAgentAndTheBodyAsReceived) {
  FixtureServer server;
  // Four GBK bytes that have to come back unchanged: the fetch does not convert the page, even
  // though the answer names its charset.
  std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好
  server.route("/p?q=1", FixtureAnswer::ok(gbk, "text/html; charset=gbk"));
  std::string url = server.url("/p?q=1");
  std::string headers;
  // The optional pointers after the URL are the method, the proxy, the header text, the post data
  // and the raw answer, in that order.
  EXPECT_EQ(bytes_received(http_fetch_wininet(url, nullptr, nullptr, &headers)), gbk);
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "GET");
  EXPECT_EQ(rec.target, "/p?q=1");
  EXPECT_EQ(rec.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(rec.header("Accept"), kLongAccept);
  EXPECT_EQ(rec.header("Referer"), url);
  EXPECT_EQ(rec.header("Accept-Language"), "zh-cn");
  // With no Accept-Encoding sent, the request does not ask for a compressed body.
  EXPECT_FALSE(rec.has_header("Accept-Encoding"));
  // The added defaults are written to the caller's text in this order. The User-Agent is sent too
  // but is not part of that text.
  EXPECT_EQ(headers, std::string("Accept: ") + kLongAccept + "\r\nReferer: " + url +
                         "\r\nAccept-Language: zh-cn\r\n");

  // The second call with the same text finds the defaults and adds none.
  std::string before = headers;
  http_fetch_wininet(url, nullptr, nullptr, &headers);
  EXPECT_EQ(headers, before);
  EXPECT_EQ(server.last_request().header_count("Accept"), 1u);
}

// A folder, a named pipe or a link to nothing at cookies.txt neither ends nor hangs the
// fetches: the cookies live for this run only, which stderr says once, and what stands in
// the file's place is left as it is.
// The page fetch speaks plain http: an https address is refused, never sent in the clear;
// http_get reaches it over https.
TEST_F(PageFetch, AnHttpsAddressIsNeverSentAsPlainHttp) {
  FixtureServer plain;
  // The https address uses the port of a server that speaks plain http. Had the scheme been
  // ignored, the request would have arrived there and been counted.
  const std::string https = "https://127.0.0.1:" + std::to_string(plain.port()) + "/p";
  EXPECT_EQ(bytes_received(http_fetch_wininet(https)), "");
  EXPECT_EQ(plain.request_count(), 0u);

  FixtureServer secure{tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file()};
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  // Port 443 of the made-up name leads to the TLS fixture, so the address needs no port. Both this
  // mapping and the certificate authority are undone below.
  platform::inet::map_host("secure.example.test", 443, "127.0.0.1", secure.port());
  secure.route("/p", FixtureAnswer::ok("secret"));
  EXPECT_EQ(bytes_received(http_get("https://secure.example.test/p")), "secret");
  EXPECT_EQ(secure.request_count(), 1u);
  platform::inet::clear_host_map();
  platform::inet::set_ca_file({});
}

TEST_F(PageFetch, ACookieFileThatIsNoRegularFileKeepsTheCookiesInMemory) {
  FixtureServer server;
  server.route("/set", FixtureAnswer::ok("set").header(
                           "Set-Cookie", "k=1; Path=/; Expires=Fri, 1-Jan-2100 1:1:1 GMT"));
  server.route("/show", FixtureAnswer::ok("show"));
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    // Each kind gets a folder of its own. Changing the program folder makes the store start over
    // there, so the notice is expected once for each kind.
    const std::filesystem::path folder = dir_ / std::string(file_kind_name(kind));
    const std::filesystem::path file = folder / "cookies.txt";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(plant_file_kind(file, kind));
    // symlink_status looks at the link itself and does not follow it, so the later comparison
    // shows whether the planted entry was replaced.
    const auto planted = std::filesystem::symlink_status(file).type();
    set_program_folder(folder);
    testing::internal::CaptureStderr();
    // Opening a named pipe can block until the other end is opened, so the fetches run under a
    // time limit.
    const bool in_time = finishes_within(std::chrono::seconds(20), file, [&] {
      EXPECT_EQ(bytes_received(http_fetch_wininet(server.url("/set"))), "set");
      EXPECT_EQ(bytes_received(http_fetch_wininet(server.url("/show"))), "show");
      EXPECT_EQ(server.last_request().header("Cookie"), "k=1");
      // A further fetch after the store has settled on memory; a notice printed on each fetch
      // would show up in the count below.
      EXPECT_EQ(bytes_received(http_fetch_wininet(server.url("/show"))), "show");
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(in_time) << "a fetch hung on the cookie file";
    EXPECT_EQ(text_count(said, "cookies are kept in memory only"), 1) << said;
    const char* what = kind == FileKind::folder       ? " is a folder;"
                       : kind == FileKind::named_pipe ? " is not a regular file;"
                                                      : " is a symbolic link;";
    EXPECT_NE(said.find(file.string() + what), std::string::npos) << said;
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), planted);
    // Writing through a link to nothing would create the file it points to, so no such file may
    // turn up.
    EXPECT_FALSE(std::filesystem::exists(folder / "cookies.txt.nowhere"));
  }
  set_program_folder(dir_);
}

// "accept:" from the caller counts as an Accept line, so the default is not added and the server
// sees one header with the caller's value.
TEST_F(PageFetch, CallerHeadersCountWhateverTheirCase) {
  FixtureServer server;
  server.route("/p", FixtureAnswer::ok("x"));
  std::string headers = "accept: text/html\r\nAccept-Language: en\r\n";
  http_fetch_wininet(server.url("/p"), nullptr, nullptr, &headers);
  auto rec = server.last_request();
  EXPECT_EQ(rec.header_count("Accept"), 1u);
  EXPECT_EQ(rec.header("Accept"), "text/html");
  EXPECT_EQ(rec.header("Accept-Language"), "en");

  // "Accept-Language: " alone is no "Accept: " line.
  std::string only_language = "Accept-Language: en\r\n";
  http_fetch_wininet(server.url("/p"), nullptr, nullptr, &only_language);
  EXPECT_EQ(server.last_request().header("Accept"), kLongAccept);
}

TEST_F(PageFetch, MethodsAndPostBodies) {
  FixtureServer server;
  server.route("/form", FixtureAnswer::ok("ok"));
  std::string url = server.url("/form");

  std::string post = "POST";
  // The length is counted in bytes: 5 for "name=" and 2 for the character give the Content-Length
  // of 7.
  std::string data = "name=\xC4\xE3";  // a GBK character counts 2 bytes
  std::string headers;
  EXPECT_EQ(bytes_received(http_fetch_wininet(url, &post, nullptr, &headers, &data)), "ok");
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, data);
  EXPECT_EQ(rec.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(rec.header("Content-Length"), "7");
  // The two lines go to the caller's text on every call.
  http_fetch_wininet(url, &post, nullptr, &headers, &data);
  // Unlike the Accept defaults, which are looked for first, the content lines are appended each
  // time, so two calls with the same text leave two of them.
  EXPECT_EQ(text_count(headers, "Content-Length: 7"), 2);

  // With empty data the method stays POST, but no body and no Content-Type are sent.
  std::string empty_post = "POST";
  std::string nothing;
  http_fetch_wininet(url, &empty_post, nullptr, nullptr, &nothing);
  rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, "");
  EXPECT_FALSE(rec.has_header("Content-Type"));

  // A method other than the exact text POST becomes GET, in the caller's string as well, and the
  // post data is not sent. Lower case "get" is rewritten too. The loop copies the text because the
  // call changes it.
  for (std::string m : {"PUT", "", "get"}) {
    SCOPED_TRACE(m);
    http_fetch_wininet(url, &m, nullptr, nullptr, &data);
    EXPECT_EQ(m, "GET");
    EXPECT_EQ(server.last_request().method, "GET");
    EXPECT_EQ(server.last_request().body, "");
  }
}

TEST_F(PageFetch, ErrorPagesAndFailures) {
  FixtureServer server;
  server.route("/missing", FixtureAnswer::status_only(404, "not here"));
  std::string raw = "untouched";
  // An error page counts as a page: its body is returned just like that of a 200 answer.
  EXPECT_EQ(bytes_received(http_fetch_wininet(server.url("/missing"), nullptr, nullptr, nullptr,
                                              nullptr, &raw)),
            "not here");
  // rfind from position 0 tests the beginning, so the raw text has to open with the status line.
  EXPECT_EQ(raw.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);

  // https is not understood: its host becomes "https" and the fetch yields nothing.
  std::string headers;
  std::string method = "put";
  EXPECT_EQ(bytes_received(http_fetch_wininet("https://127.0.0.1:1/x", &method, nullptr, &headers)),
            "");
  // The method is put right in the caller's string even though this fetch yields nothing.
  EXPECT_EQ(method, "GET");
  EXPECT_EQ(server.request_count(), 1u);

  // The server is gone at the end of the block, which leaves a port number where nothing listens
  // and the connection fails.
  int port;
  {
    FixtureServer gone;
    port = gone.port();
  }
  std::string no_raw = "kept";
  EXPECT_EQ(bytes_received(http_fetch_wininet("127.0.0.1:" + std::to_string(port) + "/", nullptr,
                                              nullptr, nullptr, nullptr, &no_raw)),
            "");
  // A failed fetch clears the raw text, so a caller does not take the former content for an
  // answer.
  EXPECT_EQ(no_raw, "");
}

// Through a proxy the request line carries the whole address with the host in lower case, so that
// the proxy knows where to go. The Host header leaves out the default port 80.
TEST_F(PageFetch, ProxyAndHostName) {
  FixtureServer proxy;
  proxy.route("/news", FixtureAnswer::ok("proxied"));
  std::string p = proxy.host_port();
  EXPECT_EQ(bytes_received(http_fetch_wininet("http://News.Example.test/news", nullptr, &p)),
            "proxied");
  auto rec = proxy.last_request();
  EXPECT_EQ(rec.target, "http://news.example.test/news");
  EXPECT_EQ(rec.header("Host"), "news.example.test");

  FixtureServer site;
  site.route("/news", FixtureAnswer::ok("mapped"));
  // The mapping is for the name together with port 8080. The Host header below still shows the
  // port from the URL and not the one the fixture listens on.
  platform::inet::map_host("news.example.test", 8080, "127.0.0.1", site.port());
  EXPECT_EQ(bytes_received(http_fetch_wininet("http://news.example.test:8080/news")), "mapped");
  EXPECT_EQ(site.last_request().header("Host"), "news.example.test:8080");
  platform::inet::clear_host_map();
}

// The first answer sets the cookie and the second request has to send it, though the two calls
// share nothing but the program store. In the file a tab stands between the name and the value.
TEST_F(PageFetch, CookiesOfTheProgramStoreAreKeptAndSent) {
  FixtureServer server;
  server.route("/login", FixtureAnswer::ok("in").header(
                             "Set-Cookie", "sid=42; expires=Fri, 1-Jan-2100 1:1:1 GMT; path=/"));
  server.route("/page", FixtureAnswer::ok("page"));
  http_fetch_wininet(server.url("/login"));
  http_fetch_wininet(server.url("/page"));
  EXPECT_EQ(server.last_request().header("Cookie"), "sid=42");
  std::string saved = read_file(program_folder() / "cookies.txt");
  EXPECT_NE(saved.find("sid\t42"), std::string::npos);
}

TEST_F(PageFetch, TheCookieFileIsLeftAloneUntilACookieChanges) {
  // One sound cookie line between two damaged ones; the last has no line end.
  const std::string damaged =
      "not a cookie line\n.example.test\tTRUE\t/\tFALSE\t4102444800\tk\tv\n\x01\x02 broken";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the first fetch loads it.
  std::ofstream(program_folder() / "cookies.txt", std::ios::binary) << damaged;
  FixtureServer server;
  server.route("/plain", FixtureAnswer::ok("plain"));
  server.route("/session", FixtureAnswer::ok("s").header("Set-Cookie", "s=1; path=/"));
  server.route("/kept", FixtureAnswer::ok("k").header(
                            "Set-Cookie", "p=2; expires=Fri, 1-Jan-2100 1:1:1 GMT; path=/"));
  http_fetch_wininet(server.url("/plain"));
  http_fetch_wininet(server.url("/session"));  // a cookie for this run only
  EXPECT_EQ(program_cookie_jar().cookies_for("http://www.example.test/"), "k=v");
  // A page without cookies and a cookie for this run give nothing to save, so the file is still
  // the same byte for byte.
  EXPECT_EQ(read_file(program_folder() / "cookies.txt"), damaged);

  // A cookie with an expiry date causes the file to be written anew from the store: the sound line
  // and the new cookie are in it, and the damaged lines are gone.
  http_fetch_wininet(server.url("/kept"));
  std::string saved = read_file(program_folder() / "cookies.txt");
  EXPECT_NE(saved.find("\tk\tv\n"), std::string::npos);
  EXPECT_NE(saved.find("\tp\t2\n"), std::string::npos);
  EXPECT_EQ(saved.find("broken"), std::string::npos);
}

TEST_F(PageFetch, AStalledFetchEndsWhenTheStepIsEnded) {
  FixtureServer server;
  FixtureAnswer a = FixtureAnswer::ok("late");
  // The answer is held back for 30 seconds. The limit of 10 seconds below therefore passes when
  // the check ended the wait, and not when the answer came.
  a.delay_before_ms = 30000;
  server.route("/stall", a);
  auto start = std::chrono::steady_clock::now();
  // The fetch asks this function while it waits and gives up once it returns true, here after 200
  // ms. The check applies until the object goes out of scope, and an ended fetch yields an empty
  // body.
  platform::inet::ScopedCancelCheck check(
      [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); });
  EXPECT_EQ(bytes_received(http_fetch_wininet(server.url("/stall"))), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
