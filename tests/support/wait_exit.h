#pragma once
// Waiting for a child process in a test.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <optional>

#include "platform/ui/ui.h"

// The exit status once the process has ended (128 + the signal when a signal ended it),
// waiting while this thread's events run; a process still running after timeout_ms is
// killed and gives nothing.
inline std::optional<int> wait_exit(pid_t pid, int timeout_ms) {
  int status = 0;
  const bool done =
      platform::ui::wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms);
  if (!done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
