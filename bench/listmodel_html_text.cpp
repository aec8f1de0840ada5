// HTML to text on pages of 1 MB of several shapes: the rule-based conversion (with and
// without links) against the HTML-engine conversion of the same page, in pairs of runs.
// Target: the rules within 2x of the engine on every shape (median of the pairs' ratios).
// Then the rule-based conversion of a 16 MB news page; goal: 100 MB/s or more on the best
// of the runs (a run's time on a shared machine is the conversion's own plus what the load
// adds), the median printed beside.
// Usage: listmodel_html_text_bench [pairs=9] [runs of the 16 MB page=21]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/html_text.h"

namespace {

constexpr size_t kPageSize = 1u << 20;

std::string news_page(size_t size = kPageSize) {
  std::string page =
      "<html><head><style>p{margin:0}</style><script>var a=1;</script></head><body>\r\n";
  for (int k = 0; page.size() < size; ++k) {
    page += "<div class=\"item\"><a href=\"http://news.example/" + std::to_string(k) +
            ".htm?a=1&amp;b=2\">第" + std::to_string(k) +
            "条新闻标题</a>&nbsp;<span>2026-12-18</span>\r\n<p>正文&ldquo;内容&rdquo;，<b>加粗</b>"
            "&hellip;</p><img src=\"/i/" +
            std::to_string(k % 97) + ".png\"></div>\r\n";
  }
  return page + "</body></html>";
}

// `blocks` distinct script blocks spread over the page, text between them.
std::string script_page(int blocks) {
  std::string page = "<html><body>\r\n";
  for (size_t k = 0; k < static_cast<size_t>(blocks); ++k) {
    page +=
        "<script>var item" + std::to_string(k) + "=" + std::to_string(k * 7919) + ";</script>\r\n";
    while (page.size() < (k + 1) * kPageSize / static_cast<size_t>(blocks))
      page += "<p>第" + std::to_string(k) + "段正文，</p>\r\n";
  }
  return page + "</body></html>";
}

// Anchors whose tags all differ.
std::string anchor_page() {
  std::string page = "<html><body>\r\n";
  for (int k = 0; page.size() < kPageSize; ++k)
    page += "<a href=\"/n/" + std::to_string(k) + ".htm\" id=\"a" + std::to_string(k) + "\">第" +
            std::to_string(k) + "条</a>\r\n";
  return page + "</body></html>";
}

size_t sink = 0;

// The milliseconds of one conversion of a copy of the page.
template <typename F>
auto converting(const std::string& page, F&& convert) {
  return [&page, convert] {
    std::string t = page;
    return milliseconds([&] { sink += convert(t).size(); });
  };
}

bool run(const char* name, const std::string& page, int runs) {
  std::vector<std::string> links;
  const auto engine = converting(page, [](std::string& t) { return html_to_text_mshtml(t); });
  const Pairs rules = paired_runs(
      runs, converting(page, [](std::string& t) { return html_to_text(t, 0); }), engine);
  const Pairs with_links = paired_runs(
      runs, converting(page, [&](std::string& t) { return html_to_text(t, 1, &links); }), engine);
  std::printf("%s, %zu bytes: mode 0 %.1f ms, mode 1 %.1f ms, engine %.1f ms (medians)\n", name,
              page.size(), median(rules.measured), median(with_links.measured),
              median(rules.anchor));
  std::printf("  mode 0 ");
  print_ratios("", rules);
  std::printf("  mode 1 ");
  print_ratios("", with_links);
  return report_goal("  ", "both modes within 2x of the engine (medians of the pairs)",
                     rules.ratio() <= 2 && with_links.ratio() <= 2);
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 9);
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 21);
  print_load();
  bool met = run("news page", news_page(), pairs);
  met &= run("50 distinct scripts", script_page(50), pairs);
  met &= run("981 distinct scripts", script_page(981), pairs);
  met &= run("25000 distinct scripts", script_page(25000), pairs);
  met &= run("distinct anchor tags", anchor_page(), pairs);

  const std::string big = news_page(16u << 20);
  std::vector<double> times, processor;
  for (int i = 0; i < runs; ++i) {
    std::string t = big;
    processor.push_back(thread_cpu_milliseconds(
        [&] { times.push_back(milliseconds([&] { sink += html_to_text(t, 0).size(); })); }));
  }
  const double megabytes = static_cast<double>(big.size()) / (1u << 20);
  const double rate = megabytes / (best(times) / 1000);
  std::printf(
      "html_to_text on a %zu-byte news page, %d runs: best %.1f ms, %.1f MB/s; median %.1f ms, "
      "%.1f MB/s; processor time best %.1f ms, median %.1f ms\n",
      big.size(), runs, best(times), rate, median(times), megabytes / (median(times) / 1000),
      best(processor), median(processor));
  met &= report_goal("  ", "100 MB/s or more (best run)", rate >= 100);
  print_load();
  return met && sink > 0 ? 0 : 1;
}
