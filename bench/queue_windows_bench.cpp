// The batch, download and save windows opened over long lists, each against the list
// control's own batch insert (append_rows) of the same rows into a bare list of the same
// columns in a window of its own, shown the same way. The whole opening of the window is
// timed (its controls, its rows, their ticks, the first paint); its fill is what the rows
// add to the opening of the window over an empty list, each run paired with the batch
// insert right after it. Goal: at every size the fill takes 1.5x the batch insert or
// less, and its time a row at the largest size is at most twice that at the smallest (the
// fill grows linearly with its rows).
// Usage: queue_windows_bench [smallest rows] [largest rows] [runs]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench_support.h"
#include "core/http_client.h"
#include "core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "userlists/batch_window.h"
#include "userlists/transfer_queues.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// A closed window's controls go now, not in the middle of a later timed call.
void settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The milliseconds a call takes, the events it posted handled.
template <typename F>
double shown_milliseconds(F&& f) {
  return milliseconds([&] {
    f();
    QApplication::processEvents();
  });
}

// The batch insert of rows of these cells into a bare list of these columns.
double bare_fill(const std::vector<std::string_view>& titles,
                 const std::vector<std::string_view>& further, int columns, bool check_boxes) {
  std::vector<std::string_view> cells;
  std::vector<size_t> row_ends;
  ui::Window window("bench", "bench", {500, 60, 540, 528});
  ui::ListView list(window, "bench", {8, 8, 512, 216});
  for (int c = 0; c < columns; ++c) list.insert_column(c, "c", 100);
  list.set_check_boxes(check_boxes);
  const double ms = shown_milliseconds([&] {
    cells.reserve(titles.size() * (1 + further.size()));
    for (std::string_view title : titles) {
      cells.push_back(title);
      cells.insert(cells.end(), further.begin(), further.end());
      row_ends.push_back(cells.size());
    }
    list.append_rows(cells, row_ends);
    window.show();
    list.set_selected(0);
  });
  window.destroy();
  settle();
  return ms;
}

struct Figures {
  double window = 0, batch_insert = 0;
  double ratio = 0;  // of each run's fill to the batch insert right after it
};

struct Kind {
  std::string_view name;
  std::function<Figures(int rows, int runs)> measure;
};

}  // namespace

int main(int argc, char** argv) {
  const int smallest = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 160000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ui::ensure_application();
  const fs::path folder = fs::temp_directory_path() / "tessarin-queue-windows-bench";
  fs::create_directories(folder);
  set_program_folder(folder);
  ui::set_dialog_responder([](const ui::DialogRequest&) { return ui::DialogAnswer{}; });

  QueueState state;
  HttpClient http;
  TransferQueues queues(state, http, TransferHooks{});
  BatchWindow batch(queues, BatchHooks{});

  // Lines of no category that a queue runs, so that opening a queue window starts nothing.
  auto lines_of = [](int n) {
    std::vector<std::string> names, entries, lines;
    for (int i = 0; i < n; ++i) {
      names.push_back("第" + std::to_string(i) + "首歌曲的名字");
      entries.push_back("‘2’{1}[step8]()http://bench.example/a/" + std::to_string(i) + ".mp3");
      lines.push_back(names.back() + "，" + entries.back());
    }
    return std::tuple{names, entries, lines};
  };
  auto views = [](const std::vector<std::string>& texts) {
    return std::vector<std::string_view>(texts.begin(), texts.end());
  };

  double empty = 0;  // the opening of the window over an empty list
  // A window opened and closed r times over n lines, each time beside the batch insert of
  // the same rows, with the cells the window shows, into a bare list.
  using Lines =
      std::tuple<std::vector<std::string>, std::vector<std::string>, std::vector<std::string>>;
  auto figures = [&](int n, int r, const std::function<void(const Lines&)>& queue,
                     const std::function<void(const Lines&)>& open,
                     const std::function<void()>& close,
                     const std::vector<std::string_view>& further, int columns, bool ticks) {
    const Lines lines = lines_of(n);
    std::vector<double> window, insert, ratios;
    for (int i = 0; i < r; ++i) {
      queue(lines);  // what the caller fills before it opens the window
      window.push_back(shown_milliseconds([&] { open(lines); }));
      close();
      settle();
      insert.push_back(bare_fill(views(std::get<0>(lines)), further, columns, ticks));
      ratios.push_back((window.back() - empty) / insert.back());
    }
    return Figures{median(window), median(insert), median(ratios)};
  };
  const Kind kinds[] = {
      {"batch window",
       [&](int n, int r) {
         return figures(
             n, r, [](const Lines&) {},
             [&](const Lines& l) { batch.open(std::get<0>(l), std::get<1>(l), "标题"); },
             [&] { batch.window.destroy(); }, {}, 1, true);
       }},
      {"download window",
       [&](int n, int r) {
         return figures(
             n, r,
             [&](const Lines& l) {
               state.queue_lines = std::get<2>(l);
               state.queue_folder = "/bench/下载/";
             },
             [&](const Lines&) { queues.open_download_window(); },
             [&] { queues.download_controls().window.destroy(); },
             {"未知", "未知", "等待下载", "/bench/下载"}, 5, false);
       }},
      {"save window",
       [&](int n, int r) {
         return figures(
             n, r,
             [&](const Lines& l) {
               state.queue_lines = std::get<2>(l);
               state.queue_folder = "/bench/保存/";
               state.book_text = "保存文件";
             },
             [&](const Lines&) { queues.open_save_window(); },
             [&] { queues.save_controls().window.destroy(); }, {"等待保存", "/bench/保存"}, 3,
             false);
       }},
  };

  bool all_met = true;
  for (const Kind& kind : kinds) {
    std::printf("%.*s, median of %d runs\n", static_cast<int>(kind.name.size()), kind.name.data(),
                runs);
    double first_per_row = 0, last_per_row = 0;
    bool met = true;
    kind.measure(smallest, 1);  // the first opening also sets up fonts and styles: untimed
    empty = 0;
    empty = kind.measure(0, runs * 3).window;
    std::printf("  the window over an empty list: %.2f ms\n", empty);
    for (int n = smallest; n <= largest; n *= 2) {
      const Figures f = kind.measure(n, runs);
      const double fill = f.window - empty;
      const double ratio = f.ratio;
      const double per_row = fill * 1000 / n;
      if (n == smallest) first_per_row = per_row;
      last_per_row = per_row;
      met = met && ratio <= 1.5;
      std::printf(
          "  %7d rows: window %9.2f ms, its fill %9.2f ms (%.2f us a row), append_rows %9.2f ms,"
          " ratio %.2fx\n",
          n, f.window, fill, per_row, f.batch_insert, ratio);
    }
    const double growth = last_per_row / first_per_row;
    met = met && growth <= 2;
    all_met = all_met && met;
    std::printf(
        "  a row at %d rows costs %.2fx a row at %d; goal (1.5x or less at every size,"
        " a row 2x or less): %s\n",
        largest, growth, smallest, met ? "met" : "missed");
  }
  std::printf("all goals %s\n", all_met ? "met" : "missed");
  ui::set_dialog_responder({});
  fs::remove_all(folder);
  return all_met ? 0 : 1;
}
