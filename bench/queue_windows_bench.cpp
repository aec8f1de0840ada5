// The batch, download and save windows opened over long lists, each against the list
// control's own batch insert (append_rows) of the same rows into a bare list of the same
// columns in a window of its own, shown the same way. The whole opening of the window is
// timed (its controls, its rows, their ticks, the first paint), right beside a batch insert
// of its rows; its fill is what the rows add to the median opening of the window over an
// empty list, made between the pairs. Goals: at every size the median of the pairs'
// ratios is 1.5x or less, and the fill's time a row at the largest size (best runs) is at
// most twice that at the smallest (the fill grows linearly with its rows).
// Usage: queue_windows_bench [smallest rows] [largest rows] [pairs]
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
  Pairs fill;              // each pair: the window's fill, the batch insert beside it
  double best_fill = 0;    // the best opening over the rows less the best over none
  double best_insert = 0;  // the best batch insert
  double window = 0;       // the median opening over the rows
};

struct Kind {
  std::string_view name;
  std::function<Figures(int rows, int runs)> measure;
};

}  // namespace

int main(int argc, char** argv) {
  const int smallest = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 160000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 11;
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

  // A window opened r times over n lines, each opening right beside the batch insert of
  // the same rows, with the cells the window shows, into a bare list, and closed after the
  // pair (its close waits); after each pair an opening over none. The fill is what the rows
  // add to the median opening over none.
  using Lines =
      std::tuple<std::vector<std::string>, std::vector<std::string>, std::vector<std::string>>;
  auto figures = [&](int n, int r, const std::function<void(const Lines&)>& queue,
                     const std::function<void(const Lines&)>& open,
                     const std::function<void()>& close,
                     const std::vector<std::string_view>& further, int columns, bool ticks) {
    const Lines none = lines_of(0), lines = lines_of(n);
    auto opening = [&](const Lines& l) {
      queue(l);  // what the caller fills before it opens the window
      return shown_milliseconds([&] { open(l); });
    };
    auto shut = [&] {
      close();
      settle();
    };
    std::vector<double> empty;
    const Pairs windows = paired_runs(
        r, [&] { return opening(lines); },
        [&] { return bare_fill(views(std::get<0>(lines)), further, columns, ticks); },
        [&] {
          shut();
          empty.push_back(opening(none));
          shut();
        });
    Figures f;
    const double typical_empty = median(empty);
    for (size_t i = 0; i < windows.measured.size(); ++i) {
      f.fill.measured.push_back(windows.measured[i] - typical_empty);
      f.fill.anchor.push_back(windows.anchor[i]);
      f.fill.ratios.push_back(f.fill.measured.back() / windows.anchor[i]);
    }
    f.best_fill = best(windows.measured) - best(empty);
    f.best_insert = best(windows.anchor);
    f.window = median(windows.measured);
    return f;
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

  print_load();
  bool all_met = true;
  for (const Kind& kind : kinds) {
    std::printf("%.*s, %d pairs of runs at each size\n", static_cast<int>(kind.name.size()),
                kind.name.data(), runs);
    kind.measure(smallest, 1);  // the first opening also sets up fonts and styles: untimed
    double first_per_row = 0, last_per_row = 0;
    for (int n = smallest; n <= largest; n *= 2) {
      const Figures f = kind.measure(n, runs);
      const double per_row = f.best_fill * 1000 / n;
      if (n == smallest) first_per_row = per_row;
      last_per_row = per_row;
      std::printf(
          "  %7d rows: window %.2f ms (median), fill %.2f ms against append_rows %.2f ms"
          " (medians), best fill %.2f ms (%.2f us a row) against best append_rows %.2f ms\n",
          n, f.window, median(f.fill.measured), median(f.fill.anchor), f.best_fill, per_row,
          f.best_insert);
      print_ratios("    ", f.fill);
      all_met &= report_goal("    ", "the fill 1.5x append_rows or less (median of the pairs)",
                             f.fill.ratio() <= 1.5);
    }
    const double growth = last_per_row / first_per_row;
    std::printf("  a row at %d rows costs %.2fx a row at %d (best runs: load only adds)\n", largest,
                growth, smallest);
    all_met &= report_goal("  ", "linear, a row at the largest size 2x or less", growth <= 2);
  }
  print_load();
  std::printf("all goals %s\n", all_met ? "met" : "NOT met");
  ui::set_dialog_responder({});
  fs::remove_all(folder);
  return all_met ? 0 : 1;
}
