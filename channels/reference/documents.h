#pragma once
// The documents (site 3): a search of a document-sharing site through its mobile pages,
// a document's pages, a page's text, the address input and the home page.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef documents_steps[6];
