/*
 * Compares an ELF file's headers with its real size before dlopen gets the path. The check goes
 * from the file header to the program header table it points to, then to the segments listed
 * there, each step relying on the bounds proved by the one before. The first mismatch or short
 * read ends it, and dlopen is then not called.
 */
#include "platform/library/library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/files/files.h"

namespace platform {

namespace {

// Reads exactly size bytes at offset; false when the file holds fewer.
bool read_at(int fd, void* to, size_t size, off_t offset) {
  auto* out = static_cast<char*>(to);
  while (size > 0) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; 0 means
    // the file ended early.
    const ssize_t got = pread(fd, out, size, offset);
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// Whether [offset, offset + size) lies within a file of file_size bytes.
bool inside(uint64_t offset, uint64_t size, uint64_t file_size) {
  // Subtracting avoids the wraparound that offset + size could have: for offset 90, size 20 and
  // file_size 100, 20 <= 10 fails.
  return offset <= file_size && size <= file_size - offset;
}

constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char native_data =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

}  // namespace

bool whole_shared_object(const std::filesystem::path& file) {
  const files::Fd opened = files::open_regular(file);
  if (!opened) return false;
  const int fd = opened.get();
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const auto size = static_cast<uint64_t>(st.st_size);

  ElfW(Ehdr) header{};
  if (!read_at(fd, &header, sizeof header, 0)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != native_class || header.e_ident[EI_DATA] != native_data ||
      header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      !inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size))
    return false;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
               static_cast<off_t>(header.e_phoff)))
    return false;
  bool loadable = false;
  for (const ElfW(Phdr) & s : segments) {
    if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC) continue;
    // p_filesz, not p_memsz: the memory size may be larger, as zero-filled data takes no room in
    // the file.
    if (!inside(s.p_offset, s.p_filesz, size)) return false;
    loadable = loadable || s.p_type == PT_LOAD;
  }
  // A table with no PT_LOAD entry is refused, even if its PT_DYNAMIC fits.
  return loadable;
}

void* open_library(const std::filesystem::path& file) {
  if (!whole_shared_object(file)) return nullptr;
  return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace platform
