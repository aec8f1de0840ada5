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

// This process's environment with the session's display and bus in place of its own.
std::vector<std::string> session_environment(const std::string& display, const std::string& bus) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
  return env;
}

// The text of the first string in a reply of dbus-send.
std::string replied_string(const std::string& reply) {
  const size_t open = reply.find("string \"");
  if (open == std::string::npos) return {};
  const size_t start = open + 8;
  return reply.substr(start, reply.find('"', start) - start);
}

// The address of the accessibility bus as a client asks the session bus for it.
std::string accessibility_address(test_x::DesktopSession& session,
                                  const std::vector<std::string>& env) {
  std::string reply;
  session.run({"dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
               "org.a11y.Bus.GetAddress"},
              env, &reply);
  return replied_string(reply);
}

// A later test's session on a display number that an earlier one's had, while the earlier
// one's accessibility bus is still ending, must leave each bus to its own clients.
TEST_F(DesktopSessionTest, ItsAccessibilityBusIsItsOwnOnADisplayNumberUsedAgain) {
  for (const char* program : {"/usr/libexec/at-spi-bus-launcher", "/usr/bin/dbus-send"})
    if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is not installed";
  test_x::DesktopSession mine;
  const std::string display = mine.start_x({"-screen", "0", "640x480x24"}, {}, true);
  ASSERT_FALSE(display.empty()) << mine.failure();
  const std::string bus = mine.start_session_bus();
  ASSERT_FALSE(bus.empty()) << mine.failure();
  const std::vector<std::string> env = session_environment(display, bus);
  ASSERT_TRUE(mine.start_accessibility_bus(env)) << mine.failure();
  const std::string address = accessibility_address(mine, env);
  ASSERT_FALSE(address.empty());
  // The bus that answers at the address, by its own id.
  const auto answering = [&] {
    std::string reply;
    mine.run({"dbus-send", "--bus=" + address, "--dest=org.freedesktop.DBus", "--print-reply",
              "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
             env, &reply);
    return replied_string(reply);
  };
  const std::string id = answering();
  ASSERT_FALSE(id.empty());

  {
    test_x::DesktopSession other;
    const std::string other_bus = other.start_session_bus();
    ASSERT_FALSE(other_bus.empty()) << other.failure();
    const std::vector<std::string> other_env = session_environment(display, other_bus);
    ASSERT_TRUE(other.start_accessibility_bus(other_env)) << other.failure();
    EXPECT_FALSE(accessibility_address(other, other_env).empty());
  }

  EXPECT_EQ(answering(), id);
}

TEST_F(DesktopSessionTest, AStartThatFailsSaysWhyAtOnce) {
  test_x::DesktopSession session;
  EXPECT_EQ(session.start_x({"-no-such-option"}, {}, true), "");
  EXPECT_EQ(session.failure(), "Xvfb reported no display: Xvfb ended without reporting");
  EXPECT_EQ(session.read_line_of({"/no/such/helper", "{fd}"}), "");
  EXPECT_EQ(session.failure(), "/no/such/helper did not start");
}

}  // namespace
