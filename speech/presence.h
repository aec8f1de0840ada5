#pragma once
// Whether speech can be offered: the speech library is in the program folder and
// espeak-ng's data can be found. Checked before the library is loaded, in place of the
// look for the speech run time in the Windows folder.
#include <filesystem>

bool speech_runtime_present(const std::filesystem::path& program_folder);
