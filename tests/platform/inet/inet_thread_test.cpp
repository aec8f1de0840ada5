// Transfers and the cookie jar used from several threads: these also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/inet/inet.h"
#include "tests/support/fixture_server.h"

using namespace platform::inet;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

// The aborting thread is the only thing that can end this transfer early. The answer is 100
// one-byte blocks with 1000 ms between them, so reading it whole would take well over a minute.
TEST(InetThreads, AbortFromAnotherThreadEndsAWaitingRead) {
  FixtureServer server;
  FixtureAnswer slow = FixtureAnswer::ok(std::string(100, 's'));
  slow.block_size = 1;
  slow.delay_per_block_ms = 1000;
  server.route("/slow", slow);
  Request r;
  r.url = server.url("/slow");
  Transfer t(r);
  ASSERT_TRUE(t.open());
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.abort();
  });
  auto start = std::chrono::steady_clock::now();
  char block[64];
  size_t total = 0;
  while (size_t n = t.read(block, sizeof block)) total += n;
  // Joined before the checks, so abort() has returned and the thread no longer refers to t when
  // the test ends.
  aborter.join();
  EXPECT_EQ(t.error(), Error::cancelled);
  // A full count of 100 would mean the body ran to its end and the abort came too late.
  EXPECT_LT(total, 100u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(t.read(block, sizeof block), 0u);  // and stays ended
}

TEST(InetThreads, OneJarForSeveralThreads) {
  FixtureServer server;
  server.route("/set", [](const tessarin::test::RecordedRequest& rec) {
    // The cookie name is whatever follows the first '=': "/set?n=c2_3" gives "c2_3", answered as
    // "c2_3=1; path=/".
    std::string name = rec.target.substr(rec.target.find('=') + 1);
    return FixtureAnswer::ok("ok").header("Set-Cookie", name + "=1; path=/");
  });
  CookieJar jar;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the threads run; jar and server are shared by
    // reference and outlive the join below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        Request r;
        r.url = server.url("/set?n=c" + std::to_string(t) + "_" + std::to_string(i));
        r.cookies = CookieMode::jar;
        r.jar = &jar;
        perform(r);
        jar.set_cookie(server.url("/"), "s" + std::to_string(t) + "_" + std::to_string(i), "2");
        jar.cookies_for(server.url("/"));
      }
    });
  }
  for (auto& t : threads) t.join();
  std::string all = jar.cookies_for(server.url("/"));
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 5; ++i) {
      std::string id = std::to_string(t) + "_" + std::to_string(i);
      EXPECT_NE(all.find("c" + id + "=1"), std::string::npos) << id;
      EXPECT_NE(all.find("s" + id + "=2"), std::string::npos) << id;
    }
}

}  // namespace
