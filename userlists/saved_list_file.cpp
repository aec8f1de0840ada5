#include "userlists/saved_list_file.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>

#include "core/encrypted_file.h"
#include "core/new_file.h"
#include "core/notice_box.h"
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

// Whether the byte at lf is a LF that ends a line: a CR stands before it and starts a
// character. A CR is the first byte of a character unless an odd run of bytes of 0x80 or
// above stands right before it (its last byte then takes the CR as its second byte); a byte
// below 0x80 always ends a character. This is where text_split(text, crlf) cuts.
bool ends_line(std::string_view text, size_t lf) {
  if (lf == 0 || text[lf] != '\n' || text[lf - 1] != '\r') return false;
  const size_t cr = lf - 1;
  size_t run = 0;
  while (run < cr && is_lead_byte(text[cr - run - 1])) ++run;
  return run % 2 == 0;
}

// The CR of the first line-ending CR LF whose LF lies at or after from; npos when none.
// The LFs are found with memchr: lists are large.
size_t line_end_from(std::string_view text, size_t from) {
  for (;;) {
    const size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) return lf;
    if (ends_line(text, lf)) return lf - 1;
    from = lf + 1;
  }
}

// Where the line holding offset `at` starts, given that no line ends between `known` and
// `at` unless found here; known_start is the start of the line holding `known`.
size_t line_start_of(std::string_view text, size_t at, size_t known, size_t known_start) {
  while (at > known) {
    const void* hit = ::memrchr(text.data() + known, '\n', at - known);
    if (hit == nullptr) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    if (ends_line(text, lf)) return lf + 1;
    at = lf;
  }
  return known_start;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  ListLineReader reader(text);
  while (const std::optional<std::string_view> line = reader.next()) lines.emplace_back(*line);
  return lines;
}

// A read text as the changes see it: a last line without its CR LF gets one, as a rewrite
// of its lines would write it.
void end_last_line(std::string& text) {
  if (!text.empty() && !ends_line(text, text.size() - 1)) text += crlf;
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

// Every process's reads and changes of the lists take turns: an exclusive file lock on the
// userdata folder itself, held across each read-change-write, so that no other process's
// rewrite falls between a read and the write made from it. Within this process the lock of
// each file keeps the order, and the folder lock is held while any thread is inside a list
// operation: the first takes it, the last lets it go. The folder stays open between
// operations. A folder that takes no lock (a file system without flock) leaves the locks
// within this process alone; a lock another process keeps beyond the bounded wait is not
// held, and the operation fails as on a list file that cannot be written.
class ListsLock {
 public:
  explicit ListsLock(const fs::path& folder) {
    State& s = state();
    std::unique_lock guard(s.mutex);
    s.free.wait(guard, [&] { return s.holders == 0 || s.folder == folder; });
    if (s.holders == 0) {
      if (s.folder != folder || !s.fd) {
        s.folder = folder;
        s.fd = platform::files::open_folder(folder);
      }
      if (s.fd && !platform::files::lock(s.fd, platform::files::LockWait::try_once) &&
          errno == EWOULDBLOCK) {
        // Held elsewhere: waited for in turn, on a descriptor of its own.
        platform::files::Fd waited = platform::files::open_locked_folder(folder);
        if (!waited && errno == EWOULDBLOCK) return;
        if (waited) s.fd = std::move(waited);
      }
    }
    ++s.holders;
    held_ = true;
  }
  bool held() const { return held_; }
  ~ListsLock() {
    if (!held_) return;
    State& s = state();
    std::lock_guard guard(s.mutex);
    if (--s.holders > 0) return;
    if (s.fd) platform::files::unlock(s.fd);
    s.free.notify_all();
  }
  ListsLock(const ListsLock&) = delete;
  ListsLock& operator=(const ListsLock&) = delete;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable free;
    int holders = 0;
    fs::path folder;
    platform::files::Fd fd;
  };
  static State& state() {
    static State s;
    return s;
  }
  bool held_ = false;
};

ListVersion version_from(const struct stat& st, const FileSlot& slot) {
  return {true,
          slot.rewrites,
          static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The version of a file as it stands, under its lock: this program's rewrites counted, and
// the file's identity, size and time for a change made by another program.
ListVersion version_of(const fs::path& path, const FileSlot& slot) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return version_from(st, slot);
}

// The version of the file read, kept open with the snapshot: while it is held, no later
// file can take its identity, so an unchanged identity, size and time mean the same text.
ListVersion hold_version(const fs::path& path, const FileSlot& slot, platform::files::Fd& held) {
  held = platform::files::open_regular(path);
  struct stat st {};
  if (!held || ::fstat(held.get(), &st) != 0) return {};
  return version_from(st, slot);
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

struct DamageStates {
  std::mutex mutex;
  std::map<std::string, DamageState> by_key;
};
DamageStates& damage_states() {
  static DamageStates states;
  return states;
}

// Whether a read of the file found it damaged and could not keep its copy: it is then left
// unchanged.
bool damaged_without_copy(const std::string& key) {
  DamageStates& states = damage_states();
  std::lock_guard guard(states.mutex);
  const auto found = states.by_key.find(key);
  return found != states.by_key.end() && !found->second.copied;
}

// Called under the file's lock when a read found damage: keeps a copy once and words the
// report the first time in this run.
DamageNote note_damage(const std::string& key, const fs::path& path) {
  DamageStates& states = damage_states();
  std::lock_guard guard(states.mutex);
  DamageState& state = states.by_key[key];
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

// A list file opened under its own lock and the lock of the lists' folder.
struct OpenListFile {
  FileSlot& slot;
  const fs::path& path;
  const std::string& key;
  EncryptedFile& handle;
  // The file's text made the pieces one after another, counted as one rewrite of it.
  bool rewrite(std::span<const std::string_view> pieces) const {
    const bool rewritten = handle.rewrite_whole_text(pieces);
    if (rewritten) ++slot.rewrites;
    return rewritten;
  }
};

// Runs use on the file while both locks are held and returns what it returns; false
// without it when another process holds the folder's lock (locked_out, when given, tells
// that) or the file does not open.
template <class Use>
bool with_open_list_file(const ListFile& file, Use use, bool* locked_out = nullptr) {
  const fs::path folder = ensure_program_path("\\userdata\\");
  const fs::path path = ensure_program_path(file.path);
  const std::string key = lock_key(path);
  FileSlot& slot = file_slot(key);
  std::lock_guard guard(slot.lock);
  const ListsLock others(folder);
  if (locked_out) *locked_out = !others.held();
  if (!others.held()) return false;
  std::optional<EncryptedFile> handle =
      EncryptedFile::open(path, open_read_write_keep, file.share_mode, file.password);
  if (!handle) return false;
  return use(OpenListFile{slot, path, key, *handle});
}

// Reads the file and, when change is given and returns true, rewrites it; all under the
// file's lock. A file still at the version of an earlier read is not read again: the text
// of that read is changed. The damage report comes after the lock is released, so that a
// writer on another thread is never kept waiting behind a message box.
bool use_list_file(const ListFile& file, ListSnapshot* read_out, ListSnapshot* known,
                   const std::function<bool(ListText&)>* change) {
  std::string report;
  const bool stored = with_open_list_file(file, [&](const OpenListFile& open) {
    bool rewritten = false;
    ListText list;
    std::string& text = list.text;
    bool may_write = true, damaged = false;
    if (known && known->version.known && known->version == version_of(open.path, open.slot)) {
      text = std::move(known->text);
      list.as_known = true;
    } else {
      FileText read = open.handle.read_whole_text();
      text = std::move(read.text);
      damaged = read.damaged;
      // Every line the program writes ends with CR LF: a piece without one was cut off.
      if (!text.empty() && !text.ends_with(crlf)) {
        damaged = true;
        const size_t end = text.rfind(crlf);
        text.resize(end == std::string::npos ? 0 : end + crlf.size());
      }
      if (damaged) {
        DamageNote note = note_damage(open.key, open.path);
        may_write = note.may_write;
        report = std::move(note.report);
      }
      end_last_line(text);
    }
    if (change && (*change)(list) && may_write) {
      const std::string_view whole = text;
      const size_t at = std::min(list.at, whole.size());
      const size_t cut = std::min(list.cut, whole.size() - at);
      const std::string_view pieces[] = {whole.substr(0, at), list.put, whole.substr(at + cut)};
      rewritten = open.rewrite(pieces);
    }
    if (read_out) {
      // A damaged file is read anew each time, so that it is never written unchecked.
      if (!damaged && !change)
        read_out->version = hold_version(open.path, open.slot, read_out->held);
      read_out->text = std::move(text);
    }
    return rewritten;
  });
  // A step's report goes through its host's boxes; the main window's own commands show it.
  if (!report.empty() && !ScopedNoticeBox::show(report))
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
  return split_lines(read.text);
}

ListSnapshot read_list_snapshot(const ListFile& file) {
  ListSnapshot read;
  use_list_file(file, &read, nullptr, nullptr);
  return read;
}

bool change_list_lines(const ListFile& file,
                       const std::function<bool(std::vector<std::string>& lines)>& change) {
  const std::function<bool(ListText&)> on_text = [&](ListText& list) {
    std::vector<std::string> lines = split_lines(list.text);
    if (!change(lines)) return false;
    list.text = join_list_lines(lines);
    return true;
  };
  return use_list_file(file, nullptr, nullptr, &on_text);
}

bool change_list_text(const ListFile& file, const std::function<bool(ListText& list)>& change) {
  return use_list_file(file, nullptr, nullptr, &change);
}

bool empty_list_file(const ListFile& file, bool& had_text) {
  had_text = false;
  bool locked_out = false;
  const bool stored = with_open_list_file(
      file,
      [&](const OpenListFile& open) {
        had_text = open.handle.length() > 0;
        if (!had_text || damaged_without_copy(open.key)) return false;
        return open.rewrite({});
      },
      &locked_out);
  // Unread behind another process's lock, the file may hold lines that stay.
  if (locked_out) had_text = true;
  return stored;
}

bool change_list_text(const ListFile& file, ListSnapshot&& known,
                      const std::function<bool(ListText& list)>& change) {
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

std::optional<std::string_view> ListLineReader::next() {
  if (next_ >= text_.size()) return std::nullopt;
  const size_t start = next_;
  const size_t cr = line_end_from(text_, start);
  if (cr == std::string_view::npos) {
    next_ = text_.size();
    return text_.substr(start);
  }
  next_ = cr + crlf.size();
  return text_.substr(start, cr - start);
}

size_t count_list_lines(std::string_view text) {
  size_t count = 0;
  for (ListLineReader reader(text); reader.next();) ++count;
  return count;
}

size_t list_line_offset(std::string_view text, size_t index) {
  ListLineReader reader(text);
  for (size_t i = 0; i < index && reader.next(); ++i) {
  }
  return reader.offset();
}

std::optional<TextLine> list_line_at(std::string_view text, size_t index) {
  ListLineReader reader(text);
  for (size_t i = 0; i < index; ++i)
    if (!reader.next()) return std::nullopt;
  const size_t start = reader.offset();
  const std::optional<std::string_view> line = reader.next();
  if (!line) return std::nullopt;
  return TextLine{start, start + line->size()};
}

std::optional<TextLine> find_line_in_text(std::string_view text, std::string_view line) {
  for (size_t from = 0; from <= text.size();) {
    const void* hit =
        line.empty() ? text.data() + from
                     : ::memmem(text.data() + from, text.size() - from, line.data(), line.size());
    if (hit == nullptr) return std::nullopt;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    // A line of its own: it starts a line, and the first line end after it is right
    // behind it (or the text ends there).
    if (at == text.size()) return std::nullopt;
    if (at == 0 || ends_line(text, at - 1)) {
      const size_t cr = line_end_from(text, at);
      const size_t end = cr == std::string_view::npos ? text.size() : cr;
      if (end == at + line.size()) return TextLine{at, end};
    }
    from = at + 1;
  }
  return std::nullopt;
}

std::optional<TextKeyPlace> find_key_in_text(std::string_view text, std::string_view key) {
  if (key.empty()) return std::nullopt;
  // Each match in the text, at a character boundary, that lies within its line and the
  // CR LF after it is one that find_key finds in that line; the first is the one it finds.
  TextScanner scanner(text);
  size_t known = 0, known_start = 0;
  for (int from = 1;;) {
    const int found = scanner.find(key, from);
    if (found < 0) break;
    const size_t at = static_cast<size_t>(found - 1);
    const size_t start = line_start_of(text, at, known, known_start);
    known = at;
    known_start = start;
    const size_t cr = line_end_from(text, at);
    const size_t end = cr == std::string_view::npos ? text.size() : cr;
    if (cr == std::string_view::npos || at + key.size() <= cr + crlf.size())
      return TextKeyPlace{start, end, at};
    from = found + 1;
  }
  // A last line without its CR LF: find_key matches into the CR LF it lacks.
  const size_t last = line_start_of(text, text.size(), 0, 0);
  if (last == text.size() || ends_line(text, text.size() - 1)) return std::nullopt;
  std::string line(text.substr(last));
  line += crlf;
  const int found = text_find(line, key);
  if (found < 0) return std::nullopt;
  return TextKeyPlace{last, text.size(), last + static_cast<size_t>(found - 1)};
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

std::string saved_item_key(std::string_view url, const std::optional<std::string>& prefix) {
  std::string key = ")";
  key += prefix.value_or(std::string(url));
  if (!prefix) key += crlf;
  return key;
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
