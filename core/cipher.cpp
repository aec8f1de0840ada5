#include "core/cipher.h"

#include <nettle/md5.h>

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

namespace {

// One output step on a local copy of the table: the state never aliases the caller's
// buffer, so the compiler keeps it in place instead of reloading it after each store.
inline unsigned rc4_step(uint8_t* s, unsigned& i, unsigned& j) {
  i = (i + 1) & 255;
  const unsigned a = s[i];
  j = (j + a) & 255;
  const unsigned b = s[j];
  s[i] = static_cast<uint8_t>(b);
  s[j] = static_cast<uint8_t>(a);
  return s[(a + b) & 255];
}

}  // namespace

void rc4_skip(Rc4State& st, size_t count) {
  std::array<uint8_t, 256> s = st.s;
  unsigned i = st.i, j = st.j;
  for (size_t n = 0; n < count; ++n) rc4_step(s.data(), i, j);
  st.s = s;
  st.i = static_cast<uint8_t>(i);
  st.j = static_cast<uint8_t>(j);
}

void rc4_xor(Rc4State& st, uint8_t* buffer, size_t count) {
  std::array<uint8_t, 256> s = st.s;
  unsigned i = st.i, j = st.j;
  size_t n = 0;
  // Eight stream bytes at a time go into the buffer with one load and one store.
  for (; n + 8 <= count; n += 8) {
    uint64_t stream = 0;
    for (int k = 0; k < 8; ++k) stream |= uint64_t{rc4_step(s.data(), i, j)} << (8 * k);
    uint64_t bytes;
    std::memcpy(&bytes, buffer + n, 8);
    bytes ^= stream;
    std::memcpy(buffer + n, &bytes, 8);
  }
  for (; n < count; ++n) buffer[n] ^= static_cast<uint8_t>(rc4_step(s.data(), i, j));
  st.s = s;
  st.i = static_cast<uint8_t>(i);
  st.j = static_cast<uint8_t>(j);
}

std::array<uint8_t, 16> md5_of(std::string_view bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  std::array<uint8_t, 16> out{};
  md5_digest(&ctx, out.size(), out.data());
  return out;
}

std::string password_digest_text(std::string_view password) {
  // Hex, swap neighbouring characters, reverse all: the digest bytes in reverse order.
  static constexpr char hex[] = "0123456789abcdef";
  const auto digest = md5_of(password);
  std::string d;
  for (int k = 15; k >= 0; --k) {
    d += hex[digest[k] >> 4];
    d += hex[digest[k] & 15];
  }
  return d;
}
