#pragma once
// Reading ZIP archives on minizip: the entries in archive order with what their headers
// say, and each entry's inflated data in blocks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::zip {

struct EntryInfo {
  std::string name;        // the bytes stored in the archive
  bool utf8_name = false;  // the name is UTF-8 (flag bit 11), else the writer's code page
  bool encrypted = false;
  bool folder = false;  // a folder entry (trailing separator or folder attribute)
  bool symbolic_link = false;
  std::optional<uint32_t> unix_mode;  // permission bits, when the archive was made on Unix
  uint64_t size = 0;                  // inflated size as the header gives it
};

class ZipReader {
 public:
  explicit ZipReader(const std::filesystem::path& archive);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // The number of entries the central directory announces; nothing on a read error.
  std::optional<uint64_t> entry_count();
  // Moves to the first or the next entry; false when there is none (or on an error).
  bool first_entry();
  bool next_entry();
  std::optional<EntryInfo> current_entry();
  // Hands the current entry's inflated data to sink block by block. False on a read or
  // checksum error, or when sink returns false.
  bool read_current(const std::function<bool(const char* data, size_t size)>& sink);

 private:
  void* file_ = nullptr;  // unzFile
};

}  // namespace platform::zip
