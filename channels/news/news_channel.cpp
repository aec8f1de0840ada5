#include "channels/news/news_channel.h"

#include "channels/frame/run_gate.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "platform/ui/ui.h"

namespace {

void warn(ChannelStep& step, std::string_view text) {
  if (ChannelHost* host = step.host()) host->message_box({.text = text, .title = notice_title});
}

// The former newspaper sites, still reached through saved and recent lines.
void closed_site(ChannelStep& step, const StepInput& in) {
  closed_site_question(step, in,
                       {.text = "报刊网站以关闭，是否删除当前项目？",
                        .title = notice_title,
                        .icon = HostBox::Icon::question,
                        .buttons = HostBox::Buttons::yes_no,
                        .default_button = 2});
}

// An address that no article rule knows, in every mode.
void unknown_address(ChannelStep& step, const StepInput&) {
  warn(step, "尚未支持此新闻地址。");
}

// The news page typed by its address: asked until cancelled or at least three bytes long,
// then opened on the list worker through the article rules of the rolling news.
void typed_address(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  for (;;) {
    const std::optional<std::string> answer =
        host->input_text("页面地址：", "新闻阅览", host->clipboard_text());
    if (!answer) return;
    if (answer->size() >= 3) {
      if (step.change_list(
              [&](ListModel& model) { model.current_entry = "{2}[step8]()" + *answer; }))
        step.start_follow_up(category::news, channel_mode::open);
      return;
    }
    warn(step, "输入内容不正确！请输入一个正确的新闻页面地址。");
  }
}

// The rolling-news chain, in its order: menus and lists by their labels, articles by their
// addresses, and last whatever is left.
constexpr StepDef rolling_steps[] = {
    {.label = "[step1](", .run = rolling_news_menu},
    {.label = "[tengxunfenlei]", .run = tengxun_category_menu},
    {.label = "[tengxunxiangmu](",
     .list = &tengxun_rolling_list,
     .host_key = &site_setting::news_qq},
    {.label = "[step31]", .run = page_jump_by_equals},
    {.run = run_article<tengxun_article>, .label_from = tengxun_article_marker},
    {.label = "[step4](", .run = people_menu},
    {.label = "[step9](",
     .list = &people_instant_list,
     .host_key = &site_setting::news_people_news},
    {.label = "[step7]", .run = people_day_list, .host_key = &site_setting::news_people},
    {.run = run_article<people_article>, .label_from = people_article_marker},
    {.label = "[step5](", .list = &eastday_list, .host_key = &site_setting::news_eastday},
    {.label = "[step32]", .run = eastday_page_jump},
    {.run = run_article<eastday_article>, .label_from = eastday_article_marker},
    {.label = "[step2](", .run = sina_category_menu},
    {.label = "[xinlangxiangmu]",
     .list = &sina_rolling_list,
     .host_key = &site_setting::news_sina_roll},
    // The search's label before the article rules: its host may lie in the portal's domain.
    {.label = "[step0](", .run = sina_search},
    {.run = run_article<sina_slide_article>, .label_from = sina_slide_marker},
    {.run = run_article<sina_video_article>, .label_from = sina_video_host_marker},
    {.run = run_article<sina_video_article>, .label_from = sina_video_path_marker},
    {.run = run_article<sina_blog_article>, .label_from = sina_blog_marker},
    {.run = run_article<sina_article>, .label_from = sina_article_marker},
    {.label = "[step10](", .list = &netease_list, .host_key = &site_setting::news_163},
    {.run = run_article<netease_article>, .label_from = netease_article_marker},
    {.label = "[step11](", .run = huanqiu_category_menu},
    {.label = "[huanqiuxiangmu]", .run = huanqiu_list, .host_key = &site_setting::news_huanqiu},
    {.label = "[step33]", .run = huanqiu_page_jump},
    {.run = run_article<huanqiu_article>, .label_from = huanqiu_article_marker},
    {.label = "[step13](", .list = &ifeng_list, .host_key = &site_setting::news_ifeng},
    {.label = "[step34]", .run = ifeng_page_jump},
    {.run = run_article<ifeng_article>, .label_from = ifeng_article_marker},
    {.label = "[step14](", .list = &chinanews_list, .host_key = &site_setting::news_chinanews},
    {.label = "[step35]", .run = chinanews_page_jump},
    {.run = run_article<chinanews_picture_article>, .label_from = chinanews_picture_marker},
    {.run = run_article<chinanews_video_article>, .label_from = chinanews_video_marker},
    {.run = run_article<history_article>, .label_from = history_marker},
    {.run = run_article<qingyan_article>, .label_from = qingyan_marker},
    {.run = run_article<chinanews_article>, .label_from = chinanews_marker},
    {.label = "{2}", .run = unknown_address},
};
constexpr StepDef closed_steps[] = {{.label = "{1}", .run = closed_site}};
// The views: the list, then the search.
constexpr StepDef view_steps[] = {
    {.label = "[step1](", .run = news_saved_list},
    {.label = "[step2]", .run = news_saved_search},
};
// The hot news, in its order: "step33" without brackets, as the page-jump rows give it.
constexpr StepDef hot_steps[] = {
    {.label = "[step1]", .run = hot_news_menu},
    {.label = "[step2](", .run = netease_hot_menu},
    {.label = "[wangyixiangmu](", .run = netease_hot_list, .host_key = &site_setting::news_163},
    {.label = "[step0](", .run = portal_news_search},
    {.label = "[step31]", .run = portal_news_search_jump},
    {.label = "[step4](", .run = sina_hot_menu},
    {.label = "[xinlangxiangmu](", .run = sina_hot_list, .host_key = &site_setting::news_sina_top},
    {.label = "[step6](", .run = chinanews_hot_menu},
    {.label = "[zhongxinxiangmu](",
     .run = chinanews_hot_list,
     .host_key = &site_setting::news_chinanews},
    {.label = "[step10](",
     .run = huanqiu_hot_list,
     .host_key = &site_setting::news_huanqiu_ranking},
    {.label = "[fenghuangfenlei]", .run = ifeng_hot_menu},
    {.label = "[fenghuangxiangmu](",
     .list = &ifeng_hot_list,
     .host_key = &site_setting::news_ifeng},
    {.label = "[step21](", .list = &qingyan_news_list, .host_key = &site_setting::news_qingyan},
    {.label = "step33", .run = qingyan_page_jump},
    {.label = "[step22]", .run = history_day_list, .host_key = &site_setting::news_history},
    {.label = "[step23]", .run = history_day_input},
    {.label = "[step24]", .run = history_search},
    {.label = "[step32]", .run = history_search_jump},
    {.label = "[step201]", .run = typed_address},
};
// Video news, in its order; the hot list's page jump has a step of its own.
constexpr StepDef video_steps[] = {
    {.label = "[step1](", .run = news_video_menu},
    {.label = "[step2](", .run = news_video_hot_list, .host_key = &site_setting::news4_hot},
    {.label = "[step3](", .run = news_video_category_list, .host_key = &site_setting::news4_list},
    {.label = "[step31]", .run = news_video_category_jump},
    {.label = "[step32]", .run = news_video_hot_jump},
    {.label = "[step7](", .run = news_video_show},
};

constexpr SiteDef sites[] = {
    {"实时滚动", 2, "{2}", nullptr, rolling_steps},
    {"热点新闻", 3, "{3}[", nullptr, hot_steps},
    {"视频精选", 4, "{4}[", nullptr, video_steps},
    {"我的收藏", 100, "{100}", nullptr, view_steps},
    {"最近阅览", 101, "{101}[", nullptr, view_steps},
    {"", 1, "{1}", nullptr, closed_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 2, 4, 100, 101, 3};

}  // namespace

constinit const ChannelDef news_channel_def{category::news, sites, dispatch};

void news_channel(ChannelStep& step) {
  // The list worker, the user-interface thread and the save queue's threads all run the
  // channel over the one list state.
  static RunGate runs;
  const std::optional<RunGate::Turn> turn = runs.enter(step, platform::ui::run_without_input);
  if (!turn) return;
  run_channel(news_channel_def, step);
}
