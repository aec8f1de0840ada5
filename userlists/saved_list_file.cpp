#include "userlists/saved_list_file.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/encrypted_file.h"
#include "core/new_file.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/files/files.h"
#include "platform/ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

struct CategoryFiles {
  int category;
  std::string_view kind_word;  // of the favourites file; the recent file adds "Recently-"
};
constexpr CategoryFiles category_files[] = {
    {2, "Website"}, {3, "RadioTv"}, {4, "News"},      {5, "Song"}, {6, "Video"},
    {7, "Audio"},   {8, "Novel"},   {10, "Shopping"}, {11, "Bbs"},
};

std::string_view kind_word(int category) {
  for (const CategoryFiles& c : category_files)
    if (c.category == category) return c.kind_word;
  return {};
}

ListFile encrypted_list(std::string_view word) {
  std::string path = "\\userdata\\";
  path += word;
  path += ".dat";
  return {path, data_password(word), share_deny_none};
}

// Bytes of a path in ASCII lower case: file names are compared without regard to case.
std::string lock_key(const fs::path& path) {
  std::string key = path.string();
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return key;
}

// The lines of a list's text, as text_split(text, crlf) gives them, found with memchr:
// lists are large. A CR is the first byte of a character unless an odd run of bytes of
// 0x80 or above stands right before it (its last byte then takes the CR as its second
// byte); a byte below 0x80 always ends a character.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t from = 0;;) {
    const size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) break;
    from = lf + 1;
    if (lf == start || text[lf - 1] != '\r') continue;
    const size_t cr = lf - 1;
    size_t run = 0;
    while (cr - run > start && is_lead_byte(text[cr - run - 1])) ++run;
    if (run % 2 == 1) continue;
    lines.emplace_back(text.substr(start, cr - start));
    start = from;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The lock of a file, and how many times this program has rewritten it.
struct FileSlot {
  std::mutex lock;
  uint64_t rewrites = 0;
};

FileSlot& file_slot(const std::string& key) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<FileSlot>> slots;
  std::lock_guard guard(registry_mutex);
  auto& slot = slots[key];
  if (!slot) slot = std::make_unique<FileSlot>();
  return *slot;
}

// The version of a file as it stands, under its lock: this program's rewrites counted, and
// the file's identity, size and time for a change made by another program.
ListVersion version_of(const fs::path& path, const FileSlot& slot) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true,
          slot.rewrites,
          static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<std::string> file_bytes(const fs::path& path) {
  return platform::files::read_regular_file(path);
}

// Keeps the damaged file's bytes beside it, under the first free name "<name>.damaged",
// "<name>.damaged2", ... (or one that holds the same bytes already). A name that holds no
// file of its own (a link) is no copy: the copy is made there as a new file. Nothing on
// failure.
std::optional<fs::path> keep_damaged_copy(const fs::path& path) {
  const std::optional<std::string> bytes = file_bytes(path);
  if (!bytes) return std::nullopt;
  for (int n = 1; n < 100; ++n) {
    fs::path copy = path;
    copy += n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(copy, ec))) {
      if (file_bytes(copy) == bytes) return copy;
      continue;
    }
    NewFile out = NewFile::create(copy);
    if (!out.valid()) return std::nullopt;
    if (out.write_all(*bytes) && out.sync_and_close()) return copy;
    fs::remove(copy, ec);
    return std::nullopt;
  }
  return std::nullopt;
}

struct DamageState {
  bool copied = false;
  bool reported = false;
};

struct DamageNote {
  bool may_write = false;
  std::string report;  // to be shown once the file's lock is released
};

// Called under the file's lock when a read found damage: keeps a copy once and words the
// report the first time in this run.
DamageNote note_damage(const std::string& key, const fs::path& path) {
  static std::mutex states_mutex;
  static std::map<std::string, DamageState> states;
  std::lock_guard guard(states_mutex);
  DamageState& state = states[key];
  std::optional<fs::path> copy;
  if (!state.copied) {
    copy = keep_damaged_copy(path);
    state.copied = copy.has_value();
  }
  DamageNote note{state.copied, {}};
  if (!state.reported) {
    state.reported = true;
    const std::string name = path_to_gbk(path.filename());
    note.report = "列表文件“" + name + "”已损坏，能够读出的项目已保留。";
    if (copy)
      note.report += "损坏的原文件另存为“" + path_to_gbk(copy->filename()) + "”。";
    else
      note.report += "原文件无法另存，因此没有写入任何更改。";
  }
  return note;
}

// Reads the file and, when change is given and returns true, rewrites it; all under the
// file's lock. A file still at the version of an earlier read is not read again: the lines
// of that read are changed. The damage report comes after the lock is released, so that a
// writer on another thread is never kept waiting behind a message box.
bool use_list_file(const ListFile& file, ListSnapshot* read_out, ListSnapshot* known,
                   const std::function<bool(std::vector<std::string>&)>* change) {
  ensure_program_path("\\userdata\\");
  const fs::path path = ensure_program_path(file.path);
  const std::string key = lock_key(path);
  std::string report;
  bool stored = false;
  {
    FileSlot& slot = file_slot(key);
    std::lock_guard guard(slot.lock);
    std::optional<EncryptedFile> handle =
        EncryptedFile::open(path, open_read_write_keep, file.share_mode, file.password);
    if (!handle) return false;
    std::vector<std::string> lines;
    bool may_write = true, damaged = false;
    if (known && known->version.known && known->version == version_of(path, slot)) {
      lines = std::move(known->lines);
    } else {
      FileText read = handle->read_whole_text();
      std::string text = std::move(read.text);
      damaged = read.damaged;
      // Every line the program writes ends with CR LF: a piece without one was cut off.
      if (!text.empty() && !text.ends_with(crlf)) {
        damaged = true;
        const size_t end = text.rfind(crlf);
        text.resize(end == std::string::npos ? 0 : end + crlf.size());
      }
      if (damaged) {
        DamageNote note = note_damage(key, path);
        may_write = note.may_write;
        report = std::move(note.report);
      }
      lines = split_lines(text);
    }
    if (change && (*change)(lines) && may_write) {
      stored = handle->rewrite_whole_text(join_list_lines(lines));
      if (stored) ++slot.rewrites;
    }
    if (read_out) {
      // A damaged file is read anew each time, so that it is never written unchecked.
      read_out->version = damaged || change ? ListVersion{} : version_of(path, slot);
      read_out->lines = std::move(lines);
    }
  }
  if (!report.empty())
    platform::ui::message_box(report, "Tessarin提醒您：", platform::ui::Icon::warning);
  return stored;
}

}  // namespace

std::optional<ListFile> favourites_file(int category, std::string_view chat_site_name) {
  if (category == 1) {
    std::string path = "\\userdata\\" + safe_file_name(chat_site_name) + "数据.txt";
    return ListFile{path, {}, share_deny_write};
  }
  const std::string_view word = kind_word(category);
  if (word.empty()) return std::nullopt;
  return encrypted_list(word);
}

std::optional<ListFile> recent_file(int category) {
  const std::string_view word = kind_word(category);
  if (word.empty()) return std::nullopt;
  return encrypted_list("Recently-" + std::string(word));
}

std::vector<std::string> read_list_lines(const ListFile& file) {
  ListSnapshot read;
  use_list_file(file, &read, nullptr, nullptr);
  return std::move(read.lines);
}

ListSnapshot read_list_snapshot(const ListFile& file) {
  ListSnapshot read;
  use_list_file(file, &read, nullptr, nullptr);
  return read;
}

bool change_list_lines(const ListFile& file,
                       const std::function<bool(std::vector<std::string>& lines)>& change) {
  return use_list_file(file, nullptr, nullptr, &change);
}

bool change_list_lines(const ListFile& file, ListSnapshot&& known,
                       const std::function<bool(std::vector<std::string>& lines)>& change) {
  return use_list_file(file, nullptr, &known, &change);
}

std::string join_list_lines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + crlf.size();
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += crlf;
  }
  return text;
}

namespace {

// Whether the bytes of key stand anywhere in line + CR LF: what a match needs, found
// without building that text.
bool holds_bytes(std::string_view line, std::string_view key) {
  if (line.find(key) != std::string_view::npos) return true;
  // A match that runs into the CR LF after the line, or lies within it.
  for (size_t k = 1; k <= crlf.size() && k <= key.size(); ++k)
    if (key.ends_with(crlf.substr(0, k)) && line.ends_with(key.substr(0, key.size() - k)))
      return true;
  return key.size() <= crlf.size() && crlf.find(key) != std::string_view::npos;
}

}  // namespace

std::optional<KeyPlace> find_key(const std::vector<std::string>& lines, std::string_view key) {
  if (key.empty()) return std::nullopt;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Most lines lack the bytes altogether; only the others are searched character by
    // character.
    if (!holds_bytes(lines[i], key)) continue;
    std::string line = lines[i];
    line += crlf;
    if (const int at = text_find(line, key); at > 0) return KeyPlace{i, at};
  }
  return std::nullopt;
}

namespace {

struct FieldSpan {
  int start;  // 1-based position of the inner text
  int end;    // position of the closing mark
};

std::optional<FieldSpan> find_field(std::string_view line, std::string_view open,
                                    std::string_view close, int limit) {
  const int size = static_cast<int>(line.size());
  if (limit < 1) return std::nullopt;
  if (limit > size + 1) limit = size + 1;
  const int last_start = limit - static_cast<int>(open.size());
  if (last_start < 1) return std::nullopt;
  const int f = text_find_last(line, open, last_start);
  if (f < 0) return std::nullopt;
  const int start = f + static_cast<int>(open.size());
  const int g = text_find(line, close, start);
  if (g < 0 || g + static_cast<int>(close.size()) > limit) return std::nullopt;
  return FieldSpan{start, g};
}

}  // namespace

std::optional<std::string> field_before(std::string_view line, std::string_view open,
                                        std::string_view close, int limit) {
  const std::optional<FieldSpan> span = find_field(line, open, close, limit);
  if (!span) return std::nullopt;
  return text_mid(line, span->start, span->end - span->start);
}

bool set_field(std::string& line, std::string_view open, std::string_view close,
               std::string_view inner, int& limit) {
  const std::optional<FieldSpan> span = find_field(line, open, close, limit);
  if (!span) return false;
  const int old_length = span->end - span->start;
  line.replace(static_cast<size_t>(span->start - 1), static_cast<size_t>(old_length), inner);
  limit += static_cast<int>(inner.size()) - old_length;
  return true;
}

bool set_field(std::string& line, std::string_view open, std::string_view close,
               std::string_view inner) {
  int limit = static_cast<int>(line.size()) + 1;
  return set_field(line, open, close, inner, limit);
}

std::optional<std::string> album_url_prefix(std::string_view url) {
  const int q = text_find(url, "?");
  if (q < 0) return std::nullopt;
  return text_left(url, q);
}

std::optional<std::string> thread_url_prefix(std::string_view url) {
  const int t = text_find(url, "tid=");
  if (t < 0) return std::nullopt;
  const int a = text_find(url, "&", t + 4);
  if (a < 0) return std::nullopt;
  return text_left(url, a);
}

int leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
  return static_cast<int>(negative ? -value : value);
}
