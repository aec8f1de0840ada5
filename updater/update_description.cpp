/*
 * Splits the text into key-value pairs once and picks every field from them; without a log the
 * result stays unusable and empty.
 */
#include "updater/update_description.h"

#include "core/key_values.h"
#include "core/text.h"

UpdateDescription parse_update_description(std::string_view text) {
  UpdateDescription d;
  const std::vector<KeyValue> pairs = parse_key_values(text);
  const std::optional<std::string> log = key_value(pairs, "log");
  if (!log) return d;
  d.usable = true;
  d.log = *log;
  for (const KeyValue& pair : pairs) {
    if (!pair.key.starts_with("server")) continue;
    const int comma = text_find(pair.value, "，");
    if (comma < 0) continue;
    // Positions count from 1 and the GBK separator takes two bytes: in "AB，X" it is at 3, so the
    // address starts at 5.
    d.servers.push_back({text_left(pair.value, comma - 1), text_mid(pair.value, comma + 2)});
  }
  d.installer_url = key_value(pairs, "packageurl").value_or("");
  return d;
}
