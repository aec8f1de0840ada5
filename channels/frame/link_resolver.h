#pragma once
// The command that resolves an address the user types: it asks for the address (the
// clipboard text proposed), asks again after a text too short to be one, and runs the
// step of the site chosen in "检索框" on that address, on the list worker in mode 1.
#include <string_view>

class ChannelStep;
struct StepInput;

struct LinkResolver {
  std::string_view prompt = {};         // "链接地址："
  std::string_view title = {};          // "歌曲地址解析"
  std::string_view short_message = {};  // the warning after a text shorter than min_length
  int min_length = 3;                   // bytes
  std::string_view label = {};          // the step run: "{" + site + "}" + label + "()" + address
};

// item entry := the entry; item title := the typed address. Cancel ends it; otherwise
// current_entry becomes the site's step on the address and the channel follows up.
void run_link_resolver(ChannelStep& step, const LinkResolver& def, const StepInput& in);
