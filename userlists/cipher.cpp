#include "userlists/cipher.h"

#include <cstring>
#include <utility>

Rc4State rc4_key_schedule(const uint8_t* key, size_t key_length) {
  Rc4State st;
  for (int k = 0; k < 256; ++k) st.s[k] = static_cast<uint8_t>(k);
  if (key_length == 0) return st;
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + st.s[i] + key[i % key_length]);
    std::swap(st.s[i], st.s[j]);
  }
  return st;
}

void rc4_skip(Rc4State& st, size_t count) {
  uint8_t i = st.i, j = st.j;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + st.s[i]);
    std::swap(st.s[i], st.s[j]);
  }
  st.i = i;
  st.j = j;
}

void rc4_xor(Rc4State& st, uint8_t* buffer, size_t count) {
  uint8_t i = st.i, j = st.j;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + st.s[i]);
    std::swap(st.s[i], st.s[j]);
    buffer[n] ^= st.s[static_cast<uint8_t>(st.s[i] + st.s[j])];
  }
  st.i = i;
  st.j = j;
}

namespace {

constexpr uint32_t md5_k[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int md5_r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t rotl(uint32_t x, int c) {
  return (x << c) | (x >> (32 - c));
}

void md5_block(uint32_t h[4], const uint8_t* p) {
  uint32_t m[16];
  for (int k = 0; k < 16; ++k)
    m[k] = uint32_t(p[4 * k]) | uint32_t(p[4 * k + 1]) << 8 | uint32_t(p[4 * k + 2]) << 16 |
           uint32_t(p[4 * k + 3]) << 24;
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
  for (int k = 0; k < 64; ++k) {
    uint32_t f;
    int g;
    if (k < 16) {
      f = (b & c) | (~b & d);
      g = k;
    } else if (k < 32) {
      f = (d & b) | (~d & c);
      g = (5 * k + 1) % 16;
    } else if (k < 48) {
      f = b ^ c ^ d;
      g = (3 * k + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * k) % 16;
    }
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + md5_k[k] + m[g], md5_r[k]);
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
}

}  // namespace

std::array<uint8_t, 16> md5_digest(std::string_view bytes) {
  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t off = 0;
  for (; off + 64 <= n; off += 64) md5_block(h, data + off);
  uint8_t tail[128] = {};
  const size_t rest = n - off;
  if (rest) std::memcpy(tail, data + off, rest);
  tail[rest] = 0x80;
  const size_t tail_len = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t(n) * 8;
  for (int k = 0; k < 8; ++k) tail[tail_len - 8 + k] = static_cast<uint8_t>(bits >> (8 * k));
  md5_block(h, tail);
  if (tail_len == 128) md5_block(h, tail + 64);
  std::array<uint8_t, 16> out{};
  for (int k = 0; k < 16; ++k) out[k] = static_cast<uint8_t>(h[k / 4] >> (8 * (k % 4)));
  return out;
}

std::string password_digest_text(std::string_view password) {
  // Hex, swap neighbouring characters, reverse all: the digest bytes in reverse order.
  static constexpr char hex[] = "0123456789abcdef";
  const auto digest = md5_digest(password);
  std::string d;
  for (int k = 15; k >= 0; --k) {
    d += hex[digest[k] >> 4];
    d += hex[digest[k] & 15];
  }
  return d;
}
