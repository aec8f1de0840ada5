/*
 * Converts the text of a data file between editable UTF-8 and the GBK form that gets encrypted,
 * and looks up the kind word for a file name. Packing works line by line, so a failure can name
 * its line, and it hands back either the whole text or only an error. Nothing here reads files or
 * encrypts.
 */
#include "tools/datapack/datapack.h"

#include <algorithm>
#include <cctype>

#include "platform/codepage/codepage.h"

namespace {

struct KindWord {
  const char* stem;  // lower case
  const char* kind;
};

// The shipped data files under appdata\ and the kind words of their passwords.
constexpr KindWord kind_words[] = {
    {"item", "Item"},           {"weather", "Weather"},
    {"festival", "Festival"},   {"television", "Television"},
    {"radio", "Radio"},         {"sitemap", "Website"},
    {"blindsite", "BlindSite"}, {"yy", "Chat"},
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> data_kind_word(std::string_view file_stem) {
  const std::string stem = lower(file_stem);
  for (const auto& k : kind_words)
    if (stem == k.stem) return std::string(k.kind);
  return std::nullopt;
}

PackedText pack_data_text(std::string_view utf8) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  PackedText out;
  int line_number = 1;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos || line.find('\x1a') != std::string_view::npos) {
      return {{}, "line " + std::to_string(line_number) + ": byte 0x00 or 0x1A ends the text"};
    }
    const std::string gbk = platform::utf8_to_gbk(line);
    // Converting back and comparing catches both bad UTF-8 and characters lost in GBK, since
    // either gives a line that differs from the source.
    if (platform::gbk_to_utf8(gbk) != line) {
      return {{},
              "line " + std::to_string(line_number) +
                  ": not UTF-8, or a character that GBK cannot hold"};
    }
    out.gbk += gbk;
    // A last line without a line feed gets no CR LF, so "a\nb" packs to "a\r\nb".
    if (has_end) out.gbk += "\r\n";
    start = end + 1;
    ++line_number;
  }
  return out;
}

std::string unpack_data_text(std::string_view gbk) {
  std::string utf8 = platform::gbk_to_utf8(gbk);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR right before an LF is dropped; a lone CR stays.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}
