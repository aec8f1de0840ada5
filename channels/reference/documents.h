#pragma once
// The documents (site 3): a search of a document-sharing site through its mobile pages,
// a document's pages, a page's text, the address input and the home page.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef documents_steps[6];

// The client identifier that the search sends: [settings] wenkuuid, or a fixed one when it
// is empty.
std::string documents_client_id();
