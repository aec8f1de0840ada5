// The download worker: these tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/http_client.h"
#include "platform/inet/inet.h"
#include "tests/core_http/http_test_support.h"
#include "tests/support/fixture_server.h"

namespace fs = std::filesystem;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

// The arguments of one progress call, kept so that the test can check them after the transfer.
struct Call {
  int64_t length, bytes;
  int percent, speed;
  TransferEnd state;
};

// Records the progress calls and lets the test wait for the one that ends the transfer.
class Watch {
 public:
  // The returned function holds a pointer to this Watch and runs on the download's thread. The
  // Watch must therefore outlive the transfer, and the list is touched under the mutex.
  ProgressCallback callback() {
    return [this](int64_t length, int64_t bytes, int percent, int speed, TransferEnd state) {
      std::lock_guard lock(mutex_);
      calls_.push_back({length, bytes, percent, speed, state});
      changed_.notify_all();
    };
  }
  std::vector<Call> wait_end() {
    std::unique_lock lock(mutex_);
    // The end is recognised by the last recorded call, so a running call after the end would hide
    // it. The 30 second limit turns a missing end into a failed check instead of a hung test; the
    // list then holds whatever came so far.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      return !calls_.empty() && calls_.back().state != TransferEnd::running;
    });
    return calls_;
  }
  size_t count() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
};

class Download : public tessarin::test::ProgramFolderTest {
 protected:
  // The ending progress call can arrive while the worker is still finishing, so a test waits here
  // before it reads the file or starts the next transfer. It polls up to 3000 times with a sleep
  // of 1 ms, which is about three seconds, and fails the test if the worker is still busy.
  void wait_idle() {
    for (int i = 0; i < 3000 && client_.download_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(client_.download_running());
  }
  HttpClient client_;
  FixtureServer server_;
};

// Fills n bytes with a repeating run of 256 different values, since 7 and 256 share no factor:
// byte 36 is 252, and byte 37 is 259 % 256 = 3. Zeros and bytes above 127 occur too, so text
// handling on the way to the file would show.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 256);
  return s;
}

TEST_F(Download, CopiesTheBodyWithProgressEndingAtOneHundred) {
  std::string body = pattern(100000);
  FixtureAnswer a = FixtureAnswer::ok(body, "audio/mpeg");
  // 100000 bytes in blocks of 9000 make 11 full blocks and one of 1000. Blocks can merge on the
  // way, so the test asks for at least two calls and not for twelve.
  a.block_size = 9000;
  server_.route("/music/song.mp3", a);
  Watch watch;
  // A result of 1 means the transfer has begun. The check is an ASSERT because without a worker
  // the wait below would run its full 30 seconds.
  ASSERT_EQ(client_.start_download(watch.callback(), server_.url("/music/song.mp3")), 1);
  auto calls = watch.wait_end();
  wait_idle();
  ASSERT_GE(calls.size(), 2u);
  // The last call is left out here: 100 percent belongs to the call that ends the transfer, and
  // the ones before it stay below. The byte count must grow from call to call, so a repeated
  // report fails.
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].state, TransferEnd::running);
    EXPECT_LT(calls[i].percent, 100);
    EXPECT_EQ(calls[i].length, 100000);
    if (i > 0) {
      EXPECT_GT(calls[i].bytes, calls[i - 1].bytes);
    }
  }
  EXPECT_EQ(calls.back().state, TransferEnd::complete);
  EXPECT_EQ(calls.back().bytes, 100000);
  EXPECT_EQ(calls.back().percent, 100);
  EXPECT_EQ(read_file(dir_ / "song.mp3"), body);

  auto rec = server_.last_request();
  EXPECT_EQ(rec.header("Accept"), "*/*");
  EXPECT_EQ(rec.header("Accept-Language"), "zh-cn");
  // identity asks for the body without compression, so the announced length counts the same bytes
  // that go to the file.
  EXPECT_EQ(rec.header("Accept-Encoding"), "identity");
  EXPECT_EQ(rec.header("User-Agent"),
            "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");
}

TEST_F(Download, CompressedAnswersNeverReachTheFile) {
  std::string text(20000, 'z');
  FixtureAnswer a = FixtureAnswer::ok(text, "text/plain");
  // The fixture holds a gzip form beside the plain one; had that form been saved, the file would
  // differ from the text.
  a.gzip_body = tessarin::test::gzip_bytes(text);
  server_.route("/a.txt", a);
  Watch watch;
  ASSERT_EQ(client_.start_download(watch.callback(), server_.url("/a.txt")), 1);
  EXPECT_EQ(watch.wait_end().back().state, TransferEnd::complete);
  wait_idle();
  EXPECT_EQ(read_file(dir_ / "a.txt"), text);
}

// An empty target takes the file name of the URL and a bare name replaces it, both in the program
// folder. A target ending in a slash is a folder that receives the URL's name, and a full path is
// used as given. A URL name of ".." becomes "_", so the name cannot lead out of the chosen folder.
TEST_F(Download, TargetPaths) {
  server_.route("/d/file.bin", FixtureAnswer::ok("data"));
  server_.route("/d/..", FixtureAnswer::ok("dots"));
  fs::create_directories(dir_ / "music");
  struct Case {
    std::string url_path, local;
    fs::path expect;
  };
  const Case cases[] = {
      {"/d/file.bin", "", dir_ / "file.bin"},
      {"/d/file.bin", "bare.bin", dir_ / "bare.bin"},
      {"/d/file.bin", (dir_ / "music").string() + "/", dir_ / "music" / "file.bin"},
      {"/d/file.bin", (dir_ / "music" / "named.bin").string(), dir_ / "music" / "named.bin"},
      {"/d/..", (dir_ / "music").string() + "/", dir_ / "music" / "_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect.string());
    Watch watch;
    ASSERT_EQ(client_.start_download(watch.callback(), server_.url(c.url_path), c.local), 1);
    EXPECT_EQ(watch.wait_end().back().state, TransferEnd::complete);
    // The same client runs the next case, so the worker of this one has to be done first.
    wait_idle();
    EXPECT_TRUE(fs::exists(c.expect));
  }
}

// A chunked answer carries no Content-Length, so its size is unknown and the result is -1. A
// positive retries value is the number of requests made, while 0 and -3 both fall back to 5.
TEST_F(Download, RefusedWithoutLengthAfterEveryTry) {
  FixtureAnswer chunked = FixtureAnswer::ok("abc");
  chunked.framing = FixtureAnswer::Framing::chunked;
  server_.route("/c.bin", chunked);
  struct Case {
    int retries;
    size_t tries;
  };
  for (const Case c : {Case{0, 5}, Case{-3, 5}, Case{2, 2}}) {
    SCOPED_TRACE(c.retries);
    // The count starts from zero for each case; otherwise the 5 requests of the first would be
    // added to the next.
    server_.clear_requests();
    EXPECT_EQ(client_.remote_file_size(server_.url("/c.bin"), c.retries), -1);
    EXPECT_EQ(server_.request_count(), c.tries);
  }
  Watch watch;
  // A refused start returns 0 to the caller and makes no progress call, but the target file has
  // been created by then and stays behind empty.
  EXPECT_EQ(client_.start_download(watch.callback(), server_.url("/c.bin"), {}, 1), 0);
  EXPECT_TRUE(fs::exists(dir_ / "c.bin"));
  EXPECT_EQ(fs::file_size(dir_ / "c.bin"), 0u);
  EXPECT_EQ(watch.count(), 0u);

  server_.route("/sized", FixtureAnswer::ok(std::string(1234, 'x')));
  EXPECT_EQ(client_.remote_file_size(server_.url("/sized")), 1234);
  server_.route("/gone", FixtureAnswer::status_only(404, "missing page"));
  server_.clear_requests();
  EXPECT_EQ(client_.remote_file_size(server_.url("/gone")), -1);
  EXPECT_EQ(server_.request_count(), 1u);  // an unopenable URL ends the tries at once
  EXPECT_EQ(client_.start_download(watch.callback(), server_.url("/gone")), 0);
}

// start_download does not return until the answer has been opened, so it runs on a thread of its
// own while this one cancels. Each case holds the opening at a different point, and a cancel has
// to break all three.
TEST_F(Download, ACancelEndsTheOpeningInEveryPhase) {
  using tessarin::test::RawAnswer;
  tessarin::test::StalledPort stalled;
  server_.route_raw("/silent.bin", RawAnswer().then("", 30000));
  // A 100 answer is interim, so the reader goes on waiting for the final status. Repeating it
  // keeps bytes coming in: a cancel noticed just on a quiet connection would not end this case.
  server_.route_raw("/interim.bin",
                    RawAnswer().then("HTTP/1.1 100 Continue\r\n\r\n", 100).repeated());
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"while connecting", stalled.url("/c.bin")},
      {"while the server is silent", server_.url("/silent.bin")},
      {"while interim answers come for ever", server_.url("/interim.bin")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watch watch;
    // -1 is neither result of start_download, so a thread that stored nothing is told apart from a
    // refusal. The value is atomic because the opener thread writes it.
    std::atomic<int> started{-1};
    std::thread opener([&] { started = client_.start_download(watch.callback(), c.url); });
    // Gives the opener time to get into the phase under test before the cancel.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(client_.download_running());
    auto cancelled_at = std::chrono::steady_clock::now();
    client_.cancel_download();
    opener.join();
    // The clock is read after the join, so the half second covers the cancel and the return of
    // start_download.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, std::chrono::milliseconds(500));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(watch.count(), 0u);
    // No wait_idle is needed here: the opening failed, so no worker was left running once
    // start_download returned.
    EXPECT_FALSE(client_.download_running());
  }
}

TEST_F(Download, AnHttpsFileIsNeverFetchedOverHttp) {
  FixtureServer tls(tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file());
  server_.route("/plain.bin", FixtureAnswer::ok("plain"));
  // The https address answers with a redirect to plain http. Both the download and the size query
  // must stop there, which the zero request count of the plain server shows.
  tls.route("/s.bin", FixtureAnswer::redirect(302, server_.url("/plain.bin")));
  // With the fixture's certificate authority known, the TLS connection succeeds and the refusal
  // comes from the redirect. The setting is shared by the process, so the end of the test takes it
  // back.
  platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  Watch watch;
  EXPECT_EQ(client_.start_download(watch.callback(), tls.url("/s.bin"), {}, 1), 0);
  EXPECT_EQ(client_.remote_file_size(tls.url("/s.bin"), 1), -1);
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(watch.count(), 0u);
  platform::inet::set_ca_file({});
}

TEST_F(Download, DifferingLengthsAreRefused) {
  // The two lengths, 5 and 10, contradict each other, and ten bytes follow. Neither value may be
  // picked, not even the one that matches the body.
  server_.route_raw("/two.bin",
                    tessarin::test::RawAnswer().then(
                        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\n"
                        "0123456789"));
  Watch watch;
  EXPECT_EQ(client_.start_download(watch.callback(), server_.url("/two.bin"), {}, 1), 0);
  EXPECT_EQ(client_.remote_file_size(server_.url("/two.bin"), 1), -1);
  EXPECT_EQ(watch.count(), 0u);
  EXPECT_EQ(fs::file_size(dir_ / "two.bin"), 0u);
}

TEST_F(Download, EmptyShortAndCancelledTransfersEndWithACall) {
  server_.route("/empty.bin", FixtureAnswer::ok(""));
  Watch empty;
  ASSERT_EQ(client_.start_download(empty.callback(), server_.url("/empty.bin")), 1);
  auto calls = empty.wait_end();
  // With a length of 0 there is no running call and no share to compute; the single call reports
  // complete at 100 percent.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].state, TransferEnd::complete);
  EXPECT_EQ(calls[0].percent, 100);
  wait_idle();

  FixtureAnswer cut = FixtureAnswer::ok(std::string(5000, 'c'));
  // The server announces 8000 bytes and closes after 5000. The transfer ends as failed, yet the
  // 5000 bytes that came are reported and stay in the file.
  cut.announced_length = 8000;
  server_.route("/cut.bin", cut);
  Watch short_body;
  ASSERT_EQ(client_.start_download(short_body.callback(), server_.url("/cut.bin")), 1);
  calls = short_body.wait_end();
  EXPECT_EQ(calls.back().state, TransferEnd::failed);
  EXPECT_EQ(calls.back().bytes, 5000);
  wait_idle();
  EXPECT_EQ(fs::file_size(dir_ / "cut.bin"), 5000u);

  FixtureAnswer slow = FixtureAnswer::ok(std::string(1000, 's'));
  // 1000 bytes in blocks of 10 with 200 ms for each block take about 20 seconds, so the cancel
  // after 300 ms falls early in the body. The end must then come within half a second.
  slow.block_size = 10;
  slow.delay_per_block_ms = 200;
  server_.route("/slow.bin", slow);
  Watch cancelled;
  ASSERT_EQ(client_.start_download(cancelled.callback(), server_.url("/slow.bin")), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto start = std::chrono::steady_clock::now();
  client_.cancel_download();
  calls = cancelled.wait_end();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(calls.back().state, TransferEnd::cancelled);
  EXPECT_LT(calls.back().bytes, 1000);
  wait_idle();
  // The count is taken once the worker is idle. The 300 ms that follow are longer than one block's
  // delay, so a late progress call would be seen.
  size_t after = cancelled.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(cancelled.count(), after);  // nothing after the end
  client_.cancel_download();            // nothing running: does nothing
}

}  // namespace
