#pragma once
// Short silent PCM WAV files for the player tests: as bytes (to serve over loopback HTTP)
// or written to a file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessarin::test {

inline std::string wav_bytes(int ms) {
  const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(ms) / 1000,
                      bytes = samples * 2;
  std::string out;
  const auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  out += "RIFF";
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(bytes);
  out.append(bytes, '\0');
  return out;
}

inline void write_wav(const std::filesystem::path& path, int ms) {
  std::ofstream(path, std::ios::binary) << wav_bytes(ms);
}

}  // namespace tessarin::test
