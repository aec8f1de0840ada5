// The cuts of the list steps on pages of 1 MB whose records lack each field in turn. The
// expressions are those the channel tables' steps walk over their fixture pages; each
// page is made of records of its expression, every record with the same field left empty
// (and, as a page whose records lack nothing, none). Each page is cut by the expression's
// walk and, where a list step of the frame walks it, by that step (the frame's cut: its
// marker, its rows, its paging). Goal: every walk and every step's cut under 100 ms, on the
// best of the runs of each page (a run's time on a shared machine is the cut's own plus
// what the load adds); the medians are printed beside.
// Usage: list_cuts_bench [page bytes] [runs]; LIST_CUTS_EACH=1 prints each page's times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "channels/frame/pattern.h"
#include "channels/frame/site.h"
#include "channels/table/channel_table.h"
#include "core/channel_codes.h"
#include "core/escapes.h"
#include "core/paths.h"
#include "platform/codepage/codepage.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/pattern_reference.h"
#include "tests/channels/sweep/sweep_pages.h"
#include "tools/list/headless.h"

namespace fs = std::filesystem;

namespace {

struct Walked {
  const ListStep* step = nullptr;
  StepInput in;
};

}  // namespace

int main(int argc, char** argv) {
  const size_t page_bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1u << 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const fs::path folder = fs::temp_directory_path() / "tessarin-list-cuts-bench";
  fs::create_directories(folder);
  set_program_folder(folder);

  // The expressions the steps walk, run as the main window runs them on the page on show
  // (every host mapped to a closed loopback port), each with the list step that walks it
  // where a list step of the frame does.
  for (int port : {80, 443}) platform::inet::map_host("", port, "127.0.0.1", 9);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::ui::ensure_application();
  std::map<std::pair<std::string, bool>, Walked> expressions;
  const Walked* walking = nullptr;
  const Pattern::Watch watch(
      [&](const Pattern& p, std::string_view, const std::vector<Pattern::Groups>&) {
        if (walking) expressions.try_emplace({p.expression(), p.ignores_case()}, *walking);
      });
  HeadlessListView view;
  ListModel model{view};
  HeadlessHost host;
  for (int category = category::first; category <= category::last; ++category) {
    const ChannelDef* channel = channel_def(category);
    if (channel == nullptr) continue;
    const std::vector<std::string> pages = sweep::fixture_pages(category);
    for (const SiteDef& site : channel->sites)
      for (const StepDef& def : site.steps) {
        if (def.label.empty()) continue;
        Walked w{def.list, {}};
        w.in.category = category;
        w.in.site = site.value;
        w.in.entry = sweep::step_entry(site, def);
        if (find_step(site, w.in) != &def) continue;
        walking = &w;
        for (const std::string& page : pages) {
          host.clear_items(HostControl::检索框);
          host.add_item(HostControl::检索框, "site", site.value);
          host.set_current(HostControl::检索框, 0);
          HeadlessStep step(
              ChannelStep::Start{channel_mode::back, w.in.entry, "name", page, "", -1, &host},
              model);
          step.follow_up = [](int, int) { return false; };
          channel_for_category(category)(step);
          step.flush();
        }
        walking = nullptr;
      }
  }

  print_load();
  std::mt19937 gen(1);
  struct Slowest {
    double best = 0, median = 0;
    std::string expression;
    void take(double b, double m, const std::string& e) {
      if (b <= best) return;
      best = b;
      median = m;
      expression = e;
    }
    void take(const std::vector<double>& runs, const std::string& e) {
      if (!runs.empty()) take(::best(runs), ::median(runs), e);
    }
  };
  Slowest worst, worst_step;
  int cut = 0;
  for (const auto& [key, walked] : expressions) {
    const Pattern pattern(key.first, key.second);
    reference::RecordMaker maker(key.first);
    maker.make(gen);
    Slowest slowest, slowest_step;
    for (int left_out = 0; left_out <= maker.groups(); ++left_out) {
      std::string page = "<html><body>\r\n";
      while (page.size() < page_bytes) page += maker.make(gen, left_out) + "\r\n";
      std::vector<double> step, walk;
      for (int r = 0; r < runs; ++r) {
        if (walked.step)
          step.push_back(milliseconds([&] { cut_page(*walked.step, page, walked.in); }));
        walk.push_back(milliseconds([&] { pattern.all(page); }));
      }
      slowest.take(walk, key.first);
      slowest_step.take(step, key.first);
      if (std::getenv("LIST_CUTS_EACH"))
        std::printf("    field %d left empty: walk %.2f ms, step %.2f ms (best)\n", left_out,
                    best(walk), step.empty() ? 0.0 : best(step));
      ++cut;
    }
    char step_figures[64] = "its step: none of the frame";
    if (walked.step)
      std::snprintf(step_figures, sizeof step_figures, "its step %7.2f ms (median %7.2f)",
                    slowest_step.best, slowest_step.median);
    std::printf("%8.2f ms (median %7.2f), %-34s %2d fields  %s%s\n", slowest.best, slowest.median,
                step_figures, maker.groups(), platform::gbk_to_utf8(key.first).c_str(),
                pattern.record_mark().empty() ? "  (no record mark)" : "");
    worst.take(slowest.best, slowest.median, key.first);
    worst_step.take(slowest_step.best, slowest_step.median, key.first);
  }
  std::printf("%zu expressions, %d pages of %zu bytes, best and median of %d runs each\n",
              expressions.size(), cut, page_bytes, runs);
  std::printf("slowest walk: %.2f ms, median %.2f ms (%s)\n", worst.best, worst.median,
              platform::gbk_to_utf8(worst.expression).c_str());
  bool met = report_goal("  ", "every walk under 100 ms (best runs)", worst.best < 100);
  std::printf("slowest step's cut, rows and paging included: %.2f ms, median %.2f ms (%s)\n",
              worst_step.best, worst_step.median,
              platform::gbk_to_utf8(worst_step.expression).c_str());
  met &= report_goal("  ", "every step's cut under 100 ms (best runs)", worst_step.best < 100);
  print_load();
  fs::remove_all(folder);
  return met ? 0 : 1;
}
