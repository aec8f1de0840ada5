/*
 * Takes a search on the programme-guide site down to readable text: results or a single drama
 * become rows, a drama's row opens its plot pages, and a plot page's text is handed on. The steps
 * keep nothing between them in this code. What a later step needs travels in the row's entry,
 * which holds the label of the next step and the page address, so the labels written into rows and
 * those in the step table at the end must agree.
 */
#include "channels/reference/drama.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Stands right before a drama's title on both the summary page and a plot page; its size gives the
// offset of the title.
constexpr std::string_view title_marker = "tv_info_top\">";

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  search_box_only(*host, "输入查询内容", "查询");
  // The rows on show stay; only the columns are made anew.
  step.change_list([](ListModel& model) {
    model.delete_list_columns();
    model.view().insert_column("标题", 260);
    model.view().set_header_visible(false);
    model.open_caption = "打开\tEnter";
  });
  show_menu_items(step, setup_menu_hidden);
  host->load_search_history("drama");
}

constexpr ListStep search_def{
    .controls = {.main_list = Switch::on},
    .message = " 抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。",
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// A result list, a single drama's page, or nothing found.
CutPage cut_search(std::string_view page, const StepInput& in) {
  CutPage cut;
  // Result links are tested first, so a page that has them is not read as a single drama's page.
  if (text_contains(page, "top\"><a href=")) {
    static const Pattern pattern("top\"><a href=\"(.+?)\".+?\">(.+?)</");
    for (const Pattern::Groups& m : pattern.all(page))
      cut.rows.push_back({m[2], "{26}[juqing]()" + site_address(in, "/" + m[1])});
    return cut;
  }
  // Positions count from 1, so a value below 1 means that the marker is absent.
  const int at = text_find(page, title_marker);
  if (at < 1) {
    cut.found = false;
    return cut;
  }
  const int from = at + static_cast<int>(title_marker.size());
  const std::string title = cut_span(page, from, text_find(page, "</div>", from));
  // The search starts at the title, so links above it are passed over. For "asp?id=52&tid=1" the
  // cut starts 7 characters on, after "id=", and stops at "&", giving "52".
  const int id_at = text_find(page, "asp?id=", from);
  const std::string id =
      id_at > 0 ? cut_span(page, id_at + 7, text_find(page, "&", id_at + 7)) : std::string();
  cut.rows.push_back({title, "{26}[juqing]()" + site_address(in, "/jq1.asp?id=" + id)});
  return cut;
}

void search_list(ChannelStep& step, const StepInput& in) {
  std::optional<std::string> fetched;
  if (in.mode == channel_mode::open) {
    fetched = fetch_page(step, entry_fetch(in));
    if (!fetched) return;
  }
  CutPage cut = cut_search(fetched ? *fetched : in.page_text, in);
  // Moved only after cut_search has read the text. It stays empty when the page came from the
  // input instead of a fetch.
  cut.fetched = std::move(fetched);
  show_page(step, search_def, cut);
}

Rows plot_rows(std::string_view page, const StepInput& in) {
  // The id is whatever follows the last "=" of the entry, so the entry's address must end with it:
  // "/jq1.asp?id=52" gives "52". The three fixed rows reuse it with their own page and tid.
  const std::string id = text_mid(in.entry, text_find_last(in.entry, "=") + 1);
  Rows rows = {
      {"剧集概述", "{26}[step8]()" + site_address(in, "/jq3.asp?id=" + id + "&tid=3")},
      {"演职员表", "{26}[step8]()" + site_address(in, "/jq1.asp?id=" + id + "&tid=1")},
      {"播出时间", "{26}[step8]()" + site_address(in, "/jq4.asp?id=" + id + "&tid=4")},
  };
  // These links have single-quoted, relative addresses; a "/" is put before them to join them to
  // the site. They follow the three fixed rows.
  static const Pattern pattern("<a href='(.+?)'>(.+?)</a>");
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2], "{26}[step8]()" + site_address(in, "/" + m[1])});
  return rows;
}

constexpr ListStep plot_list{.parse = plot_rows};

void plot_text(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = fetch_page(step, entry_fetch(in));
  if (!page) return;
  std::string text;
  // Two page layouts are known: text after a drop-down list, or a "tv_info2" block whose marker is
  // 10 characters long. With neither, the text stays empty and the failure message follows.
  if (text_contains(*page, "</select>")) {
    text = text_between(*page, "</select>", "<span>");
  } else if (const int at = text_find(*page, "tv_info2\">"); at > 0) {
    text = cut_span(*page, at + 10, text_find(*page, "</div>", at + 10));
  }
  // Breaks become CR LF before html_to_text runs, since it takes the markup away and the line ends
  // would go with it.
  text = text_replace(text, "<br>", "\r\n");
  const std::string title = in.display_name + "_" + text_between(*page, title_marker, "</div>");
  html_to_text(text, 0);
  if (!text.empty()) {
    hand_text(step, title, text);
    return;
  }
  // A step that has already ended shows no message.
  if (ChannelHost* host = step.host(); host && !step.ended())
    host->message_box({.text = " 获取数据失败。", .title = notice_title, .owned = false});
}

}  // namespace

constinit const StepDef drama_steps[4] = {
    {.label = "[step1]", .run = setup},
    {.label = "[sousuo]", .run = search_list},
    {.label = "[juqing]", .list = &plot_list},
    {.label = "[step8](", .run = plot_text},
};
