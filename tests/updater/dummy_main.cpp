// A stand-in for the main program in the updater's tests. Installed as "tessarin" in a
// test's program folder, it notes "started <pid>" and, on SIGTERM, "ended <pid>" in
// "dummy.log" beside itself; with "dummy-ignores-term" there it never ends on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

std::filesystem::path folder;

void note(const std::string& what) {
  const std::string line = what + " " + std::to_string(::getpid()) + "\n";
  const int fd = ::open((folder / "dummy.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

int main() {
  folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const bool ignores_term = std::filesystem::exists(folder / "dummy-ignores-term");
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  if (ignores_term)
    ::signal(SIGTERM, SIG_IGN);
  else
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
  note("started");
  if (ignores_term)
    for (;;) ::pause();
  int signal = 0;
  ::sigwait(&set, &signal);
  note("ended");
  return 0;
}
