// The encyclopaedia's footnote removal on an article of 4,000 distinct footnotes in about
// 354 KB, through the step's own function, against one text_split pass over the same text
// (goal: 3x or less). The span removals of the news and music sites, through the frame's
// replace_spans, are timed on pages of the same size beside it.
// Usage: footnotes_bench [footnotes] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channels/frame/cut.h"
#include "channels/reference/encyclopedia.h"
#include "core/text.h"

namespace {

template <typename F>
double best_ms(int runs, F&& f) {
  double best = 1e12;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(
        best,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

size_t sink = 0;

// Paragraphs of text, each ending in a note; every note text differs.
std::string page(int notes, const std::string& before, const std::string& after) {
  std::string text;
  for (int k = 0; k < notes; ++k)
    text += "<p>长城是古代中国在不同时期为抵御塞北游牧部落联盟侵袭而修筑的军事工程" + before +
            std::to_string(k + 1) + after + "</p>\r\n";
  return text;
}

void report(const char* name, size_t bytes, double ours, double split) {
  std::printf("%s (%zu bytes)\n", name, bytes);
  std::printf("  one pass:           %9.3f ms\n", ours);
  std::printf("  one text_split pass:%9.3f ms\n", split);
  std::printf("  ratio: %.2fx (goal: 3x or less)\n", ours / split);
}

}  // namespace

int main(int argc, char** argv) {
  const int notes = argc > 1 ? std::atoi(argv[1]) : 4000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

  const std::string article = page(notes, "<sup>[", "]</sup>");
  const double footnotes = best_ms(runs, [&] { sink += without_footnotes(article).size(); });
  const double split = best_ms(runs, [&] { sink += text_split(article, "<sup>").size(); });
  char title[96];
  std::snprintf(title, sizeof title, "footnote removal, %d footnotes", notes);
  report(title, article.size(), footnotes, split);

  const std::string marks = page(notes, "<i title=\"注\">注", "</i>");
  const double marks_ms =
      best_ms(runs, [&] { sink += replace_spans(marks, "<i title=", "</i>", "", 10000).size(); });
  const double marks_split = best_ms(runs, [&] { sink += text_split(marks, "<i title=").size(); });
  std::snprintf(title, sizeof title, "news marks, %d marks", notes);
  report(title, marks.size(), marks_ms, marks_split);

  const std::string lyrics = page(notes, "[00:", ".00]");
  const double lyrics_ms =
      best_ms(runs, [&] { sink += replace_spans(lyrics, "[", "]", "\r\n").size(); });
  const double lyrics_split = best_ms(runs, [&] { sink += text_split(lyrics, "[").size(); });
  std::snprintf(title, sizeof title, "lyric tags, %d tags", notes);
  report(title, lyrics.size(), lyrics_ms, lyrics_split);
  return sink == 0 ? 1 : 0;
}
