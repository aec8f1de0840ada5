#include "tests/support/desktop_session.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/x_server.h"

namespace {

class DesktopSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "dbus-daemon"})
      if (!test_x::have_program(program)) GTEST_SKIP() << program << " is not installed";
  }
};

// A helper that connects only to set a root window property (the accessibility bus
// launcher) is the server's last client leaving; the application that connects next must
// be taken, not refused while the server resets.
TEST_F(DesktopSessionTest, ItsDisplayTakesEachClientAfterTheLastOneLeft) {
  test_x::DesktopSession session;
  const std::string display = session.start_x({"-screen", "0", "640x480x24"}, {}, true);
  ASSERT_FALSE(display.empty()) << session.failure();
  int refused = 0;
  std::string why;
  for (int i = 0; i < 300; ++i)
    if (!test_x::DesktopSession::takes_client(display.substr(1), &why)) ++refused;
  EXPECT_EQ(refused, 0) << why;
}

// A test that dies (a crash, a time-out's kill) leaves no helper behind holding its
// runner's output open, which would keep the runner waiting for the output's end.
TEST_F(DesktopSessionTest, ItsHelpersEndWhenTheTestsProcessDies) {
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    ::dup2(output[1], 1);
    ::dup2(output[1], 2);
    ::close(output[0]);
    test_x::DesktopSession session;
    const std::string display = session.start_x({"-screen", "0", "640x480x24"});
    const std::string bus = session.start_session_bus();
    const std::string report =
        std::to_string(session.group()) + " " + display + " " + (bus.empty() ? "-" : "bus") + "\n";
    if (::write(1, report.data(), report.size()) < 0) ::_exit(2);
    ::raise(SIGKILL);
  }
  ::close(output[1]);
  std::string text;
  bool closed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd wanted = {output[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) == 0) break;
    char block[256];
    const ssize_t n = ::read(output[0], block, sizeof block);
    if (n <= 0) closed = true;
    if (n > 0) text.append(block, n);
  }
  ::close(output[0]);
  ::waitpid(test, nullptr, 0);
  const size_t report = text.find("\nsession ");
  const pid_t group = report == std::string::npos ? 0 : std::atoi(text.c_str() + report + 9);
  EXPECT_TRUE(closed) << text;
  EXPECT_NE(text.find(" :"), std::string::npos) << text;
  EXPECT_NE(text.find(" bus\n"), std::string::npos) << text;
  if (!closed && group > 0) ::kill(-group, SIGKILL);
}

TEST_F(DesktopSessionTest, AStartThatFailsSaysWhyAtOnce) {
  test_x::DesktopSession session;
  EXPECT_EQ(session.start_x({"-no-such-option"}, {}, true), "");
  EXPECT_EQ(session.failure(), "Xvfb reported no display: Xvfb ended without reporting");
  EXPECT_EQ(session.read_line_of({"/no/such/helper", "{fd}"}), "");
  EXPECT_EQ(session.failure(), "/no/such/helper did not start");
}

}  // namespace
