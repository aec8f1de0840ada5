#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// ASCII letters fold in single-byte characters only: the trail byte of a two-byte GBK
// character is compared exactly, whatever letter it looks like.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (static_cast<unsigned char>(x) >= 0x80) {
      if (x != y || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != s.npos;
}

// The file as a write finds it. `readable` is false when it exists but could not be read
// whole (no permission, an I/O error, a folder or a device in its place): such a file is
// never replaced.
struct FileContent {
  bool readable = false;
  bool exists = false;
  struct stat st {};
  std::string bytes;
};

FileContent read_file(const fs::path& file) {
  FileContent c;
  const files::Fd fd = files::open_regular(file);
  if (!fd) {
    c.readable = errno == ENOENT;
    c.exists = files::not_regular_error(errno);
    return c;
  }
  c.exists = true;
  if (::fstat(fd.get(), &c.st) == 0) {
    std::optional<std::string> bytes = files::read_all(fd);
    c.readable = bytes.has_value();
    if (bytes) c.bytes = std::move(*bytes);
  }
  return c;
}

// Lines without their CR LF; a leading byte-order mark is no part of the first line.
std::vector<std::string> split_lines(std::string_view content) {
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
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

// The file as last read or written, kept until the file changes on disk: a start reads
// every setting, so each value is not worth an open and a read of its own. A change is seen
// by the file's identity (device, inode, size, modification and change times). A file
// changed within the last moments may change again within the same timestamp without
// another mark, so such a file is read again at its next use.
struct Snapshot {
  FileContent content;
  std::vector<std::string> lines;
  bool settled = false;  // old enough that its timestamps mark any later change
};

std::map<std::string, Snapshot>& snapshots() {
  static std::map<std::string, Snapshot> files;
  return files;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// File timestamps come from a clock that advances in steps of up to a few milliseconds;
// this margin is well beyond one step.
constexpr long long kSettleNs = 100'000'000;

long long ns_of(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool settled(const struct stat& st) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long latest = std::max(ns_of(st.st_mtim), ns_of(st.st_ctim));
  return latest < ns_of(now) - kSettleNs;
}

void remember(const fs::path& file, FileContent content) {
  Snapshot& s = snapshots()[file.native()];
  s.settled = settled(content.st);
  s.lines = split_lines(content.bytes);
  s.content = std::move(content);
}

// The file as it is now: the kept snapshot while the file is unchanged, otherwise read
// afresh. Only a regular file that was read whole is kept; the caller holds the lock.
const Snapshot& current(const fs::path& file) {
  static Snapshot unkept;
  struct stat now {};
  auto kept = snapshots().find(file.native());
  if (::stat(file.c_str(), &now) == 0 && S_ISREG(now.st_mode) && kept != snapshots().end() &&
      kept->second.settled && same_file(kept->second.content.st, now))
    return kept->second;
  FileContent content = read_file(file);
  if (content.readable && content.exists) {
    remember(file, std::move(content));
    return snapshots()[file.native()];
  }
  if (kept != snapshots().end()) snapshots().erase(kept);
  unkept.lines = split_lines(content.bytes);
  unkept.content = std::move(content);
  unkept.settled = false;
  return unkept;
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

// Writers in every process take turns: an exclusive file lock on the folder of the file
// written, held across each read-change-write, so that a key another process stores between
// this one's read and its write is not lost. The file itself cannot carry the lock, as each
// write renames a new file over it. A folder that takes no lock (a file system without
// flock) leaves the lock within this process alone; one that another process keeps beyond
// the bounded wait fails the write, as a file that cannot be written does.
class WritersLock {
 public:
  explicit WritersLock(const fs::path& file)
      : held_(
            files::open_locked_folder(file.has_parent_path() ? file.parent_path() : fs::path("."))),
        kept_out_(!held_ && errno == EWOULDBLOCK) {}
  bool kept_out() const { return kept_out_; }

 private:
  files::Fd held_;
  bool kept_out_;
};

bool write_all_at(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write goes to: a symbolic link is followed to the file it names, so the link
// stays and the linked file gets the text.
std::optional<fs::path> write_target(const fs::path& file) {
  fs::path p = file;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    fs::path link = fs::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return std::nullopt;  // a loop of links
}

// A read-only file is refused, as every writer of the program refuses it.
using files::read_only;

void sync_folder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// Writes the new text over the old one in the file itself, for a folder that takes no
// temporary file. On a failure the old text is put back as far as possible.
bool write_in_place(const fs::path& file, const FileContent& old, std::string_view data) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write_all_at(fd, data) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
            ::fsync(fd) == 0;
  if (!ok && write_all_at(fd, old.bytes))
    (void)::ftruncate(fd, static_cast<off_t>(old.bytes.size()));
  ok = ::close(fd) == 0 && ok;
  return ok;
}

enum class Replaced { yes, no, not_here };

// Writes a temporary file in the same folder, with the old file's mode and owner, and
// renames it over the file. not_here: the folder takes no such file (or it could not get
// the owner), so the text must go into the file itself.
Replaced replace_file(const fs::path& file, const FileContent& old, std::string_view data) {
  static std::atomic<unsigned> serial{0};
  fs::path tmp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = file;
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // A new file gets the usual mode; a replaced one is private until it has the old mode.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old.exists ? 0600 : 0644);
    if (fd < 0 && errno != EEXIST) return Replaced::not_here;
  }
  if (fd < 0) return Replaced::not_here;
  struct stat now {};
  bool owner_kept = true;
  if (old.exists && ::fstat(fd, &now) == 0 &&
      (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid))
    owner_kept = ::fchown(fd, old.st.st_uid, old.st.st_gid) == 0;
  bool ok = owner_kept && write_all_at(fd, data) && ::fsync(fd) == 0 &&
            (!old.exists || ::fchmod(fd, old.st.st_mode & 07777) == 0);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return owner_kept ? Replaced::no : Replaced::not_here;
  }
  sync_folder(file.parent_path());
  return Replaced::yes;
}

bool store(const fs::path& file, const FileContent& old, std::string_view data) {
  switch (replace_file(file, old, data)) {
    case Replaced::yes:
      return true;
    case Replaced::not_here:
      return old.exists && write_in_place(file, old, data);
    case Replaced::no:
      break;
  }
  return false;
}

// Whether a write would get through, tried the way store goes without changing the file:
// a temporary file in the folder (with the old file's owner), or else the file itself.
bool can_store(const fs::path& file, const FileContent& old) {
  static std::atomic<unsigned> serial{0};
  for (int tries = 0; tries < 100; ++tries) {
    fs::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid()) + "-w" + std::to_string(serial++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    struct stat now {};
    bool owner_kept = true;
    if (old.exists && ::fstat(fd, &now) == 0 &&
        (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid))
      owner_kept = ::fchown(fd, old.st.st_uid, old.st.st_gid) == 0;
    ::close(fd);
    ::unlink(tmp.c_str());
    if (owner_kept) return true;
    break;
  }
  if (!old.exists) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::string profile_read(const std::filesystem::path& file, std::string_view section,
                         std::string_view key) {
  std::lock_guard lock(profile_mutex());
  bool in_section = false, section_seen = false;
  for (const auto& line : current(file).lines) {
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
  // A line break would start a line of its own: another key, or another section.
  if (has_line_break(section) || has_line_break(key) || (value && has_line_break(*value)))
    return false;
  std::lock_guard lock(profile_mutex());
  const std::optional<fs::path> target = write_target(file);
  if (!target) return false;
  const WritersLock others(*target);
  if (others.kept_out()) return false;
  const Snapshot& found = current(*target);
  const FileContent& content = found.content;
  if (!content.readable) return false;
  std::vector<std::string> lines = found.lines;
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
  if (content.exists && read_only(*target, content.st)) return false;

  std::string data(content.bytes.starts_with(kByteOrderMark) ? kByteOrderMark : "");
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  // The value stands already: the file is left as it is.
  if (content.exists && data == content.bytes) return true;
  if (!store(*target, content, data)) return false;
  // What was just written is what the next read finds, unless the file changes again.
  FileContent written;
  written.readable = written.exists = ::stat(target->c_str(), &written.st) == 0;
  written.bytes = std::move(data);
  if (written.exists && S_ISREG(written.st.st_mode))
    remember(*target, std::move(written));
  else
    snapshots().erase(target->native());
  if (*target != file) snapshots().erase(file.native());
  return true;
}

bool profile_writable(const std::filesystem::path& file) {
  std::lock_guard lock(profile_mutex());
  const std::optional<fs::path> target = write_target(file);
  if (!target) return false;
  // A folder another process keeps locked takes no write either.
  if (const WritersLock others(*target); others.kept_out()) return false;
  const FileContent& content = current(*target).content;
  if (!content.readable || (content.exists && read_only(*target, content.st))) return false;
  return can_store(*target, content);
}

bool profile_add_missing(const std::filesystem::path& file, std::span<const ProfileKey> keys) {
  for (const ProfileKey& k : keys)
    if (has_line_break(k.section) || has_line_break(k.key)) return false;
  std::lock_guard lock(profile_mutex());
  const std::optional<fs::path> target = write_target(file);
  if (!target) return false;
  const WritersLock others(*target);
  if (others.kept_out()) return false;
  const FileContent content = read_file(*target);
  if (!content.readable) return false;
  std::vector<std::string> lines = split_lines(content.bytes);
  bool added = false;
  for (const ProfileKey& k : keys) {
    // The first section of that name is the one read, so a key found there is present.
    size_t section_line = lines.size(), insert_at = lines.size();
    bool present = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (auto s = section_of(lines[i])) {
        if (section_line != lines.size()) break;
        if (same_name(*s, k.section)) {
          section_line = i;
          insert_at = i + 1;
        }
        continue;
      }
      if (section_line == lines.size()) continue;
      if (!trim(lines[i]).empty()) insert_at = i + 1;
      if (auto name = key_of(lines[i]); name && same_name(*name, k.key)) {
        present = true;
        break;
      }
    }
    if (present) continue;
    const std::string new_line = std::string(k.key) + "=";
    if (section_line != lines.size()) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), new_line);
    } else {
      lines.push_back("[" + std::string(k.section) + "]");
      lines.push_back(new_line);
    }
    added = true;
  }
  if (!added) return true;
  if (content.exists && read_only(*target, content.st)) return false;
  std::string data(content.bytes.starts_with(kByteOrderMark) ? kByteOrderMark : "");
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  return store(*target, content, data);
}

}  // namespace platform
