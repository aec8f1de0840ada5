#pragma once
// The built-in menus of "\appdata\Item.dat": sections "<" KEY ">" CR LF, lines of
// display name, "，" and tail, "</" KEY ">", the key being the head of a ListEntry.
#include <string>
#include <string_view>

#include "core/list_model.h"

// The lines of a section with their line ends, the closing tag excluded: from four bytes
// past the key of the first opening tag (the tag and its CR LF) up to the first closing tag
// after that. The empty text when either tag is missing.
std::string static_menu_section(std::string_view file_text, std::string_view key);

// Shows section `key` as the new list page, one row per line with the entry key + tail.
// Mode 1 stores the section of file_text (the menu file as its reader read it) as the page
// text of the history's top; any other mode cuts the page text that Back restored. Shows
// no message on any failure.
// Runs on the user-interface thread: a step on the list worker hands the whole call over.
void show_static_menu(ListModel& model, int mode, std::string_view key, std::string_view file_text);
