// HTML to text on a 1 MB page: the rule-based conversion (with and without links) and the
// HTML-engine conversion.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/html_text.h"

namespace {

std::string page_of_one_megabyte() {
  std::string page =
      "<html><head><style>p{margin:0}</style><script>var a=1;</script></head><body>\r\n";
  for (int k = 0; page.size() < (1u << 20); ++k) {
    page += "<div class=\"item\"><a href=\"http://news.example/" + std::to_string(k) +
            ".htm?a=1&amp;b=2\">第" + std::to_string(k) +
            "条新闻标题</a>&nbsp;<span>2026-12-18</span>\r\n<p>正文&ldquo;内容&rdquo;，<b>加粗</b>"
            "&hellip;</p><img src=\"/i/" +
            std::to_string(k % 97) + ".png\"></div>\r\n";
  }
  return page + "</body></html>";
}

template <typename F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  const std::string page = page_of_one_megabyte();
  std::vector<std::string> links;
  size_t out = 0;
  const double rules = milliseconds([&] {
    std::string t = page;
    out += html_to_text(t, 0).size();
  });
  const double with_links = milliseconds([&] {
    std::string t = page;
    out += html_to_text(t, 1, &links).size();
  });
  const double engine = milliseconds([&] {
    std::string t = page;
    out += html_to_text_mshtml(t).size();
  });
  std::printf("page: %zu bytes, %zu links\n", page.size(), links.size());
  std::printf("html_to_text mode 0:  %.1f ms\n", rules);
  std::printf("html_to_text mode 1:  %.1f ms (%.2fx mode 0)\n", with_links, with_links / rules);
  std::printf("html_to_text_mshtml:  %.1f ms (%.2fx mode 0)\n", engine, engine / rules);
  return out > 0 ? 0 : 1;
}
