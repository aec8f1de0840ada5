// The save queue's book mode over a book of many chapters, through the save window and
// save_queue_write_item as the channels reach them: the bytes the process writes against
// the book's size (written once). Goal: at most 1.1x.
// Usage: book_save_bench [chapters] [bytes a chapter]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/http_client.h"
#include "core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/support/process_io.h"
#include "userlists/transfer_queues.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// The bytes this process has handed to write(2) and its kin so far.
long long bytes_written() {
  return process_io_count("wchar:");
}

}  // namespace

int main(int argc, char** argv) {
  const int chapters = argc > 1 ? std::atoi(argv[1]) : 3000;
  const size_t chapter_bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 6000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-book-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  set_program_folder(dir);
  ui::ensure_application();
  bool done = false;
  ui::set_dialog_responder([&](const ui::DialogRequest& r) {
    if (r.text.starts_with("制作完成")) done = true;
    return ui::DialogAnswer{};
  });

  // A chapter of two-byte text, as a novel site gives it.
  std::string text;
  while (text.size() < chapter_bytes) text += "这是一段小说正文。";
  QueueState state;
  HttpClient http;
  TransferQueues* self = nullptr;
  TransferHooks hooks;
  // The channel hands each chapter back from the event loop, as its thread does.
  hooks.run_channel = [&](int, int, const std::string&) {
    ui::post_to_ui([&] { self->save_queue_write_item(2, text); });
  };
  TransferQueues queues(state, http, hooks);
  self = &queues;
  const fs::path book = dir / "book.txt";
  state.book_text = "";
  state.queue_folder = path_to_gbk(dir) + "/";
  state.queue_target_path = path_to_gbk(book);
  for (int i = 1; i <= chapters; ++i)
    state.queue_lines.push_back("第" + std::to_string(i) + "章，‘8’{1}[step3]()http://n/" +
                                std::to_string(i));

  const long long before = bytes_written();
  const auto start = std::chrono::steady_clock::now();
  queues.open_save_window("书");
  if (!ui::wait_until([&] { return done; }, 3600 * 1000)) {
    std::fprintf(stderr, "the queue did not finish\n");
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long written = bytes_written() - before;
  std::error_code ec;
  const auto size = static_cast<long long>(fs::file_size(book, ec));
  if (ec || size == 0 || state.queue_failures != -1) {
    std::fprintf(stderr, "the book was not made\n");
    return 1;
  }
  std::printf("%d chapters, book of %lld bytes, %.2f s\n", chapters, size, seconds);
  std::printf("bytes written: %lld\n", written);
  std::printf("ratio against the book's size: %.3fx (goal <= 1.1x)\n",
              static_cast<double>(written) / static_cast<double>(size));
  queues.save_controls().window.destroy();
  fs::remove_all(dir);
  return 0;
}
