#pragma once
// Texts of key="value" pairs, as the update server writes its description: each value
// stands in double quotes after its key and an equals sign; line breaks and any other text
// around the pairs do not matter. The updater and the main program's version check read
// the same file with this one parser.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyValue {
  std::string key;
  std::string value;
};

// The pairs in text order. A key is the run of ASCII letters, digits and "_" right before
// `="`; its value runs to the next double quote, and the scan goes on after that quote, so
// a key written inside a value is never taken for one. A value without its closing quote
// ends the scan and is not a pair. Text is GBK: a two-byte character is never part of a key.
std::vector<KeyValue> parse_key_values(std::string_view text);

// The value of the first pair with exactly this key (letter case counts); nothing when no
// pair has it.
std::optional<std::string> key_value(const std::vector<KeyValue>& pairs, std::string_view key);
