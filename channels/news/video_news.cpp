// Video news: the menu of a news agency's hot list and a video portal's twelve categories,
// both lists with their page rows and page jumps, and a chosen video in the video window.
#include <array>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_steps.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "userlists/recent_lists.h"

namespace {

// The reference binds each row to a setting object that exists for the whole run, which the
// constexpr table below requires. The path is kept apart from the host because the two are joined
// only when the menu is built.
struct MenuRow {
  std::string_view name, step;
  const SiteSetting& host_key;
  std::string_view path;
};
// The step in a row must fit its address: step2 goes with the hot list, whose pages are numbered
// by "currentpage=" from 0, and step3 with the category addresses. Those must keep the ending
// "_p11_p12_p13.html", since category_rule finds the page number between it and "_p10":
// "_p101_p11" holds 1, while "_p10_p11" holds no number yet.
constexpr MenuRow menu_rows[] = {
    {"热门", "{4}[step2]()", site_setting::news4_hot,
     "/video/showchannel?channel1=rd&currentpage=0"},
    {"综合", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"国内", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122204_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"国际", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122205_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"军事", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122101_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"科技", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122106_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"财经", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122104_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"体育", "{4}[step3]()", site_setting::news4_list,
     "/list_p1197_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html"},
    {"娱乐", "{4}[step3]()", site_setting::news4_list,
     "/list_p1112_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html"},
    {"旅游", "{4}[step3]()", site_setting::news4_list,
     "/list_p1131_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html"},
    {"星尚", "{4}[step3]()", site_setting::news4_list,
     "/list_p1130_p2_p3_p4_p5_p6_p73_p8_p9_p10_p11_p12_p13.html"},
    {"社会", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122102_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
    {"生活", "{4}[step3]()", site_setting::news4_list,
     "/list_p1122_p2122999_p3_p40_p5_p6_p73_p8_p9_p101_p11_p12_p13.html"},
};

// A category address carries its page number after its last "_p10".
constexpr PageRule category_rule{"_p10", "_p11_p12_p13.html"};

// The one column shows the row names. Its title can be empty because menu_page hides the header.
constexpr Column menu_column[] = {{"", 90}};
constexpr ListStep menu_page{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = {.search_site = Switch::off, .search_box = Switch::off},
    .verb = "打开",
    .menu_before = news_all_commands_hidden,
    .ending = Ending::mode2_only,
};

// The commands of a video list; the rest keep the menu's state.
constexpr MenuShown list_menu[] = {{ListMenuItem::details, false},
                                   {ListMenuItem::copy_title, true},
                                   {ListMenuItem::copy_url, true},
                                   {ListMenuItem::add_to_favourites, true}};

// Fills in what both video lists share. It works on a copy and overwrites these five fields, so a
// value given for one of them in hot_list or category_list is lost; set it here or after the call.
constexpr ListStep video_list(ListStep step) {
  step.header = Header::shown;
  step.verb = "观看";
  step.menu_after = list_menu;
  step.address = utf8_entry_fetch;
  step.message = "获取视频新闻数据失败。";
  return step;
}

// Serves both as the separator in hot_rows and as the marker of hot_list, so the two can't drift
// apart. Each piece starts right behind it, which is why the title is cut from position 1.
constexpr std::string_view hot_marker = "'title':'";
// The category marker: "maskTx", a double quote and ">".
constexpr std::string_view category_marker = "maskTx\">";

// Each piece runs from one title to the next, so the address and time found in it belong to that
// title only if the title comes first in its record.
Rows hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, hot_marker)) {
    // The extra character skipped is the quote that opens the value. The time then ends at the
    // piece's last single quote, so it has to be the last quoted value before the next title.
    const int time = past_marker_and_character(piece, text_find(piece, "'pubtime':"), "'pubtime':");
    const int url = past_marker(text_find(piece, "'url':'"), "'url':'");
    const std::string published = cut_span(piece, time, text_find_last(piece, "'"));
    rows.push_back({cut_span(piece, 1, text_find(piece, "'")),
                    "‘4’!@@!【视频精选】$111$<" + published + ">{4}[step7]()" +
                        cut_span(piece, url, text_find(piece, "',", url)),
                    {},
                    {published}});
  }
  return rows;
}

// Pages count from 0, so the last one is total - 1. With a total of 3, page 1 links to 2 and 0,
// page 2 only back to 1, and page 0 only on to 1.
PageLinks hot_pages(std::string_view page, const StepInput& in) {
  const int first = text_find(page, "'totalpages':");
  // "'totalpages':" has 13 characters, so the number starts right after it. Without the marker the
  // total is 0 and no next link is made.
  const double total =
      first < 0 ? 0 : number_of(cut_span(page, first + 13, text_find(page, ",", first + 13)));
  const double current = page_number_in(in.entry, page_rule::equals);
  PageLinks links;
  if (total - 1 - current > 0.0000001)
    links.next = link_for_page(in.entry, page_rule::equals, current + 1);
  if (number_at_least(current, 1))
    links.previous = link_for_page(in.entry, page_rule::equals, current - 1);
  return links;
}

// The position after the next tag end (a double quote and ">") at or after from.
int after_tag_end(std::string_view piece, int from) {
  const int found = text_find(piece, "\">", from);
  // A failed search is handed on as it is: adding 2 to -1 would give 1, which looks like a real
  // position.
  return found < 0 ? found : found + 2;
}

// A piece starts with the running time, up to "</span>". The link follows, and then each search
// starts where the one before ended: address, title, clicks, time. The order of these calls is
// therefore the order of the cells in the page, and a new tag between them would shift every later
// cell.
Rows category_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, category_marker)) {
    const int u = past_marker(text_find(piece, "href=\""), "href=\"");
    const int t = after_tag_end(piece, u);
    const int clicks = after_tag_end(piece, t);
    const int time = after_tag_end(piece, clicks);
    rows.push_back(
        {cut_span(piece, t, text_find(piece, "</a>", t)),
         "‘4’!@@!【视频精选】<>$111${4}[step7]()" + cut_span(piece, u, text_find(piece, "\"", u)),
         {},
         {cut_span(piece, time, text_find(piece, "</a>", time)),
          cut_span(piece, 1, text_find(piece, "</span>")),
          cut_span(piece, clicks, text_find(piece, "</a>", clicks))}});
  }
  return rows;
}

// The page gives no total here, so the text of its own next link decides whether there is a next
// page.
PageLinks category_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, category_rule, text_contains(page, ">下一页</a>"));
}

// The first column shows the row's name and the others its column values in order, so the titles
// must follow the order in which hot_rows fills them.
constexpr Column hot_columns[] = {{"标题", 300}, {"时间", 90}};
constexpr ListStep hot_list = video_list({
    .columns = hot_columns,
    .parse = hot_rows,
    .paging = hot_pages,
    .jump_label = "step32",
    .marker = hot_marker,
    .marker_ignores_case = true,
});

// The order is time, running time, clicks, as category_rows stores them, though the page itself
// has the running time first.
constexpr Column category_columns[] = {{"标题", 300}, {"时间", 100}, {"时长", 100}, {"点击", 100}};
constexpr ListStep category_list = video_list({
    .columns = category_columns,
    .parse = category_rows,
    .paging = category_pages,
    .jump_label = "step31",
    .marker = category_marker,
    .marker_ignores_case = true,
});

}  // namespace

// Builds the rows itself instead of fetching them and hands them to show_page as a cut page. Each
// entry is the step label followed by the full address, so the step chosen next finds its address
// in the entry.
void news_video_menu(ChannelStep& step, const StepInput&) {
  CutPage page;
  for (const MenuRow& row : menu_rows) {
    page.rows.push_back({std::string(row.name),
                         std::string(row.step) + site_host(row.host_key) + std::string(row.path),
                         {},
                         {}});
  }
  show_page(step, menu_page, page);
}

void news_video_hot_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, hot_list, in);
}

void news_video_category_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, category_list, in);
}

void news_video_category_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, category_rule);
}

// The hot list's pages count from 0: page n of the jump is its (n - 1)th, so the first page
// is reachable too.
void news_video_hot_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page_below(step, in, page_rule::equals);
}

// Without a host there is no window to open, so nothing is recorded either.
void news_video_show(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // Opening the window, setting the opened line and recording the recent item all sit in the
  // callback, so they happen together or, if the change is not carried out, not at all.
  step.change_list([&](ListModel&) {
    host->show_video_window(in.display_name + " - Tessarin", entry_url(in.entry));
    ItemState& items = host->item_state();
    items.opened_item_line = queue_line(in.display_name, in.entry);
    record_recent_item(items, item_kind::opened, in.entry);
  });
}
