/*
 * Walks a ZIP archive through one minizip handle, whose current-entry position is the state that
 * moving, describing and reading share. A caller moves to an entry first, then asks for its header
 * or streams its data; neither of these moves on to the next entry. When the archive cannot be
 * opened the handle stays null, and every query then reports failure without calling minizip.
 */
#include "platform/zip/zip_reader.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <vector>

namespace platform::zip {

namespace {

constexpr unsigned kMadeOnUnix = 3;
constexpr uLong kDosFolderAttribute = 0x10;
constexpr uint16_t kUtf8NameFlag = 1u << 11;
constexpr size_t kBlock = 65536;

}  // namespace

ZipReader::ZipReader(const std::filesystem::path& archive) : file_(unzOpen64(archive.c_str())) {}

ZipReader::~ZipReader() {
  if (file_ != nullptr) unzClose(file_);
}

std::optional<uint64_t> ZipReader::entry_count() {
  if (file_ == nullptr) return std::nullopt;
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(file_, &info) != UNZ_OK) return std::nullopt;
  return info.number_entry;
}

bool ZipReader::first_entry() {
  return file_ != nullptr && unzGoToFirstFile(file_) == UNZ_OK;
}

bool ZipReader::next_entry() {
  return file_ != nullptr && unzGoToNextFile(file_) == UNZ_OK;
}

std::optional<EntryInfo> ZipReader::current_entry() {
  if (file_ == nullptr) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  // The first call only yields the name's length; the second fills a buffer one byte longer,
  // leaving room for a terminator.
  std::vector<char> name(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(file_, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    return std::nullopt;
  EntryInfo entry;
  entry.name.assign(name.data(), info.size_filename);
  entry.utf8_name = (info.flag & kUtf8NameFlag) != 0;
  entry.encrypted = (info.flag & 1u) != 0;
  entry.size = info.uncompressed_size;
  const bool made_on_unix = (info.version >> 8) == kMadeOnUnix;
  // The upper half holds the Unix mode: 0x81A40000 gives 0100644, a regular file whose unix_mode
  // becomes 0644. A zero mode leaves unix_mode empty.
  const auto mode = static_cast<uint32_t>(info.external_fa >> 16);
  if (made_on_unix && mode != 0) {
    entry.unix_mode = mode & 07777;
    entry.symbolic_link = S_ISLNK(mode);
  }
  const char last = entry.name.empty() ? '\0' : entry.name.back();
  // Any one of these signs is enough, so a name without a trailing separator can still be a
  // folder.
  entry.folder = last == '/' || last == '\\' || (info.external_fa & kDosFolderAttribute) != 0 ||
                 (made_on_unix && S_ISDIR(mode));
  return entry;
}

bool ZipReader::read_current(const std::function<bool(const char*, size_t)>& sink) {
  if (file_ == nullptr) return false;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      unzOpenCurrentFile(file_) != UNZ_OK)
    return false;
  std::vector<char> block(kBlock);
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const int n = unzReadCurrentFile(file_, block.data(), static_cast<unsigned>(block.size()));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // A refusal by sink leaves the loop instead of returning, so the entry opened above is still
    // closed.
    if (!sink(block.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  // Closing checks the CRC, but only when every announced byte came: a stream that ends
  // early is caught by its length.
  const int closed = unzCloseCurrentFile(file_);
  return ok && closed == UNZ_OK && total == info.uncompressed_size;
}

}  // namespace platform::zip
