#pragma once
// Questions and answers (site 2): set-up, search results with paging, a question with all
// its answers as one text, the address input and the home page.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef answers_steps[5];

// The search entry of the search button: period is the index of "搜索站点" (0 any time,
// 1 the last day ... 4 the last year). The word is percent-encoded, so that no "&", "%",
// "+" or "=" in it can change the query's fields.
std::string answers_search_entry(std::string_view host, std::string_view word, int period);
