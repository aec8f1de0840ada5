/*
 * Builds a zip archive from a list of entries and moves whole files in and out of strings, so that
 * a test can hold a package as bytes, change it and put it back. zip_bytes joins the steps:
 * write_zip creates the scratch file, read_bytes loads it, and the file is then removed, so any
 * file already at that path is lost.
 */
#pragma once
// Update packages made by the tests with minizip: any names, Unix modes, symbolic links,
// stored or deflated data.
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct ZipEntry {
  ZipEntry(std::string name_, std::string data_, std::optional<uint32_t> unix_mode_ = {},
           bool folder_ = false, bool utf8_name_ = false, bool stored_ = false)
      : name(std::move(name_)),
        data(std::move(data_)),
        unix_mode(unix_mode_),
        folder(folder_),
        utf8_name(utf8_name_),
        stored(stored_) {}
  std::string name;
  std::string data;
  std::optional<uint32_t> unix_mode;  // with S_IFLNK the entry is a symbolic link to data
  bool folder = false;                // DOS folder attribute
  bool utf8_name = false;
  bool stored = false;  // no compression, so that a test can find and spoil the data
};

inline void write_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    uLong made_by = 20;  // MS-DOS
    if (e.unix_mode) {
      // The Unix mode sits in the upper 16 bits of the external attributes: a link with mode
      // 0120777 (0xA1FF) gives 0xA1FF0000. A mode wins over the folder flag.
      info.external_fa = static_cast<uLong>(*e.unix_mode) << 16;
      // The high byte names Unix (3) as the host, which tells a reader that the upper attribute
      // bits hold a mode.
      made_by = (3u << 8) | 20;
    } else if (e.folder) {
      info.external_fa = 0x10;
    }
    // Negative window bits give raw deflate without a zlib header, as zip requires. Flag bit 11
    // declares the name to be UTF-8.
    zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0,
                            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, made_by,
                            e.utf8_name ? (1u << 11) : 0u, 0);
    zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string zip_bytes(const std::filesystem::path& scratch,
                             const std::vector<ZipEntry>& entries) {
  write_zip(scratch, entries);
  std::string bytes = read_bytes(scratch);
  std::filesystem::remove(scratch);
  return bytes;
}
