// GBK to UTF-8 and back on a 10 MB text, against a plain iconv(3) loop over the same
// buffer. Prints both times and their ratio (goal: close to 1).
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/codepage/codepage.h"

namespace {

std::string plain_iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return out;
}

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
  return 0;
}
