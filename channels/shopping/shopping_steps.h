#pragma once
// The steps of the shopping channel's dispatch tables, each defined in the file of its
// branch: the first site's search lists, page jump, buying and seller chat; its item
// details, shop scores and reviews.
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"

class ChannelStep;
class ListModel;
class ChannelHost;

// The [hosts] keys of the first site: the search service (scheme and host, no trailing
// "/"), the site's web address of the web chat page, the seller-chat service, the host
// that marks a shop link of an HTML result, the host of Tmall items, and the two rating
// services (host only).
namespace shopping_host {
inline constexpr std::string_view search = "shopping1";
inline constexpr std::string_view web = "shopping1_web";
inline constexpr std::string_view chat = "shopping1_chat";
inline constexpr std::string_view shop = "shopping1_shop";
inline constexpr std::string_view tmall_items = "shopping1_tmall";
inline constexpr std::string_view rating = "shopping1_rating";
inline constexpr std::string_view tmall_rating = "shopping1_tmall_rating";
// The second site: its search, price, cart and review services (scheme and host).
inline constexpr std::string_view jd_search = "shopping2_search";
inline constexpr std::string_view jd_price = "shopping2_price";
inline constexpr std::string_view jd_cart = "shopping2_cart";
inline constexpr std::string_view jd_review = "shopping2_review";
}  // namespace shopping_host

// The value of a [hosts] key.
std::string shopping_setting(std::string_view key);

// The first site's search side.
void taobao_home(ChannelStep& step, const StepInput& in);
void taobao_search_list(ChannelStep& step, const StepInput& in);
void taobao_search_jump(ChannelStep& step, const StepInput& in);
void taobao_buy(ChannelStep& step, const StepInput& in);
void taobao_seller_chat(ChannelStep& step, const StepInput& in);
// The rows of a search page as fetched, the arrays beside them and the related searches.
struct SearchPage {
  Rows rows;
  std::vector<std::string> shops, chats;  // one per item row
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
// A row's element of an array beside the rows (row r is element r + 1), or the empty text
// for a row beyond it; and the items as such an array.
std::string row_element(const std::vector<std::string>& array, int row);
std::vector<std::string> beside_rows(std::vector<std::string> items);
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
