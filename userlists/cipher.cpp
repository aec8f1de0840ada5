/*
 * Provides the RC4 key stream and MD5 digests. rc4_skip and rc4_xor both store their positions
 * back into the state, so successive calls continue one stream; to decrypt, start from an equal
 * state and skip the same count.
 */
#include "userlists/cipher.h"

#include <nettle/md5.h>

#include <utility>

Rc4State rc4_key_schedule(const uint8_t* key, size_t key_length) {
  Rc4State st;
  for (int k = 0; k < 256; ++k) st.s[k] = static_cast<uint8_t>(k);
  // An empty key leaves the table in its initial order; going on would take a remainder by zero.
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
    // The cast wraps the index within the table: 200 + 100 gives 44.
    buffer[n] ^= st.s[static_cast<uint8_t>(st.s[i] + st.s[j])];
  }
  st.i = i;
  st.j = j;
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
  // A digest that begins with byte 3a and ends with 0f gives a text that begins with "0f" and ends
  // with "3a".
  for (int k = 15; k >= 0; --k) {
    d += hex[digest[k] >> 4];
    d += hex[digest[k] & 15];
  }
  return d;
}
