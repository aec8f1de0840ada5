#include "channels/reference/netdisk.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// The range table: "不限" with every service's host, then each service of [netdisk] 1 to
// 14 as "display name，host" (an empty line for one not offered).
std::vector<std::string> range_table() {
  std::vector<std::string> lines{"不限，" + netdisk_range_hosts(1)};
  for (int k = 1; k <= netdisk_service_count; ++k) {
    const std::optional<NetdiskService> service = read_netdisk_service(k);
    lines.push_back(service ? service->name + "，" + service->host.name() : std::string());
  }
  return lines;
}

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  clear_list(step);
  const std::vector<std::string> lines = range_table();
  step.change_list([&](ListModel&) { host->row_array(RowArray::side_entries) = lines; });
  host->clear_items(HostControl::搜索站点);
  for (size_t k = 0; k < lines.size(); ++k) {
    // A service without its setting offers no choice; the values stay the line numbers.
    const int comma = text_find_last(lines[k], "，");
    if (comma > 1)
      host->add_item(HostControl::搜索站点, text_left(lines[k], comma - 1),
                     static_cast<int>(k) + 1);
  }
  host->set_current(HostControl::搜索站点, 0);
  host->set_text(HostControl::搜索, "搜索");
  host->set_text(HostControl::标签2, "输入搜索内容");
  host->set_text(HostControl::标签5, "搜索范围");
  set_enabled(*host, search_controls, true);
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::details, ListMenuItem::ctrl_enter})
    host->show_menu_item(item, false);
  host->load_search_history("netdisk");
}

Rows parse_hits(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a name=\"dttl")) {
    const int s = text_find(piece, "href=\"") + 6;
    if (s < 7) {
      rows.push_back({});
      continue;
    }
    std::string title = text_between(piece, "\">", "</a>", s);
    html_to_text(title, 0);
    const std::string link =
        text_replace(cut_span(piece, s, text_find(piece, "\"", s)), "&amp;", "&");
    rows.push_back({trim_spaces_and_controls(title), "‘9’{21}[step3]()" + link});
  }
  // The page jump is the software site's, which pages by the last "=" as this list does.
  append_paging_rows(rows,
                     page_links(in.entry, page_rule::equals, text_contains(page, ">下一页</a><")),
                     17, "step12");
  return rows;
}

constexpr Column hit_column[] = {{"", 360}};
constexpr MenuCaption hit_captions[] = {{ListMenuItem::copy_title, "复制项目标题"}};
constexpr MenuShown hit_menu_after[] = {{ListMenuItem::copy_title, true},
                                        {ListMenuItem::copy_url, true}};
constexpr ListStep hits{
    .columns = hit_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on},
    .verb = "打开",
    .captions = hit_captions,
    .menu_after = hit_menu_after,
    .address = utf8_entry_fetch,
    .parse = parse_hits,
    .rows = RowCheck::none,  // every piece gives its row, one without a link too
    .marker = "<a name=\"dttl",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// Every way of opening a hit shows its page in the browser.
void open_hit(ChannelStep& step, const StepInput& in) {
  open_site_page(step, entry_url(in.entry));
}

}  // namespace

std::string netdisk_range_hosts(int value) {
  const bool every = value <= 1 || value > netdisk_service_count + 1;
  std::string hosts;
  for (int k = 1; k <= netdisk_service_count; ++k) {
    if (!every && k != value - 1) continue;
    const std::optional<NetdiskService> service = read_netdisk_service(k);
    if (!service) continue;
    if (!hosts.empty()) hosts += "%7C";
    hosts += url_encode_keep_marks(service->host.name());
  }
  return hosts;
}

constinit const StepDef netdisk_steps[3] = {
    {.label = "[step1](", .run = setup},
    {.label = "[step2](", .list = &hits, .ignore_case = true},
    {.label = "[step3]", .run = open_hit},
};
