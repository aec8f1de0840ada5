// HTML to text on pages of 1 MB of several shapes: the rule-based conversion (with and
// without links) against the HTML-engine conversion of the same page. Target: the rules
// within 2x of the engine on every shape. Then the rule-based conversion of a 16 MB news
// page, median of the runs; goal: 100 MB/s or more.
// Usage: listmodel_html_text_bench [runs=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

template <typename F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

size_t sink = 0;

void run(const char* name, const std::string& page) {
  std::vector<std::string> links;
  const double rules = milliseconds([&] {
    std::string t = page;
    sink += html_to_text(t, 0).size();
  });
  const double with_links = milliseconds([&] {
    std::string t = page;
    sink += html_to_text(t, 1, &links).size();
  });
  const double engine = milliseconds([&] {
    std::string t = page;
    sink += html_to_text_mshtml(t).size();
  });
  std::printf(
      "%-26s %8zu bytes  mode 0 %7.1f ms (%.2fx engine)  mode 1 %7.1f ms (%.2fx)  "
      "engine %7.1f ms\n",
      name, page.size(), rules, rules / engine, with_links, with_links / engine, engine);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  run("news page", news_page());
  run("50 distinct scripts", script_page(50));
  run("981 distinct scripts", script_page(981));
  run("25000 distinct scripts", script_page(25000));
  run("distinct anchor tags", anchor_page());

  const std::string big = news_page(16u << 20);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::string t = big;
    times.push_back(milliseconds([&] { sink += html_to_text(t, 0).size(); }));
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double rate = static_cast<double>(big.size()) / (1u << 20) / (median / 1000);
  std::printf(
      "html_to_text on a %zu-byte news page, median of %d runs: %.1f ms, %.1f MB/s "
      "(goal: 100 MB/s or more: %s)\n",
      big.size(), runs, median, rate, rate >= 100 ? "met" : "missed");
  return sink > 0 ? 0 : 1;
}
