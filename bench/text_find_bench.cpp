// A find-next loop over a 1 MB page with about 28,000 matches, against text_split on the
// same page: the loop should cost about what the split costs. Two pages: markup, and text
// made only of two-byte characters (where a find must not look back to the page's start
// to know where a character begins).
#include <chrono>
#include <cstdio>
#include <string>

#include "core/text.h"

namespace {

template <typename F>
double best_ms(F f) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  return best;
}

size_t sink = 0;

void run(const char* name, const std::string& page, const std::string& needle) {
  const size_t matches = text_split(page, needle).size() - 1;
  const double split = best_ms([&] { sink += text_split(page, needle).size(); });
  const double scanner = best_ms([&] {
    TextScanner scan(page);
    for (int p = scan.find(needle); p > 0; p = scan.find(needle, p + 1)) ++sink;
  });
  std::printf("%s: %zu bytes, %zu matches\n", name, page.size(), matches);
  std::printf("  text_split          %8.2f ms\n", split);
  std::printf("  TextScanner loop    %8.2f ms  (%.2fx text_split)\n", scanner, scanner / split);
  // On a page of two-byte characters only, each stateless find walks back over the whole
  // run before its start, so that loop is left out there.
  if (page.find('<') != std::string::npos) {
    const double stateless = best_ms([&] {
      for (int p = text_find(page, needle); p > 0; p = text_find(page, needle, p + 1)) ++sink;
    });
    std::printf("  text_find loop      %8.2f ms  (%.2fx text_split)\n", stateless,
                stateless / split);
  }
}

}  // namespace

int main() {
  std::string markup;
  for (int k = 0; markup.size() < (1u << 20); ++k)
    markup += "<li><a href=\"/n/" + std::to_string(k) + ".htm\">第" + std::to_string(k) +
              "条新闻</a></li>\r\n";
  run("markup page, \"<a \"", markup, "<a ");

  std::string chinese;
  while (chinese.size() < (1u << 20)) chinese += "下一页上一页第一章，";
  run("two-byte text, full-width comma", chinese, "，");
  return sink == 0 ? 1 : 0;
}
