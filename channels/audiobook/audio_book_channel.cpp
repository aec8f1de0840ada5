/*
 * Routes the audio-book entries of ten sites and views to their steps, and holds the pieces those
 * steps share. audio_book_channel hands one constant definition to run_channel: the site marks are
 * tried in the order of dispatch, then the labels of the matching site's table, each of which
 * names either a list description or a function. Leaf steps come back here through run_play_step,
 * which stores the episode's title, lets the site's resolver find the media address, and passes
 * that on to audio_book_item_action. Changes to the list and item state in that path go through
 * change_list, and a false result from it ends the step with nothing further done.
 */
#include "channels/audiobook/audio_book_channel.h"

#include "channels/audiobook/audio_book_item_action.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/text_item_action.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"

namespace {

// Mode 4 hands an item to the browser: only 5 and 6 are queue modes here.
constexpr int last_direct_mode = channel_mode::continuous_reading;

// Both callers pass string literals, so the viewed text stays valid for as long as the box needs
// it.
HostBox dropped_question(std::string_view text) {
  return {.text = text,
          .title = "询问：",
          .icon = HostBox::Icon::question,
          .buttons = HostBox::Buttons::yes_no,
          .owned = false};
}

void pingshuba_dropped(ChannelStep& step, const StepInput& in) {
  closed_site_question(
      step, in, dropped_question("Tessarin已放弃对“评书吧”站点的支持，是否需要删除当前项目。"),
      last_direct_mode);
}

void site_115_dropped(ChannelStep& step, const StepInput& in) {
  closed_site_question(
      step, in, dropped_question("Tessarin已放弃对“115评书网”站点的支持，是否需要删除当前项目。"),
      last_direct_mode);
}

// 我听评书, its labels in the order they are tested.
constexpr StepDef woting_steps[] = {
    {.label = "[step1]", .run = audio_book_site_menu},
    {.label = "[step2]", .list = &woting_works_list},
    {.label = "[step5](", .run = woting_page_jump_by_underscore},
    {.label = "[zuopinjianjie]", .run = woting_introduction},
    {.label = "[step3]", .list = &woting_episode_list},
    {.label = "[step8]", .run = woting_play},
    {.label = "so.asp?", .list = &woting_search_results},
    {.label = "[step6]", .run = page_jump_by_equals},
    {.label = "[step206]", .run = audio_book_home_page},
};
// 爱听网.
constexpr StepDef aiting_steps[] = {
    {.label = "[step1]", .run = audio_book_site_menu},
    {.label = "[step2]", .list = &aiting_works_list},
    {.label = "[zuopinjianjie]", .run = aiting_introduction},
    {.label = "[step3]", .list = &aiting_episode_list},
    {.label = "[step8]", .run = aiting_play},
    {.label = "[sousuo]", .list = &aiting_search_results, .ignore_case = true},
    {.label = "[step206]", .run = audio_book_home_page},
};
// 百度乐播.
constexpr StepDef lebo_steps[] = {
    {.label = "[step1]", .run = lebo_site_home},
    {.label = "[bangdan]", .list = &lebo_charts},
    {.label = "[fenlei]", .list = &lebo_categories},
    {.label = "[zifenlei]", .list = &lebo_subcategories},
    {.label = "[step2]", .list = &lebo_chart_albums},
    {.label = "[step31]", .run = lebo_album_page_jump},
    {.label = "[step33]", .run = lebo_episode_page_jump},
    {.label = "[zuopinjianjie]", .run = lebo_introduction},
    {.label = "[souzhuanji]", .list = &lebo_album_search},
    {.label = "soushengyin]", .list = &lebo_sound_search},
    {.label = "[step32]", .run = lebo_search_page_jump},
    {.label = "[step5]", .list = &lebo_category_albums},
    {.label = "[step3]", .run = lebo_episodes},
    {.label = "(danqu)", .run = lebo_play_sound},
    {.label = "[step8]", .run = lebo_play},
    {.label = "[step206]", .run = audio_book_home_page},
};
// The favourites and recent views.
constexpr StepDef view_steps[] = {
    {.label = "[step1](", .run = audio_book_saved_list},
    {.label = "[step2]", .run = audio_book_saved_search},
};
// 听中国.
constexpr StepDef tingchina_steps[] = {
    {.label = "[step1]", .run = tingchina_home},
    {.label = "[xiaoshuopingshu]", .list = &tingchina_subcategory_list},
    {.label = "[xiangshengxiaohua]", .list = &tingchina_artist_list},
    {.label = "[qita]", .list = &tingchina_small_section_list},
    {.label = "/xiangsheng/lei_", .list = &tingchina_artist_works_list},
    {.label = "/xiqu/lei_", .list = &tingchina_artist_works_list},
    {.label = "[step2]", .list = &tingchina_works_list},
    {.label = "[step31]", .run = tingchina_page_jump},
    {.label = "[zuopinjianjie]", .run = tingchina_introduction},
    {.label = "[step3]", .list = &tingchina_episode_list},
    {.label = "[step8]", .run = tingchina_play},
    {.label = "/search1.asp?", .run = tingchina_search, .ignore_case = true},
    {.label = "[step206]", .run = audio_book_home_page},
};
// 有声下吧.
constexpr StepDef xiaba_steps[] = {
    {.label = "[step1]", .run = xiaba_home},
    {.label = "[step2]", .list = &xiaba_works_list},
    {.label = "[zuopinjianjie]", .run = xiaba_introduction},
    {.label = "[step3]", .list = &xiaba_episode_list},
    {.label = "/down/d_", .list = &xiaba_bundle_list},
    {.label = "[step8]", .run = xiaba_play},
    {.label = "[step6]", .run = xiaba_open_download},
    {.label = "/so_dabao.asp?", .list = &xiaba_search_results, .ignore_case = true},
    {.label = "[step206]", .run = audio_book_home_page},
};
// 喜马拉雅.
constexpr StepDef ximalaya_steps[] = {
    {.label = "[step1]", .run = ximalaya_menu},
    {.label = "[fenlei]", .run = ximalaya_categories, .ignore_case = true},
    {.label = "[zhuanjileibie]", .run = ximalaya_album_tags, .ignore_case = true},
    {.label = "[shizhang]", .list = &ximalaya_preset_anchors},
    {.label = "[zhuanjifenlei]", .run = ximalaya_album_list},
    {.label = "[zhuboleibie]", .list = &ximalaya_anchor_orderings},
    {.label = "[yonghufenlei]", .list = &ximalaya_anchor_list},
    {.label = "[shengyinleibie]", .run = ximalaya_sound_tags},
    {.label = "[shengyinfenlei]", .run = ximalaya_sound_list},
    {.label = "[step3]", .run = ximalaya_episode_list, .ignore_case = true},
    {.label = "(danqu)", .run = ximalaya_play_sound},
    {.label = "[step8]", .run = ximalaya_play_episode},
    {.label = "[zuopinjianjie]", .run = ximalaya_introduction},
    {.label = "[souzhuanji]", .list = &ximalaya_album_search, .ignore_case = true},
    {.label = "[soushengyin]", .list = &ximalaya_sound_search},
    {.label = "[souyonghu]", .list = &ximalaya_user_search},
    {.label = "[step32]", .run = ximalaya_page_jump},
    {.label = "[yonghu]", .list = &ximalaya_anchor_home},
    {.label = "[yonghuzhuanji]", .list = &ximalaya_anchor_albums},
    {.label = "[yonghushengyin]", .list = &ximalaya_anchor_sounds},
    {.label = "[step206]", .run = audio_book_home_page},
};
// Any step of a dropped site: its head holds the site mark.
constexpr StepDef pingshuba_steps[] = {{.label = "{2}", .run = pingshuba_dropped}};
constexpr StepDef site_115_steps[] = {{.label = "{4}", .run = site_115_dropped}};

// Each row gives the site's name, its number, the mark looked for in an entry, its setting and its
// steps. The number has to agree with the mark and also stand in dispatch: 3 goes with "{3}", as
// in the rows "‘7’{3}[step8]()" that aiting_episode_rows builds. The marks of 100 and 101 include
// the "[" that follows them, and the two share one step table. Rows without a name or a setting
// belong to the dropped sites, whose single step asks about the saved item.
constexpr SiteDef sites[] = {
    {"喜马拉雅", 8, "{8}", &site_setting::audiobook_ximalaya, ximalaya_steps},
    {"听中国", 5, "{5}", &site_setting::audiobook_tingchina, tingchina_steps},
    {"我听评书", 1, "{1}", &site_setting::audiobook_woting, woting_steps},
    {"百度乐播", 7, "{7}", &site_setting::audiobook_lebo, lebo_steps},
    {"有声下吧", 6, "{6}", &site_setting::audiobook_xiaba, xiaba_steps},
    {"爱听网", 3, "{3}", &site_setting::audiobook_aiting, aiting_steps},
    {"我的收藏", 100, "{100}[", nullptr, view_steps},
    {"最近收听", 101, "{101}[", nullptr, view_steps},
    {"", 2, "{2}", nullptr, pingshuba_steps},
    {"", 4, "{4}", nullptr, site_115_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 7, 2, 8, 3, 5, 6, 4, 100, 101};

}  // namespace

// Holds references to the tables above, so these need static storage. With constinit it is
// complete before any run-time initializer, and code in other files can use it without regard to
// initialization order.
constinit const ChannelDef audio_book_channel_def{category::audio_book, sites, dispatch,
                                                  last_direct_mode};

void audio_book_channel(ChannelStep& step) {
  run_channel(audio_book_channel_def, step);
}

// Runs as the ending of an episode list, when the rows are already in the model. ModelRows lets
// the bookmark code work on the rows on show, and the empty ItemState fits because no episode is
// being played at this point. Operation 2 looks the position up; record_heard uses 3 and 4 to
// store one.
void select_last_heard_episode(ListModel& model) {
  ModelRows rows(model);
  ListPlace place{model.current_entry, model.last_list_link, rows};
  audio_bookmark(ItemState{}, place, 2);
}

// Shared by the sites whose first menu is built in. The entry is made from the site's own number,
// so site 1 asks for "‘7’{1}[step2]()" and site 3 for "‘7’{3}[step2]()". Without a host the
// controls are skipped, but the menu and page are still requested.
void audio_book_site_menu(ChannelStep& step, const StepInput& in) {
  if (ChannelHost* host = step.host())
    for (HostControl c : {HostControl::超级列表框2, HostControl::搜索站点, HostControl::标签5,
                          HostControl::筛选框, HostControl::标签6})
      host->set_enabled(c, false);
  show_menu_items(step, audio_book_menu::all_hidden);
  show_static_menu_page(step, in, "‘7’{" + std::to_string(in.site) + "}[step2]()");
}

// Without a host the address is not even checked. The browser is opened inside change_list, so a
// step that may no longer change the list opens nothing.
void audio_book_home_page(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host && check_address(step, in.host + "/", in.host_key) == AddressCheck::ready)
    step.change_list([&](ListModel&) { host->open_address_in_browser(in.host + "/"); });
}

// Has the signature an article step's action field expects; aiting's introduction_step names it
// there.
void audio_book_introduction_action(ChannelStep& step, int mode, std::string& text) {
  text_item_action(step, mode, text);
}

// Removes just these two exact marks and joins what they enclosed to its surroundings:
// "a<em>b</em>c" becomes "abc". A tag with attributes is left in the text.
std::string without_highlight(std::string_view page) {
  return text_replace(text_replace(page, "<em>", ""), "</em>", "");
}

// False does not mean that a telecom line was chosen: both "1" and an absent key give it.
bool telecom_line_off() {
  return read_config_value("settings", "AP") == "0";
}

// The work falls into three parts: a list change that stores the title, the resolver outside any
// list change because it may fetch pages, and a second list change that leaves the page text. Then
// either the address is acted on or the failure is reported.
void run_play_step(ChannelStep& step, const StepInput& in, Resolver resolve,
                   std::string_view failure_notice) {
  ChannelHost* host = step.host();
  // The title has to be stored before the address is handed on, because audio_book_item_action
  // builds the player's title from item_title and does not receive it as an argument.
  const bool taken = step.change_list([&](ListModel& model) {
    if (host) {
      // The episode's title, and its argument as the row index the recent list keeps.
      host->item_state().item_title = in.display_name;
      // The argument is the text between the first "(" and the next ")": "[step8](12)" gives "12",
      // and "[step8]()" gives an empty text. Without a "(" the end is passed as -1, so no search
      // for ")" begins from a meaningless position.
      const int open = text_find(in.entry, "(");
      host->item_state().item_row_text =
          cut_span(in.entry, open + 1, open < 0 ? -1 : text_find(in.entry, ")", open + 1));
    }
    model.main_list_item_changed();
  });
  if (!taken) return;
  // An empty optional means the step was ended meanwhile, so it returns without a notice or a
  // report to the queue. A page in which no address was found is a different result: a Resolved
  // with an empty address, which goes on to the failure branches below.
  const std::optional<Resolved> found = resolve(step, in);
  if (!found) return;
  // The page text is stored before the address is looked at, so it is left behind after a failure
  // too.
  if (!step.change_list([&](ListModel& model) { model.page_text = found->page_text; })) return;
  if (!found->address.empty()) {
    audio_book_item_action(step, in.mode, found->address);
    return;
  }
  // A site's own notice is for modes up to 4 alone. In mode 1 it shows the box and stops here; in
  // mode 5 or 6 the same failure goes on to item_not_found, because the queue has to be told and a
  // box would hold it up.
  if (!failure_notice.empty() && in.mode <= last_direct_mode) {
    if (host) host->message_box({.text = failure_notice, .title = notice_title});
    return;
  }
  // Reached in the queue modes, and in the direct modes of sites that give no notice;
  // last_direct_mode tells the callee where the first group begins.
  item_not_found(step, in.mode, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？",
                 last_direct_mode);
}
