/*
 * Scans a text once for quoted values, remembering where the current run of key characters began,
 * and looks keys up in the resulting list.
 */
#include "core/key_values.h"

#include "core/text.h"

namespace {

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::vector<KeyValue> parse_key_values(std::string_view text) {
  std::vector<KeyValue> pairs;
  size_t key_start = std::string_view::npos;  // start of the key characters before i
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    // The second byte of a GBK character can equal an ASCII letter or "_", so both bytes are
    // skipped together. It can never equal a double quote, which is why the byte search for the
    // closing quote below needs no such step.
    if (is_lead_byte(c)) {
      key_start = std::string_view::npos;
      i += 2;
      continue;
    }
    if (c == '=' && i + 1 < text.size() && text[i + 1] == '"' &&
        key_start != std::string_view::npos) {
      const size_t value_start = i + 2;
      const size_t close = text.find('"', value_start);
      if (close == std::string_view::npos) break;
      pairs.push_back({std::string(text.substr(key_start, i - key_start)),
                       std::string(text.substr(value_start, close - value_start))});
      key_start = std::string_view::npos;
      i = close + 1;
      continue;
    }
    if (is_key_char(c)) {
      // Only the first character of a run sets the start; any other character clears it, so in `my
      // key="1"` the key is "key".
      if (key_start == std::string_view::npos) key_start = i;
    } else {
      key_start = std::string_view::npos;
    }
    ++i;
  }
  return pairs;
}

std::optional<std::string> key_value(const std::vector<KeyValue>& pairs, std::string_view key) {
  for (const KeyValue& pair : pairs)
    if (pair.key == key) return pair.value;
  return std::nullopt;
}
