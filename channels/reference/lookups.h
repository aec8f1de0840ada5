#pragma once
// The lookup services: an IP address or domain (site 9), a mobile number (10), an
// identity-card number (13), a place to its post code and area code (11), a post code or
// area code to its place (12), and short web addresses made or restored (14). Each has a
// set-up step and one or two query steps that cut one answer from the page and hand it to
// the text item action; none builds rows.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/site.h"

extern const StepDef ip_lookup_steps[2];
extern const StepDef mobile_lookup_steps[2];
extern const StepDef identity_lookup_steps[2];
extern const StepDef place_lookup_steps[2];
extern const StepDef code_lookup_steps[3];
extern const StepDef short_url_steps[3];
