#include "updater/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "platform/zip/zip_reader.h"

namespace {

namespace fs = std::filesystem;

struct PlannedEntry {
  std::vector<std::string> parts;  // UTF-8 components under the target
  bool folder = false;
  mode_t mode = 0644;
  fs::path staged;       // where it is unpacked first
  fs::path destination;  // where it is moved in
};

// The components of an entry's name, or nothing when the name could leave the target.
// "/" and "\" both separate, as they did where packages are made.
std::optional<std::vector<std::string>> safe_parts(const platform::zip::EntryInfo& entry) {
  // The file would be made under the name cut at a zero byte.
  if (entry.name.find('\0') != std::string::npos) return std::nullopt;
  const std::string name = entry.utf8_name ? entry.name : platform::gbk_to_utf8(entry.name);
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (drive) return std::nullopt;
  std::vector<std::string> parts;
  for (const std::string& part : text_split(text_replace(name, "\\", "/"), "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(part);
  }
  if (parts.empty() && !entry.folder) return std::nullopt;
  return parts;
}

// The names in each folder by their ASCII lower case, read once per unpack: a package of
// many new files in one folder would otherwise read that folder again for each of them.
class FolderNames {
 public:
  // The entry of folder whose name is part without regard to ASCII case (the first one the
  // folder lists); nothing when there is none.
  const fs::path* find(const fs::path& folder, const std::string& part) {
    auto [names, added] = folders_.try_emplace(folder.native());
    if (added) {
      std::error_code error;
      for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names->second.try_emplace(ascii_lower(it->path().filename().string()), it->path());
    }
    const auto hit = names->second.find(ascii_lower(part));
    return hit == names->second.end() ? nullptr : &hit->second;
  }

 private:
  std::unordered_map<std::string, std::unordered_map<std::string, fs::path>> folders_;
};

// Matches each component against what exists without regard to ASCII case, as the
// program's own paths do; a missing component is taken as written.
fs::path resolve_in(const fs::path& folder, const std::vector<std::string>& parts,
                    FolderNames& names) {
  fs::path path = folder;
  for (const std::string& part : parts) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(path / part, error))) {
      path /= part;
      continue;
    }
    const fs::path* found = names.find(path, part);
    path = found ? *found : path / part;
  }
  return path;
}

bool inside(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

// The part of the destination that exists must lie inside the target once links are
// followed, and every existing folder on the way must be a folder.
bool destination_allowed(const PlannedEntry& e, const fs::path& real_target) {
  std::error_code error;
  const fs::file_status own = fs::symlink_status(e.destination, error);
  if (fs::exists(own)) {
    if (e.folder && !fs::is_directory(fs::status(e.destination, error))) return false;
    if (!e.folder && fs::is_directory(own)) return false;
  }
  fs::path probe = e.folder ? e.destination : e.destination.parent_path();
  while (!fs::exists(fs::symlink_status(probe, error))) probe = probe.parent_path();
  if (!fs::is_directory(fs::status(probe, error))) return false;
  const fs::path real = fs::canonical(probe, error);
  return !error && inside(real, real_target);
}

mode_t new_file_mode(const platform::zip::EntryInfo& entry, const fs::path& destination) {
  if (entry.unix_mode) return static_cast<mode_t>((*entry.unix_mode & 0755) | 0600);
  struct stat info {};
  if (::lstat(destination.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    return static_cast<mode_t>((info.st_mode & 0755) | 0600);
  return 0644;
}

bool write_entry(platform::zip::ZipReader& zip, const PlannedEntry& e) {
  std::error_code error;
  fs::create_directories(e.staged.parent_path(), error);
  if (error) return false;
  const int fd =
      ::open(e.staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = zip.read_current([fd](const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  });
  // On disk before it replaces a program file, so that a crash leaves no empty program.
  ok = ok && ::fchmod(fd, e.mode) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// The moves into the target, undone in reverse order when one fails.
class MoveJournal {
 public:
  explicit MoveJournal(fs::path backups) : backups_(std::move(backups)) {}
  ~MoveJournal() {
    if (!committed_) undo();
  }
  MoveJournal(const MoveJournal&) = delete;
  MoveJournal& operator=(const MoveJournal&) = delete;

  bool make_folders(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    if (!make_folders(folder.parent_path())) return false;
    if (!fs::create_directory(folder, error) || error) return false;
    steps_.push_back({Step::created, folder, {}});
    return true;
  }

  bool place(const fs::path& staged, const fs::path& destination) {
    if (!make_folders(destination.parent_path())) return false;
    struct stat info {};
    if (::lstat(destination.c_str(), &info) == 0) {
      const fs::path backup = backups_ / std::to_string(steps_.size());
      if (::rename(destination.c_str(), backup.c_str()) != 0) return false;
      steps_.push_back({Step::set_aside, destination, backup});
    }
    if (::rename(staged.c_str(), destination.c_str()) != 0) return false;
    steps_.push_back({Step::placed, destination, {}});
    return true;
  }

  void commit() { committed_ = true; }

 private:
  struct Step {
    enum Kind { created, set_aside, placed } kind;
    fs::path path, backup;
  };

  void undo() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      std::error_code error;
      switch (it->kind) {
        case Step::placed:
          fs::remove(it->path, error);
          break;
        case Step::set_aside:
          ::rename(it->backup.c_str(), it->path.c_str());
          break;
        case Step::created:
          fs::remove(it->path, error);  // only while empty
          break;
      }
    }
  }

  fs::path backups_;
  std::vector<Step> steps_;
  bool committed_ = false;
};

// A private folder inside the target, removed with what it holds when it goes.
class StagingFolder {
 public:
  explicit StagingFolder(const fs::path& target) {
    std::string pattern = (target / ".update-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~StagingFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A regular file that begins as a package does; a folder or a pipe in its place is none.
bool starts_as_zip(const fs::path& archive) {
  const platform::files::Fd fd = platform::files::open_regular(archive);
  char head[4] = {};
  return fd && ::pread(fd.get(), head, 4, 0) == 4 && head[0] == 'P' && head[1] == 'K' &&
         head[2] == 3 && head[3] == 4;
}

}  // namespace

bool extract_package(const fs::path& archive, const fs::path& target,
                     const UnzipProgress& progress) {
  std::error_code error;
  if (archive.empty() || target.empty() || !starts_as_zip(archive)) return false;
  fs::create_directories(target, error);
  if (error || !fs::is_directory(target, error)) return false;
  const fs::path real_target = fs::canonical(target, error);
  if (error) return false;
  platform::zip::ZipReader zip(archive);
  if (!zip.is_open()) return false;
  const std::optional<uint64_t> total = zip.entry_count();
  if (!total || *total == 0) return false;

  StagingFolder staging(real_target);
  if (staging.path().empty()) return false;
  const fs::path unpacked = staging.path() / "new";
  const fs::path backups = staging.path() / "old";
  if (!fs::create_directory(unpacked, error) || !fs::create_directory(backups, error)) return false;

  // Every name and destination is checked before anything is written.
  std::vector<PlannedEntry> plan;
  FolderNames names;
  for (bool more = zip.first_entry(); more; more = zip.next_entry()) {
    const std::optional<platform::zip::EntryInfo> entry = zip.current_entry();
    if (!entry || entry->symbolic_link || entry->encrypted) return false;
    std::optional<std::vector<std::string>> parts = safe_parts(*entry);
    if (!parts) return false;
    PlannedEntry e;
    e.folder = entry->folder;
    e.staged = unpacked;
    for (const std::string& part : *parts) e.staged /= part;
    e.destination = resolve_in(real_target, *parts, names);
    e.mode = new_file_mode(*entry, e.destination);
    e.parts = std::move(*parts);
    if (!destination_allowed(e, real_target)) return false;
    plan.push_back(std::move(e));
  }
  if (plan.size() != *total) return false;

  uint64_t done = 0;
  for (bool more = zip.first_entry(); more; more = zip.next_entry(), ++done) {
    const PlannedEntry& e = plan[done];
    if (e.folder) {
      fs::create_directories(e.staged, error);
      if (error) return false;
    } else if (!write_entry(zip, e)) {
      return false;
    }
    if (progress) progress(static_cast<int>(done * 100 / *total));
  }
  if (done != plan.size()) return false;

  MoveJournal journal(backups);
  std::set<fs::path> moved;  // a name given twice holds its last data and moves once
  for (const PlannedEntry& e : plan) {
    if (e.folder) {
      if (!journal.make_folders(e.destination)) return false;
    } else if (moved.insert(e.staged).second && !journal.place(e.staged, e.destination)) {
      return false;
    }
  }
  journal.commit();
  if (progress) progress(100);
  return true;
}
