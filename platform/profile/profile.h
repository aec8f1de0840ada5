#pragma once
// One key of an INI file at a time, with the semantics of the Windows profile functions
// that the settings rely on: section and key names compare without regard to ASCII case,
// the first matching section and key win, blanks around names and values are ignored,
// and a value in matching quotes loses them. Files are GBK bytes with CR LF lines.
// A leading UTF-8 byte-order mark is skipped and kept. One lock serialises every access
// from every thread, and a file lock on the file's folder the writes of every process (each
// reads, changes and writes the file while it holds it). Each write goes to a temporary
// file that takes the old file's mode and owner and is renamed over it, so a crash never
// leaves half a file; a link is written through to the file it names, and only where the
// folder takes no temporary file is the file written in place. A file is read once and kept
// in memory until it changes on disk (another program's change is seen at the next access);
// a write that changes nothing leaves the file untouched.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The value, whole; the empty text when the file, the section or the key is missing.
std::string profile_read(const std::filesystem::path& file, std::string_view section,
                         std::string_view key);
// Stores the value (no value deletes the key); creates the file and the section as needed.
// Returns false when nothing was stored, and the old file is then unchanged: a file that
// could not be read whole, a read-only file, a file that could not be written, a name or
// value holding CR or LF.
bool profile_write(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::optional<std::string_view> value);

// Whether the file can be written, tried the way every write goes (a temporary file beside
// it, or the file itself) without changing it.
bool profile_writable(const std::filesystem::path& file);

struct ProfileKey {
  std::string_view section, key;
};
// Adds each key that the file lacks, with an empty value, in one write: a missing section
// goes at the end, a missing key after the last line of its section. Present values are
// never changed, and a file that lacks none of them is not written. False when keys were
// missing and nothing was stored.
bool profile_add_missing(const std::filesystem::path& file, std::span<const ProfileKey> keys);

}  // namespace platform
