/*
 * Runs the program's requests against fixture servers and compares three things: the bytes
 * returned, the texts and status written through the optional pointers, and what the server
 * recorded. The tests of the cookie, header and URL text helpers need no server and no program
 * folder. The others start in a fresh folder, because cookies may be kept between requests. Some
 * state outlasts a request: the certificate file given to set_ca_file stays set for the requests
 * that follow, so tests that set it clear it at their end, and the client object keeps its last
 * body and error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/http_client.h"
#include "core/http_fetch.h"
#include "core/winhttp_request.h"
#include "core/wininet_request.h"
#include "platform/inet/inet.h"
#include "tests/core_http/http_test_support.h"
#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"

using tessarin::test::bytes_received;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

TEST(CookieText, HeaderSplittersAndMerge) {
  // The name ends at the first colon and loses the blanks around it; the later colons, in http:
  // and before 8080, belong to the value.
  EXPECT_EQ(header_name("  Referer : http://a:8080/x "), "Referer");
  EXPECT_EQ(header_value("Referer: http://a:8080/x"), "http://a:8080/x");
  EXPECT_EQ(header_name("no colon"), "");
  EXPECT_EQ(header_value("no colon"), "");
  // The byte pair A1 A1, a wide blank in GBK, is trimmed at both ends together with plain spaces,
  // while the tab inside stays.
  EXPECT_EQ(trim_spaces("\xA1\xA1 a\tb \xA1\xA1"), "a\tb");
  EXPECT_EQ(trim_spaces("\tx\r\n"), "\tx\r\n");  // tabs and line ends are no blanks

  // Fresh cookies come first and win over old ones of the same name: b=2 replaces b=0, and c=3 is
  // carried over. The merged text is both returned and written back to the first argument, while
  // the second is rewritten with bare semicolons.
  std::string old_cookies = "b=0; c=3";
  std::string fresh = "a=1; b=2";
  EXPECT_EQ(merge_cookies(old_cookies, fresh), "a=1; b=2; c=3");
  EXPECT_EQ(old_cookies, "a=1; b=2; c=3");
  EXPECT_EQ(fresh, "a=1;b=2");

  // A repeated item is kept once, and the value "deleted" removes its cookie: y=2 goes and
  // y=deleted is not stored in its place, which leaves x=1.
  std::string repeated = "x=1; x=1; y=2";
  std::string deleted = "y=deleted";
  EXPECT_EQ(merge_cookies(repeated, deleted), "x=1");
  EXPECT_EQ(remove_duplicate_items("a; b; a; c", "; "), "a; b; c");
  // Positions count from 1, so the second item gives 2, and a miss gives -1 rather than 0.
  EXPECT_EQ(find_text_in_array({"a", "b"}, "b"), 2);
  EXPECT_EQ(find_text_in_array({"a"}, "z"), -1);
  EXPECT_EQ(cookie_name(" k = v"), "k");
  EXPECT_TRUE(cookie_list_has_name({"a=1", "B=2"}, "B"));
  // Cookie names are compared with case: a=1 does not count as a cookie named A.
  EXPECT_FALSE(cookie_list_has_name({"a=1"}, "A"));
}

TEST(CookieText, CookiesSetByHeaders) {
  // Both spellings of the header name become Set-Cookie, so later searches can look for one form.
  std::string headers = normalise_set_cookie(
      "Content-Type: text/html\r\nset-cookie: x=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT\r\n"
      "SET-COOKIE: plain=1\r\n");
  EXPECT_NE(headers.find("Set-Cookie: x=deleted"), std::string::npos);
  EXPECT_NE(headers.find("Set-Cookie: plain=1"), std::string::npos);
  // Attributes after the first semicolon are dropped, but x=deleted stays in the list: the removal
  // is left to the merge, which needs to see the marker.
  EXPECT_EQ(cookies_set_by(headers), "x=deleted; plain=1");
  EXPECT_EQ(cookies_set_by("Content-Type: a\r\n"), "");
}

class WinHttp : public tessarin::test::ProgramFolderTest {};

TEST_F(WinHttp, DefaultHeadersExactly) {
  FixtureServer server;
  server.route("/w", FixtureAnswer::ok("body"));
  std::string url = server.url("/w");
  std::string headers;
  // No server answers with -5, so the 200 checked below must have been written by the call.
  int status = -5;
  // Method number 7 stands for no verb of its own and falls back to GET, as the recorded request
  // shows.
  EXPECT_EQ(bytes_received(
                http_request_winhttp(url, 7, {}, nullptr, nullptr, &headers, nullptr, &status)),
            "body");
  EXPECT_EQ(status, 200);
  // The header text works in both directions: passed in empty, it comes back with the defaults
  // that were sent, joined by line breaks with none at the end. The default Referer is the
  // requested URL itself.
  EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + url +
                         "\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE "
                         "9.0; Windows NT 6.1)\r\nContent-Type: application/x-www-form-urlencoded");
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "GET");
  EXPECT_EQ(rec.header("Accept"), "*/*");
  EXPECT_EQ(rec.header("Referer"), url);
  EXPECT_EQ(rec.header("Accept-Language"), "zh-cn");
  EXPECT_EQ(rec.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(rec.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(rec.has_header("Cookie"));
}

TEST_F(WinHttp, CaseRespectedAndLaterLinesReplace) {
  FixtureServer server;
  server.route("/w", FixtureAnswer::ok("b"));
  // The lower-case name is not recognised as a User-Agent the caller has given, so the default
  // line is added after it. When the lines are set on the request, names match in any case and the
  // later one replaces the earlier, so "mine" is lost and one header goes out.
  std::string headers = "user-agent: mine\r\nX-A: 1";
  http_request_winhttp(server.url("/w"), 0, {}, nullptr, nullptr, &headers);
  auto rec = server.last_request();
  EXPECT_NE(headers.find("User-Agent: Mozilla/4.0"), std::string::npos);
  EXPECT_EQ(rec.header_count("User-Agent"), 1u);
  EXPECT_EQ(rec.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(rec.header("X-A"), "1");
}

TEST_F(WinHttp, VerbsBodiesStatusAndCookies) {
  FixtureServer server;
  // The names differ in case and one cookie is a deletion, so this answer exercises both the
  // renaming and the merge. Its 403 shows that an error status still delivers its body and
  // cookies.
  server.route("/login",
               FixtureAnswer::status_only(403, "no")
                   .header("Set-Cookie", "a=1; path=/")
                   .header("set-cookie", "b=2")
                   .header("Set-Cookie", "x=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT"));
  std::string url = server.url("/login");
  std::string cookies = "b=0; c=3; x=9";
  std::string fresh, response;
  int status = 0;
  EXPECT_EQ(bytes_received(
                http_request_winhttp(url, 1, "t=1", &cookies, &fresh, nullptr, &response, &status)),
            "no");
  EXPECT_EQ(status, 403);
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, "t=1");
  EXPECT_EQ(rec.header("Cookie"), "b=0; c=3; x=9");
  // The header text handed back has no status line, unlike the one from http_request_wininet.
  EXPECT_EQ(response.find("HTTP/"), std::string::npos);
  EXPECT_EQ(text_count(response, "Set-Cookie:"), 3);
  // The old text b=0; c=3; x=9 went out unchanged. Afterwards a=1 is added, b becomes 2, c=3 stays
  // and x is removed, while the fresh text still shows x=deleted.
  EXPECT_EQ(fresh, "a=1;b=2;x=deleted");
  EXPECT_EQ(cookies, "a=1; b=2; c=3");

  // When a byte body is given it is sent instead of the text argument. The explicit length of 2
  // matters, since the first byte is zero and would end a C string.
  http_request_winhttp(url, 1, "text", nullptr, nullptr, nullptr, nullptr, nullptr, false,
                       std::string("\x00\x01", 2));
  EXPECT_EQ(server.last_request().body, std::string("\x00\x01", 2));

  std::string empty;
  http_request_winhttp(url, 2);
  EXPECT_EQ(server.last_request().method, "HEAD");
}

TEST_F(WinHttp, RedirectsTimeoutsAndFailures) {
  FixtureServer server;
  server.route("/r", FixtureAnswer::redirect(301, "/t"));
  server.route("/t", FixtureAnswer::ok("target"));
  FixtureAnswer slow = FixtureAnswer::ok("late");
  // Twenty seconds is longer than the ten allowed below, so a request that merely waited for the
  // answer would fail the test.
  slow.delay_before_ms = 20000;
  server.route("/slow", slow);

  int status = 0;
  EXPECT_EQ(bytes_received(http_request_winhttp(server.url("/r"), 0, {}, nullptr, nullptr, nullptr,
                                                nullptr, &status)),
            "target");
  EXPECT_EQ(status, 200);
  // The last argument turns following off, so the 301 itself is reported instead of the 200 of its
  // target.
  http_request_winhttp(server.url("/r"), 0, {}, nullptr, nullptr, nullptr, nullptr, &status, true);
  EXPECT_EQ(status, 301);

  // A failed request still resets its outputs: the status becomes 0, and the response and fresh
  // texts become empty. The caller's cookies still pass through the merge with nothing fresh, so "
  // k = v " is tidied to k=v and old=deleted is dropped.
  std::string cookies = " k = v ; old=deleted";
  std::string fresh = "unchanged", response = "unchanged";
  status = 7;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bytes_received(http_request_winhttp(server.url("/slow"), 0, {}, &cookies, &fresh,
                                                nullptr, &response, &status, false, {}, {}, 1)),
            "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(response, "");
  EXPECT_EQ(fresh, "");
  EXPECT_EQ(cookies, "k=v");

  // Interim answers never stretch the time-out.
  server.route_raw(
      "/interim",
      tessarin::test::RawAnswer().then("HTTP/1.1 102 Processing\r\n\r\n", 100).repeated());
  // The server repeats 102 answers without a final one, so a time-out that started afresh with
  // each answer would not run out.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(bytes_received(http_request_winhttp(server.url("/interim"), 0, {}, nullptr, nullptr,
                                                nullptr, nullptr, &status, false, {}, {}, 1)),
            "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(status, 0);

  // The caller's object keeps its time-outs when asked with -1.
  WinHttpRequestObject object;
  // The time-out is given in seconds and stored in milliseconds, so 30 becomes 30000. The three
  // calls share one object and must stay in this order: the -1 check holds because this call left
  // 30000 behind.
  http_request_winhttp(server.url("/t"), 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr, false,
                       {}, {}, 30, {}, {}, 1, &object);
  EXPECT_EQ(object.receive_timeout_ms, 30000);
  http_request_winhttp(server.url("/t"), 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr, false,
                       {}, {}, -1, {}, {}, 1, &object);
  EXPECT_EQ(object.connect_timeout_ms, 30000);
  // Zero selects the default of 15 seconds and overwrites what the object held, unlike -1.
  http_request_winhttp(server.url("/t"), 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr, false,
                       {}, {}, 0, {}, {}, 1, &object);
  EXPECT_EQ(object.send_timeout_ms, 15000);
}

TEST_F(WinHttp, LongHeadersAndCookiesArriveWhole) {
  FixtureServer server;
  // Long enough to overrun a header buffer of, say, 4096 bytes, so a reader that cuts the text
  // would lose the end of the value.
  std::string long_value(6000, 'v');
  server.route("/h", FixtureAnswer::ok("h")
                         .header("X-Long", long_value)
                         .header("Set-Cookie", "big=" + std::string(400, 'c')));
  std::string response, fresh;
  std::string cookies;
  http_request_winhttp(server.url("/h"), 0, {}, &cookies, &fresh, nullptr, &response);
  EXPECT_NE(response.find("X-Long: " + long_value + "\r\n"), std::string::npos);
  EXPECT_EQ(fresh, "big=" + std::string(400, 'c'));
  std::string raw;
  http_request_wininet(server.url("/h"), 0, {}, nullptr, nullptr, nullptr, &raw);
  EXPECT_NE(raw.find("X-Long: " + long_value + "\r\n"), std::string::npos);

  // Starts at 5 so that the 0 below shows that a request which could not be opened still writes
  // its status.
  int status = 5;
  EXPECT_EQ(bytes_received(http_request_winhttp(server.host_port() + "/h", 0, {}, nullptr, nullptr,
                                                nullptr, nullptr, &status)),
            "");  // no scheme: the request object cannot open it
  EXPECT_EQ(status, 0);
}

TEST_F(WinHttp, ProxyWithCredentialsAndHttps) {
  FixtureServer proxy;
  proxy.route("/p", FixtureAnswer::ok("proxied"));
  // The host name need not resolve: the proxy receives the full URL as its request target and
  // answers in the host's place. With no target argument, the user name and password go to the
  // proxy.
  EXPECT_EQ(bytes_received(http_request_winhttp("http://shop.example.test/p", 0, {}, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, false, {},
                                                proxy.host_port(), 0, "u", "p")),
            "proxied");
  auto rec = proxy.last_request();
  EXPECT_EQ(rec.target, "http://shop.example.test/p");
  EXPECT_EQ(rec.header("Proxy-Authorization"), "Basic dTpw");

  FixtureServer tls(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  tls.route("/s", FixtureAnswer::ok("secure"));
  int status = 0;
  // This request must come before set_ca_file, since it shows the failure while the fixture's
  // certificate is still unknown.
  EXPECT_EQ(bytes_received(http_request_winhttp(tls.url("/s"), 0, {}, nullptr, nullptr, nullptr,
                                                nullptr, &status)),
            "");
  EXPECT_EQ(status, 0);  // a certificate nobody vouches for fails the request
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  EXPECT_EQ(bytes_received(http_request_winhttp(tls.url("/s"), 0, {}, nullptr, nullptr, nullptr,
                                                nullptr, &status)),
            "secure");
  // Clearing the setting keeps later tests in this process from accepting the fixture's
  // certificate.
  platform::inet::set_ca_file({});
}

TEST_F(WinHttp, CredentialsGoOnlyWhereTheyAreSet) {
  FixtureServer server;
  server.route("/open", FixtureAnswer::ok("open"));
  for (int target : {0, 1}) {
    SCOPED_TRACE(target);  // without a proxy no credentials are set, for either target
    EXPECT_EQ(
        bytes_received(http_request_winhttp(server.url("/open"), 0, {}, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, false, {}, {}, 0, "u", "p", target)),
        "open");
    EXPECT_FALSE(server.last_request().has_header("Authorization"));
    EXPECT_FALSE(server.last_request().has_header("Proxy-Authorization"));
  }

  // Through a proxy, the server's credentials answer its challenge and are never sent unasked.
  FixtureServer proxy;
  // The proxy plays the guarded server as well: it answers 401 until the request carries the
  // expected Authorization header.
  proxy.route("/guarded", [](const tessarin::test::RecordedRequest& rec) {
    if (rec.header("Authorization") == "Basic dTpw") return FixtureAnswer::ok("inside");
    return FixtureAnswer::status_only(401, "who?")
        .header("WWW-Authenticate", "Basic realm=\"shop\"");
  });
  // The last argument, 0, aims the credentials at the server instead of the proxy.
  EXPECT_EQ(bytes_received(http_request_winhttp("http://shop.example.test/guarded", 0, {}, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, false, {},
                                                proxy.host_port(), 0, "u", "p", 0)),
            "inside");
  auto requests = proxy.requests();
  // Stops the test here unless both requests arrived, because the checks below index the list. The
  // first is the bare attempt that drew the 401, the second the repeat with credentials.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].has_header("Authorization"));
  EXPECT_EQ(requests[1].header("Authorization"), "Basic dTpw");
  EXPECT_FALSE(requests[1].has_header("Proxy-Authorization"));
}

TEST_F(WinHttp, BothRequestsRefuseARedirectFromHttpsToHttp) {
  FixtureServer plain;
  plain.route("/plain", FixtureAnswer::ok("plain"));
  FixtureServer tls(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  tls.route("/s", FixtureAnswer::redirect(302, plain.url("/plain")));
  // Without this the TLS connection itself would fail and give status 0, and the redirect rule
  // would not be reached.
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  int status = 0;
  EXPECT_EQ(bytes_received(http_request_winhttp(tls.url("/s"), 0, {}, nullptr, nullptr, nullptr,
                                                nullptr, &status)),
            "");
  // The refused redirect is handed back as the answer: its own status, 302, with empty bytes.
  EXPECT_EQ(status, 302);
  std::string raw;
  EXPECT_EQ(
      bytes_received(http_request_wininet(tls.url("/s"), 0, {}, nullptr, nullptr, nullptr, &raw)),
      "");
  EXPECT_EQ(raw.rfind("HTTP/1.1 302", 0), 0u);
  EXPECT_EQ(plain.request_count(), 0u);  // so no Referer ever went out in clear
  platform::inet::set_ca_file({});
}

TEST(UrlPartsEx, HostPortPath) {
  // Without a scheme the URL counts as http, hence port 80, and the host is put into lower case.
  EXPECT_EQ(url_host_ex("Example.com/x"), "example.com");
  EXPECT_EQ(url_port_ex("Example.com/x"), 80);
  EXPECT_EQ(url_host_ex("https://A.b.Example.com/x"), "a.b.example.com");
  EXPECT_EQ(url_port_ex("https://a.example.com/x"), 443);
  EXPECT_EQ(url_port_ex("http://a.example.com:8080/x"), 8080);
  EXPECT_EQ(url_path_ex("http://a.example.com:8080/x?y=1"), "/x?y=1");
  EXPECT_EQ(url_path_ex("https://a.example.com"), "/");
  // The last argument is the number of labels kept in front of the main domain: 1 keeps c of
  // a.b.c. The first flag asks for the main domain alone and overrides that number, and the second
  // appends the port.
  EXPECT_EQ(url_host_ex("http://a.b.c.example.com/", false, false, 1), "c.example.com");
  EXPECT_EQ(url_host_ex("http://a.b.c.example.com/", true, false, 1), "example.com");
  EXPECT_EQ(url_host_ex("http://a.b.example.com:8080/", true), "example.com");
  EXPECT_EQ(url_host_ex("http://a.b.example.com:8080/", false, true), "a.b.example.com:8080");
  // A negative number on a host with nothing to cut gives the whole host, not an empty text.
  EXPECT_EQ(url_host_ex("http://short.com/", false, false, -4), "short.com");
}

class WinInet : public tessarin::test::ProgramFolderTest {};

TEST_F(WinInet, DefaultsAgentAndBodies) {
  FixtureServer server;
  server.route("/u", FixtureAnswer::ok("answer"));
  std::string url = server.url("/u");
  // Here the caller's agent line is found whatever its case, and its value is trimmed before
  // sending. The http_request_winhttp test above has the opposite outcome, with the default
  // winning.
  std::string headers = "X-First: 1\r\nuser-agent:  Reporter/2 \r\nX-Last: 3";
  std::string bytes;
  EXPECT_EQ(bytes_received(http_request_wininet(url, 1, "a=\xC4\xE3", nullptr, nullptr, &headers,
                                                nullptr, false, &bytes)),
            "answer");
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.header("User-Agent"), "Reporter/2");
  EXPECT_EQ(rec.header("Accept"), "*/*");
  EXPECT_EQ(rec.header("Referer"), url);
  EXPECT_EQ(rec.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(rec.body, "a=\xC4\xE3");
  EXPECT_EQ(bytes, "a=\xC4\xE3");
  // The caller's lines come back untouched, odd spacing included, and the missing defaults are
  // appended. No User-Agent line is among them, since the caller gave one.
  EXPECT_EQ(
      headers,
      "X-First: 1\r\nuser-agent:  Reporter/2 \r\nX-Last: 3\r\nAccept: */*\r\nReferer: " + url +
          "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded");

  http_request_wininet(url);
  EXPECT_EQ(server.last_request().header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(server.last_request().method, "GET");

  // The body of a HEAD still counts in its Content-Length: "probe" has 5 bytes.
  http_request_wininet(url, 2, "probe");
  rec = server.last_request();
  EXPECT_EQ(rec.method, "HEAD");
  EXPECT_EQ(rec.header("Content-Length"), "5");  // the server reads no body of a HEAD
}

TEST_F(WinInet, CookieTextSwitchesTheStoreOff) {
  FixtureServer server;
  server.route("/c", FixtureAnswer::ok("c").header("Set-Cookie", "sid=1; path=/"));
  std::string url = server.url("/c");

  std::string cookies;  // passed, even though empty
  std::string fresh;
  http_request_wininet(url, 0, {}, &cookies, &fresh);
  EXPECT_EQ(cookies, "sid=1");
  EXPECT_EQ(fresh, "sid=1");
  // The text filled by the first call is what sends the cookie now; the jar, checked next, still
  // holds nothing for this URL.
  http_request_wininet(url, 0, {}, &cookies);
  EXPECT_EQ(server.last_request().header("Cookie"), "sid=1");
  EXPECT_EQ(program_cookie_jar().cookies_for(url), "");

  // Without a cookie text the program's store keeps and sends them.
  http_request_wininet(url);
  // The first call stores the cookie and this one sends it, so both are needed.
  http_request_wininet(url);
  EXPECT_EQ(server.last_request().header("Cookie"), "sid=1");
  EXPECT_EQ(program_cookie_jar().cookies_for(url), "sid=1");
}

TEST_F(WinInet, NoHeaderLineIsMadeFromALineBreak) {
  FixtureServer server;
  // A raw route records the header bytes as sent (the server library decodes %-escapes).
  server.route_raw(
      "/x%0D%0AX-Injected:%20yes",
      tessarin::test::RawAnswer().then("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  HttpClient client;
  // The four entry points, with the URL and a caller's header text.
  const std::function<void(const std::string&, std::string)> entry_points[] = {
      [](const std::string& url, std::string headers) {
        // Each entry takes the header text by value, so lines that a request adds to it do not
        // carry over into the next call.
        http_fetch_wininet(url, nullptr, nullptr, &headers);
      },
      [&](const std::string& url, std::string headers) {
        client.request(url, {}, nullptr, &headers);
      },
      [](const std::string& url, std::string headers) {
        http_request_winhttp(url, 0, {}, nullptr, nullptr, &headers);
      },
      [](const std::string& url, std::string headers) {
        http_request_wininet(url, 0, {}, nullptr, nullptr, &headers);
      },
  };
  for (size_t i = 0; i < std::size(entry_points); ++i) {
    SCOPED_TRACE(i);
    // A URL is encoded, in the request line and in the default Referer alike.
    server.clear_requests();
    // The URL holds a real line break and a blank. In the request line they become %0D%0A and %20,
    // while in the Referer the line break is encoded and the blank stays.
    entry_points[i](server.url("/x\r\nX-Injected: yes"), "");
    ASSERT_EQ(server.request_count(), 1u);
    auto rec = server.last_request();
    EXPECT_FALSE(rec.has_header("X-Injected"));
    EXPECT_EQ(rec.path, "/x%0D%0AX-Injected:%20yes");
    EXPECT_EQ(rec.header("Referer"), server.url("/x%0D%0AX-Injected: yes"));
    // A caller's header value with a line break of its own is refused: nothing is sent.
    server.clear_requests();
    // A lone line feed does not separate lines of the header text, so it counts as part of the X-A
    // value and the request is refused.
    entry_points[i](server.url("/y"), "X-A: 1\nX-Injected: yes\r\n");
    // The explicit length carries the text past its zero byte; built as a plain C string it would
    // end after "X-A: 1" and look harmless.
    entry_points[i](server.url("/y"), std::string("X-A: 1\0X-Injected: yes", 23));
    EXPECT_EQ(server.request_count(), 0u);
  }
}

TEST_F(WinInet, ProxyPrefixAndRedirects) {
  FixtureServer proxy;
  proxy.route("/p", FixtureAnswer::redirect(302, "/q"));
  proxy.route("/q", FixtureAnswer::ok("q"));
  std::string raw;
  EXPECT_EQ(
      bytes_received(http_request_wininet("http://report.example.test/p", 0, {}, nullptr, nullptr,
                                          nullptr, &raw, false, nullptr, proxy.host_port())),
      "q");
  // The relative target /q is resolved against the original host, not the proxy's address, and the
  // second request goes through the proxy too.
  EXPECT_EQ(proxy.last_request().target, "http://report.example.test/q");
  http_request_wininet("http://report.example.test/p", 0, {}, nullptr, nullptr, nullptr, &raw, true,
                       nullptr, proxy.host_port());
  EXPECT_EQ(raw.rfind("HTTP/1.1 302", 0), 0u);
}

// Every request of the program treats a broken body as a failed request: empty bytes,
// never the part that arrived.
class BrokenBodies : public tessarin::test::ProgramFolderTest {};

TEST_F(BrokenBodies, EveryRequestGivesNothingForABodyCutShortEndlessOrTooSlow) {
  using tessarin::test::RawAnswer;
  FixtureServer server;
  server.route("/whole", FixtureAnswer::ok("<html>whole</html>"));
  server.route_raw("/chunked-cut", RawAnswer::chunked_cut_short("<html><li>part"));
  server.route_raw("/length-cut", RawAnswer::length_cut_short("<html><li>part", 500));
  // The length has twenty digits and exceeds the largest 64-bit number, 18446744073709551615, so
  // it must count as a failure and not wrap round to some smaller length.
  server.route_raw("/huge-length-cut",
                   RawAnswer().then("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                    "Content-Length: 99999999999999999999\r\n\r\n<html><li>part"));
  server.route_raw("/endless", RawAnswer::endless_chunks());
  server.route_raw("/trickle", RawAnswer::trickle(50));
  // The cap is 1 << 20, or 1048576 bytes, and the deadline one second. The object has to live as
  // long as the requests below, because an endless answer can be stopped only by such a limit.
  platform::inet::ScopedPageLimits limits({.max_body_bytes = 1 << 20, .deadline_ms = 1000});

  HttpClient client;
  struct Fetcher {
    const char* name;
    std::function<std::string(const std::string&)> fetch;
  };
  // Wrapping the bodies in bytes_received gives these entries the same signature as get_page_text,
  // which already returns text. Both client entries share one client, so it must stay usable after
  // a failed request.
  const Fetcher fetchers[] = {
      {"page fetch",
       [](const std::string& url) { return bytes_received(http_fetch_wininet(url)); }},
      {"WinINet request",
       [](const std::string& url) { return bytes_received(http_request_wininet(url)); }},
      {"WinHttp request",
       [](const std::string& url) { return bytes_received(http_request_winhttp(url)); }},
      {"client request",
       [&](const std::string& url) { return bytes_received(client.request(url)); }},
      {"client page text", [&](const std::string& url) { return client.get_page_text(url); }},
  };
  for (const auto& f : fetchers) {
    SCOPED_TRACE(f.name);
    // The good page comes first: it shows that this fetch works, so an empty result below means a
    // refused body and not a broken setup.
    EXPECT_EQ(f.fetch(server.url("/whole")), "<html>whole</html>");
    for (const char* path :
         {"/chunked-cut", "/length-cut", "/huge-length-cut", "/endless", "/trickle"}) {
      SCOPED_TRACE(path);
      auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(f.fetch(server.url(path)), "");
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
  }
  // The client says which of its requests failed, and keeps no part of the body.
  client.request(server.url("/whole"));
  EXPECT_EQ(client.last_request_error, 0);
  // The order good, cut, good matters: the cut request must empty the body left by the first and
  // set the error to 1, and the last must bring both back.
  client.request(server.url("/length-cut"));
  EXPECT_EQ(client.last_request_error, 1);
  EXPECT_EQ(bytes_received(client.body), "");
  client.request(server.url("/whole"));
  EXPECT_EQ(client.last_request_error, 0);
  EXPECT_EQ(bytes_received(client.body), "<html>whole</html>");
}

}  // namespace
