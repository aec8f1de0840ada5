#pragma once
// An interrupted copy of a shared object, for the loader tests: the file cut inside its
// last loadable segment, found from its program headers. Cutting at a fixed share of the
// file is not enough: with debug sections most of the file lies past every segment, and a
// copy cut there still loads.
#include <link.h>

#include <cstring>
#include <string>

// The bytes before the middle of the last loadable segment; empty when the bytes are no
// ELF file of this machine's class or have no loadable segment with bytes in the file.
inline std::string cut_in_last_loadable_segment(const std::string& whole) {
  ElfW(Ehdr) header{};
  if (whole.size() < sizeof header) return {};
  std::memcpy(&header, whole.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)))
    return {};
  ElfW(Off) start = 0, size = 0;
  for (ElfW(Half) i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    const size_t at = header.e_phoff + size_t{i} * sizeof segment;
    if (at + sizeof segment > whole.size()) return {};
    std::memcpy(&segment, whole.data() + at, sizeof segment);
    if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
    if (segment.p_offset + segment.p_filesz > start + size) {
      start = segment.p_offset;
      size = segment.p_filesz;
    }
  }
  if (size == 0 || start + size > whole.size()) return {};
  return whole.substr(0, start + size / 2);
}
