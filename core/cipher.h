#pragma once
// The cipher primitives of the encrypted list and data files: RC4 exactly as published and
// the MD5-based digest text of a password.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Rc4State {
  std::array<uint8_t, 256> s{};
  uint8_t i = 0;
  uint8_t j = 0;
};

// The key index wraps within one byte, so only the first 256 key bytes count.
Rc4State rc4_key_schedule(const uint8_t* key, size_t key_length);
// Advances the stream by count bytes without output.
void rc4_skip(Rc4State& state, size_t count);
// XORs the next count stream bytes into buffer.
void rc4_xor(Rc4State& state, uint8_t* buffer, size_t count);

// The MD5 digest of the bytes (Nettle's).
std::array<uint8_t, 16> md5_of(std::string_view bytes);
// The 16 MD5 digest bytes of the password in reverse order, each as two lower-case hex
// characters (32 characters).
std::string password_digest_text(std::string_view password);
