#pragma once
// The encyclopaedia (site 1): set-up, search results, articles as lists of their sections,
// the meanings of a word, a section or the whole article as text, the address input and
// the home page, and the page jump that the questions-and-answers site shares.
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef encyclopedia_steps[9];

// The sections of an article page: the part before the first heading, the summary when
// there is one, then one element per section, each from its heading markup on.
std::vector<std::string> article_sections(std::string page);
// The title in a section's heading markup.
std::string section_title(std::string_view section);
// A section's text without its footnotes: the first "<sup>" and the text after it up to the
// next "</sup" removed wherever that text stands, round after round (at most 10000 rounds).
std::string without_footnotes(std::string text);
