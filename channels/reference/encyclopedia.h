#pragma once
// The encyclopaedia (site 1): set-up, search results, articles as lists of their sections,
// the meanings of a word, a section or the whole article as text, the address input and
// the home page, and the page jump that the questions-and-answers site shares.
#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef encyclopedia_steps[1];
