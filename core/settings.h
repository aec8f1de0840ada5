#pragma once
// The settings store: "config.ini" in the program folder, read and written key by key at
// the moment a value is needed or changes. The file is read from disk once and kept while
// it is unchanged there (platform/profile); a change by another program is seen at the next
// access. Values that say something about the user are stored enciphered with the IniCipher.
#include <climits>
#include <optional>
#include <string>
#include <string_view>

// The stored value; the empty text when the file, the section or the key is missing.
// Each reader applies its own default to the empty text.
std::string read_config_value(std::string_view section, std::string_view key);
// Stores the value at once; with no value the key is deleted. False when nothing was
// stored (the file could not be read or written, a value with a line break): the old
// value then stands.
bool write_config_value(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value = std::nullopt);
// Whether settings can be stored at all (the program folder may be read-only).
bool config_writable();
// Mode 1: reads the key and deciphers it (the empty text for an absent key). Any other
// mode enciphers value, stores it and returns "1", or the empty text when it was not stored.
std::string config_cipher_value(int mode, std::string_view section, std::string_view key,
                                std::string_view value = {});

// The values a stored number may take. Outside them it reads as the reader's default, or,
// with clamp, as the nearest bound.
struct ConfigRange {
  int minimum = INT_MIN;
  int maximum = INT_MAX;
  bool clamp = false;
};
// A value read as an integer: its leading decimal number (blanks and one sign before it
// allowed). An absent key, a value without a number and a number outside the range (or
// outside int; clamped, the nearest bound) give fallback.
int config_int(std::string_view section, std::string_view key, int fallback = 0,
               ConfigRange range = {});

// The default folder of the quick save and the quick download, [settings] path, the one
// way it is read: closed with "/" so that a file name can follow it directly (a value
// written by hand may lack it); the empty text when it is not set.
std::string default_save_folder();

// The one key that every enciphered value of the program uses (a build setting).
const std::string& config_cipher_key();

// A byte stream cipher of the RC4 family written as hexadecimal text: each enciphered byte
// becomes two upper-case hexadecimal digits and ",". Enciphering and deciphering are the
// same operation on bytes; stored values depend on the exact algorithm and key.
class IniCipher {
 public:
  virtual ~IniCipher() = default;
  std::string encrypt(std::string_view text, std::string_view key) const;
  // The plain bytes up to the first zero byte. Text that is no enciphered value gives
  // meaningless text (characters other than hexadecimal digits count as 0), never an error.
  std::string decrypt(std::string_view text, std::string_view key) const;
};

// Two upper-case hexadecimal digits of a byte value 0 to 255.
std::string byte_to_hex(int value);
// The value of a text of hexadecimal digits of either case, most significant first.
long long hex_to_int(std::string_view text);
