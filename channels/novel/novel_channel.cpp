#include "channels/novel/novel_channel.h"

#include "channels/novel/novel_steps.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "output/speech_control.h"
#include "userlists/positions.h"

namespace {

HostBox closed_question(std::string_view text) {
  return {.text = text,
          .title = "询问：",
          .icon = HostBox::Icon::question,
          .buttons = HostBox::Buttons::yes_no,
          .owned = false};
}

void woniu_closed(ChannelStep& step, const StepInput& in) {
  closed_site_question(step, in,
                       closed_question("“蜗牛电子书”站点已经关闭，是否需要删除当前项目。"));
}

void kenwen_closed(ChannelStep& step, const StepInput& in) {
  closed_site_question(step, in, closed_question("“啃文书库”站点已经关闭，是否需要删除当前项目。"));
}

// Site 8 asks nothing; a queue item of it fails as the closed sites' do.
void site_75_unavailable(ChannelStep& step, const StepInput& in) {
  if (in.mode > channel_mode::context_variant) {
    step.send_feedback_event(feedback_label::queue_failed, in.mode);
    return;
  }
  if (ChannelHost* host = step.host())
    host->message_box({.text = "75小说网暂不可用。", .title = notice_title});
}

// 随梦小说网, its labels in the order they are tested.
constexpr StepDef suimeng_steps[] = {
    {.label = "[step1]", .run = suimeng_category_menu},
    {.label = "[step2](", .list = &suimeng_works_list},
    {.label = "[step5](", .run = page_jump_by_dash},
    {.label = "[step3](", .list = &suimeng_chapter_list},
    {.label = "zuopinjianjie", .run = suimeng_introduction},
    {.label = "[step8](", .run = suimeng_chapter},
    {.label = "[step4](", .list = &suimeng_search_results},
    {.label = "[step6]", .run = page_jump_by_equals},
    {.label = "[step206]", .run = novel_home_page},
};
// Any step of a closed site: its head holds the site mark.
constexpr StepDef woniu_steps[] = {{.label = "{4}", .run = woniu_closed}};
constexpr StepDef kenwen_steps[] = {{.label = "{7}", .run = kenwen_closed}};
constexpr StepDef site_75_steps[] = {{.label = "{8}", .run = site_75_unavailable}};

// Not built yet: sites without steps find their site and no step, and run nothing.
constexpr SiteDef sites[] = {
    {"16K小说网", 6, "{6}", "", {}},
    {"书哈哈小说网", 11, "{11}", "", {}},
    {"快眼看书", 10, "{10}", "", {}},
    {"迅读网", 13, "{13}", "", {}},
    {"寻书网", 9, "{9}", "", {}},
    {"随梦小说网", 1, "{1}", novel_host::suimeng, suimeng_steps},
    {"奇书网", 3, "{3}", "", {}},
    {"知轩藏书", 12, "{12}", "", {}},
    {"大家读书", 5, "{5}", "", {}},
    {"我的书架", 100, "{100}[", "", {}},
    {"最近阅读", 101, "{101}[", "", {}},
    {"", 4, "{4}", "", woniu_steps},
    {"", 7, "{7}", "", kenwen_steps},
    {"", 8, "{8}", "", site_75_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 12, 3, 4, 5, 6, 7, 11, 8, 9, 13, 10, 100, 101};

}  // namespace

constinit const ChannelDef novel_channel_def{category::novel, sites, dispatch};

void novel_channel(ChannelStep& step) {
  run_channel(novel_channel_def, step);
}

void select_last_read_chapter(ListModel& model) {
  position_in_list(novel_bookmark, model, 1);
}

Fetch site_fetch(const StepInput& in) {
  return host_path_fetch(in);
}

void novel_category_menu(ChannelStep& step, const StepInput& in,
                         std::span<const SearchKind> kinds) {
  if (ChannelHost* host = step.host()) {
    if (!kinds.empty()) {
      host->clear_items(HostControl::搜索站点);
      for (const SearchKind& kind : kinds)
        host->add_item(HostControl::搜索站点, kind.name, kind.value);
      host->set_current(HostControl::搜索站点, 0);
    }
    for (HostControl c : {HostControl::搜索站点, HostControl::标签5})
      host->set_enabled(c, !kinds.empty());
  }
  show_menu_items(step, novel_menu::all_hidden);
  show_static_menu_page(step, in, "‘8’{" + std::to_string(in.site) + "}[step2]()");
}

void novel_home_page(ChannelStep& step, const StepInput& in) {
  if (ChannelHost* host = step.host()) host->open_address_in_browser(in.host + "/");
}

void novel_introduction_action(ChannelStep& step, int mode, std::string& text) {
  text_item_action(step, mode, text);
}
