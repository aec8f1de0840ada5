#pragma once
// The TV-drama plots (site 26): a search of a programme-guide site, a drama's plot pages
// headed by its summary, cast and air times, and a plot page's text.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef drama_steps[4];
