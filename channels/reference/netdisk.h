#pragma once
// The net-disk search (site 21): a web search engine restricted to the hosts of net-disk
// services, its hits listed with paging (the page jump is the software site's) and opened
// in the browser.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

extern const StepDef netdisk_steps[3];

// The hosts a search is restricted to, each by the host rule without its scheme and
// percent-encoded, joined by "%7C": for the range value 1 (or any value beyond the
// services) every offered service's, for value k + 1 service k's alone.
std::string netdisk_range_hosts(int value);
