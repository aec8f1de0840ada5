// One HttpClient download in a process of its own, so that the benchmark can measure its
// time and peak memory alone. Usage: http_download_client URL FILE; exit code 0 when the
// file arrived complete.
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/http_client.h"
#include "core/paths.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::filesystem::path file = std::filesystem::absolute(argv[2]);
  set_program_folder(file.parent_path());
  HttpClient client;
  std::mutex mutex;
  std::condition_variable ended;
  TransferEnd state = TransferEnd::running;
  auto on_progress = [&](int64_t, int64_t, int, int, TransferEnd s) {
    if (s == TransferEnd::running) return;
    std::lock_guard lock(mutex);
    state = s;
    ended.notify_all();
  };
  if (!client.start_download(on_progress, argv[1], file.string())) return 1;
  std::unique_lock lock(mutex);
  ended.wait(lock, [&] { return state != TransferEnd::running; });
  return state == TransferEnd::complete ? 0 : 1;
}
