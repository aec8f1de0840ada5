// The rolling-news menu of the eight portals.
#include "channels/frame/channel_step.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/settings.h"

namespace {

// Builds the portal menu from a constant table and shows it with the search controls prepared.
// Each row's entry is its head, the host read from the setting and the path, joined when the menu
// opens. The table holds references to settings, so the host is looked up anew for each menu. The
// page then goes through show_news_menu, which takes the two search kinds as parameters.
struct MenuRow {
  std::string_view name, head;
  const SiteSetting& host_key;
  std::string_view path;
};
// The portals in the menu's order; 凤凰网's path takes today's date after its head part.
constexpr MenuRow portals[] = {
    {"新浪网", "{2}$111$[step2]()", site_setting::news_sina, "/?sa=d1t110v414&vt=1"},
    {"腾讯网", "$111${2}[tengxunfenlei]()", site_setting::news_qq,
     "/interface/roll.php?site=sports&mode=1&of=json&page=1"},
    {"环球网", "{2}$111$[step11]()", site_setting::news_huanqiu, "/roll.html"},
    {"网易网", "{2}[step10]()", site_setting::news_163, "/special/0001220O/news_json.js"},
    {"凤凰网", "{2}[step13]()", site_setting::news_ifeng, "/listpage/11502/"},
    {"中新网", "{2}[step14]()", site_setting::news_chinanews, "/scroll-news/news1.html"},
    {"人民网", "{2}$111$[step4]()", site_setting::news_people, "/GB/24hour/"},
    {"东方网", "{2}[step5]()", site_setting::news_eastday, "/gd2008/news/index.html"},
};

constexpr Column menu_column[] = {{"", 160}};
constexpr ListStep menu_page{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = {.search_site = Switch::on},
    .verb = "打开",
    .menu_before = news_all_commands_hidden,
    .ending = Ending::mode2_only,
};

}  // namespace

void show_news_menu(ChannelStep& step, std::string_view first_kind, std::string_view second_kind,
                    const CutPage& page) {
  // Without a host the controls are skipped, but the page is still shown.
  if (ChannelHost* host = step.host()) {
    // The sub-site's search reads the kind chosen here.
    host->clear_items(HostControl::搜索站点);
    // The list is cleared first so that reopening the menu does not add the kinds twice. The
    // values 1 and 2 matter: sina_search takes 1 as full text.
    host->add_item(HostControl::搜索站点, first_kind, 1);
    host->add_item(HostControl::搜索站点, second_kind, 2);
    host->set_current(HostControl::搜索站点, 0);
    for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索})
      host->set_enabled(c, true);
  }
  show_page(step, menu_page, page);
}

void rolling_news_menu(ChannelStep& step, const StepInput&) {
  CutPage page;
  for (const MenuRow& row : portals) {
    std::string entry = std::string(row.head) + site_host(row.host_key) + std::string(row.path);
    // The row is recognised by the address of its setting, not by its name, so renaming the menu
    // row does not lose the date.
    if (&row.host_key == &site_setting::news_ifeng)
      entry += format_date(now_datetime(), 3) + "/1/rtlist.shtml";
    page.rows.push_back({std::string(row.name), entry, {}, {}});
  }
  show_news_menu(step, "按全文", "按标题", page);
}
