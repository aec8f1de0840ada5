#pragma once
// The steps of the news channel's sub-sites, each defined in the file of its portal or
// sub-site, that the channel's dispatch tables name.
#include <array>
#include <span>
#include <string>

#include "channels/frame/article_step.h"
#include "channels/frame/list_step.h"

class ChannelStep;

// The [hosts] keys of the portals' addresses (scheme and host).
namespace news_host {
inline constexpr std::string_view sina = "news_sina";
inline constexpr std::string_view qq = "news_qq";  // 腾讯网's rolling-news interface
inline constexpr std::string_view huanqiu = "news_huanqiu";
inline constexpr std::string_view netease = "news_163";
inline constexpr std::string_view ifeng = "news_ifeng";
inline constexpr std::string_view chinanews = "news_chinanews";
inline constexpr std::string_view people = "news_people";
inline constexpr std::string_view eastday = "news_eastday";
// 腾讯网's domain: its articles are the addresses that hold it followed by "/a/".
inline constexpr std::string_view qq_domain = "news_qq_domain";
}  // namespace news_host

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

// Rolling news ({2}).
void rolling_news_menu(ChannelStep& step, const StepInput& in);

// 腾讯网.
void tengxun_category_menu(ChannelStep& step, const StepInput& in);
extern const ListStep tengxun_rolling_list;
std::string tengxun_article_marker(const StepInput& in);
void tengxun_article(ChannelStep& step, const StepInput& in);
// The cutting rules, for tests.
Rows tengxun_rows(std::string_view page, const StepInput& in);
Article tengxun_article_text(std::string_view page);
