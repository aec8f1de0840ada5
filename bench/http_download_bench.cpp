// Downloads one large file from a server in another process (http_file_server, sendfile)
// with HttpClient (http_download_client) and with the curl command, each in a process of
// its own, and prints the throughput ratio HttpClient/curl (goal: 0.95 or more) and the
// peak memory ratio (goal: 1.5 or less). Usage: http_download_bench [MiB] [rounds]
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Spawns a server that serves a generated file, then lets the two clients fetch it in turn, each
// as a fresh child whose time and memory the kernel reports at its exit. The server must have
// printed its port before a URL can be built, and it stays up until the last round. Both clients
// write to the same output path, which is cleared after each run. One failed download ends the
// rounds and no ratios are printed.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// ok starts false, so a run that returns early counts as failed. peak_kib is ru_maxrss, which
// Linux gives in KiB.
struct Run {
  double seconds = 0;
  long peak_kib = 0;
  bool ok = false;
};

// Returns the child's pid, or -1 when it could not be started. argv only borrows the strings in
// args and must end in a null pointer. posix_spawnp looks up a bare name such as curl in PATH and
// takes a name with a slash as a path.
pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Runs a download program to its end: its time, its peak resident memory, and whether the
// file arrived whole.
Run run(const std::vector<std::string>& args, const fs::path& out, int64_t size) {
  Run r;
  // The clock starts before the spawn, so process start-up counts for both clients alike.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = spawn(args);
  if (pid < 0) return r;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, so neither the server nor earlier runs enter its
  // peak.
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kib = usage.ru_maxrss;
  std::error_code ec;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         static_cast<int64_t>(fs::file_size(out, ec)) == size;
  // Removed even after a failure, so that the next run cannot pass on a file left by this one.
  fs::remove(out, ec);
  return r;
}

bool make_file(const fs::path& file, int64_t size) {
  std::ofstream out(file, std::ios::binary);
  std::vector<char> block(1 << 20);
  for (int64_t done = 0; done < size && out;) {
    // Each byte depends on its offset in the file: offsets 8 and 16 give 7 and 14.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((done + i) * 7 >> 3);
    size_t n = static_cast<size_t>(std::min<int64_t>(size - done, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    done += static_cast<int64_t>(n);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  int64_t size = mib * 1024 * 1024;
  fs::path programs = fs::canonical("/proc/self/exe").parent_path();
  fs::path dir = fs::temp_directory_path() / ("tessarin-http-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path source = dir / "big.bin";
  if (!make_file(source, size)) {
    std::fprintf(stderr, "the file to serve could not be written\n");
    return 1;
  }

  // The server prints its port on its first line.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, from which the port is read below.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t server = spawn({(programs / "http_file_server").string(), source.string()}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write end; otherwise the read below would wait for ever if the server
  // exited without printing.
  close(pipe_fds[1]);
  char line[32] = {};
  // Blocks until the server prints. It does so only once it is listening, so the first client can
  // connect at once. The byte held back keeps line terminated for atoi.
  ssize_t got = server > 0 ? read(pipe_fds[0], line, sizeof line - 1) : -1;
  close(pipe_fds[0]);
  int port = got > 0 ? std::atoi(line) : 0;
  if (port <= 0) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
  fs::path out = dir / "out.bin";
  const std::vector<std::string> client = {(programs / "http_download_client").string(), url,
                                           out.string()};
  const std::vector<std::string> curl = {"curl", "-s", "-o", out.string(), url};

  run(curl, out, size);  // the served file into the page cache
  std::vector<Run> ours, theirs;
  bool ok = true;
  for (int i = 0; i < rounds && ok; ++i) {
    ours.push_back(run(client, out, size));
    theirs.push_back(run(curl, out, size));
    ok = ours.back().ok && theirs.back().ok;
  }
  // The server never exits by itself, so it is stopped and then reaped.
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "a download failed\n");
    return 1;
  }

  // The best time of each, and the highest peak memory of each.
  auto best = [](const std::vector<Run>& runs) {
    return std::min_element(runs.begin(), runs.end(),
                            [](const Run& a, const Run& b) { return a.seconds < b.seconds; })
        ->seconds;
  };
  auto peak = [](const std::vector<Run>& runs) {
    return std::max_element(runs.begin(), runs.end(),
                            [](const Run& a, const Run& b) { return a.peak_kib < b.peak_kib; })
        ->peak_kib;
  };
  double mb = static_cast<double>(mib);
  double client_s = best(ours), curl_s = best(theirs);
  long client_kib = peak(ours), curl_kib = peak(theirs);
  std::printf("size: %lld MiB, best of %d rounds, server in its own process (sendfile)\n",
              static_cast<long long>(mib), rounds);
  std::printf("HttpClient: %.2f s, %.1f MiB/s, peak memory %.1f MiB\n", client_s, mb / client_s,
              client_kib / 1024.0);
  std::printf("curl:       %.2f s, %.1f MiB/s, peak memory %.1f MiB\n", curl_s, mb / curl_s,
              curl_kib / 1024.0);
  // Throughput is size over time, so the times are divided the other way round: 1.9 s for curl and
  // 2.0 s for HttpClient give 0.95.
  std::printf("throughput ratio HttpClient/curl: %.2f (goal >= 0.95)\n", curl_s / client_s);
  std::printf("peak memory ratio HttpClient/curl: %.2f (goal <= 1.5)\n",
              static_cast<double>(client_kib) / static_cast<double>(curl_kib));
  return 0;
}
