#pragma once
// The TV-drama plots (site 26): a search of a programme-guide site, a drama's plot pages
// headed by its summary, cast and air times, and a plot page's text.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef drama_steps[4];

// The search entry of the search button: every byte of the word but ASCII letters and
// digits percent-encoded.
std::string drama_search_entry(std::string_view word);
