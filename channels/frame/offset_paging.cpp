/*
 * Turns a typed page number into an item offset, writes it into the list's address and runs the
 * channel again on the result.
 */
#include "channels/frame/offset_paging.h"

#include "channels/frame/channel_step.h"
#include "channels/frame/list_step.h"
#include "channels/frame/paging.h"
#include "core/list_model.h"
#include "core/text.h"

std::string link_with_offset(std::string_view link, std::string_view key, std::string_view offset) {
  const int at = text_find_last(link, key);
  // Positions count from 1, so at - 1 bytes precede the key: "/l?a=1&start=40&b=2" with "&start="
  // and "80" becomes "/l?a=1&start=80".
  const std::string head = at < 0 ? std::string(link) : text_left(link, at - 1);
  return head + std::string(key) + std::string(offset);
}

bool jump_to_offset(ChannelStep& step, const StepInput& in, std::string_view key, int page_size) {
  const std::string offset = number_text(page_offset(number_of(in.page_number), page_size));
  const bool changed = step.change_list([&](ListModel& model) {
    model.current_entry = link_with_offset(model.last_list_link, key, offset);
  });
  return changed && step.start_follow_up(in.category, channel_mode::open);
}
