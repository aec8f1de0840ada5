#include "platform/inet/page_body.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/http_client.h"
#include "core/http_fetch.h"
#include "core/page_text.h"
#include "core/winhttp_request.h"
#include "core/wininet_request.h"
#include "platform/inet/inet.h"
#include "tests/core_http/http_test_support.h"
#include "tests/support/fixture_server.h"

using platform::inet::PageBody;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

// Any way to the bytes other than the page reader: a public member or accessor, a
// conversion, a stream. A later shortcut of this kind breaks the build here.
template <class T>
concept shows_bytes = requires(const T& body) {
  body.bytes_;
}
|| requires(const T& body) {
  body.bytes();
}
|| requires(const T& body) {
  body.data();
}
|| requires(const T& body) {
  body.str();
}
|| requires(const T& body) {
  body.text();
}
|| requires(const T& body) {
  body.view();
}
|| requires(const T& body) {
  body.begin();
}
|| requires(const T& body) {
  body[0];
}
|| requires(const T& body, std::ostream& out) {
  out << body;
}
|| std::is_convertible_v<const T&, std::string> ||
    std::is_convertible_v<const T&, std::string_view> ||
    std::is_constructible_v<std::string, const T&> ||
    std::is_constructible_v<std::string_view, const T&>;
static_assert(!shows_bytes<PageBody>);
// Only a transfer makes a body of bytes.
static_assert(!std::is_constructible_v<PageBody, std::string>);
static_assert(!std::is_constructible_v<PageBody, std::string_view>);
static_assert(!std::is_constructible_v<PageBody, const char*>);

// Every fetch of a page hands over a body, never its bytes as a text.
static_assert(std::is_same_v<decltype(platform::inet::Response::body), PageBody>);
static_assert(std::is_same_v<decltype(platform::inet::perform({})), platform::inet::Response>);
static_assert(std::is_same_v<decltype(&platform::inet::Transfer::read_all),
                             void (platform::inet::Transfer::*)(PageBody&)>);
static_assert(std::is_same_v<decltype(http_fetch_wininet("")), PageBody>);
static_assert(std::is_same_v<decltype(http_get("")), PageBody>);
static_assert(std::is_same_v<decltype(http_request_wininet("")), PageBody>);
static_assert(std::is_same_v<decltype(http_request_winhttp("")), PageBody>);
static_assert(std::is_same_v<decltype(std::declval<HttpClient&>().request("")), PageBody>);
static_assert(std::is_same_v<decltype(HttpClient::body), PageBody>);

class PageBodies : public tessarin::test::ProgramFolderTest {};

// Whichever fetch brought it, a body holds every byte as received and reads through the page
// reader, a zero byte a blank.
TEST_F(PageBodies, EveryFetchHandsOverABodyThatThePageReaderReads) {
  FixtureServer server;
  const std::string bytes("\xB5\xDA\0<li>rest", 11);
  server.route("/p", FixtureAnswer::ok(bytes));
  HttpClient client;
  struct Fetcher {
    const char* name;
    std::function<PageBody(const std::string&)> fetch;
  };
  const Fetcher fetchers[] = {
      {"perform",
       [](const std::string& url) {
         platform::inet::Request request;
         request.url = url;
         return platform::inet::perform(request).body;
       }},
      {"page fetch", [](const std::string& url) { return http_fetch_wininet(url); }},
      {"GET", [](const std::string& url) { return http_get(url); }},
      {"WinINet request", [](const std::string& url) { return http_request_wininet(url); }},
      {"WinHttp request", [](const std::string& url) { return http_request_winhttp(url); }},
      {"client request", [&](const std::string& url) { return client.request(url); }},
  };
  for (const auto& f : fetchers) {
    SCOPED_TRACE(f.name);
    const PageBody body = f.fetch(server.url("/p"));
    EXPECT_EQ(body.size(), bytes.size());
    EXPECT_EQ(page_text_of(body, Charset::gbk), "\xB5\xDA <li>rest");
    EXPECT_EQ(page_text_of(body, Charset::gbk, "<"), "\xB5\xDA li>rest");
  }
  EXPECT_EQ(client.body.size(), bytes.size());
  EXPECT_EQ(page_text_of(client.body, Charset::gbk), "\xB5\xDA <li>rest");
  EXPECT_TRUE(PageBody().empty());
}

}  // namespace
