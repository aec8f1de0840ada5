#pragma once
// The steps of the video portal's dispatch table, each defined in the file of its branch:
// the menus, charts, categories and page jumps; the search and all-web results; the work
// page with its episodes and sources, the players, the introduction and the download.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"
#include "core/site_settings.h"

class ChannelStep;

// The GET of the entry's address, read as UTF-8. An https address is fetched over https:
// the everyday page fetch speaks plain http only and would lose its scheme.
Fetch video_fetch(const StepInput& in);
// The page of a step: fetched in mode 1 (empty while the portal's host is unset), the page
// text on show in other modes; nothing when the step has been ended.
std::optional<std::string> video_page(ChannelStep& step, const StepInput& in);
// The text after the first left marker at or after start, up to the next right marker;
// empty when either is missing.
std::string text_after_until(std::string_view text, std::string_view left, std::string_view right,
                             int start = 1);

// Menus, charts and categories.
extern const ListStep video_main_menu;
extern const ListStep video_chart_menu;
extern const ListStep video_category_menu;
extern const ListStep video_chart_list;
void video_category_list(ChannelStep& step, const StepInput& in);
void video_category_jump(ChannelStep& step, const StepInput& in);
void video_search_jump(ChannelStep& step, const StepInput& in);
Rows video_chart_rows(std::string_view page, const StepInput& in);
Rows video_category_rows(std::string_view page, const StepInput& in);
// The filter links of a category page: side entries and the side list's texts.
struct SideRows {
  std::vector<std::string> entries, texts;
};
SideRows video_filter_rows(std::string_view page, const StepInput& in);

// Search and all-web results, and playing a search result.
void video_search_results(ChannelStep& step, const StepInput& in);
void video_all_web_results(ChannelStep& step, const StepInput& in);
void video_play_result(ChannelStep& step, const StepInput& in);
Row video_work_row(std::string_view piece, const StepInput& in);
Row video_row(std::string_view piece, std::string_view entry_head);

// Works, episodes, introductions and downloads.
void video_work_page(ChannelStep& step, const StepInput& in);
void video_switch_source(ChannelStep& step, const StepInput& in);
void video_play_episode(ChannelStep& step, const StepInput& in);
void video_introduction(ChannelStep& step, const StepInput& in);
void video_download(ChannelStep& step, const StepInput& in);
// The episode rows of the block of a source: from the first occurrence of its key in the
// page up to the next "</ul>"; work_name names the rows without a label.
Rows video_episode_rows(std::string_view page, std::string_view source_key,
                        std::string_view entry_head, std::string_view work_name);
// The sources of a work page and the key of its first source (empty: the page has none),
// the row of that source marked "(已选择)".
struct Sources {
  std::string first_key;
  SideRows rows;
};
Sources video_sources(std::string_view page);
