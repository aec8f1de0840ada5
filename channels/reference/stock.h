#pragma once
// The stock corner (site 25): the menu page, the set-up of the two stock lists, the live
// quotes switch and the spoken-item switches, and the look-ups of the stock look-up steps.
#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef stock_steps[18];
