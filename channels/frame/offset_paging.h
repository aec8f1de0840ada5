#pragma once
// Lists paged by an item offset in their query ("&start=40"): a page jump replaces the
// offset of the list link, or appends one, and drops whatever followed the old value.
#include <string>
#include <string_view>

class ChannelStep;
struct StepInput;

// The link up to its last key (which must begin with "&", as "&start="), then the key and
// the offset; the link followed by the key and the offset when it holds no key.
std::string link_with_offset(std::string_view link, std::string_view key, std::string_view offset);
// The page-jump step: current_entry := the list link with the offset of the typed page
// (page x size - size), then the channel again with mode 1, the page replacing the list in
// place. False when the step has been ended.
bool jump_to_offset(ChannelStep& step, const StepInput& in, std::string_view key, int page_size);
