// Downloads one large resource from a loopback server with HttpClient and with the curl
// command, in one run, and prints the throughput ratio (goal: 0.9 or more) and the peak
// resident memory (goal: flat, whatever the size). Usage: http_download_bench [MiB]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/http_client.h"
#include "core/paths.h"
#include "tests/support/fixture_server.h"

extern char** environ;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
  int64_t size = mib * 1024 * 1024;
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tessarin-http-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  set_program_folder(dir);

  tessarin::test::FixtureServer server;
  tessarin::test::FixtureAnswer big;
  big.generated_size = size;
  big.block_size = 256 * 1024;
  big.generate = [](int64_t offset, char* block, size_t n) {
    for (size_t i = 0; i < n; i += 4096) block[i] = static_cast<char>((offset + i) >> 12);
  };
  big.headers.emplace_back("Content-Type", "application/octet-stream");
  server.route("/big.bin", big);
  std::string url = server.url("/big.bin");
  long rss_before = peak_rss_kib();

  HttpClient client;
  std::mutex mutex;
  std::condition_variable ended;
  TransferEnd state = TransferEnd::running;
  int64_t received = 0;
  auto start = std::chrono::steady_clock::now();
  if (!client.start_download(
          [&](int64_t, int64_t bytes, int, int, TransferEnd s) {
            if (s == TransferEnd::running) return;
            std::lock_guard lock(mutex);
            state = s;
            received = bytes;
            ended.notify_all();
          },
          url, (dir / "client.bin").string())) {
    std::fprintf(stderr, "download did not start\n");
    return 1;
  }
  {
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return state != TransferEnd::running; });
  }
  double client_s = seconds_since(start);
  if (state != TransferEnd::complete || received != size) {
    std::fprintf(stderr, "download ended badly after %lld bytes\n", static_cast<long long>(received));
    return 1;
  }
  long rss_after = peak_rss_kib();

  std::string out = (dir / "curl.bin").string();
  const char* args[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
  start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
    std::fprintf(stderr, "curl could not be started\n");
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double curl_s = seconds_since(start);
  int64_t curl_size = fs::file_size(out);

  double mb = static_cast<double>(size) / (1024 * 1024);
  std::printf("size: %lld MiB\n", static_cast<long long>(mib));
  std::printf("HttpClient: %.2f s, %.1f MiB/s\n", client_s, mb / client_s);
  std::printf("curl:       %.2f s, %.1f MiB/s (%lld bytes)\n", curl_s, mb / curl_s,
              static_cast<long long>(curl_size));
  std::printf("throughput ratio HttpClient/curl: %.2f (goal >= 0.9)\n", curl_s / client_s);
  std::printf("peak RSS: %ld KiB before the download, %ld KiB after (goal: flat)\n", rss_before,
              rss_after);
  fs::remove_all(dir);
  return 0;
}
