#pragma once
// The keys of "config.ini" that the core and the main window read and write, in one table:
// each key's section, the value that an absent key stands for (empty where the reader asks
// the user or looks the value up instead), and whether it is stored enciphered. Readers
// apply the default to the empty text through read_config_or_default.
#include <span>
#include <string>
#include <string_view>

struct ConfigKey {
  std::string_view section;
  std::string_view key;  // "default0".."defaultz" are listed once as "default*"
  std::string_view absent_value;
  bool enciphered;
};

std::span<const ConfigKey> config_keys();
// The table's row for a key (names compare without case); nullptr for a key not listed.
const ConfigKey* find_config_key(std::string_view section, std::string_view key);
// The stored value, or the table's value for an absent key; enciphered keys are deciphered.
std::string read_config_or_default(std::string_view section, std::string_view key);
