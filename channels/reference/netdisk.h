#pragma once
// The net-disk search (site 21): a web search engine restricted to the hosts of net-disk
// services, its hits listed with paging (the page jump is the software site's) and opened
// in the browser.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

extern const StepDef netdisk_steps[3];
