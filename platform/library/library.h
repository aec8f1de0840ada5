#pragma once
// Loading a shared library from a file, as LoadLibrary does: a file that cannot be loaded
// is refused with a null handle. The dynamic loader itself maps a cut file's segments past
// its end and dies with SIGBUS on the first touch, so each file is checked first.
#include <filesystem>

namespace platform {

// Whether the file is an ELF shared object of this machine whose program headers and
// loadable segments all lie inside the file.
bool whole_shared_object(const std::filesystem::path& file);

// dlopen of a whole shared object with its symbols bound now and kept local; null for a
// missing, cut or otherwise unloadable file. The library stays loaded for the life of the
// process.
void* open_library(const std::filesystem::path& file);

}  // namespace platform
