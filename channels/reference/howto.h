#pragma once
// The how-to guides (site 4): ten fixed categories, their sub-categories and guide lists
// page by page, a search with a scope, a guide as a list of its sections, each section or
// the whole guide as one text, the address input and the home page.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef howto_steps[10];
