#pragma once
// The steps of the shopping channel's dispatch tables, each defined in the file of its
// branch: the first site's search lists, page jump, buying and seller chat; its item
// details, shop scores and reviews.
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"
#include "core/site_settings.h"

class ChannelStep;
class ListModel;
class ChannelHost;

// A [hosts] key by the host rule.
SiteHost shopping_setting(const SiteSetting& key);

// The first site's search side.
void taobao_home(ChannelStep& step, const StepInput& in);
void taobao_search_list(ChannelStep& step, const StepInput& in);
void taobao_search_jump(ChannelStep& step, const StepInput& in);
void taobao_buy(ChannelStep& step, const StepInput& in);
void taobao_seller_chat(ChannelStep& step, const StepInput& in);
// The rows of a search page as fetched, each with its shop (links) and its seller's chat
// (aux_texts), and the related searches.
struct SearchPage {
  Rows rows;
  std::vector<std::string> side_entries, side_texts;
  bool found = false;
};
SearchPage taobao_search_rows(std::string_view page, const StepInput& in);

// The text after the first left marker at or after start, up to the next right marker;
// empty when either is missing.
std::string after_until(std::string_view text, std::string_view left, std::string_view right,
                        int start = 1, bool ignore_case = false);
// The site home's first part: no rows in either list, both disabled.
void clear_site_lists(ListModel& model, ChannelHost& host);
// The items as an array beside the rows (row r is element r + 1).
std::vector<std::string> beside_rows(std::vector<std::string> items);
// The row of the list on show whose entry is the step's own, the selected one first, so that
// a queued item reads its own row; -1 when the list holds no such row.
int row_of_entry(ListModel& model, std::string_view entry);
// After a search list's page set-up: its new level keeps row 0 and no name.
void search_level(ListModel& model, const StepInput& in);
// The item line of an item opened: recorded in the recent list and touched in the
// favourites.
void record_item(ChannelHost& host, std::string_view name, std::string_view entry);

// The first site's item details and reviews.
void taobao_details(ChannelStep& step, const StepInput& in);
void taobao_review_list(ChannelStep& step, const StepInput& in);
void taobao_all_reviews(ChannelStep& step, const StepInput& in);
void taobao_one_review(ChannelStep& step, const StepInput& in);

// The second site's search side.
void jd_home(ChannelStep& step, const StepInput& in);
void jd_search_list(ChannelStep& step, const StepInput& in);
void jd_buy(ChannelStep& step, const StepInput& in);
void jd_cart(ChannelStep& step, const StepInput& in);
// The page jump of its search lists (and of the first site's review lists).
void jd_search_jump(ChannelStep& step, const StepInput& in);
// The page number typed for a jump when it is above 0, else "1".
std::string page_above_zero(std::string_view typed);

// The second site's item details and reviews.
void jd_details(ChannelStep& step, const StepInput& in);
void jd_review_list(ChannelStep& step, const StepInput& in);
void jd_review_page(ChannelStep& step, const StepInput& in);
void jd_review_jump(ChannelStep& step, const StepInput& in);
void jd_all_reviews(ChannelStep& step, const StepInput& in);
void jd_one_review(ChannelStep& step, const StepInput& in);
