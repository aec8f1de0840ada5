// A find-next loop over a 1 MB page, against a byte search (std::string_view::find, which
// knows nothing of two-byte characters) and text_split on the same page: the loop should
// cost about what the byte search costs. Three pages: markup with about 28,000 matches,
// text made only of two-byte characters (where a find must not look back to the page's
// start to know where a character begins), and markup with a match every 64 KB, whose
// needle's first byte is common.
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
  const double bytes = best_ms([&] {
    const std::string_view view = page;
    for (size_t p = view.find(needle); p != std::string_view::npos; p = view.find(needle, p + 1))
      ++sink;
  });
  const double scanner = best_ms([&] {
    TextScanner scan(page);
    for (int p = scan.find(needle); p > 0; p = scan.find(needle, p + 1)) ++sink;
  });
  std::printf("%s: %zu bytes, %zu matches\n", name, page.size(), matches);
  std::printf("  byte search loop    %8.2f ms  (anchor)\n", bytes);
  std::printf("  text_split          %8.2f ms\n", split);
  std::printf("  TextScanner loop    %8.2f ms  (%.2fx the byte search, %.2fx text_split)\n",
              scanner, scanner / bytes, scanner / split);
  // On a page of two-byte characters only, each stateless find walks back over the whole
  // run before its start, so that loop is left out there.
  if (page.find('<') != std::string::npos) {
    const double stateless = best_ms([&] {
      for (int p = text_find(page, needle); p > 0; p = text_find(page, needle, p + 1)) ++sink;
    });
    std::printf("  text_find loop      %8.2f ms  (%.2fx the byte search, %.2fx text_split)\n",
                stateless, stateless / bytes, stateless / split);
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

  std::string sparse;
  for (int k = 0; sparse.size() < (1u << 20); ++k) {
    sparse += "<li><span class=\"t\">第" + std::to_string(k) + "条</span></li>\r\n";
    if (k % 1500 == 0) sparse += "<div id=\"next\">";
  }
  run("markup page, rare \"<div id=\"", sparse, "<div id=");
  return sink == 0 ? 1 : 0;
}
