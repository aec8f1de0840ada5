#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& profile_mutex() {
  static std::mutex m;
  return m;
}

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The file as a write finds it. `readable` is false when it exists but could not be read
// whole (no permission, an I/O error, a folder or a device in its place): such a file is
// never replaced.
struct FileContent {
  bool readable = false;
  bool exists = false;
  std::string bytes;
};

FileContent read_file(const std::filesystem::path& file) {
  FileContent c;
  // Non-blocking, so that a named pipe in the file's place cannot hang the open.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    c.readable = errno == ENOENT;
    return c;
  }
  c.exists = true;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    c.readable = true;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        c.bytes.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        c.readable = false;  // an error part-way is no end of the file
        break;
      }
    }
  }
  ::close(fd);
  if (!c.readable) c.bytes.clear();
  return c;
}

// Lines without their CR LF.
std::vector<std::string> split_lines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t nl = content.find('\n', start);
    size_t end = nl == std::string::npos ? content.size() : nl;
    std::string line(content.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<std::string_view> section_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for comments and other lines.
std::optional<std::string_view> key_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

std::string value_of(std::string_view line) {
  std::string_view v = trim(line.substr(line.find('=') + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool replace_file(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string data;
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  std::filesystem::path tmp = file;
  tmp += ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, data) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

std::string profile_read(const std::filesystem::path& file, std::string_view section,
                         std::string_view key) {
  std::lock_guard lock(profile_mutex());
  bool in_section = false, section_seen = false;
  for (const auto& line : split_lines(read_file(file).bytes)) {
    if (auto s = section_of(line)) {
      // Only the first section of that name is read, as the profile functions do.
      if (in_section) break;
      in_section = !section_seen && same_name(*s, section);
      section_seen = section_seen || in_section;
      continue;
    }
    if (!in_section) continue;
    if (auto k = key_of(line); k && same_name(*k, key)) return value_of(line);
  }
  return {};
}

bool profile_write(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::optional<std::string_view> value) {
  std::lock_guard lock(profile_mutex());
  const FileContent content = read_file(file);
  if (!content.readable) return false;
  std::vector<std::string> lines = split_lines(content.bytes);
  const std::string new_line = value ? std::string(key) + "=" + std::string(*value) : std::string();

  // Find the first section of that name and, within it, the key and the last line that
  // holds anything, after which a new key goes.
  size_t section_line = lines.size(), key_line = lines.size(), insert_at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto s = section_of(lines[i])) {
      if (section_line != lines.size()) break;
      if (same_name(*s, section)) {
        section_line = i;
        insert_at = i + 1;
      }
      continue;
    }
    if (section_line == lines.size()) continue;
    if (!trim(lines[i]).empty()) insert_at = i + 1;
    if (auto k = key_of(lines[i]); k && same_name(*k, key)) {
      key_line = i;
      break;
    }
  }

  if (key_line != lines.size()) {
    if (value) {
      lines[key_line] = new_line;
    } else {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(key_line));
    }
  } else if (!value) {
    return true;  // nothing to delete
  } else if (section_line != lines.size()) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), new_line);
  } else {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(new_line);
  }
  return replace_file(file, lines);
}

bool profile_writable(const std::filesystem::path& file) {
  std::lock_guard lock(profile_mutex());
  const FileContent content = read_file(file);
  return content.readable && replace_file(file, split_lines(content.bytes));
}

}  // namespace platform
