/*
 * Drives the HTTP client and the cookie jar of platform::inet end to end. A typical test scripts
 * answers by path on a FixtureServer, builds a Request with get(), runs it with perform() or reads
 * it through a Transfer, then checks both the Response and what the server recorded. The CA file,
 * the host map and the page limits outlive a request, so a test that changes them puts them back
 * for the tests after it. The cookie tests use a jar directly, through requests, or through a file
 * shared with other jars and processes.
 */
#include "platform/inet/inet.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"
#include "tests/support/stopped_lock_holder.h"

namespace fs = std::filesystem;
using namespace platform::inet;
using tessarin::test::bytes_received;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;
using Framing = FixtureAnswer::Framing;

namespace {

// The process id keeps test runs at the same time apart, and the clock count keeps folders of one
// process apart. The caller removes the folder.
fs::path temp_dir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() /
                 ("tessarin-inet-" + tag + "-" + std::to_string(::getpid()) + "-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  return dir;
}

// Both time-outs are 5 s here. Everything else keeps the defaults of Request, so a test sets just
// the fields it is about.
Request get(std::string url) {
  Request r;
  r.url = std::move(url);
  r.connect_timeout_ms = 5000;
  r.idle_timeout_ms = 5000;
  return r;
}

TEST(InetPerform, SendsOnlyTheCallersHeadersAndReturnsRawBytes) {
  FixtureServer server;
  // The length of 7 is given because the second byte is zero: built from the literal alone, the
  // string would end after "a".
  std::string body("a\0b\xC4\xE3\r\n", 7);
  server.route("/page?x=1", FixtureAnswer::ok(body, "text/html; charset=gbk").header("X-Two", "2"));
  Request r = get(server.url("/page?x=1"));
  r.user_agent = "Agent/1";
  r.headers = {"Accept-Language: zh-cn", "X-Mine: a:b"};
  Response resp = perform(r);
  EXPECT_EQ(resp.error, Error::none);
  EXPECT_EQ(resp.status, 200);
  EXPECT_EQ(bytes_received(resp.body), body);
  EXPECT_EQ(resp.content_length, 7);
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(resp.raw_headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(resp.raw_headers.find("X-Two: 2\r\n"), std::string::npos);
  // The raw headers end with the CR LF of the last field; the empty line that closes the header
  // block is not part of them.
  EXPECT_EQ(resp.raw_headers.substr(resp.raw_headers.size() - 2), "\r\n");
  EXPECT_EQ(resp.raw_headers.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(header_field(resp.raw_headers, "x-two"), "2");

  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "GET");
  EXPECT_EQ(rec.target, "/page?x=1");
  EXPECT_EQ(rec.header("User-Agent"), "Agent/1");
  EXPECT_EQ(rec.header("X-Mine"), "a:b");
  // curl sends an Accept header by default, so its absence shows that the client holds back what
  // the caller did not ask for.
  EXPECT_FALSE(rec.has_header("Accept"));
  EXPECT_FALSE(rec.has_header("Expect"));
  EXPECT_FALSE(rec.has_header("Accept-Encoding"));
  EXPECT_FALSE(rec.has_header("Cookie"));
}

TEST(InetPerform, PostHeadAndOtherVerbs) {
  FixtureServer server;
  server.route("/p", FixtureAnswer::ok("done"));
  Request post = get(server.url("/p"));
  post.method = "POST";
  post.body = std::string(3000, 'x');  // large enough for curl's Expect handshake
  EXPECT_EQ(bytes_received(perform(post).body), "done");
  auto rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, post.body);
  EXPECT_EQ(rec.header("Content-Length"), "3000");
  // curl by default labels a POST body as form data; a caller who gave no Content-Type must not
  // get that label.
  EXPECT_FALSE(rec.has_header("Content-Type"));

  Request head = get(server.url("/p"));
  head.method = "HEAD";
  Response h = perform(head);
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(bytes_received(h.body), "");
  // The answer to a HEAD request announces the length of "done", 4, although no body follows. The
  // length therefore comes from the header and not from counted bytes.
  EXPECT_EQ(h.content_length, 4);
  EXPECT_EQ(server.last_request().method, "HEAD");

  Request put = get(server.url("/p"));
  put.method = "PUT";
  put.body = "b";
  // This PUT asks for its body to be sent, while the POST above sent one without setting the flag.
  put.send_body = true;
  perform(put);
  EXPECT_EQ(server.last_request().method, "PUT");
  EXPECT_EQ(server.last_request().body, "b");
}

TEST(InetPerform, BodyFramings) {
  struct Case {
    const char* name;
    Framing framing;
    // Overrides the Content-Length the server announces; nullopt leaves the true length in place.
    std::optional<int64_t> announced;
    std::string expect_body;
    Error expect_error;
  };
  const std::string body = "0123456789";
  // A body cut short still hands over the ten bytes that came, with an error beside them, so a
  // caller has to look at the error before using the body.
  const Case cases[] = {
      {"length", Framing::length, std::nullopt, body, Error::none},
      {"chunked", Framing::chunked, std::nullopt, body, Error::none},
      {"close", Framing::close, std::nullopt, body, Error::none},
      {"announced longer: cut short", Framing::length, 20, body, Error::failed},
      {"announced shorter: extra bytes dropped", Framing::length, 4, "0123", Error::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureServer server;
    FixtureAnswer a = FixtureAnswer::ok(body);
    a.framing = c.framing;
    a.announced_length = c.announced;
    // Blocks of 3 do not divide the ten bytes evenly, so a shorter last block is covered as well.
    a.block_size = 3;
    server.route("/b", a);
    Response resp = perform(get(server.url("/b")));
    EXPECT_EQ(bytes_received(resp.body), c.expect_body);
    EXPECT_EQ(resp.error, c.expect_error);
  }
  FixtureServer server;
  server.route("/empty", FixtureAnswer::ok(""));
  Response empty = perform(get(server.url("/empty")));
  EXPECT_EQ(empty.error, Error::none);
  // A known length of 0 differs from the -1 that RawAnswers expects where no usable length was
  // given.
  EXPECT_EQ(empty.content_length, 0);
  EXPECT_EQ(bytes_received(empty.body), "");
}

// Answers that the server library cannot give: interim answers, repeated headers.
TEST(InetPerform, RawAnswers) {
  // The status is 200 in the failing rows too: the status line was read before the length was
  // turned down. A length of -1 means that none could be used.
  struct Case {
    const char* name;
    std::string bytes;
    Error error;
    int status;
    std::string body;
    int64_t length;
  };
  // The last row's length fits in 64 bits, so it is reported, but it is far above the default page
  // limit of 64 MiB. Such a length fails before the body is waited for, which is why the body is
  // empty there and not "part".
  const Case cases[] = {
      {"interim answer first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Error::none,
       200, "ok", 2},
      {"equal lengths are one",
       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\nfour", Error::none, 200,
       "four", 4},
      {"a list of one length", "HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\n\r\nfour", Error::none,
       200, "four", 4},
      {"differing lengths fail",
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\n0123456789",
       Error::failed, 200, "", -1},
      {"differing lengths in a list fail",
       "HTTP/1.1 200 OK\r\nContent-Length: 10, 5\r\n\r\n0123456789", Error::failed, 200, "", -1},
      {"leading zeros are the same length", "HTTP/1.1 200 OK\r\nContent-Length: 0004\r\n\r\nfour",
       Error::none, 200, "four", 4},
      // A length that is no whole number in range frames nothing: taken as no length, a body
      // cut short after it would pass for a whole one.
      {"a length beyond 64 bits, then a body cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\npart", Error::failed, 200,
       "", -1},
      {"a length of 19 digits beyond 64 bits",
       "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\npart", Error::failed, 200, "",
       -1},
      {"a signed length", "HTTP/1.1 200 OK\r\nContent-Length: +4\r\n\r\nfour", Error::failed, 200,
       "", -1},
      {"a length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\nfour", Error::failed,
       200, "", -1},
      {"an empty length", "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\nfour", Error::failed, 200, "",
       -1},
      {"a list with an empty element", "HTTP/1.1 200 OK\r\nContent-Length: 4, , 4\r\n\r\nfour",
       Error::failed, 200, "", -1},
      {"the largest length is a length, and the body is cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\npart", Error::failed, 200, "",
       INT64_MAX},
  };
  FixtureServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row puts its answer under the same path of one server, so a row relies on the new route
    // taking the old one's place.
    server.route_raw("/raw", tessarin::test::RawAnswer().then(c.bytes));
    Response resp = perform(get(server.url("/raw")));
    EXPECT_EQ(resp.error, c.error);
    EXPECT_EQ(resp.status, c.status);
    EXPECT_EQ(bytes_received(resp.body), c.body);
    EXPECT_EQ(resp.content_length, c.length);
  }
  EXPECT_EQ(server.last_request().path, "/raw");  // raw requests are recorded too
}

TEST(InetPerform, RedirectsFollowedOrNot) {
  FixtureServer server;
  server.route("/from", FixtureAnswer::redirect(302, "/to"));
  server.route("/to", FixtureAnswer::ok("arrived").header("X-Final", "1"));
  Response followed = perform(get(server.url("/from")));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(bytes_received(followed.body), "arrived");
  EXPECT_EQ(header_field(followed.raw_headers, "X-Final"), "1");
  // The headers returned are those of the final answer alone; the Location of the redirect that
  // led there is gone.
  EXPECT_EQ(header_field(followed.raw_headers, "Location"), "");

  Request r = get(server.url("/from"));
  r.follow_redirects = false;
  Response stopped = perform(r);
  EXPECT_EQ(stopped.status, 302);
  EXPECT_EQ(header_field(stopped.raw_headers, "Location"), "/to");
  // Two requests for the followed redirect and one for the stopped one.
  EXPECT_EQ(server.request_count(), 3u);
}

TEST(InetPerform, StallingServerTimesOut) {
  FixtureServer server;
  FixtureAnswer a = FixtureAnswer::ok("late");
  a.delay_before_ms = 20000;
  server.route("/stall", a);
  Request r = get(server.url("/stall"));
  r.idle_timeout_ms = 300;
  auto start = std::chrono::steady_clock::now();
  Response resp = perform(r);
  EXPECT_EQ(resp.error, Error::timed_out);
  // No status line arrived in time, so the status keeps its 0.
  EXPECT_EQ(resp.status, 0);
  EXPECT_EQ(bytes_received(resp.body), "");
  // The bound lies well above the 300 ms time-out, for slow machines, and below the 20 s delay, so
  // waiting for the answer would fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(InetPerform, RedirectsGoToHttpAndHttpsOnlyAndNeverFromHttpsToHttp) {
  FixtureServer plain;
  FixtureServer tls(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  // Without the fixture CA the requests to the TLS server would fail on its certificate before a
  // redirect was even seen.
  set_ca_file(tessarin::test::fixture_ca_file());
  plain.route("/plain", FixtureAnswer::ok("plain"));
  tls.route("/down", FixtureAnswer::redirect(302, plain.url("/plain")));
  tls.route("/secure", FixtureAnswer::ok("secure"));
  plain.route("/up", FixtureAnswer::redirect(301, tls.url("/secure")));
  plain.route("/up-and-down", FixtureAnswer::redirect(302, tls.url("/down")));
  plain.route("/loop", FixtureAnswer::redirect(302, "/loop"));
  plain.route("/file", FixtureAnswer::redirect(302, "file:///etc/passwd"));
  plain.route("/ftp", FixtureAnswer::redirect(302, "ftp://127.0.0.1:1/x"));
  struct Case {
    std::string url;
    Error error;
    int status;
    std::string body;
    size_t plain_requests;  // what reached the plain server, the first request included
  };
  // A redirect from https to http is not followed and its 302 is returned as the result, without
  // an error. A redirect to another scheme is an error. The loop reaches the server 11 times: the
  // first request and ten redirects.
  const Case cases[] = {
      {tls.url("/down"), Error::none, 302, "", 0},
      {plain.url("/up"), Error::none, 200, "secure", 1},
      {plain.url("/up-and-down"), Error::none, 302, "", 1},
      {plain.url("/loop"), Error::failed, 0, "", 11},
      {plain.url("/file"), Error::failed, 0, "", 1},
      {plain.url("/ftp"), Error::failed, 0, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The count is compared row by row, so requests of the row before must not remain in it.
    plain.clear_requests();
    Response resp = perform(get(c.url));
    EXPECT_EQ(resp.error, c.error);
    // The status is compared only where no error is expected; the 0 in the failing rows promises
    // nothing.
    if (c.error == Error::none) {
      EXPECT_EQ(resp.status, c.status);
    }
    EXPECT_EQ(bytes_received(resp.body), c.body);
    EXPECT_EQ(plain.request_count(), c.plain_requests);
  }
  set_ca_file({});
}

// The time-out covers the whole wait for the final header block, not just the gaps between bytes.
TEST(InetPerform, TheFinalHeadersAreDueWithinTheTimeOut) {
  using tessarin::test::RawAnswer;
  struct Case {
    const char* name;
    RawAnswer raw;
  };
  // The first two answers keep sending, so a timer restarted by each arriving byte would never run
  // out. Interim 100 answers must not count as the final headers either.
  const Case cases[] = {
      {"interim answers for ever",
       RawAnswer().then("HTTP/1.1 100 Continue\r\n\r\n", 100).repeated()},
      {"headers that never end",
       RawAnswer().then("HTTP/1.1 200 OK\r\n").then("X-More: 1\r\n", 100).repeated()},
      {"silence", RawAnswer().then("", 30000)},
  };
  FixtureServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.route_raw("/slow", c.raw);
    Request r = get(server.url("/slow"));
    r.idle_timeout_ms = 600;
    auto start = std::chrono::steady_clock::now();
    Response resp = perform(r);
    EXPECT_EQ(resp.error, Error::timed_out);
    EXPECT_EQ(bytes_received(resp.body), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST(InetPerform, RefusedConnectionFails) {
  // The port is taken from a server that has just ended, so it was valid a moment ago and now has
  // no listener behind it.
  int port;
  {
    FixtureServer gone;
    port = gone.port();
  }
  Response resp = perform(get("http://127.0.0.1:" + std::to_string(port) + "/"));
  EXPECT_EQ(resp.error, Error::failed);
  // Tells a connection that never gave an answer from one that broke off later.
  EXPECT_FALSE(resp.received);
  EXPECT_EQ(resp.status, 0);
}

TEST(InetPerform, CancelCheckOfTheThreadEndsASlowBody) {
  FixtureServer server;
  // At one byte per 100 ms the 100 bytes need about 10 s, so both the short body and the 5 s bound
  // below show that the transfer was broken off.
  FixtureAnswer a = FixtureAnswer::ok(std::string(100, 'x'));
  a.block_size = 1;
  a.delay_per_block_ms = 100;
  server.route("/slow", a);
  auto start = std::chrono::steady_clock::now();
  // The check applies to requests made by this thread while the object lives. Its lambda reads
  // start by reference, so start has to be declared first and outlive it.
  ScopedCancelCheck check(
      [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
  Response resp = perform(get(server.url("/slow")));
  EXPECT_EQ(resp.error, Error::cancelled);
  EXPECT_LT(resp.body.size(), 100u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(InetPerform, ProxyListAndCredentials) {
  FixtureServer proxy;
  proxy.route("/page", FixtureAnswer::ok("via proxy"));
  Request r = get("http://www.example.test/page");
  // The list holds one proxy per scheme, separated by a space. The https entry leads to a port
  // where no proxy is expected, so picking the wrong entry would fail the request.
  r.proxy = "https=127.0.0.1:1 http=" + proxy.host_port();
  r.proxy_user = "user";
  r.proxy_password = "pw";
  Response resp = perform(r);
  EXPECT_EQ(bytes_received(resp.body), "via proxy");
  auto rec = proxy.last_request();
  // A proxy gets the full URL as its target, not just the path, since it has to know which host to
  // ask.
  EXPECT_EQ(rec.target, "http://www.example.test/page");
  EXPECT_EQ(rec.header("Host"), "www.example.test");
  EXPECT_EQ(rec.header("Proxy-Authorization"), "Basic dXNlcjpwdw==");  // user:pw

  // A list without an entry for the scheme means direct access.
  FixtureServer direct;
  direct.route("/d", FixtureAnswer::ok("direct"));
  Request d = get(direct.url("/d"));
  d.proxy = "https=127.0.0.1:1";
  EXPECT_EQ(bytes_received(perform(d).body), "direct");
}

TEST(InetPerform, HttpsThroughAProxyAsksForATunnel) {
  FixtureServer proxy;
  // A tunnel request names host and port in place of a path, so the route is registered under that
  // text.
  proxy.route("secure.example.test:443", FixtureAnswer::status_only(403));
  Request r = get("https://secure.example.test/account");
  r.proxy = proxy.host_port();
  r.proxy_user = "user";
  r.proxy_password = "pw";
  Response resp = perform(r);
  EXPECT_EQ(resp.error, Error::failed);  // the proxy refused the tunnel
  auto rec = proxy.last_request();
  EXPECT_EQ(rec.method, "CONNECT");
  EXPECT_EQ(rec.target, "secure.example.test:443");
  // The credentials have to go out with the CONNECT itself, as the proxy decides there whether to
  // open the tunnel.
  EXPECT_EQ(rec.header("Proxy-Authorization"), "Basic dXNlcjpwdw==");
}

TEST(InetPerform, HostMapSendsARealNameToLoopback) {
  FixtureServer server;
  server.route("/x", FixtureAnswer::ok("mapped"));
  // The mapping changes just where the connection goes. The URL and the Host header keep the real
  // name, as the last check shows.
  map_host("www.example.test", 80, "127.0.0.1", server.port());
  Response resp = perform(get("http://www.example.test/x"));
  clear_host_map();
  EXPECT_EQ(bytes_received(resp.body), "mapped");
  EXPECT_EQ(server.last_request().header("Host"), "www.example.test");
}

TEST(InetPerform, HttpsIsVerified) {
  FixtureServer server(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  server.route("/s", FixtureAnswer::ok("secret"));

  set_ca_file({});  // the system's roots do not know the fixture CA
  Response untrusted = perform(get(server.url("/s")));
  EXPECT_EQ(untrusted.error, Error::failed);
  EXPECT_EQ(bytes_received(untrusted.body), "");
  // Verification fails during the TLS handshake, so not even a request line reached the server.
  EXPECT_EQ(server.request_count(), 0u);

  set_ca_file(tessarin::test::fixture_ca_file());
  EXPECT_EQ(bytes_received(perform(get(server.url("/s"))).body), "secret");
  // For this name the same server passes, because its certificate covers it. That leaves the name
  // as the one difference from the failing request below.
  map_host("secure.example.test", 443, "127.0.0.1", server.port());
  EXPECT_EQ(bytes_received(perform(get("https://secure.example.test/s")).body), "secret");
  // The certificate does not name this host.
  map_host("other.invalid", 443, "127.0.0.1", server.port());
  EXPECT_EQ(perform(get("https://other.invalid/s")).error, Error::failed);
  clear_host_map();
  set_ca_file({});
}

TEST(InetTransfer, StreamsALargeBodyInBlocks) {
  FixtureServer server;
  FixtureAnswer a;
  // 5 MiB is 320 blocks of 16384 bytes; the 17 bytes more make the last block a short one.
  a.generated_size = 5 * 1024 * 1024 + 17;
  // Each byte is its offset modulo 251. That period does not divide the block size, so a block
  // lost, repeated or out of order does not match.
  a.generate = [](int64_t off, char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>((off + static_cast<int64_t>(i)) % 251);
  };
  server.route("/big", a);
  Transfer t(get(server.url("/big")));
  ASSERT_TRUE(t.open());
  EXPECT_EQ(t.response().content_length, a.generated_size);
  char block[16384];
  int64_t total = 0;
  // Collects the comparison of over five million bytes into one flag, so that a mismatch gives one
  // failure and not a flood of them.
  bool same = true;
  while (size_t n = t.read(block, sizeof block)) {
    ASSERT_LE(n, sizeof block);
    for (size_t i = 0; i < n; ++i)
      same = same && block[i] == static_cast<char>((total + static_cast<int64_t>(i)) % 251);
    total += static_cast<int64_t>(n);
  }
  EXPECT_TRUE(same);
  EXPECT_EQ(total, a.generated_size);
  // A read of 0 ends the loop but does not by itself prove a whole body; the total and the error
  // do.
  EXPECT_EQ(t.error(), Error::none);
}

// Restores the process-wide page limits that a test replaced.
struct PageLimitsRestored {
  // Taken when the object is made, so it has to be declared before the limits are changed and
  // outside any ScopedPageLimits, whose narrower values it would otherwise save.
  PageLimits saved = page_limits();
  ~PageLimitsRestored() { set_page_limits(saved); }
};

TEST(InetPageLimits, AnEndlessBodyFailsAtTheSizeLimit) {
  FixtureServer server;
  server.route_raw("/endless", tessarin::test::RawAnswer::endless_chunks());
  // 1 MiB against a deadline of 60 s: within the 20 s allowed below, the size is the limit that
  // ends the fetch. Going over it gives failed, whereas the deadline gives timed_out.
  ScopedPageLimits limits({.max_body_bytes = 1 << 20, .deadline_ms = 60000});
  auto start = std::chrono::steady_clock::now();
  Response resp = perform(get(server.url("/endless")));
  EXPECT_EQ(resp.error, Error::failed);
  EXPECT_EQ(resp.status, 200);
  // The limit also bounds what is kept: the part of the body handed back never exceeds it.
  EXPECT_LE(resp.body.size(), size_t{1} << 20);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(InetPageLimits, ABodyUpToTheLimitPassesAndALongerOneFails) {
  struct Case {
    const char* name;
    Framing framing;
    size_t size;
    Error expect;
  };
  // The limit is inclusive: 1000 bytes pass and 1001 fail. With chunked and close framing no
  // length is announced, so there the bytes have to be counted as they arrive.
  const Case cases[] = {
      {"length at the limit", Framing::length, 1000, Error::none},
      {"chunked at the limit", Framing::chunked, 1000, Error::none},
      {"length one byte over", Framing::length, 1001, Error::failed},
      {"chunked one byte over", Framing::chunked, 1001, Error::failed},
      {"close one byte over", Framing::close, 1001, Error::failed},
  };
  ScopedPageLimits limits({.max_body_bytes = 1000, .deadline_ms = 60000});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureServer server;
    FixtureAnswer a = FixtureAnswer::ok(std::string(c.size, 'b'));
    a.framing = c.framing;
    server.route("/b", a);
    Response resp = perform(get(server.url("/b")));
    EXPECT_EQ(resp.error, c.expect);
    if (c.expect == Error::none) {
      EXPECT_EQ(bytes_received(resp.body), std::string(c.size, 'b'));
    }
    EXPECT_LE(resp.body.size(), 1000u);
  }
  // A length announced beyond the limit fails before the body is waited for.
  FixtureServer server;
  // Announces 2^40 bytes and then sends nothing. A client that waited for the body would run into
  // the 5 s idle time-out and report timed_out instead of failed.
  server.route_raw(
      "/huge", tessarin::test::RawAnswer::length_cut_short("", int64_t{1} << 40).then("", 20000));
  auto start = std::chrono::steady_clock::now();
  Response resp = perform(get(server.url("/huge")));
  EXPECT_EQ(resp.error, Error::failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(InetPageLimits, ATricklingBodyTimesOutAtTheDeadline) {
  FixtureServer server;
  // Every byte comes well within the idle time-out.
  server.route_raw("/trickle", tessarin::test::RawAnswer::trickle(100));
  // The size limit of 64 MiB is far out of reach for a trickle, so only the deadline of 1.5 s can
  // end this fetch.
  ScopedPageLimits limits({.max_body_bytes = int64_t{64} << 20, .deadline_ms = 1500});
  auto start = std::chrono::steady_clock::now();
  Response resp = perform(get(server.url("/trickle")));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(resp.error, Error::timed_out);
  EXPECT_EQ(resp.status, 200);
  // What came before the deadline is still handed over, next to the error.
  EXPECT_FALSE(resp.body.empty());
  // 100 ms below the deadline, to leave room for differences in how the two sides measure time.
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(InetPageLimits, AStreamReadBlockByBlockHasNoBound) {
  FixtureServer server;
  server.route_raw("/endless", tessarin::test::RawAnswer::endless_chunks());
  // Both limits are set to be passed: the loop below reads for 600 ms against a deadline of 200
  // ms, and takes in more than 1000 bytes.
  ScopedPageLimits limits({.max_body_bytes = 1000, .deadline_ms = 200});
  Transfer t(get(server.url("/endless")));
  ASSERT_TRUE(t.open());
  char block[16384];
  int64_t total = 0;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
    size_t n = t.read(block, sizeof block);
    // The body has no end, so a read of 0 would mean that a limit had cut it off.
    ASSERT_GT(n, 0u);
    total += static_cast<int64_t>(n);
  }
  EXPECT_GT(total, 1000);
  EXPECT_EQ(t.error(), Error::none);
}

TEST(InetPageLimits, AScopeNarrowsTheLimitsAroundItAndNeverWidensThem) {
  // Declared first so that it is destroyed last, after the scopes below, and puts back the values
  // found at the start.
  PageLimitsRestored restored;
  // The defaults, 64 MiB and 60 s. They hold here only if earlier tests put back what they
  // changed.
  EXPECT_EQ(page_limits().max_body_bytes, int64_t{64} << 20);
  EXPECT_EQ(page_limits().deadline_ms, 60000);
  set_page_limits({.max_body_bytes = 5000, .deadline_ms = 3000});
  {
    // Each limit is narrowed by itself: 1 MiB against 5000 bytes leaves 5000, while 1000 ms
    // against 3000 ms gives 1000.
    ScopedPageLimits wide({.max_body_bytes = 1 << 20, .deadline_ms = 1000});
    EXPECT_EQ(page_limits().max_body_bytes, 5000);
    EXPECT_EQ(page_limits().deadline_ms, 1000);
    // Nested scopes add up: the size drops to 100, and the deadline stays at the 1000 ms of the
    // scope around it, though 60000 is asked for.
    ScopedPageLimits narrow({.max_body_bytes = 100, .deadline_ms = 60000});
    EXPECT_EQ(page_limits().max_body_bytes, 100);
    EXPECT_EQ(page_limits().deadline_ms, 1000);
  }
  // The end of both scopes brings back the process-wide value.
  EXPECT_EQ(page_limits().max_body_bytes, 5000);
  // Another thread keeps the process-wide limits, whatever scope this one has.
  ScopedPageLimits here({.max_body_bytes = 10, .deadline_ms = 10});
  int64_t there = 0;
  std::thread([&] { there = page_limits().max_body_bytes; }).join();
  EXPECT_EQ(there, 5000);
  // A process-wide limit bounds fetches of threads without a scope.
  FixtureServer server;
  server.route("/b", FixtureAnswer::ok(std::string(6000, 'b')));
  Response resp;
  // Run on another thread because this one is still held to 10 bytes by its scope. There the 6000
  // bytes meet the process-wide limit of 5000.
  std::thread([&] { resp = perform(get(server.url("/b"))); }).join();
  EXPECT_EQ(resp.error, Error::failed);
}

TEST(InetPerform, ABodyCutShortFails) {
  FixtureServer server;
  // One body lacks the end that chunked framing needs, the other has fewer bytes than the 100
  // announced. In both the status stays 200, so the error alone tells a page cut short from a
  // whole one.
  server.route_raw("/chunked", tessarin::test::RawAnswer::chunked_cut_short("<html>part"));
  server.route_raw("/length", tessarin::test::RawAnswer::length_cut_short("<html>part", 100));
  for (const char* path : {"/chunked", "/length"}) {
    SCOPED_TRACE(path);
    Response resp = perform(get(server.url(path)));
    EXPECT_EQ(resp.error, Error::failed);
    EXPECT_EQ(resp.status, 200);
  }
}

TEST(InetCookies, ModesSendAndStoreAsAsked) {
  FixtureServer server;
  server.route("/set", FixtureAnswer::ok("s").header("Set-Cookie", "a=1; Path=/"));
  server.route("/hop", FixtureAnswer::redirect(302, "/show").header("Set-Cookie", "h=2"));
  server.route("/show", FixtureAnswer::ok("show"));
  CookieJar jar;

  Request none = get(server.url("/set"));
  perform(none);
  EXPECT_TRUE(jar.lines().empty());

  Request with_jar = get(server.url("/set"));
  with_jar.cookies = CookieMode::jar;
  with_jar.jar = &jar;
  perform(with_jar);
  // The cookie was set with Path=/, so it goes to a path that was never requested as well.
  EXPECT_EQ(jar.cookies_for(server.url("/any")), "a=1");
  Request again = get(server.url("/show"));
  again.cookies = CookieMode::jar;
  again.jar = &jar;
  perform(again);
  EXPECT_EQ(server.last_request().header("Cookie"), "a=1");

  // In transfer mode a cookie set by a redirect goes along to the next hop of the same request,
  // but is kept nowhere afterwards. The jar's a=1 is not sent, as this request has no jar.
  Request hop = get(server.url("/hop"));
  hop.cookies = CookieMode::transfer;
  perform(hop);
  EXPECT_EQ(server.last_request().header("Cookie"), "h=2");
  perform(get(server.url("/show")));
  EXPECT_FALSE(server.last_request().has_header("Cookie"));
}

// What a Set-Cookie may do: which domains a host may name, and how long a cookie lives.
TEST(InetCookies, DomainsAndLifetimes) {
  // stored is what set_cookie returns and sent is what a request to probe would carry. They can
  // differ: a cookie may be accepted and still not be sent, because it has already expired or
  // belongs to another host.
  struct Case {
    const char* name;
    std::string url, data;
    bool stored;
    std::string probe, sent;
  };
  // The text after the value holds the attributes. Max-Age wins over Expires whichever comes
  // first. The huge values guard the arithmetic: the largest 64-bit number of seconds added to the
  // present time would overflow. A value with a control character is refused, since a line break
  // could start a new header.
  const Case cases[] = {
      {"a public suffix", "http://x.example.co.uk/", "attacker; Domain=co.uk", false,
       "http://other.co.uk/", ""},
      {"a bare top-level name", "http://www.shop.com/", "v; Domain=com", false, "http://any.com/",
       ""},
      {"an unlisted top-level name", "http://x.example.test/", "v; Domain=.test", false,
       "http://y.test/", ""},
      {"another site", "http://x.example.test/", "v; Domain=other.test", false,
       "http://other.test/", ""},
      {"the registrable domain", "http://x.example.co.uk/", "v; Domain=.Example.CO.uk", true,
       "http://y.example.co.uk/", "c=v"},
      {"a suffix naming itself stays with its host", "http://co.uk/", "v; Domain=co.uk", true,
       "http://x.co.uk/", ""},
      {"a suffix naming itself", "http://co.uk/", "v; Domain=co.uk", true, "http://co.uk/", "c=v"},
      {"a value with a line break", "http://a.example.test/", "v\r\nX-Injected: yes", false,
       "http://a.example.test/", ""},
      {"a value with a tab", "http://a.example.test/", "v\tw", false, "http://a.example.test/", ""},
      {"the longest Max-Age", "http://a.example.test/", "v; Max-Age=9223372036854775807", true,
       "http://a.example.test/", "c=v"},
      {"a Max-Age beyond any number", "http://a.example.test/", "v; Max-Age=99999999999999999999",
       true, "http://a.example.test/", "c=v"},
      {"Max-Age 0 before a later Expires", "http://a.example.test/",
       "v; Max-Age=0; Expires=Fri, 1-Jan-2100 1:1:1 GMT", true, "http://a.example.test/", ""},
      {"Max-Age 0 after a later Expires", "http://a.example.test/",
       "v; Expires=Fri, 1-Jan-2100 1:1:1 GMT; Max-Age=0", true, "http://a.example.test/", ""},
      {"Max-Age before a past Expires", "http://a.example.test/",
       "v; Max-Age=3600; Expires=Fri, 1-Jan-1999 1:1:1 GMT", true, "http://a.example.test/", "c=v"},
      {"the most negative Max-Age", "http://a.example.test/", "v; Max-Age=-9223372036854775808",
       true, "http://a.example.test/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CookieJar jar;
    EXPECT_EQ(jar.set_cookie(c.url, "c", c.data), c.stored);
    EXPECT_EQ(jar.cookies_for(c.probe), c.sent);
  }
}

TEST(InetCookies, AStoredCookieForAPublicSuffixIsDroppedOnLoading) {
  fs::path dir = temp_dir("suffix");
  // The fields are separated by tabs: domain, whether subdomains match, path, secure, expiry, name
  // and value. The expiry 4102444800 is the start of the year 2100, so neither line is dropped for
  // its age.
  std::ofstream(dir / "cookies.txt") << ".co.uk\tTRUE\t/\tFALSE\t4102444800\tfix\tattacker\n"
                                     << ".example.co.uk\tTRUE\t/\tFALSE\t4102444800\tok\t1\n";
  CookieJar jar;
  jar.attach_file(dir / "cookies.txt");
  EXPECT_EQ(jar.cookies_for("http://other.co.uk/"), "");
  EXPECT_EQ(jar.cookies_for("http://www.example.co.uk/"), "ok=1");
  fs::remove_all(dir);
}

TEST(InetCookies, SetDeleteMatchAndPersist) {
  fs::path dir = temp_dir("jar");
  fs::path file = dir / "cookies.txt";
  {
    CookieJar jar;
    ASSERT_TRUE(jar.attach_file(file));

    EXPECT_TRUE(jar.set_cookie("http://www.example.test", "keep",
                               "1; expires=Fri, 1-Jan-2100 1:1:1 GMT; path=/"));
    EXPECT_TRUE(jar.set_cookie("http://www.example.test", "session", "2; path=/"));
    EXPECT_TRUE(
        jar.set_cookie("http://www.example.test", "wide", "3; path=/; domain=.example.test"));
    EXPECT_TRUE(jar.set_cookie("http://www.example.test/a/b.html", "deep", "4; path=/a"));
    EXPECT_TRUE(jar.set_cookie("https://www.example.test", "sec", "5; secure"));
    EXPECT_FALSE(jar.set_cookie("http://www.example.test", "evil", "6; domain=other.test"));

    // Whole strings are compared here, so the order of the cookies counts too.
    EXPECT_EQ(jar.cookies_for("http://www.example.test/"), "keep=1; session=2; wide=3");
    EXPECT_EQ(jar.cookies_for("http://img.example.test/"), "wide=3");
    EXPECT_EQ(jar.cookies_for("http://www.example.test/a/x"), "deep=4; keep=1; session=2; wide=3");
    // The path /a covers /a/x but not /ab: a match has to end at a slash, not just share a prefix.
    EXPECT_EQ(jar.cookies_for("http://www.example.test/ab"), "keep=1; session=2; wide=3");
    // Searched for and not compared, because the cookies set over http go to the https URL too.
    EXPECT_NE(jar.cookies_for("https://www.example.test/").find("sec=5"), std::string::npos);

    // A cookie is deleted by setting it again with an expiry in the past. Name, host and path must
    // be those of the stored one, and the call still returns true.
    EXPECT_TRUE(jar.set_cookie("http://www.example.test", "session",
                               "delete; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/"));
    EXPECT_EQ(jar.cookies_for("http://www.example.test/"), "keep=1; wide=3");
  }
  // The jar saved what was left when it ended, in a file of mode 0600.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CookieJar reloaded;
  reloaded.attach_file(file);
  // Only "keep" had an expiry date. Cookies without one last as long as the jar and are not
  // written to the file.
  EXPECT_EQ(reloaded.cookies_for("http://www.example.test/"), "keep=1");
  // A save keeps cookies that other writers put in the file, so clearing has to be carried into
  // it; otherwise "keep" would come back on the next load.
  reloaded.clear();
  EXPECT_TRUE(reloaded.save());
  CookieJar cleared;
  cleared.attach_file(file);
  EXPECT_EQ(cleared.cookies_for("http://www.example.test/"), "");
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(InetCookies, SavingFollowsNoLinkPlantedInTheFolder) {
  fs::path dir = temp_dir("link");
  std::ofstream(dir / "victim") << "victim";
  // Names a save might give its temporary file. Opening either one without refusing links would
  // overwrite the victim.
  for (const char* name : {"cookies.txt.tmp", "cookies.txt.new"})
    fs::create_symlink(dir / "victim", dir / name);
  {
    CookieJar jar;
    jar.attach_file(dir / "cookies.txt");
    jar.set_cookie("http://www.example.test/", "k", "1; expires=Fri, 1-Jan-2100 1:1:1 GMT");
    EXPECT_TRUE(jar.save());
  }
  std::ifstream victim(dir / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim");
  CookieJar reloaded;
  reloaded.attach_file(dir / "cookies.txt");
  // The save must still succeed with those names taken, not merely leave the victim alone.
  EXPECT_EQ(reloaded.cookies_for("http://www.example.test/"), "k=1");
  fs::remove_all(dir);
}

TEST(InetCookies, TwoProcessesSavingAtOnceKeepEachOthersCookies) {
  fs::path dir = temp_dir("two");
  std::string file = (dir / "cookies.txt").string();
  std::vector<pid_t> writers;
  for (const char* prefix : {"a", "b"}) {
    // The arguments are the program, the cookie file, the name prefix and the count, ended by a
    // null as posix_spawn needs. The prefixes differ, so no cookie of one writer replaces one of
    // the other.
    const char* argv[] = {TESSARIN_COOKIE_WRITER, file.c_str(), prefix, "100", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    writers.push_back(pid);
  }
  // Both writers were started before either is waited for, so that their saves overlap.
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CookieJar jar;
  jar.attach_file(file);
  // Two writers with 100 cookies each. A save that wrote back just its own jar would lose some of
  // the other's.
  EXPECT_EQ(jar.lines().size(), 200u);
  fs::remove_all(dir);
}

// A cookie file another process keeps locked (here a stopped one) holds no fetch up beyond
// the bounded wait: the page comes, and the cookie it set stays in memory for later
// requests and for the next save.
TEST(InetCookies, ACookieFileLockedElsewhereKeepsTheCookiesInMemory) {
  fs::path dir = temp_dir("held");
  const fs::path file = dir / "cookies.txt";
  FixtureServer server;
  server.route("/set", FixtureAnswer::ok("page").header(
                           "Set-Cookie", "k=1; Path=/; expires=Fri, 1-Jan-2100 1:1:1 GMT"));
  server.route("/show", FixtureAnswer::ok("shown"));
  CookieJar jar;
  jar.attach_file(file);
  // Taken after the jar is attached, so it is the saving of the new cookie that meets the lock,
  // not the loading.
  StoppedLockHolder holder(file);
  ASSERT_TRUE(holder.held());
  Request set = get(server.url("/set"));
  set.cookies = CookieMode::jar;
  set.jar = &jar;
  EXPECT_EQ(bytes_received(perform(set).body), "page");
  // The file is still empty: the fetch succeeded although its cookie could not be saved.
  EXPECT_EQ(fs::file_size(file), 0u);
  Request show = get(server.url("/show"));
  show.cookies = CookieMode::jar;
  show.jar = &jar;
  EXPECT_EQ(bytes_received(perform(show).body), "shown");
  EXPECT_EQ(server.last_request().header("Cookie"), "k=1");
  // Once the holder has gone, the kept cookie is saved.
  holder.end();
  // The earlier failed save must not have marked the cookie as written, or this one would leave it
  // out.
  EXPECT_TRUE(jar.save());
  CookieJar reloaded;
  reloaded.attach_file(file);
  EXPECT_EQ(reloaded.cookies_for(server.url("/")), "k=1");
  fs::remove_all(dir);
}

}  // namespace
