#pragma once
// The encrypted list and data files: every byte is enciphered with a keystream that depends
// on the password and on the byte's absolute position, so the file is exactly as long as
// its plain data and any range can be read or rewritten in place. An empty password gives
// a plain file with the same operations.
//
// Windows open and share modes are emulated within the process: handles on one file check
// each other's access and sharing. Other processes are not locked out.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cipher.h"

// Open modes, as the callers number them.
inline constexpr int open_read = 1;             // existing file, reading
inline constexpr int open_write = 2;            // existing file, writing
inline constexpr int open_read_write = 3;       // existing file, reading and writing
inline constexpr int open_create = 4;           // created or truncated, writing
inline constexpr int open_write_keep = 5;       // writing, created when missing
inline constexpr int open_read_write_keep = 6;  // reading and writing, created when missing
// Share modes.
inline constexpr int share_deny_none = 1;
inline constexpr int share_deny_read = 2;
inline constexpr int share_deny_write = 3;
inline constexpr int share_exclusive = 4;

// The password of a shipped data or user-list file: the data-file password prefix (a build
// setting) followed by the file's kind word ("Item", "Song", "Recently-Song", ...).
const std::string& data_password_prefix();
std::string data_password(std::string_view kind_word);

// The whole text of a file as the readers see it. `damaged` says that the file did not read
// as a whole text: a read error, bytes after the terminator that cut the text short, or a
// last character cut in half (which the text leaves out). The text is what could be read
// either way.
struct FileText {
  std::string text;
  bool opened = false;
  bool damaged = false;
};

class EncryptedFile {
 public:
  // No handle on failure: missing file in modes 1 to 3, a link or anything else but a
  // regular file in the file's place (never followed, created through or replaced), a
  // sharing conflict, a bad mode.
  static std::optional<EncryptedFile> open(const std::filesystem::path& path, int open_mode = 3,
                                           int share_mode = 1, std::string_view password = {});

  EncryptedFile(EncryptedFile&&) noexcept;
  EncryptedFile& operator=(EncryptedFile&&) noexcept;
  ~EncryptedFile();

  // Reads from the current position and deciphers what was read; -1 on a read error.
  int read(char* buffer, int count);
  // Enciphers a copy of the bytes by the positions they land on and writes it. False when
  // the handle has no write access or the write failed.
  bool write(const char* bytes, int count);
  bool seek(int position);
  int position() const;
  int length() const;
  // Deletes count bytes at the current position; the bytes behind move up and are
  // enciphered anew for their new positions.
  bool delete_range(int count);
  void close();
  bool is_open() const;

  // Enciphers or deciphers count bytes that lie at file positions position onwards.
  void crypt(int position, char* buffer, int count) const;

  // From the current position to the end of the file, cut at the first 0x00 or 0x1A that
  // does not follow a GBK lead byte; a lead byte without its second byte is left out.
  FileText read_whole_text();
  // The text's bytes exactly, at the current position.
  bool write_text(std::string_view text);
  // Replaces the whole content. The new content goes to a temporary file in the same folder
  // that is renamed over the old one, so an interrupted rewrite leaves the old file whole.
  bool rewrite_whole_text(std::string_view text);
  // As rewrite_whole_text with the pieces one after another, so that a caller that puts a
  // line into a large text never builds the whole new text first.
  bool rewrite_whole_text(std::span<const std::string_view> pieces);

  struct Impl;

 private:
  explicit EncryptedFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Opens, reads the whole text and closes. A file that is missing or cannot be opened reads
// as the empty text (opened false).
FileText read_encrypted_text(const std::filesystem::path& path, std::string_view password,
                             int open_mode = open_read, int share_mode = share_deny_none);
// Opens with mode 6, rewrites the whole text and closes; false when nothing was stored.
bool rewrite_encrypted_text(const std::filesystem::path& path, std::string_view password,
                            std::string_view text, int share_mode = share_deny_none);
