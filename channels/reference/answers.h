#pragma once
// Questions and answers (site 2): set-up, search results with paging, a question with all
// its answers as one text, the address input and the home page.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef answers_steps[5];
