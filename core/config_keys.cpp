/*
 * Looks up settings by section and key in one constant table that says how each value is stored
 * and what an absent one means. A read first finds the row, lets it choose between the plain and
 * the enciphered reader, and then replaces an empty result with the row's default. The table is
 * constant and lives as long as the program, so the returned span and row pointers stay valid.
 */
#include "core/config_keys.h"

#include "core/settings.h"
#include "core/text.h"

namespace {

// The first matching row wins, so a wildcard row must stand after any exact row of its section
// that it would also cover. The "*" rows take in every non-empty key of their section.
constexpr ConfigKey kKeys[] = {
    {"settings", "openhide", "0", false},
    {"settings", "eschide", "1", false},
    {"settings", "autorun", "0", false},
    {"settings", "unkey", "0", false},
    {"settings", "ckey", "7", false},
    {"settings", "default*", "", true},
    {"settings", "timing", "", true},
    {"settings", "openurl", "", true},
    {"settings", "activity", "", true},
    {"settings", "name", "", true},
    {"settings", "otiming", "0", false},
    {"settings", "time", "", true},
    {"settings", "matter", "", true},
    {"settings", "timeway", "1", false},
    {"settings", "clocksound", "0", false},
    {"settings", "clocktts", "0", false},
    {"settings", "openweather", "1", false},
    {"settings", "openconstellation", "0", false},
    {"settings", "openlottery", "0", false},
    {"settings", "opentime", "0", false},
    {"settings", "city", "", true},
    {"settings", "constellation", "", true},
    {"settings", "AP", "", false},
    {"settings", "ipcode", "", false},
    {"settings", "iparea", "", false},
    {"settings", "path", "", false},
    {"settings", "playerfile", "", false},
    {"settings", "playermusic", "0", false},
    {"settings", "ttstext", "0", false},
    {"settings", "loopplay", "0", false},
    {"settings", "shuffleplay", "0", false},
    {"settings", "iedownload", "0", false},
    {"settings", "quickdownload", "0", false},
    {"settings", "stockcode", "", false},
    {"settings", "stockcode1", "", false},
    {"settings", "stockcontent", "", false},
    {"settings", "stockcontent1", "", false},
    {"settings", "stocktime", "", false},
    {"settings", "stockname", "", false},
    {"settings", "stockpercent", "", false},
    {"set", "tsf", "1", false},
    {"tts", "voice", "IBM Female Voice SC", false},
    {"tts", "speed", "52", false},
    {"tts", "pitch", "32", false},
    {"tts", "volume", "50", false},
    {"tts", "device", "0", false},
    {"location", "cabin", "0", false},
    {"location", "chat", "0", false},
    {"location", "website", "0", false},
    {"location", "radiotv", "0", false},
    {"location", "papernews", "0", false},
    {"location", "songmusic", "0", false},
    {"location", "video", "0", false},
    {"location", "soundnovel", "0", false},
    {"location", "novel", "0", false},
    {"location", "query", "0", false},
    {"location", "shopping", "0", false},
    {"location", "bbs", "0", false},
    {"location", "volume", "56", false},
    {"others", "WID", "", true},
    {"others", "CID", "", true},
    {"others", "LID", "", true},
    {"others", "timeid", "", true},
    {"others", "UID", "", true},
    {"others", "NID*", "", true},
    {"keywords", "*", "", true},
    {"infomation", "*", "", true},
};

// A trailing "*" needs at least one more character in the key: "default*" accepts "default0" and
// "DefaultZ" but not "default" itself. Without the star the whole key must match, apart from case.
bool key_matches(std::string_view pattern, std::string_view key) {
  if (!pattern.empty() && pattern.back() == '*') {
    std::string_view head = pattern.substr(0, pattern.size() - 1);
    return key.size() > head.size() && ascii_lower(key.substr(0, head.size())) == ascii_lower(head);
  }
  return ascii_lower(pattern) == ascii_lower(key);
}

}  // namespace

std::span<const ConfigKey> config_keys() {
  return kKeys;
}

const ConfigKey* find_config_key(std::string_view section, std::string_view key) {
  for (const auto& k : kKeys)
    if (ascii_lower(k.section) == ascii_lower(section) && key_matches(k.key, key)) return &k;
  return nullptr;
}

std::string read_config_or_default(std::string_view section, std::string_view key) {
  const ConfigKey* row = find_config_key(section, key);
  // A key without a row is read as plain text and gets no default, so a new enciphered key needs
  // its row before it is read here.
  std::string value = row && row->enciphered ? config_cipher_value(1, section, key)
                                             : read_config_value(section, key);
  // A key stored with an empty value counts as absent too: an empty "speed" in "tts" reads as
  // "52".
  if (value.empty() && row) value = std::string(row->absent_value);
  return value;
}
