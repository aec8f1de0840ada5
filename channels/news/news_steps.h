#pragma once
// The steps of the news channel's sub-sites, each defined in the file of its portal or
// sub-site, that the channel's dispatch tables name.
#include <array>
#include <span>
#include <string>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"
#include "channels/news/news_item_action.h"
#include "core/site_settings.h"

class ChannelStep;

// The seven item commands of the list menu (the open-with submenu with its three items),
// shown or hidden together, and with them the three commands of the saved views.
constexpr std::array<MenuShown, 10> news_item_commands(bool shown) {
  return {{{ListMenuItem::open_with, shown},
           {ListMenuItem::open_in_program, shown},
           {ListMenuItem::open_alternate, shown},
           {ListMenuItem::open_in_browser, shown},
           {ListMenuItem::play_all, shown},
           {ListMenuItem::copy_title, shown},
           {ListMenuItem::copy_url, shown},
           {ListMenuItem::batch, shown},
           {ListMenuItem::ctrl_enter, shown},
           {ListMenuItem::add_to_favourites, shown}}};
}
inline constexpr std::array<MenuShown, 10> news_item_commands_shown = news_item_commands(true);
inline constexpr std::array<MenuShown, 10> news_item_commands_hidden = news_item_commands(false);
constexpr std::array<MenuShown, 13> news_all_commands(bool shown) {
  std::array<MenuShown, 13> all{};
  for (size_t i = 0; i < 10; ++i) all[i] = news_item_commands(shown)[i];
  all[10] = {ListMenuItem::details, shown};
  all[11] = {ListMenuItem::delete_row, shown};
  all[12] = {ListMenuItem::delete_all, shown};
  return all;
}
inline constexpr std::array<MenuShown, 13> news_all_commands_hidden = news_all_commands(false);

// A portal's rolling list: title and time columns with the header shown (unless the step
// says otherwise), "阅读", the item commands shown at the end, and its failure message in a
// box of no window. A page that holds the marker but no rows is no failure.
inline constexpr Column news_list_columns[] = {{"标题", 360}, {"时间", 150}};
constexpr ListStep portal_list(ListStep step) {
  if (step.columns.empty()) step.columns = news_list_columns;
  if (step.header == Header::automatic) step.header = Header::shown;
  step.verb = "阅读";
  step.menu_after = news_item_commands_shown;
  step.message_title = "Tessarin提醒您。";
  step.message_owned = false;
  return step;
}
// A menu page of the news channel: one column without header, "打开", every item command
// hidden, the two kinds of the sub-site's search in "搜索站点" and the search box enabled.
void show_news_menu(ChannelStep& step, std::string_view first_kind, std::string_view second_kind,
                    const CutPage& page);
// A portal's category menu of "\appdata\Item.dat": the item commands hidden until a list
// shows them again.
void news_category_menu(ChannelStep& step, const StepInput& in, std::string_view key);
// The row of an article in a portal's list.
Row news_article_row(std::string_view portal, std::string title, std::string_view time,
                     std::string_view url);
// The entry's address; a path of a static menu line ("/...") is written after the
// portal's address in the setting.
Fetch portal_path_fetch(const StepInput& in, const SiteSetting& host_key);
// The text from "<title>" up to the first end after it.
std::string page_title(std::string_view page, std::string_view end);
// An article's body: the text after the first open marker up to the first close marker
// after it (empty when that is missing); nothing when the page lacks the open marker.
std::optional<std::string> body_between(std::string_view page, std::string_view open,
                                        std::string_view close);
// A setting with a tail after it (a domain and "/tp/"); empty while the setting is.
std::string host_marker(const SiteSetting& key, std::string_view tail = {});
// The same after a dot (".", a domain and "/"): no host that merely ends in the domain.
std::string dotted_host_marker(const SiteSetting& key, std::string_view tail = {});
// The text without its CR and LF bytes.
std::string without_line_breaks(std::string_view text);

// An article rule of a portal, its page cut by the frame: titles with a full-width colon,
// handed to the news item action.
constexpr ArticleStep article_rule(Article (*cut)(std::string_view)) {
  return {.cut = cut, .colon_to_full_width = true, .action = news_item_action};
}
// The step of an article rule.
template <const ArticleStep& rule>
void run_article(ChannelStep& step, const StepInput& in) {
  run_article_step(step, rule, in);
}

// Rolling news ({2}).
void rolling_news_menu(ChannelStep& step, const StepInput& in);

// 腾讯网.
void tengxun_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep tengxun_rolling_list;
std::string tengxun_article_marker(const StepInput& in);
extern const ArticleStep tengxun_article;
// The cutting rules, for tests.
Rows tengxun_rows(std::string_view page, const StepInput& in);
Article tengxun_article_text(std::string_view page);

// 人民网.
void people_menu(ChannelStep& step, const StepInput& in);
extern const ListStep people_instant_list;
void people_day_list(ChannelStep& step, const StepInput& in);
std::string people_article_marker(const StepInput& in);
extern const ArticleStep people_article;
Rows people_instant_rows(std::string_view page, const StepInput& in);
Rows people_day_rows(std::string_view page, const StepInput& in);
Article people_article_text(std::string_view page);

// 东方网.
extern const ListStep eastday_list;
void eastday_page_jump(ChannelStep& step, const StepInput& in);
std::string eastday_article_marker(const StepInput& in);
extern const ArticleStep eastday_article;
Rows eastday_rows(std::string_view page, const StepInput& in);
PageLinks eastday_pages(std::string_view page, const StepInput& in);
Article eastday_article_text(std::string_view page);

// 新浪网, in the chain's order.
void sina_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep sina_rolling_list;
void sina_search(ChannelStep& step, const StepInput& in);
std::string sina_slide_marker(const StepInput& in);
extern const ArticleStep sina_slide_article;
std::string sina_video_host_marker(const StepInput& in);
std::string sina_video_path_marker(const StepInput& in);
extern const ArticleStep sina_video_article;
std::string sina_blog_marker(const StepInput& in);
extern const ArticleStep sina_blog_article;
std::string sina_article_marker(const StepInput& in);
extern const ArticleStep sina_article;
Rows sina_rolling_rows(std::string_view page, const StepInput& in);
PageLinks sina_rolling_pages(std::string_view page, const StepInput& in);
Rows sina_search_rows(std::string_view page, const StepInput& in);
Rows sina_title_search_rows(std::string_view page, const StepInput& in);
Article sina_slide_text(std::string_view page);
Article sina_video_text(std::string_view page);
Article sina_blog_text(std::string_view page);
Article sina_article_text(std::string_view page);
// Full-width letters, digits, marks and the ideographic space in their single-byte forms.
std::string half_width(std::string_view text);

// 网易网.
extern const ListStep netease_list;
std::string netease_article_marker(const StepInput& in);
extern const ArticleStep netease_article;
Rows netease_rows(std::string_view page, const StepInput& in);
Article netease_article_text(std::string_view page);

// 环球网.
void huanqiu_category_menu(ChannelStep& step, const StepInput& in);
void huanqiu_list(ChannelStep& step, const StepInput& in);
void huanqiu_page_jump(ChannelStep& step, const StepInput& in);
std::string huanqiu_article_marker(const StepInput& in);
extern const ArticleStep huanqiu_article;
Rows huanqiu_rows(std::string_view page, const StepInput& in);
PageLinks huanqiu_pages(std::string_view page, const StepInput& in);
Article huanqiu_article_text(std::string_view page);

// 凤凰网.
extern const ListStep ifeng_list;
void ifeng_page_jump(ChannelStep& step, const StepInput& in);
std::string ifeng_article_marker(const StepInput& in);
extern const ArticleStep ifeng_article;
Rows ifeng_rows(std::string_view page, const StepInput& in);
PageLinks ifeng_pages(std::string_view page, const StepInput& in);
Article ifeng_article_text(std::string_view page);

// 中新网 and the remaining article rules, in the chain's order.
extern const ListStep chinanews_list;
void chinanews_page_jump(ChannelStep& step, const StepInput& in);
Rows chinanews_rows(std::string_view page, const StepInput& in);
PageLinks chinanews_pages(std::string_view page, const StepInput& in);
std::string chinanews_picture_marker(const StepInput& in);
extern const ArticleStep chinanews_picture_article;
std::string chinanews_video_marker(const StepInput& in);
extern const ArticleStep chinanews_video_article;
std::string history_marker(const StepInput& in);
extern const ArticleStep history_article;
std::string qingyan_marker(const StepInput& in);
extern const ArticleStep qingyan_article;
std::string chinanews_marker(const StepInput& in);
extern const ArticleStep chinanews_article;
Article chinanews_picture_text(std::string_view page);
Article chinanews_video_text(std::string_view page);
Article history_article_text(std::string_view page);
Article qingyan_article_text(std::string_view page);
Article chinanews_article_text(std::string_view page);

// The hot-news sub-site ({3}): its menu page and the portals' category menus.
void hot_news_menu(ChannelStep& step, const StepInput& in);
void netease_hot_menu(ChannelStep& step, const StepInput& in);
void sina_hot_menu(ChannelStep& step, const StepInput& in);
void chinanews_hot_menu(ChannelStep& step, const StepInput& in);
void ifeng_hot_menu(ChannelStep& step, const StepInput& in);
// The portals' hot lists.
void netease_hot_list(ChannelStep& step, const StepInput& in);
void sina_hot_list(ChannelStep& step, const StepInput& in);
void chinanews_hot_list(ChannelStep& step, const StepInput& in);
void huanqiu_hot_list(ChannelStep& step, const StepInput& in);
extern const ListStep ifeng_hot_list;
Rows netease_hot_rows(std::string_view page, const StepInput& in);
Rows sina_hot_rows(std::string_view page, const StepInput& in);
Rows chinanews_hot_rows(std::string_view page, const StepInput& in);
Rows huanqiu_hot_rows(std::string_view page, const StepInput& in);
Rows ifeng_hot_rows(std::string_view page, const StepInput& in);
// The blind readers' news list ("{3}[step21]()" + address) and its page jump.
extern const ListStep qingyan_news_list;
void qingyan_page_jump(ChannelStep& step, const StepInput& in);
PageLinks qingyan_pages(std::string_view page, const StepInput& in);
// "{3}[step21]()" + the site's host + "/xinwen/mangrenzixun/".
std::string qingyan_first_page();
// The page jump of a list paged from 0: the typed page number minus one, then as
// jump_to_page.
bool jump_to_page_below(ChannelStep& step, const StepInput& in, PageRule rule);

// The hot-news sub-site ({3}): the events of a day, the typed day, the history site's
// search and the portal news search, with their page jumps.
void history_day_list(ChannelStep& step, const StepInput& in);
void history_day_input(ChannelStep& step, const StepInput& in);
void history_search(ChannelStep& step, const StepInput& in);
void history_search_jump(ChannelStep& step, const StepInput& in);
void portal_news_search(ChannelStep& step, const StepInput& in);
void portal_news_search_jump(ChannelStep& step, const StepInput& in);

// Video news ({4}).
void news_video_menu(ChannelStep& step, const StepInput& in);
void news_video_hot_list(ChannelStep& step, const StepInput& in);
void news_video_category_list(ChannelStep& step, const StepInput& in);
void news_video_category_jump(ChannelStep& step, const StepInput& in);
void news_video_hot_jump(ChannelStep& step, const StepInput& in);
void news_video_show(ChannelStep& step, const StepInput& in);

// The favourites (site 100) and recent (site 101) views: the file listed, and searched.
void news_saved_list(ChannelStep& step, const StepInput& in);
void news_saved_search(ChannelStep& step, const StepInput& in);
