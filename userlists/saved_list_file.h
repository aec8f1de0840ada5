#pragma once
// The favourites and recent lists under "\userdata\": which file belongs to a category, its
// lines ("title，entry" and CR LF each), the fields of a line, and the one way to read or
// change a list file. Every change of a file reads, rewrites and closes it under the file's
// own lock and a lock of every process on the userdata folder, so writers on different
// threads or in different processes never lose each other's lines (a change decided
// on an earlier read skips the read only when the file is still as that read found it;
// emptying a file needs no read).
//
// A damaged file (a read error, an end mark before the end, a last line without its CR LF)
// keeps the lines that read whole. The first time an operation meets it, a copy of the
// file is kept beside it and the user is told once; a file that cannot be copied is left
// unchanged.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

inline constexpr std::string_view crlf = "\r\n";

// The line separator "，" and the fields the writers change: the access time ("!@" time
// "@!"), the bookmark ("#$" title "$#") and the argument ("](" argument ")").
inline constexpr std::string_view access_time_open = "!@", access_time_close = "@!";
inline constexpr std::string_view bookmark_open = "#$", bookmark_close = "$#";
inline constexpr std::string_view argument_open = "](", argument_close = ")";

// Recent lists keep the new line and at most this many older ones.
inline constexpr int recent_old_lines = 100;

struct ListFile {
  std::string path;      // Windows-style path under the program folder
  std::string password;  // empty: a plain file
  int share_mode = 1;
};

// The files of a category (1 to 11). Category 1 keeps its favourites in the plain file of
// the chat site and has no recent list; category 9 has neither.
std::optional<ListFile> favourites_file(int category, std::string_view chat_site_name = {});
std::optional<ListFile> recent_file(int category);

// The whole file as lines (split at CR LF), under its lock; empty when it cannot be read.
std::vector<std::string> read_list_lines(const ListFile& file);
// Reads the lines under the file's lock and rewrites the file with every line followed by
// CR LF when change returns true. True when the new text was stored.
bool change_list_lines(const ListFile& file,
                       const std::function<bool(std::vector<std::string>& lines)>& change);

// A list's whole text as a change sees it: every line ends with CR LF (a last line read
// without one has it added). The change edits `text` in place and may leave one splice for
// the rewrite to make as it writes: the `cut` bytes at `at` give way to `put`. A large list
// thus takes or loses a line without being copied or moved first. The text as changed must
// still end every line with CR LF.
struct ListText {
  std::string text;
  size_t at = 0, cut = 0;
  std::string put;
  // The text is that of the earlier read the change was decided on, unchanged since.
  bool as_known = false;
  void splice(size_t at_offset, size_t cut_bytes, std::string piece) {
    at = at_offset;
    cut = cut_bytes;
    put = std::move(piece);
  }
};
// As change_list_lines on the whole text: a change of one line in a large list finds it
// and edits it where it stands.
bool change_list_text(const ListFile& file, const std::function<bool(ListText& list)>& change);
// Empties the file under the same locks without reading its text first: had_text says
// whether it held anything. A file that a read found damaged and could not keep a copy of
// is left unchanged, as is one behind a lock another process keeps (had_text is then set,
// since its lines stay). True when the empty file was stored.
bool empty_list_file(const ListFile& file, bool& had_text);

// What identifies the text of a list file: this program's rewrites of it, and the file's
// identity, size and modification time. known is false for a file that could not be read
// whole, which is always read again.
struct ListVersion {
  bool known = false;
  uint64_t rewrites = 0, device = 0, inode = 0;
  int64_t size = 0, modified_ns = 0;
  bool operator==(const ListVersion&) const = default;
};
// The text of a read, as change_list_text sees it, and the version it was read from.
struct ListSnapshot {
  std::string text;
  ListVersion version;
  platform::files::Fd held;  // the file read, kept open so that its identity stays its own
};
// The whole text under the file's lock, with the version read.
ListSnapshot read_list_snapshot(const ListFile& file);
// As change_list_text, for a change decided on an earlier read (after asking the user):
// a file still at that read's version is not read again, its text is changed; a file
// changed since is read anew under the lock and the change applies to what it holds now.
bool change_list_text(const ListFile& file, ListSnapshot&& known,
                      const std::function<bool(ListText& list)>& change);

// Each line followed by CR LF.
std::string join_list_lines(const std::vector<std::string>& lines);

// The first line that, followed by CR LF, holds key: its index and the 1-based position of
// the key in it. A key ending in CR LF thus matches the end of a line.
struct KeyPlace {
  size_t line;
  int at;
};
std::optional<KeyPlace> find_key(const std::vector<std::string>& lines, std::string_view key);

// The lines of a list's text one by one, as views into it: the pieces read_list_lines
// gives. A CR LF ends a line where its CR starts a character.
class ListLineReader {
 public:
  explicit ListLineReader(std::string_view text) : text_(text) {}
  // The next line, or nothing at the end of the text.
  std::optional<std::string_view> next();
  // Where the next line starts.
  size_t offset() const { return next_; }

 private:
  std::string_view text_;
  size_t next_ = 0;
};

// Where find_key on a text's lines finds key, found in the text itself: the line's first
// byte, the end of its text (where its CR LF stands, or the end of the text) and the
// key's offset in the text.
struct TextKeyPlace {
  size_t line_start, line_end, at;
};
std::optional<TextKeyPlace> find_key_in_text(std::string_view text, std::string_view key);
// The number of lines of a text, and where line `index` starts (the text's size for the
// index after the last line).
size_t count_list_lines(std::string_view text);
size_t list_line_offset(std::string_view text, size_t index);
// A line of a list's text: its first byte and the end of its text (where its CR LF stands).
struct TextLine {
  size_t start, end;
};
// Line `index` of a text as its lines read; nothing past the last.
std::optional<TextLine> list_line_at(std::string_view text, size_t index);
// The first line of a text that is `line` exactly, found by a search of the whole text
// rather than line by line.
std::optional<TextLine> find_line_in_text(std::string_view text, std::string_view line);

// The field opened by the last `open` that ends before position `limit` (1-based; past
// the end: the whole line) and closed by the next `close` that ends before `limit`.
// set_field replaces its inner text and moves `limit` by the change in length; both give
// nothing / false when the field is missing.
std::optional<std::string> field_before(std::string_view line, std::string_view open,
                                        std::string_view close, int limit);
bool set_field(std::string& line, std::string_view open, std::string_view close,
               std::string_view inner, int& limit);
bool set_field(std::string& line, std::string_view open, std::string_view close,
               std::string_view inner);

// Album and thread addresses whose query changes from page to page are known by a prefix:
// an audio album of sites {7} and {8} up to and including its first "?", a forum thread up
// to and including the first "&" after "tid=". Nothing when the address has no such part,
// and the caller keeps the whole address.
std::optional<std::string> album_url_prefix(std::string_view url);
std::optional<std::string> thread_url_prefix(std::string_view url);
// The key every writer finds an item's line by: ")" + its address + CR LF, or ")" + the
// album or thread prefix it is known by, so that an address never matches the end of a
// longer one ("b.html" in "…/a/b.html"). The address starts one byte after the key.
std::string saved_item_key(std::string_view url, const std::optional<std::string>& prefix);

// The leading whole number of a text ("12", "-1", " 7x"); 0 when it starts with none.
int leading_number(std::string_view text);
