// The speech library's set-up thread: its steps wait for the window, run in order, and
// every call of the library waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "output/speech_library.h"

namespace {

using namespace std::chrono_literals;

// The set-up thread is one per process and is let go once for good, by any test that
// calls the library, so this is checked in a fresh run of the binary that runs nothing else.
TEST(SpeechSetUp, StepsWaitUntilNeededThenRunInOrderBeforeTheCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto check = []() -> std::string {
    std::atomic<bool> started{false};
    int order = 0, first = -1, second = -1;  // the set-up thread's, read after the wait
    quenvox::set_up_beside([&] {
      started = true;
      std::this_thread::sleep_for(50ms);
      first = order++;
    });
    quenvox::set_up_beside([&] { second = order++; });
    // Nothing has let the set-up go yet: it does not compete with the window.
    std::this_thread::sleep_for(100ms);
    if (started) return "the set-up ran before anything let it go";
    // A call needs the library: it lets the set-up go and waits for all of it. This test
    // folder has no library, so the answer is "not initialised".
    if (quenvox::ready()) return "ready without a library";
    if (first != 0 || second != 1) return "the steps did not run in order before the call";
    // Once let go, a later step runs without being asked for.
    std::promise<void> ran;
    quenvox::set_up_beside([&] { ran.set_value(); });
    if (ran.get_future().wait_for(10s) != std::future_status::ready)
      return "a later step did not run";
    quenvox::wait_for_set_up();
    return "";
  };
  EXPECT_EXIT(
      {
        const std::string fault = check();
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::exit(fault.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
