// GBK to UTF-8 and back on a 10 MB text, against a plain iconv(3) loop over the same
// buffer: the code-page layer's conversions, and the two of the text functions that the
// system describes through UTF-16 (goal: within 1.3x).
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/escapes.h"
#include "platform/codepage/codepage.h"

namespace {

// The output buffer is sized once, so a single iconv call does the whole conversion. A two-byte
// GBK character takes at most three bytes in UTF-8: ten of them are 20 bytes in and 30 out, in a
// buffer of 56.
std::string plain_iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  // iconv lowers dst_left by what it writes, so 56 bytes with 26 left are cut to the 30 that hold
  // text.
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return out;
}

// Keeps the lowest of five runs, since other load can only lengthen one. The starting 1e9 gives
// way to the first run.
template <typename F>
double best_seconds(F f) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  std::string gbk;
  while (gbk.size() < 10 * 1024 * 1024) gbk += "下一页，Tessarin 2.244 ";
  const std::string utf8 = platform::gbk_to_utf8(gbk);

  // Adding up result sizes and printing the last digit keeps every conversion's result in use.
  size_t sink = 0;
  double ours = best_seconds([&] {
    std::string u = platform::gbk_to_utf8(gbk);
    sink += platform::utf8_to_gbk(u).size();
  });
  double theirs = best_seconds([&] {
    std::string u = plain_iconv("UTF-8", "CP936", gbk);
    sink += plain_iconv("CP936", "UTF-8", u).size();
  });
  std::printf(
      "GBK->UTF-8->GBK on %zu bytes: codepage %.3f s, plain iconv %.3f s, ratio %.2f (%zu)\n",
      gbk.size(), ours, theirs, ours / theirs, sink % 10);

  // Without the platform:: prefix this is the text function of escapes.h, not the conversion timed
  // above.
  const double to_gbk = best_seconds([&] { sink += utf8_to_gbk(utf8).size(); });
  const double to_gbk_iconv =
      best_seconds([&] { sink += plain_iconv("CP936", "UTF-8", utf8).size(); });
  std::printf("utf8_to_gbk (escapes.h):      %.3f s, plain iconv %.3f s, ratio %.2f\n", to_gbk,
              to_gbk_iconv, to_gbk / to_gbk_iconv);
  const double to_utf8 = best_seconds([&] { sink += gbk_to_utf8_text(gbk).size(); });
  const double to_utf8_iconv =
      best_seconds([&] { sink += plain_iconv("UTF-8", "CP936", gbk).size(); });
  std::printf("gbk_to_utf8_text (escapes.h): %.3f s, plain iconv %.3f s, ratio %.2f (%zu)\n",
              to_utf8, to_utf8_iconv, to_utf8 / to_utf8_iconv, sink % 10);
  return 0;
}
