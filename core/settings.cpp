/*
 * Reads and writes single values of config.ini, as text, as a number within a range or enciphered.
 * Every access goes through read_config_value or write_config_value, which trim the names and hand
 * the work to platform::profile. Enciphered values pass through IniCipher, whose two directions
 * share cipher_bytes and differ only in how they treat the hexadecimal text.
 */
#include "core/settings.h"

#include <algorithm>
#include <array>

#include "core/paths.h"
#include "core/text.h"
#include "platform/profile/profile.h"

#ifndef TESSARIN_CIPHER_KEY
#error "TESSARIN_CIPHER_KEY must be set by the build"
#endif

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Names lose leading bytes of 32 or below before use, as the profile readers always did.
std::string_view skip_leading_blanks(std::string_view s) {
  // The comparison is unsigned because a GBK lead byte is negative where char is signed and would
  // be dropped as a blank.
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

// The path is worked out at each call, so a change of the program folder takes effect at the next
// access.
std::filesystem::path config_file() {
  return program_path("\\config.ini");
}

// The key schedule and key stream of the cipher. Both differ from RC4: j carries t + 1
// into the next step, and the stream position a runs over the odd positions only.
std::string cipher_bytes(std::string_view data, std::string_view key) {
  std::array<unsigned char, 256> s;
  for (int n = 0; n < 256; ++n) s[n] = static_cast<unsigned char>(n);
  unsigned j = 0;
  for (unsigned n = 0; n < 256; ++n) {
    unsigned k = key.empty() ? 0 : static_cast<unsigned char>(key[n % key.size()]);
    unsigned t = (j + s[n] + k) % 256;
    std::swap(s[n], s[t]);
    // j can reach 256 here; the remainder taken in the next step brings t back into the table.
    j = t + 1;
  }
  std::string out(data.size(), '\0');
  int a = -1;
  j = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    // From -1 the position runs 1, 3, 5 up to 255 and then starts at 1 again.
    a = (a + 2) % 256;
    unsigned t = (j + s[a]) % 256;
    std::swap(s[a], s[t]);
    j = t + 1;
    unsigned char k = s[(s[a] + s[t]) % 256];
    // XOR with the same stream undoes itself, so a second pass with the same key gives the data
    // back.
    out[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ k);
  }
  return out;
}

}  // namespace

std::string read_config_value(std::string_view section, std::string_view key) {
  section = skip_leading_blanks(section);
  key = skip_leading_blanks(key);
  // A name made only of blanks is empty by now and is refused before the file is touched.
  if (section.empty() || key.empty()) return {};
  return platform::profile_read(config_file(), section, key);
}

bool write_config_value(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value) {
  section = skip_leading_blanks(section);
  key = skip_leading_blanks(key);
  if (section.empty() || key.empty()) return false;
  return platform::profile_write(config_file(), section, key, value);
}

bool config_writable() {
  return platform::profile_writable(config_file());
}

std::string default_save_folder() {
  std::string folder = read_config_value("settings", "path");
  // An empty value stays empty: a "/" added to it would name the root folder.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

int config_int(std::string_view section, std::string_view key, int fallback, ConfigRange range) {
  const std::string text = read_config_value(section, key);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits = i;
  // Beyond this the number is outside int whatever follows; more digits only confirm it.
  constexpr long long beyond_int = static_cast<long long>(INT_MAX) + 2;
  // The cap is INT_MAX + 2 so that it lies outside int with either sign: negated it is
  // -2147483649, one below INT_MIN, where INT_MAX + 1 would turn into the valid INT_MIN.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), beyond_int);
  // No digit was read, as in "abc" or "-". Text after the digits is ignored, so " -12px" gives
  // -12.
  if (i == digits) return fallback;
  if (negative) value = -value;
  if (value >= range.minimum && value <= range.maximum) return static_cast<int>(value);
  if (!range.clamp) return fallback;
  return value < range.minimum ? range.minimum : range.maximum;
}

std::string config_cipher_value(int mode, std::string_view section, std::string_view key,
                                std::string_view value) {
  IniCipher cipher;
  if (mode == 1) return cipher.decrypt(read_config_value(section, key), config_cipher_key());
  const std::string stored = cipher.encrypt(value, config_cipher_key());
  return write_config_value(section, key, stored) ? "1" : "";
}

const std::string& config_cipher_key() {
  static const std::string key = TESSARIN_CIPHER_KEY;
  return key;
}

std::string IniCipher::encrypt(std::string_view text, std::string_view key) const {
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : cipher_bytes(text, key)) {
    out += byte_to_hex(static_cast<unsigned char>(c));
    out += ',';
  }
  return out;
}

std::string IniCipher::decrypt(std::string_view text, std::string_view key) const {
  std::string digits;
  // Without the commas the digits are read in pairs: "0A,FF," becomes "0AFF" and then the bytes 10
  // and 255. An odd last digit makes a byte of its own.
  for (char c : text)
    if (c != ',') digits += c;
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes += static_cast<char>(hex_to_int(std::string_view(digits).substr(i, 2)));
  std::string plain = cipher_bytes(bytes, key);
  size_t zero = plain.find('\0');
  if (zero != std::string::npos) plain.resize(zero);
  return plain;
}

std::string byte_to_hex(int value) {
  // The mask keeps both table indexes within 0 to 15, for negative values too: -1 gives "FF".
  value &= 0xFF;
  return {kHexDigits[value / 16], kHexDigits[value % 16]};
}

long long hex_to_int(std::string_view text) {
  // The sum is unsigned so that more than 16 digits wrap round instead of overflowing a signed
  // number. "1A" gives 1 * 16 + 10 = 26.
  unsigned long long value = 0;
  // Characters other than hexadecimal digits count as 0.
  for (char c : text) value = value * 16 + static_cast<unsigned>(std::max(hex_digit_value(c), 0));
  return static_cast<long long>(value);
}
