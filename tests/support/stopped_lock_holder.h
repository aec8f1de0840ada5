#pragma once
// Another process that holds an exclusive flock on a file or a folder and then stops
// (SIGSTOP), as a suspended or hung program would keep it: the lock is never let go while
// the object lives. Killed when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class StoppedLockHolder {
 public:
  // Creates the file when nothing is there. held() says whether the process holds the lock
  // and has stopped.
  explicit StoppedLockHolder(const std::filesystem::path& path) {
    const std::string name = path.string();
    struct stat st {};
    const bool folder = ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls in the child of a threaded process. The descriptors
      // it was given go first: one may hold the very lock this process is to take.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ready[1]) ::close(fd);
      // A group of its own: when the runner's group loses its last parent outside (the
      // shell that started it leaves), the kernel hangs up the stopped members of that
      // group, which would end the holder and free the lock mid-test.
      ::setpgid(0, 0);
      const int fd =
          ::open(name.c_str(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_CREAT, 0600);
      const char mark = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (::write(ready[1], &mark, 1) != 1 || mark != 'y') ::_exit(1);
      ::raise(SIGSTOP);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char mark = 0;
    const bool locked = pid_ > 0 && ::read(ready[0], &mark, 1) == 1 && mark == 'y';
    ::close(ready[0]);
    int status = 0;
    held_ = locked && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~StoppedLockHolder() { end(); }
  StoppedLockHolder(const StoppedLockHolder&) = delete;
  StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

  bool held() const { return held_; }
  // Ends the holder, and with it the lock.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
