#pragma once
// The dictionary (site 15) and the translation (site 16): a set-up step that prepares the
// search controls, and an answer step that posts the query and hands the answer's text to
// the text item action. Neither builds rows.
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Their steps, tested in this order.
extern const StepDef dictionary_steps[2];
extern const StepDef translation_steps[2];
