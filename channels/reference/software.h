#pragma once
// The software downloads (site 17): the latest updates page by page, a search by name, a
// program's introduction, its download links opened in the browser, and the two page
// jumps, one of which the documents and the net-disk search share.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef software_steps[8];
