#pragma once
// The net-disk search (site 21): a web search engine restricted to the hosts of net-disk
// services, its hits listed with paging and opened in the browser; and the page jump of
// the software site (site 17), which its paging rows use.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

extern const StepDef netdisk_steps[3];
extern const StepDef software_steps[1];

// The search entry of the search button for a line of the range table (the side array's
// element at the chosen item value): every byte of the word but letters, digits, "-" and
// "." percent-encoded as UTF-8, page 1.
std::string netdisk_search_entry(std::string_view word, std::string_view range_line);
