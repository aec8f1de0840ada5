#pragma once
// Packing the plain sources of the shipped data files: UTF-8 text with LF or CR LF line
// ends on disk, GBK text with CR LF line ends in the encrypted file, as the program reads it.
#include <optional>
#include <string>
#include <string_view>

// The kind word of a shipped data file by its name without extension (any case), such as
// "Item" for Item, "Website" for Sitemap, "Chat" for YY; none for an unknown file.
std::optional<std::string> data_kind_word(std::string_view file_stem);

struct PackedText {
  std::string gbk;
  std::string error;  // empty when the source packs; otherwise what is wrong and where
};
// UTF-8 source (a leading byte-order mark is dropped) to GBK with CR LF line ends. Fails on
// invalid UTF-8, characters that GBK lacks, and bytes 0x00 or 0x1A, which end a text.
PackedText pack_data_text(std::string_view utf8);
// GBK with CR LF line ends back to UTF-8 with LF line ends.
std::string unpack_data_text(std::string_view gbk);
