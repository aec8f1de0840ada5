// The hot-news sub-site's menu page and the category menus of its portals.
#include "channels/frame/channel_step.h"
#include "channels/news/news_steps.h"
#include "core/settings.h"

namespace {

struct MenuRow {
  std::string_view name, head;
  // Null for a row whose entry carries no address; path is read only when this is set.
  const SiteSetting* host_key;
  std::string_view path;
};
// The category menus ("$111$") read only the menu file; the other rows fetch pages.
constexpr MenuRow hot_rows[] = {
    {"新浪网", "$111${3}[step4]()", nullptr, {}},
    {"中新网", "$111${3}[step6]()", nullptr, {}},
    {"网易网", "$111${3}[step2]()", nullptr, {}},
    {"凤凰网", "$111${3}[fenghuangfenlei]()", &site_setting::news_ifeng, "/hotnews/"},
    {"环球网", "{3}[step10]()", &site_setting::news_huanqiu_ranking, "/mood/index.html"},
    {"晴砚网 - 视障资讯", "{3}[step21]()", &site_setting::news_qingyan, "/xinwen/mangrenzixun/"},
    {"历史上的今天", "{3}[step22]()", &site_setting::news_history, "/"},
};

}  // namespace

void hot_news_menu(ChannelStep& step, const StepInput&) {
  CutPage page;
  for (const MenuRow& row : hot_rows) {
    std::string entry(row.head);
    // The host is looked up when the page is built, so the table needs only the setting's key: the
    // 环球网 row becomes "{3}[step10]()" + host + "/mood/index.html".
    if (row.host_key) entry += site_host(*row.host_key) + row.path;
    page.rows.push_back({std::string(row.name), std::move(entry), {}, {}});
  }
  show_news_menu(step, "搜新闻", "搜历史", page);
}

void netease_hot_menu(ChannelStep& step, const StepInput& in) {
  // The label inside the key is also that of the hot step running netease_hot_list; the three keys
  // below pair with their portals' lists the same way.
  news_category_menu(step, in, "‘4’{3}[wangyixiangmu]()");
}

void sina_hot_menu(ChannelStep& step, const StepInput& in) {
  news_category_menu(step, in, "‘4’{3}[xinlangxiangmu]()");
}

void chinanews_hot_menu(ChannelStep& step, const StepInput& in) {
  news_category_menu(step, in, "‘4’{3}[zhongxinxiangmu]()");
}

void ifeng_hot_menu(ChannelStep& step, const StepInput& in) {
  news_category_menu(step, in, "‘4’{3}[fenghuangxiangmu]()");
}
