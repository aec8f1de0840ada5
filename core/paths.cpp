#include "core/paths.h"

#include <mutex>
#include <system_error>

#include "core/text.h"
#include "platform/codepage/codepage.h"

namespace fs = std::filesystem;

namespace {

std::mutex folder_mutex;
fs::path& folder_slot() {
  static fs::path folder;
  return folder;
}

fs::path executable_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// A path with "/" separators ends in one (not in a character's second byte): it names a
// folder.
bool names_folder(std::string_view gbk) {
  return !gbk.empty() && text_find_last(gbk, "/") == static_cast<int>(gbk.size());
}

// ASCII letters in lower case. Names on disk are UTF-8, whose multi-byte characters hold
// no byte below 0x80, so every letter byte is a letter.
std::string utf8_lower(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return name;
}

// Matches one path component (UTF-8) against the entries of dir without regard to ASCII
// case.
fs::path match_component(const fs::path& dir, const std::string& name, bool is_folder) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return dir / name;
  const std::string wanted = utf8_lower(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (utf8_lower(it->path().filename().string()) == wanted) return it->path();
  }
  return dir / (is_folder ? wanted : name);
}

// The second byte of a two-byte GBK character: 0x40 to 0xFE without 0x7F.
bool is_gbk_trail_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

}  // namespace

const fs::path& program_folder() {
  std::lock_guard lock(folder_mutex);
  fs::path& folder = folder_slot();
  if (folder.empty()) folder = executable_folder();
  return folder;
}

void set_program_folder(const fs::path& folder) {
  std::lock_guard lock(folder_mutex);
  folder_slot() = folder;
}

fs::path gbk_to_path(std::string_view gbk) {
  return fs::path(platform::gbk_to_utf8(gbk));
}

std::string path_to_gbk(const fs::path& path) {
  return platform::utf8_to_gbk(path.string());
}

fs::path program_path(std::string_view windows_path) {
  // Split while the path is GBK, where the separators are found character by character,
  // and only then take each part to the UTF-8 of the names on disk.
  const std::string gbk = text_replace(windows_path, "\\", "/");
  std::vector<std::string> parts;
  for (const auto& part : text_split(gbk, "/"))
    if (!part.empty() && part != "." && part != "..") parts.push_back(platform::gbk_to_utf8(part));
  fs::path result = program_folder();
  for (size_t i = 0; i < parts.size(); ++i)
    result = match_component(result, parts[i], names_folder(gbk) || i + 1 < parts.size());
  return result;
}

fs::path ensure_program_path(std::string_view windows_path) {
  fs::path p = program_path(windows_path);
  std::error_code ec;
  fs::create_directories(names_folder(text_replace(windows_path, "\\", "/")) ? p : p.parent_path(),
                         ec);
  return p;
}

std::string safe_file_name(std::string_view gbk_name) {
  // The characters file names may not hold, by their full-width forms; the double quote
  // by "'".
  static constexpr std::pair<char, std::string_view> forms[] = {
      {'\\', "＼"}, {'/', "／"}, {':', "："}, {'*', "＊"}, {'?', "？"},
      {'"', "'"},   {'<', "＜"}, {'>', "＞"}, {'|', "｜"}};
  std::string out;
  for (size_t i = 0; i < gbk_name.size(); ++i) {
    const char c = gbk_name[i];
    if (is_lead_byte(c) && i + 1 < gbk_name.size() && is_gbk_trail_byte(gbk_name[i + 1])) {
      // Keep two-byte characters whole: a trail byte 0x5C is not a backslash. A byte that
      // cannot be a trail byte ("/" among them) starts a character of its own.
      out += c;
      out += gbk_name[++i];
      continue;
    }
    // TAB, LF, CR and every other control character go.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    std::string_view form(&c, 1);
    for (const auto& [plain, full] : forms)
      if (c == plain) form = full;
    out += form;
  }
  // "." and ".." name folders, never a file of the folder.
  if (out.find_first_not_of('.') == std::string::npos) return "_";
  return out;
}
