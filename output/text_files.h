#pragma once
// Texts that leave the program: files named after an item's title, and lines of text
// handed to the browser.
#include <filesystem>
#include <string>
#include <string_view>

// The file name that the writers of files named after an item make of its title: the
// title through safe_file_name, so the name never leaves its folder.
std::string safe_item_file_name(std::string_view title);

// Writes the text (GBK) as the whole file in UTF-8, the encoding the desktop's editors
// read, through a new temporary file in the same folder that is renamed over the old one;
// false when that failed (the old file is then left as it was).
bool write_text_file(const std::filesystem::path& file, std::string_view text);

// The address that a line of text opens in the browser: the line (without blanks at its
// ends) when it is an http or https address with a "." in it; "http://" and the line when
// it is a bare address (a host name with a ".", an optional port and path); else the first
// http or https address with a "." within the line, up to the next blank; otherwise the
// empty text. Only web addresses ever reach the browser.
std::string web_address_of_line(std::string_view line);
