/*
 * Makes file names from titles, saves GBK text as UTF-8 and finds the address a line of text
 * opens. The address search goes from strict to loose: the whole line as a web address, then as a
 * bare host, then a scheme somewhere inside it. No state is kept between calls, and an empty
 * address means there is nothing to open.
 */
#include "output/text_files.h"

#include <algorithm>
#include <cctype>

#include "core/new_file.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/shell.h"

std::string safe_item_file_name(std::string_view title) {
  return safe_file_name(title);
}

bool write_text_file(const std::filesystem::path& file, std::string_view text) {
  return replace_file_contents(file, platform::gbk_to_utf8(text));
}

namespace {

// A host name with an optional port ("www.example.org", "example.org:8080"), followed by
// nothing or a path: what a bare address typed into a browser looks like.
bool is_bare_address(std::string_view text) {
  // Without a path find_first_of gives npos, which min turns into the length, so that the
  // substr(end) below yields an empty text instead of throwing. "example.org:8080/a" splits into
  // name "example.org", port "8080" and rest "/a".
  const size_t end = std::min(text.find_first_of("/?#"), text.size());
  const std::string_view host = text.substr(0, end);
  const size_t colon = host.find(':');
  const std::string_view name = host.substr(0, colon);
  if (name.empty() || name.front() == '-' || name.front() == '.' ||
      name.find('.') == std::string_view::npos)
    return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  if (colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty()) return false;
    for (const char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // Bytes of GBK characters fail here whether char is signed (negative) or unsigned (above '~').
  for (const char c : text.substr(end))
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

std::string web_address_of_line(std::string_view line) {
  const std::string text = trim_spaces_and_controls(line);
  if (!text_contains(text, ".")) return {};
  if (platform::shell::is_web_address(text)) return text;
  if (is_bare_address(text)) return "http://" + text;
  // An address within the line, up to the next blank.
  for (std::string_view scheme : {"http://", "https://"}) {
    const int at = text_find(text, scheme, 1, true);
    if (at < 1) continue;
    std::string address = text_mid(text, at);
    const size_t blank = address.find_first_of(" \t");
    if (blank != std::string::npos) address.resize(blank);
    if (text_contains(address, ".") && platform::shell::is_web_address(address)) return address;
  }
  return {};
}
