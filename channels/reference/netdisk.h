#pragma once
// The net-disk search (site 21): a web search engine restricted to the hosts of net-disk
// services, its hits listed with paging (the page jump is the software site's) and opened
// in the browser.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

extern const StepDef netdisk_steps[3];

// The search entry of the search button for the item value of the range chosen in
// "搜索站点" (line 1, all services, when none is chosen): every byte of the word but letters,
// digits, "-" and
// "." percent-encoded as UTF-8, page 1.
std::string netdisk_search_entry(std::string_view word, int range_value);
