/*
 * Runs HttpClient against local fixture servers and checks its page requests, page text, URL
 * parts, link extraction and cookies. The client's cookie calls and the page requests share one
 * cookie store, which belongs to the program folder and writes cookies.txt when a request is made
 * or when it is saved. Each test gets a program folder through its fixture class. Host mappings
 * and the program folder are shared by the whole process, so a test that changes them restores
 * them before it ends.
 */
#include "core/http_client.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

#include "core/http_fetch.h"
#include "core/page_text.h"
#include "core/wininet_request.h"
#include "platform/codepage/codepage.h"
#include "platform/inet/inet.h"
#include "tests/core_http/http_test_support.h"
#include "tests/support/fixture_server.h"
#include "tests/support/page_body_peer.h"

using tessarin::test::bytes_received;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

class Client : public tessarin::test::ProgramFolderTest {
 protected:
  HttpClient client_;
};

TEST_F(Client, RequestSendsPageDefaultsAndKeepsCookies) {
  FixtureServer server;
  server.route("/in", FixtureAnswer::ok("welcome").header("Set-Cookie", "uid=7; path=/"));
  server.route("/next", FixtureAnswer::ok("next"));
  std::string headers;
  // A left-over error code, to show that a successful request sets the field back to 0.
  client_.last_request_error = 9;
  EXPECT_EQ(bytes_received(client_.request(server.url("/in"), "", nullptr, &headers)), "welcome");
  // The page is returned and is also kept in the client's body, so callers may read either.
  EXPECT_EQ(bytes_received(client_.body), "welcome");
  EXPECT_EQ(client_.last_request_error, 0);
  auto rec = server.last_request();
  EXPECT_EQ(rec.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(rec.header("Accept-Language"), "zh-cn");
  // With no Referer from the caller, the page's own address is sent.
  EXPECT_EQ(rec.header("Referer"), server.url("/in"));
  // The text passed by pointer receives the header lines that the call added.
  EXPECT_NE(headers.find("Accept: image/gif"), std::string::npos);

  client_.request(server.url("/next"));
  EXPECT_EQ(server.last_request().header("Cookie"), "uid=7");
  EXPECT_EQ(client_.get_cookie(server.url("/"), "uid"), "7");

  std::string data = "q=1";
  // The fifth argument is the post data; its length goes out as Content-Length, here 3 for "q=1".
  client_.request(server.url("/next"), "POST", nullptr, nullptr, &data);
  rec = server.last_request();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, "q=1");
  EXPECT_EQ(rec.header("Content-Length"), "3");

  size_t before = server.request_count();
  // HEAD is not passed on: the request count stays as it was, the result is empty, and the body of
  // the former page is cleared.
  EXPECT_EQ(bytes_received(client_.request(server.url("/next"), "HEAD")), "");
  EXPECT_EQ(bytes_received(client_.body), "");
  EXPECT_EQ(server.request_count(), before);

  auto copy = client_.copy();
  EXPECT_EQ(bytes_received(copy->body), bytes_received(client_.body));
}

// A zero of the page is a blank, in either form, and the text goes on after it; a UTF-16
// byte-order mark is no character of the text.
TEST_F(Client, PageTextFromGbkOrUtf16) {
  FixtureServer server;
  // Writes each UTF-16 unit low byte first, so 第 (U+7B2C) becomes the bytes 2C 7B.
  const auto le = [](std::u16string_view text) {
    std::string bytes;
    for (char16_t u : text) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    return bytes;
  };
  // The explicit length 4 keeps the zeros, which would otherwise end the literal at once. The four
  // bytes are a zero unit and an X.
  const std::string utf16 = le(u"第一章") + std::string("\0\0X\0", 4);
  server.route("/u16", FixtureAnswer::ok(utf16 + "\x01", "text/plain"));  // an odd last byte
  server.route("/bom", FixtureAnswer::ok("\xFF\xFE" + utf16, "text/plain"));
  server.route("/gbk", FixtureAnswer::ok(std::string("\xB5\xDA\0rest", 7)));
  // The second argument selects UTF-16. The page has 6 + 4 + 1 = 11 bytes, which make five units;
  // the eleventh byte is half a unit and is dropped.
  EXPECT_EQ(client_.get_page_text(server.url("/u16"), 1), "第一章 X");
  EXPECT_EQ(client_.get_page_text(server.url("/bom"), 1), "第一章 X");
  EXPECT_EQ(client_.get_page_text(server.url("/gbk")), "\xB5\xDA rest");
  // Three bytes are one whole unit, A, and a lone B that is dropped.
  EXPECT_EQ(utf16_to_gbk_text(std::string("A\0B", 3)), "A");
  // The links after a zero are found.
  server.route("/links",
               FixtureAnswer::ok(std::string("<a href=\"/a\">A</a>\0<a href=\"/b\">B</a>", 37)));
  std::vector<LinkRecord> links;
  // Each anchor is 18 bytes long, so the length of 37 given above covers both and the zero between
  // them.
  EXPECT_EQ(client_.extract_links(server.url("/links"), links), 2);
}

TEST_F(Client, UrlParts) {
  EXPECT_EQ(client_.url_site_root("www.a.com:81/x/y.html"), "http://www.a.com:81");
  EXPECT_EQ(client_.url_site_root("HTTP://a.com"), "HTTP://a.com");
  struct Case {
    const char* url;
    const char* base;
    const char* file;
  };
  // The last part of the address counts as a file name when it contains a dot. So "page.html" is
  // split off, and "sub" is taken for a folder and gets a slash. A query stays with the file name.
  const Case cases[] = {
      {"http://a.com", "http://a.com/", "a.com"},  // the dot decides, not the slash
      {"http://a.com/dir/page.html", "http://a.com/dir/", "page.html"},
      {"http://a.com/dir/sub", "http://a.com/dir/sub/", ""},
      {"http://a.com/dir/", "http://a.com/dir/", ""},
      {"a.com/x.php?id=1", "http://a.com/", "x.php?id=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(client_.url_base_folder(c.url), c.base);
    EXPECT_EQ(client_.url_file_name(c.url), c.file);
  }
  EXPECT_EQ(client_.url_host("http://A.com:8/x"), "a.com");
  EXPECT_EQ(client_.url_port("http://A.com:8/x"), 8);
  EXPECT_EQ(client_.url_path("http://A.com:8/x?q"), "/x?q");
}

// The page has ten anchors and eight links come out: the anchor without an href and the one that
// is not closed are left out. Tags inside an anchor are stripped from its text, and an img with a
// src gives the link's image address.
TEST_F(Client, ExtractLinks) {
  FixtureServer server;
  std::string page =
      "<html><A HREF=\"/top.html\">Top</a>"
      "<a href=rel.html>Rel</a>"
      "<a href=\"mailto:me@a.com\">Mail</a>"
      "<a href=\"https://s.com/x\">Secure</a>"
      "<a href=\"x.html\"><b>Bold</b></a>"
      "<a href=\"pic.html\"><img src=\"/i.png\"></a>"
      "<a href=\"noimg.html\"><img alt=x></a>"
      "<a href=\"http://other.com/\">Other</a>"
      "<a name>broken</a>"
      "<a href=\"open.html\">never closed";
  server.route("/dir/index.html", FixtureAnswer::ok(page));
  std::string root = server.url("");
  // The list starts with an old record, which the call has to replace and not extend.
  std::vector<LinkRecord> links = {{"old", "old", ""}};
  // An ASSERT, because the loop below uses the positions in links to index the eight expected
  // rows.
  ASSERT_EQ(client_.extract_links(server.url("/dir/index.html"), links), 8);
  struct Expect {
    std::string text, url, image;
  };
  const Expect expected[] = {
      {"Top", root + "/top.html", ""},    {"Rel", root + "/dir/rel.html", ""},
      {"Mail", "mailto:me@a.com", ""},    {"Secure", root + "/dir/https://s.com/x", ""},
      {"Bold", root + "/dir/x.html", ""}, {"", root + "/dir/pic.html", root + "/i.png"},
      {"", root + "/dir/noimg.html", ""}, {"Other", "http://other.com/", ""},
  };
  for (size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(links[i].text, expected[i].text);
    EXPECT_EQ(links[i].url, expected[i].url);
    EXPECT_EQ(links[i].image, expected[i].image);
  }
  // White space in a link is dropped as an HTML parser drops it: a line break never
  // reaches a URL, and one around the link does not make it relative.
  server.route("/ws.html", FixtureAnswer::ok("<a href=\"\n/lead.html\r\n\">Lead</a>"
                                             "<a href=\"/go\r\nX-Injected:\tyes\">Go</a>"
                                             "<a href=\"p.html\"><img src=\"\t/i\n.png\"></a>"));
  ASSERT_EQ(client_.extract_links(server.url("/ws.html"), links), 3);
  EXPECT_EQ(links[0].url, root + "/lead.html");
  EXPECT_EQ(links[1].url, root + "/goX-Injected:yes");
  EXPECT_EQ(links[2].image, root + "/i.png");

  server.route("/none", FixtureAnswer::ok("no anchors"));
  // With no anchors the count is 0 and the three links of the page before are cleared away.
  EXPECT_EQ(client_.extract_links(server.url("/none"), links), 0);
  EXPECT_TRUE(links.empty());
}

// Day, hour, minute and second are written without leading zeros, so 13:05:09 becomes 13:5:9. The
// weekday is worked out from the date.
TEST_F(Client, CookieDates) {
  EXPECT_EQ(client_.format_cookie_date(make_datetime({1999, 1, 1, 1, 1, 1})),
            "Fri, 1-Jan-1999 1:1:1 GMT");
  EXPECT_EQ(client_.format_cookie_date(make_datetime({2024, 5, 15, 13, 5, 9})),
            "Wed, 15-May-2024 13:5:9 GMT");
}

TEST_F(Client, SetGetAndClearCookies) {
  FixtureServer server;
  server.route("/", FixtureAnswer::ok("x"));
  // The name leads to the local server, so the cookie rules can be tested with real-looking
  // domains. The mapping lasts until clear_host_map at the end of the test.
  platform::inet::map_host("www.shop.example.test", 80, "127.0.0.1", server.port());
  const std::string site = "http://www.shop.example.test/page";

  std::string value = "1";
  EXPECT_TRUE(client_.set_cookie(site, "a", value, make_datetime({2100, 1, 1, 0, 0, 0})));
  EXPECT_EQ(value, "1; expires=Fri, 1-Jan-2100 0:0:0 GMT; path=/; domain=.shop.example.test");
  std::string b = "2";
  client_.set_cookie(site, "b", b);
  EXPECT_EQ(b, "2; path=/; domain=.shop.example.test");
  EXPECT_EQ(client_.get_cookie(site, "a"), "1");
  // Asking for "B" finds the cookie b: the name is matched without regard to case.
  EXPECT_EQ(client_.get_cookie(site, "B"), "2");  // last one: to the end of the text
  EXPECT_EQ(client_.get_cookie(site, "zz"), "");
  // This host sees just the domain copies, so each cookie appears once.
  EXPECT_EQ(client_.get_cookie("http://img.shop.example.test/"), "a=1; b=2");

  // The store's cookies go out with the page requests, which also save the file.
  client_.request("http://www.shop.example.test/");
  EXPECT_NE(server.last_request().header("Cookie").find("a=1"), std::string::npos);
  EXPECT_NE(read_file(dir_ / "cookies.txt").find("\ta\t1\n"), std::string::npos);

  std::string gone;
  // An empty value means delete: the text gets an expiry date in the past, which removes the host
  // copy and the domain copy alike.
  client_.set_cookie(site, "a", gone);
  EXPECT_EQ(gone, "delete; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/; domain=.shop.example.test");
  EXPECT_EQ(client_.get_cookie(site, "a"), "");
  // Each cookie is stored for the host and again for its domain, so the host sees both.
  EXPECT_EQ(client_.get_cookie(site), "b=2; b=2");

  // The deletion reaches the file with the next request.
  client_.request("http://www.shop.example.test/");
  EXPECT_EQ(read_file(dir_ / "cookies.txt").find("\ta\t"), std::string::npos);

  std::string c = "3";
  client_.set_cookie("http://plain.example.test/", "c", c);
  // A host without "www" is used whole as the domain and gets no leading dot.
  EXPECT_EQ(c, "3; path=/; domain=plain.example.test");
  EXPECT_TRUE(client_.clear_cookies("plain.example.test"));
  EXPECT_EQ(client_.get_cookie("http://plain.example.test/"), "");
  // Clearing a site that has no cookies counts as success.
  EXPECT_TRUE(client_.clear_cookies("nothing.example.test"));

  std::string all;
  EXPECT_TRUE(client_.set_cookie(site, "", all));  // an empty name deletes every one
  EXPECT_EQ(client_.get_cookie(site), "");
  platform::inet::clear_host_map();
}

// co.uk and uk are public suffixes, under which unrelated sites are registered. A cookie set for
// one of them would go to other.co.uk as well, so the store has to refuse both.
TEST_F(Client, ASiteCannotSetCookiesForAPublicSuffix) {
  FixtureServer server;
  server.route(
      "/",
      FixtureAnswer::ok("x")
          .header("Set-Cookie", "fix=attacker; Domain=co.uk; Expires=Fri, 1-Jan-2100 1:1:1 GMT")
          .header("Set-Cookie", "top=1; Domain=uk; Expires=Fri, 1-Jan-2100 1:1:1 GMT"));
  // Both names lead to the same server, so its last request shows what either site was sent.
  platform::inet::map_host("x.example.co.uk", 80, "127.0.0.1", server.port());
  platform::inet::map_host("other.co.uk", 80, "127.0.0.1", server.port());
  client_.request("http://x.example.co.uk/");
  // No entry point sends them to another site under the suffix, now or after a restart.
  client_.request("http://other.co.uk/");
  EXPECT_FALSE(server.last_request().has_header("Cookie"));
  // The page fetch and the wininet request use the same program store, so each way of sending is
  // checked for the cookie.
  http_fetch_wininet("http://other.co.uk/");
  EXPECT_FALSE(server.last_request().has_header("Cookie"));
  http_request_wininet("http://other.co.uk/");
  EXPECT_FALSE(server.last_request().has_header("Cookie"));
  // The cookies carry an expiry date in 2100, so if accepted they would have been saved; their
  // absence from the file covers the next run.
  EXPECT_EQ(read_file(dir_ / "cookies.txt").find("attacker"), std::string::npos);
  platform::inet::clear_host_map();
}

// The line break would end the Cookie line and start a header of its own. set_cookie returns false
// for such a value and stores nothing, so the next request has no Cookie header at all.
TEST_F(Client, ACookieValueNeverBreaksTheCookieLine) {
  FixtureServer server;
  server.route("/", FixtureAnswer::ok("x"));
  std::string value = "1\r\nX-Injected: yes";
  EXPECT_FALSE(client_.set_cookie(server.url("/"), "c", value));
  client_.request(server.url("/"));
  EXPECT_FALSE(server.last_request().has_header("X-Injected"));
  EXPECT_FALSE(server.last_request().has_header("Cookie"));
}

TEST_F(Client, AStoreThatCannotBeWrittenIsReported) {
  std::ofstream(dir_ / "file") << "x";
  // The program folder is set to a regular file, so cookies.txt cannot be created under it.
  set_program_folder(dir_ / "file");  // no folder can be made there
  std::string kept = "1";
  // false reports the failed write and not a lost cookie: the value can still be read back during
  // this run.
  EXPECT_FALSE(client_.set_cookie("http://www.example.test/", "p", kept,
                                  make_datetime({2100, 1, 1, 0, 0, 0})));
  EXPECT_EQ(client_.get_cookie("http://www.example.test/", "p"), "1");  // kept for this run
  EXPECT_FALSE(client_.clear_cookies("www.example.test"));
  // Points the program back at the test's own folder, so that later work does not meet the broken
  // one.
  set_program_folder(dir_);
}

// How often the program folder's cookies.txt was replaced since the last call.
class CookieFileWatch {
 public:
  explicit CookieFileWatch(const std::filesystem::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Both ends of each rename, so that no two events in a row are alike and merged.
    inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~CookieFileWatch() { ::close(fd_); }
  // Empties the queue of events and counts the renames that ended at cookies.txt. The descriptor
  // does not block, so read fails once nothing is left and the loop ends. A save that wrote into
  // the file in place would not be counted.
  int replaced() {
    int count = 0;
    // The kernel puts inotify_event records in this buffer, so it needs their alignment for the
    // cast below.
    alignas(inotify_event) char events[65536];
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
      for (char* p = events; p < events + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "cookies.txt") ++count;
        // Records differ in size: a fixed head is followed by len bytes of name, padding included.
        p += sizeof(inotify_event) + e->len;
      }
    return count;
  }

 private:
  int fd_;
};

// The store is written once after an answer, however many cookies it set. Writing the file for
// each cookie would mean a thousand replacements here.
TEST_F(Client, TheCookieFileIsWrittenOncePerRequest) {
  FixtureServer server;
  FixtureAnswer a = FixtureAnswer::ok("x");
  for (int i = 0; i < 1000; ++i)
    a.header("Set-Cookie",
             "k" + std::to_string(i) + "=v; Expires=Fri, 1-Jan-2100 1:1:1 GMT; Path=/");
  server.route("/many", a);
  server.route("/none", FixtureAnswer::ok("none"));
  program_cookie_jar();  // the store has its file before the watch starts
  CookieFileWatch watch(dir_);
  client_.request(server.url("/many"));
  // Reading the count also empties the queue, so the next call starts from zero.
  EXPECT_EQ(watch.replaced(), 1);
  // The value v stands at the end of a line in the file, so counting "\tv\n" counts the saved
  // cookies.
  EXPECT_EQ(text_count(read_file(dir_ / "cookies.txt"), "\tv\n"), 1000);

  // Cookies set one by one are written with the next request.
  for (int i = 0; i < 100; ++i) {
    // A fresh string for each turn, since set_cookie rewrites the text it is given.
    std::string value = "w";
    EXPECT_TRUE(client_.set_cookie(server.url("/"), "s" + std::to_string(i), value,
                                   make_datetime({2100, 1, 1, 0, 0, 0})));
  }
  // Setting a cookie changes the store in memory; the file waits for the next request.
  EXPECT_EQ(watch.replaced(), 0);
  client_.request(server.url("/none"));
  EXPECT_EQ(watch.replaced(), 1);
  EXPECT_EQ(text_count(read_file(dir_ / "cookies.txt"), "\tw\n"), 200);  // host and domain
}

TEST_F(Client, LongCookieTextsAreReadWhole) {
  const std::string site = "http://long.example.test/";
  // Six cookies with 60 byte values take 6 * 62 bytes for names and values plus 5 * 2 for the
  // separators, which is 382 and above the 254 checked below. The last one, f, lies past that
  // point and must still come back whole.
  for (char n = 'a'; n <= 'f'; ++n) {
    std::string v(60, n);
    client_.set_cookie(site, std::string(1, n), v);
  }
  std::string all = client_.get_cookie(site);
  EXPECT_GT(all.size(), 254u);
  EXPECT_EQ(client_.get_cookie(site, "f"), std::string(60, 'f'));
  EXPECT_TRUE(client_.clear_cookies("long.example.test"));
  EXPECT_EQ(client_.get_cookie(site), "");
}

// The cookie with an expiry date is written to the file, while the one without lasts for this run
// and is missing afterwards.
TEST_F(Client, PersistentCookiesSurviveARestart) {
  std::string v = "kept";
  client_.set_cookie("http://www.example.test/", "p", v, make_datetime({2100, 1, 1, 0, 0, 0}));
  std::string s = "gone";
  client_.set_cookie("http://www.example.test/", "s", s);
  program_cookie_jar().save();  // as at the end of the run
  // A second jar that reads the same file takes the place of the next program run.
  platform::inet::CookieJar restarted;
  restarted.attach_file(dir_ / "cookies.txt");
  EXPECT_EQ(restarted.cookies_for("http://www.example.test/"),
            "p=kept; p=kept");  // host and domain
  // Another host of the domain gets the domain copy alone, so the copy's reach survives the file
  // too.
  EXPECT_EQ(restarted.cookies_for("http://img.example.test/"), "p=kept");
}

}  // namespace
