// A 1,000-row page from fetch to shown in the main list, on the list worker with the real
// user-interface thread and list control: through the frame (the whole page in one
// hand-over) against the same rows handed over one by one. Prints both times and the
// ratio (goal: 20x or more) with the list on screen, then with the window hidden, where
// nothing is painted between the hand-overs. Usage: channel_page_bench [rows] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "channels/frame/cut.h"
#include "channels/frame/list_step.h"
#include "channels/frame/site.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/list_worker.h"
#include "mainwindow/program_globals.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture_server.h"

namespace {

Rows items(std::string_view page, const StepInput& in) {
  Rows rows;
  PageCursor cursor(page);
  while (std::optional<std::string> href = cursor.between("<li><a href=\"", "\">")) {
    std::optional<std::string> title = cursor.take_until("</a>");
    if (!title) break;
    rows.push_back({*title, "‘4’{1}[step8]()" + in.host + *href, {}, {}});
  }
  return rows;
}
Fetch address(const StepInput& in) {
  Fetch fetch;
  fetch.url = in.host + "/list";
  return fetch;
}
constexpr Column one_column[] = {{"", 300}};
constexpr ListStep list{.columns = one_column,
                        .verb = "阅读",
                        .address = address,
                        .parse = items,
                        .marker = "<ul>",
                        .found_focus = Focus::main_list};

constexpr SiteSetting bench_site{"hosts", "bench", "bench", "the benchmark list"};

// The page as steps built it before the frame: every row a hand-over of its own.
void row_by_row(ChannelStep& step) {
  const StepInput in = step_input(step, 1, &bench_site);
  std::optional<std::string> page = fetch_page(step, address(in));
  if (!page) return;
  step.begin_list_page();
  step.delete_list_columns();
  step.insert_column("", 300);
  step.set_open_caption("阅读\tEnter");
  step.store_page(*page);
  for (const Row& row : items(*page, in)) step.append_list_row(row.name, row.entry, row.name);
  step.play_cue("\\sound\\finish.wav");
  step.finish_list_page();
  step.send_feedback_event(feedback_label::focus, 1);
}

void through_the_frame(ChannelStep& step) {
  run_list_step(step, list, step_input(step, 1, &bench_site));
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::ui::ensure_application();

  const auto folder = std::filesystem::temp_directory_path() / "tessarin-channel-page-bench";
  std::filesystem::create_directories(folder);
  set_program_folder(folder);
  tessarin::test::FixtureServer server;
  std::string page = "<html><ul>";
  for (int i = 0; i < rows; ++i)
    page += "<li><a href=\"/a/" + std::to_string(i) + "\">第" + std::to_string(i) +
            "条新闻标题</a></li>\r\n";
  page += "</ul></html>";
  server.route("/list", tessarin::test::FixtureAnswer::ok(page, "text/html; charset=gbk"));
  write_site_setting(bench_site, server.url(""));

  platform::ui::Window window("bench", "bench", {0, 0, 400, 600});
  platform::ui::ListView control(window, "超级列表框1", {0, 0, 400, 600});
  window.show();
  ProgramGlobals globals;
  globals.main_list.attach(control);
  ListWorker worker(
      UiThread{[](const std::function<void()>& work) { platform::ui::call_on_ui(work); },
               [](const std::function<void()>& work) { platform::ui::run_without_input(work); }},
      globals.list, [](int, int, ChannelStep&) {},
      [&](int mode) {
        return ChannelStep::Start{mode, globals.list.current_entry, "", "", "", -1, nullptr};
      });

  // One page from the start of the step until the worker has let go of it.
  auto time_page = [&](ChannelRoutine routine) {
    globals.list.current_entry = "{1}[step2]()";
    globals.list.history.clear();
    const auto start = std::chrono::steady_clock::now();
    worker.start(routine, {1, globals.list.current_entry, "新闻", "", "", -1, nullptr});
    platform::ui::wait_until([&] { return worker.running() == 0; }, 60000);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (control.row_count() != rows) std::fprintf(stderr, "rows shown: %d\n", control.row_count());
    return ms;
  };
  time_page(through_the_frame);  // warm-up: connection, caches
  std::printf("%d-row page, median of %d runs, fetch to shown\n", rows, runs);
  for (const bool shown : {true, false}) {
    if (shown)
      window.show();
    else
      window.hide();
    std::vector<double> frame, single;
    for (int i = 0; i < runs; ++i) {
      frame.push_back(time_page(through_the_frame));
      single.push_back(time_page(row_by_row));
    }
    const double f = median(frame), s = median(single);
    std::printf("%s\n",
                shown ? "list on screen:" : "window hidden (no painting between hand-overs):");
    std::printf("  through the frame (one hand-over):  %8.2f ms\n", f);
    std::printf("  row by row (%d hand-overs):       %8.2f ms\n", rows + 6, s);
    std::printf("  ratio: %.1fx%s\n", s / f, shown ? " (goal: 20x or more)" : "");
  }
  std::fflush(stdout);
  std::filesystem::remove_all(folder);
  return 0;
}
