#pragma once
// HTML to plain text, for pages and fragments that are read aloud or shown in the reader.
#include <string>
#include <vector>

// The rule-based conversion: scripts, styles and tags removed, a fixed set of entities
// decoded, blank lines dropped, every kept line ended by CR LF, "#huanhang#" made CR LF.
// Mode 1 also empties reader_links (when given) and fills it with one "<text><link>http://
// <address>" per absolute http link. The caller's text is replaced by the result.
std::string html_to_text(std::string& text, int mode = 0,
                         std::vector<std::string>* reader_links = nullptr);

// What a browser gives as the outer text of a body holding the fragment: tags dropped,
// entities decoded, script and style dropped, white space collapsed, line breaks (CR LF) at
// <br> and block ends. GBK in and out; the caller's text is replaced by the result.
std::string html_to_text_mshtml(std::string& fragment);
