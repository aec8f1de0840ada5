#pragma once
// The program folder and the files in it. The program folder is the folder of the running
// executable unless set explicitly (tests use a temporary folder). The program's paths are
// written Windows-style ("\appdata\Item.dat", GBK) and with varying case; they resolve
// case-insensitively against what exists, and folders that do not exist yet are created
// in lower case.
#include <filesystem>
#include <string>
#include <string_view>

const std::filesystem::path& program_folder();
void set_program_folder(const std::filesystem::path& folder);

// The file or folder under the program folder that a path such as "\appdata\Item.dat"
// names. Existing entries are matched without regard to case; a missing folder part is
// taken in lower case, a missing last part as written. A path ending in "\" names a folder.
std::filesystem::path program_path(std::string_view windows_path);
// As program_path, and creates the folders the path needs (its parent, or the path itself
// when it ends in "\").
std::filesystem::path ensure_program_path(std::string_view windows_path);

// Converts between the program's GBK text and a path on disk (UTF-8 file names).
std::filesystem::path gbk_to_path(std::string_view gbk);
std::string path_to_gbk(const std::filesystem::path& path);

// A file name made from outside text (a title) that cannot leave its folder: control
// characters (TAB, LF, CR among them) are dropped, "\" "/" ":" "*" "?" "<" ">" "|" become
// their full-width forms and the double quote "'", and a name made only of dots is "_".
// Two-byte characters are kept whole; a byte of 0x80 or above that is followed by no trail
// byte stands alone, so a "/" after it is replaced all the same.
std::string safe_file_name(std::string_view gbk_name);
