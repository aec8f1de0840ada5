// The download queue against the curl command on the same files from a loopback server: a
// queue of many small files, then one large file. Prints the time ratios curl/queue (1.0
// means as fast as curl). Each finished file of the queue takes its final name on the download
// window's one-second timer, which bounds a queue of small files to about a file a second.
// Usage: transfer_queue_bench [small files] [large MiB]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture_server.h"
#include "userlists/transfer_queues.h"

extern char** environ;
namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs curl once over every (url, file) pair; the seconds it took, or -1.
double run_curl(const std::vector<std::pair<std::string, std::string>>& jobs) {
  std::vector<std::string> words = {"curl", "-s"};
  for (const auto& [url, file] : jobs) {
    words.push_back("-o");
    words.push_back(file);
    words.push_back(url);
  }
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds_since(start);
}

// Runs the queue of these lines to its end; the seconds it took, or -1.
double run_queue(TransferQueues& queues, QueueState& state, const fs::path& folder,
                 std::vector<std::string> lines, bool& done) {
  state.queue_lines = std::move(lines);
  state.queue_folder = path_to_gbk(folder) + "/";
  done = false;
  const auto start = std::chrono::steady_clock::now();
  queues.open_download_window();
  if (!ui::wait_until([&] { return done; }, 3600 * 1000)) return -1;
  const double s = seconds_since(start);
  if (state.queue_failures != 0) return -1;
  queues.download_controls().window.destroy();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200;
  const int64_t mib = argc > 2 ? std::atoll(argv[2]) : 1024;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-queue-bench-" + std::to_string(getpid()));
  fs::create_directories(dir / "queue");
  fs::create_directories(dir / "curl");
  set_program_folder(dir);
  ui::ensure_application();
  bool done = false;
  ui::set_dialog_responder([&](const ui::DialogRequest& r) {
    if (r.text.starts_with("下载完成")) done = true;
    return ui::DialogAnswer{};
  });

  tessarin::test::FixtureServer server;
  const std::string small(16 * 1024, 's');
  std::vector<std::string> small_lines;
  std::vector<std::pair<std::string, std::string>> small_jobs;
  for (int i = 0; i < files; ++i) {
    const std::string path = "/f" + std::to_string(i) + ".mp3";
    server.route(path, tessarin::test::FixtureAnswer::ok(small, "audio/mpeg"));
    small_lines.push_back("f" + std::to_string(i) + "，‘5’" + server.url(path));
    small_jobs.emplace_back(server.url(path), (dir / "curl" / ("f" + std::to_string(i))).string());
  }
  tessarin::test::FixtureAnswer big;
  big.generated_size = mib * 1024 * 1024;
  big.block_size = 256 * 1024;
  big.generate = [](int64_t offset, char* block, size_t n) {
    for (size_t i = 0; i < n; i += 4096) block[i] = static_cast<char>((offset + i) >> 12);
  };
  server.route("/big.mp3", big);

  QueueState state;
  HttpClient http;
  TransferQueues* self = nullptr;
  TransferHooks hooks;
  hooks.run_channel = [&](int, int, const std::string& entry) {
    self->download_queue_start_item(entry.substr(entry.find("http")));
  };
  TransferQueues queues(state, http, hooks);
  self = &queues;

  const double queue_small = run_queue(queues, state, dir / "queue", small_lines, done);
  const double curl_small = run_curl(small_jobs);
  const double queue_big =
      run_queue(queues, state, dir / "queue", {"big，‘5’" + server.url("/big.mp3")}, done);
  const double curl_big = run_curl({{server.url("/big.mp3"), (dir / "curl" / "big").string()}});
  if (queue_small < 0 || queue_big < 0 || curl_small < 0 || curl_big < 0) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("%d files of 16 KiB: queue %.2f s (%.3f s a file), curl %.2f s\n", files, queue_small,
              queue_small / files, curl_small);
  std::printf("  ratio curl/queue: %.3f\n", curl_small / queue_small);
  std::printf("one file of %lld MiB: queue %.2f s, curl %.2f s\n", static_cast<long long>(mib),
              queue_big, curl_big);
  std::printf("  ratio curl/queue: %.2f\n", curl_big / queue_big);
  fs::remove_all(dir);
  return 0;
}
