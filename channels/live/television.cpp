// The television branch (site 1): the groups and channels of "\appdata\television.dat",
// the channel search and watching a channel in the video window.
#include "channels/frame/channel_step.h"
#include "channels/live/live_steps.h"
#include "core/list_entry.h"

namespace {

// Channels from the group lists and from the search share this prefix, so both open through the
// same [step4] label.
constexpr std::string_view channel_entry = "‘3’$111$【电视频道】!@@!{1}[step4]()";

using enum ListMenuItem;
constexpr MenuCaption channel_captions[] = {{ctrl_enter, "定时开启当前平道(&T)"},
                                            {ctrl_shift_enter, "将当前平道设为一键登录(&K)"}};
constexpr MenuShown channel_shown[] = {
    {add_to_favourites, true}, {ctrl_enter, true}, {ctrl_shift_enter, true}};
// Unlike channel_shown, this leaves out add_to_favourites.
constexpr MenuShown search_shown[] = {{ctrl_enter, true}, {ctrl_shift_enter, true}};

constexpr ListStep channel_list{
    .verb = "观看",
    .captions = channel_captions,
    .menu_after = channel_shown,
    .rows = RowCheck::none,
};

Rows search_rows(std::string_view file_text, const StepInput& in) {
  // The search text travels in the address part of the entry.
  return station_search_rows(file_text, entry_url(in.entry), channel_entry);
}

}  // namespace

// With hits the focus goes to the main list; without them no_search_result is shown and the focus
// goes to the search box, ready for another try.
constinit const ListStep tv_channel_search{
    .verb = "观看",
    .captions = channel_captions,
    .menu_after = search_shown,
    .data_file = &data_file::television,
    .parse = search_rows,
    .rows = RowCheck::none,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
    .ending = Ending::mode2_only,
};

void tv_group_list(ChannelStep& step, const StepInput&) {
  // The guide and the sports schedule come first; the list shows the second as "赛事直播".
  show_group_list(step, 160, read_data_file(step, data_file::television), "$111${1}[step2]()",
                  {{"节目预告", "$111${1}[step11]()"}, {"赛事动态", "{1}[step21]()", "赛事直播"}},
                  live_menu::group_hidden);
}

void tv_channel_list(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> piece = chosen_side_entry(step, in.mode, 2);
  // Without a chosen group nothing is shown, so the list on show stays as it is.
  if (!piece) return;
  CutPage page;
  page.rows = station_rows(*piece, channel_entry);
  show_page(step, channel_list, page);
}

void tv_watch(ChannelStep& step, const StepInput& in) {
  // Without a host no window is opened, but the item is still recorded below.
  if (ChannelHost* host = step.host()) {
    const std::string url = entry_url(in.entry);
    // The window is opened inside change_list. When that returns false the step stops here, so a
    // channel that was not shown is not recorded as opened.
    if (!step.change_list([&](ListModel&) {
          host->show_video_window(in.display_name + "_在线观看 - Tessarin", url);
        }))
      return;
  }
  record_opened_item(step, in);
}
