// The speech library's set-up thread: its steps wait for the window, run in order, and
// every call of the library waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "output/speech_library.h"

namespace {

using namespace std::chrono_literals;

TEST(SpeechSetUp, StepsWaitUntilNeededThenRunInOrderBeforeTheCall) {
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
  EXPECT_FALSE(started);
  // A call needs the library: it lets the set-up go and waits for all of it. This test
  // folder has no library, so the answer is "not initialised".
  EXPECT_FALSE(quenvox::ready());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Once let go, a later step runs without being asked for.
  std::promise<void> ran;
  quenvox::set_up_beside([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
  quenvox::wait_for_set_up();
}

}  // namespace
