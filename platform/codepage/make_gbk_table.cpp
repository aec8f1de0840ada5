// Writes the table of code page 936 that to_utf16 reads GBK through: every single byte
// from 0x80 and every two-byte code, as glibc's iconv "CP936" reads each of them alone
// (0 where it reads none). Run at build time, so that no start pays for iconv.
#include <iconv.h>

#include <cstdio>

namespace {

// The one UTF-16 unit that iconv reads the bytes as, or 0.
unsigned unit_of(iconv_t cd, const char* bytes, size_t size) {
  char out[8];
  char* in = const_cast<char*>(bytes);
  char* to = out;
  size_t in_left = size, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &in_left, &to, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
      sizeof out - out_left != 2)
    return 0;
  return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  iconv_t cd = iconv_open("UTF-16LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 1;
  std::fprintf(f, "// Made by make_gbk_table from glibc's CP936.\n");
  std::fprintf(f, "constexpr char16_t gbk_single_units[128] = {");
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char one = static_cast<char>(b);
    std::fprintf(f, "%s0x%X", b == 0x80 ? "" : ",", unit_of(cd, &one, 1));
  }
  std::fprintf(f, "};\nconstexpr char16_t gbk_pair_units[126 * 191] = {");
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::fprintf(f, "%s0x%X", lead == 0x81 && trail == 0x40 ? "" : ",", unit_of(cd, pair, 2));
      if (trail == 0xFE) std::fprintf(f, "\n");
    }
  std::fprintf(f, "};\n");
  iconv_close(cd);
  return std::fclose(f) == 0 ? 0 : 1;
}
